/*
 * Keeps one shared symbol and digit count, signalling only real changes.
 */
#include "core/utils/base_currency_symbol.h"

#include "core/utils/money.h"

#include <algorithm>

BaseCurrencySymbol::BaseCurrencySymbol()
    : m_places(money::decimals) {}

BaseCurrencySymbol& BaseCurrencySymbol::shared() {
    static BaseCurrencySymbol value;
    return value;
}

void BaseCurrencySymbol::set(const QString& symbol) {
    if (symbol == m_text)
        return;
    // Stored before the signal, so a slot reading text() gets the new symbol.
    m_text = symbol;
    emit changed();
}

void BaseCurrencySymbol::setPlaces(int places) {
    // Clamped before comparing: 12 when m_places is 9 announces nothing.
    places = std::clamp(places, 0, 9);
    if (places == m_places)
        return;
    m_places = places;
    emit changed();
}
