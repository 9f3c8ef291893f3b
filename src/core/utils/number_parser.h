#pragma once

#include <QString>

#include <optional>

// The one reader of numbers typed by a user: the trimmed text as a finite
// real, or none for anything else ("inf", "nan", letters, grouping, an empty
// text). Digits may be typed on an Arabic keyboard: Arabic-Indic and Extended
// Arabic-Indic digits and the Arabic decimal separator read as 0-9 and ".".
std::optional<double> parseUserNumber(const QString& text);
// A typed number, or 0 for an empty or refused text (a form checks its
// fields before it saves; an optional figure left empty counts as 0).
double parseUserNumberOrZero(const QString& text);

// The same reader for whole numbers: a finite value without a fractional
// part that fits a 64-bit integer ("12", "-3", "4.0"), or none.
std::optional<qint64> parseUserWholeNumber(const QString& text);
