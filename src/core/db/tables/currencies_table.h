/*
 * Declares a currency as a row and as a companion for writes, both described by the table that
 * Currency::table() returns. The initializers for the numbers and flags in the row repeat the
 * column defaults, so a change to one belongs in the other too.
 */
#pragma once

#include "core/db/table.h"

struct Currency;
struct CurrenciesCompanion;
using CurrenciesTable = Table<Currency, CurrenciesCompanion>;

// A currency and its exchange rate against the base currency.
struct Currency : RowBase<Currency> {
    QString id;
    std::optional<QString> serverId;
    QString currencyCode;
    QString currencySymbol;
    QString name;
    std::optional<QString> nameAr;
    double exchangeRate = 1.0;
    // Nothing in this type stops two currencies from both being marked as base.
    bool isBase = false;
    qint64 decimalPlaces = 2;
    QString country;
    bool active = true;
    bool synced = false;
    QDateTime createdAt;

    static const CurrenciesTable& table();
};

struct CurrenciesCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> currencyCode{};
    Value<QString> currencySymbol{};
    Value<QString> name{};
    Value<QString> nameAr{};
    Value<double> exchangeRate{};
    Value<bool> isBase{};
    Value<qint64> decimalPlaces{};
    Value<QString> country{};
    Value<bool> active{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static CurrenciesCompanion insert(QString id, QString currencyCode, QString currencySymbol) {
        // The name is not asked for because its column has a default, so callers that want one set
        // it on the result.
        CurrenciesCompanion c;
        c.id = std::move(id);
        c.currencyCode = std::move(currencyCode);
        c.currencySymbol = std::move(currencySymbol);
        return c;
    }
};
