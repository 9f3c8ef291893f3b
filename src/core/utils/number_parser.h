#pragma once

#include <QString>

#include <optional>

// The one reader of numbers typed by a user: the trimmed text as a finite
// real, or none for anything else ("inf", "nan", letters, an empty text).
std::optional<double> parseUserNumber(const QString& text);
