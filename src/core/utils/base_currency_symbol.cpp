#include "core/utils/base_currency_symbol.h"

BaseCurrencySymbol& BaseCurrencySymbol::shared() {
    static BaseCurrencySymbol value;
    return value;
}

void BaseCurrencySymbol::set(const QString& symbol) {
    if (symbol == m_text)
        return;
    m_text = symbol;
    emit changed();
}
