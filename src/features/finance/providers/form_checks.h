#pragma once

#include <QString>

#include <optional>

// The checks the finance sheets' fields share, without widgets: a typed
// figure reads through parseUserNumber (Arabic digits and separators too).
namespace form_checks {

// Why a field is refused: left empty while required, not a figure in its
// range, or (a salvage value) above the price.
enum class FieldError { required, invalid, abovePrice };

// Blank text (spaces only) is refused as required.
std::optional<FieldError> required(const QString& text);

// Whether a figure passes its lower bound: above it, or from it on.
enum class Least { excluded, included };

// A required figure from `least` (or above it) up to `most`.
std::optional<FieldError> figure(const QString& text, double least, Least bound, double most);
// A required whole number from `least` to `most`.
std::optional<FieldError> wholeNumber(const QString& text, qint64 least, qint64 most);

// A stored figure as the sheet shows it to be typed over: whole units,
// without group separators.
QString typedWhole(double amount);

} // namespace form_checks
