#pragma once

#include <QString>

#include <optional>

#include "shared/widgets/l_text_field.h"

class LButton;
class QHBoxLayout;
class QDialog;
class QVBoxLayout;
class QWidget;

// What the product form, the variant sheet and the quick sheets share: the
// checks of their fields, the frame of a sheet and its save button, and how
// a sheet reports its outcome.

// "This field is required" unless the text reads as a number of 0 or more.
std::optional<QString> requiredPrice(const QString& text);
// "This field is required" unless the text reads as a number.
std::optional<QString> requiredNumber(const QString& text);
// "Enter a valid number" unless the text is empty or reads as a number.
std::optional<QString> optionalNumber(const QString& text);
// "Enter a valid number" unless the text is empty or reads as a whole number.
std::optional<QString> optionalWholeNumber(const QString& text);

// A field named for tests, with its check.
LTextField* formField(const QString& name, const QString& label, QWidget* parent,
                      LTextField::Validator check = {});
// A field for a real number, empty or readable.
LTextField* numberField(const QString& name, const QString& label, QWidget* parent,
                        LTextField::Validator check = optionalNumber);
// A field for a whole number of 0 or more: only digits can be typed.
LTextField* digitsField(const QString& name, const QString& label, QWidget* parent);

// The stock field of a product with variants: their sum, read-only, with a
// line saying so.
void showAsVariantsStock(LTextField* quantity);

// Two fields side by side, sharing the width.
QHBoxLayout* fieldPair(QWidget* start, QWidget* end);

// The sheet's column: a grip, the title (beside an icon when one is named)
// and, when not empty, a muted line under it.
QVBoxLayout* sheetLayout(QDialog* sheet, const QString& title, const QString& subtitle,
                         const QString& iconName = {});
// The full-width primary "Save" button with a check icon.
LButton* newSaveButton(QWidget* parent);
// "Error: " and the error's text over the sheet, which stays open.
void showSheetError(QWidget* sheet, const QString& error);
// Closes the sheet and says so over the screen that opened it.
void closeWithMessage(QDialog* sheet, const QString& message);
