/*
 * Holds the currency screen's choices and derives the lists and the converted amount from them and
 * the currencies. The setters store first and emit only on a real change; the three converter
 * inputs share converterChanged, after which convertedAmount can be worked out again.
 * chooseFirstCurrencies fills empty choices through those same setters, so listeners are told too.
 */
#include "features/finance/providers/currency_state.h"

#include "features/finance/data/currency_repository.h"

void CurrencyScreenState::setHistoryId(const std::optional<QString>& id) {
    if (id == m_historyId)
        return;
    m_historyId = id;
    emit historyChanged();
}

void CurrencyScreenState::setAmount(double amount) {
    if (amount == m_amount)
        return;
    m_amount = amount;
    emit converterChanged();
}

void CurrencyScreenState::setFrom(const std::optional<QString>& id) {
    if (id == m_fromId)
        return;
    m_fromId = id;
    emit converterChanged();
}

void CurrencyScreenState::setTo(const std::optional<QString>& id) {
    if (id == m_toId)
        return;
    m_toId = id;
    emit converterChanged();
}

// Either side may be unset, and the unset state moves across with the swap. Exchanging the fields
// directly gives one signal, where setFrom and setTo could give two.
void CurrencyScreenState::swap() {
    std::swap(m_fromId, m_toId);
    emit converterChanged();
}

QList<CurrencyItem> filterCurrencies(const QList<CurrencyItem>& items, const QString& search) {
    const QString typed = search.toLower();
    QList<CurrencyItem> kept;
    for (const CurrencyItem& c : items) {
        if (!c.isActive)
            continue;
        if (typed.isEmpty() || c.code.toLower().contains(typed) ||
            c.name.toLower().contains(typed) || (c.nameAr && c.nameAr->contains(typed)))
            kept.append(c);
    }
    return kept;
}

QList<CurrencyItem> converterChoices(const QList<CurrencyItem>& items) {
    QList<CurrencyItem> kept;
    for (const CurrencyItem& c : items)
        if (c.isActive)
            kept.append(c);
    return kept;
}

QList<CurrencyItem> historyChoices(const QList<CurrencyItem>& items) {
    QList<CurrencyItem> kept;
    for (const CurrencyItem& c : items)
        if (c.isActive && !c.isBase)
            kept.append(c);
    return kept;
}

void chooseFirstCurrencies(CurrencyScreenState& state, const QList<CurrencyItem>& choices) {
    // A "from" already chosen stops both defaults, even while "to" is unset.
    if (state.fromId() || choices.isEmpty())
        return;
    // Emits before the second choice is set, so a listener may see only this one; convertedAmount
    // then gives 0.
    state.setFrom(choices.first().id);
    if (choices.size() >= 2 && !state.toId())
        state.setTo(choices.at(1).id);
}

double convertedAmount(const CurrencyRepository& repository, const CurrencyScreenState& state) {
    // Must come before the call to convert, which dereferences both choices.
    if (!state.fromId() || !state.toId())
        return 0.0;
    if (state.amount() == 0.0 || repository.items().isEmpty())
        return 0.0;
    return repository.convert(*state.fromId(), *state.toId(), state.amount());
}
