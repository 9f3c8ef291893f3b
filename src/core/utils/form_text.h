#pragma once

#include <QString>

#include <optional>

// How forms turn typed texts into optional values and stored reals into texts.

// The trimmed text, or none when nothing but blanks was typed.
std::optional<QString> blankAsNone(const QString& text);

// A real in its shortest decimal form with at least one decimal ("12.0", "2.5").
QString decimalText(double value);
