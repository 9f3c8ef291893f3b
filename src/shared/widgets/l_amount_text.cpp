/*
 * Formats a number into a plain-text label, with decimals and symbol fixed at construction and
 * setAmount replacing only the number.
 */
#include "shared/widgets/l_amount_text.h"

#include "core/utils/formatters.h"

LAmountText::LAmountText(double amount, int decimals, const QString& symbol, QWidget* parent)
    : QLabel(parent)
    , m_decimals(decimals)
    , m_symbol(symbol) {
    setTextFormat(Qt::PlainText);
    setAmount(amount);
}

void LAmountText::setAmount(double amount) {
    // An empty symbol is passed on as none.
    setText(Formatters::amount(amount, m_decimals,
                               m_symbol.isEmpty() ? std::nullopt : std::optional(m_symbol)));
}
