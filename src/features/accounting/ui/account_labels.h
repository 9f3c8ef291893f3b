#pragma once

#include <QString>

// The names of an account's keys in the reading language; a key the
// application does not know is shown as itself.

// A type as the form names it ("Asset", "Liability", ...).
QString typeLabel(const QString& type);
// "Debit" or "Credit".
QString natureLabel(const QString& nature);
// A default-account role ("Main Cash", ...).
QString roleLabel(const QString& role);
// A sub-type ("Cash & Equivalents", ...).
QString subTypeLabel(const QString& subType);
