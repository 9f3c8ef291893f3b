#pragma once

#include <QString>

// An absolute http or https address with a host: the only kind of address a
// picture is fetched from. Anything else (a local or network file path, a
// file: or other scheme) is never opened.
bool isWebAddress(const QString& address);
