#pragma once

#include <optional>

class QObject;
class QValidator;

// What a field for a number without a sign accepts while it is typed: digits,
// Arabic-Indic and Extended Arabic-Indic ones included, and, with `decimals`,
// one decimal separator ("." or the Arabic one), as parseUserNumber reads
// them, with at most `fractionDigits` digits after it when given (an amount's
// two). The reader still judges the whole text.
QValidator* unsignedNumberValidator(bool decimals, QObject* parent,
                                    std::optional<int> fractionDigits = std::nullopt);
