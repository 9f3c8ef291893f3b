#pragma once

#include "features/finance/data/currency_item.h"

#include <QObject>

#include <optional>

class CurrencyRepository;

// What the currency screen keeps while the application runs: the currency
// whose history shows, and the converter's amount and two choices (local
// ids, which a currency keeps across pulls).
class CurrencyScreenState : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const std::optional<QString>& historyId() const { return m_historyId; }
    void setHistoryId(const std::optional<QString>& id);

    double amount() const { return m_amount; }
    void setAmount(double amount);
    const std::optional<QString>& fromId() const { return m_fromId; }
    const std::optional<QString>& toId() const { return m_toId; }
    void setFrom(const std::optional<QString>& id);
    void setTo(const std::optional<QString>& id);
    void swap();

signals:
    void historyChanged();
    void converterChanged();

private:
    std::optional<QString> m_historyId;
    double m_amount = 0.0;
    std::optional<QString> m_fromId;
    std::optional<QString> m_toId;
};

// The active currencies whose code or name holds the search lower-cased, or
// whose Arabic name holds it as typed; all active ones for an empty search.
QList<CurrencyItem> filterCurrencies(const QList<CurrencyItem>& items, const QString& search);
// The converter's choices: the active currencies, base included, in order.
QList<CurrencyItem> converterChoices(const QList<CurrencyItem>& items);
// The history's choices: the active currencies that are not base.
QList<CurrencyItem> historyChoices(const QList<CurrencyItem>& items);
// The converter's first choice: with nothing chosen, the first choice as
// "from" and the second, when there is one, as "to". A choice made stays.
void chooseFirstCurrencies(CurrencyScreenState& state, const QList<CurrencyItem>& choices);
// The converted amount: 0 while a choice is missing, the amount is 0 or the
// list is empty; otherwise the repository's conversion.
double convertedAmount(const CurrencyRepository& repository, const CurrencyScreenState& state);
