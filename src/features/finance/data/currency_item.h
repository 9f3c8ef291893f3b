#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One point of a currency's rate history.
struct ExchangeRateEntry {
    double rate = 1.0;
    QDateTime date;

    bool operator==(const ExchangeRateEntry&) const = default;
};

// One currency of the business's list. Every change builds a new item.
struct CurrencyItem {
    // Local id: the table row's id, or a new UUID for items read from the
    // server's list (new on every load).
    QString id{};
    // The server's id as text; empty when there is none.
    QString serverId{};
    QString code{};
    QString name{};
    std::optional<QString> nameAr{};
    QString symbol{};
    // Units of the base currency one unit of this currency is worth.
    double exchangeRate = 1.0;
    bool isBase = false;
    int decimalPlaces = 2;
    // Inactive currencies stay in the list but leave the pickers and the list tab.
    bool isActive = true;
    QDateTime createdAt{};
    // Oldest first; the last entry is the current rate. Kept in memory only.
    QList<ExchangeRateEntry> history{};

    bool operator==(const CurrencyItem&) const = default;
};
