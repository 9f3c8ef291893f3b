/*
 * Holds the read and write shapes of a tax configuration: the row struct carries plain values, the
 * companion a change set whose fields start absent. The two are joined by the Table object that
 * table() returns.
 */
#pragma once

#include "core/db/table.h"

struct TaxConfiguration;
struct TaxConfigurationsCompanion;
using TaxConfigurationsTable = Table<TaxConfiguration, TaxConfigurationsCompanion>;

// A tax configuration as the server defines it; only the pull writes it.
struct TaxConfiguration : RowBase<TaxConfiguration> {
    QString id;
    std::optional<QString> serverId;
    QString name;
    std::optional<QString> nameAr;
    // Empty in a row object built by hand; "vat" is the default of the column, not of this field.
    // The same goes for scope and "all".
    QString type;
    double rate = 0.0;
    QString scope;
    bool isDefault = false;
    bool isActive = true;
    bool isInclusive = false;
    std::optional<QString> outputAccountId;
    std::optional<QString> inputAccountId;
    bool synced = false;
    QDateTime createdAt;

    static const TaxConfigurationsTable& table();
};

struct TaxConfigurationsCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> name{};
    Value<QString> nameAr{};
    Value<QString> type{};
    Value<double> rate{};
    Value<QString> scope{};
    Value<bool> isDefault{};
    Value<bool> isActive{};
    Value<bool> isInclusive{};
    Value<QString> outputAccountId{};
    Value<QString> inputAccountId{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    // Has no counterpart in the row struct, because the key there is the text id and this is
    // SQLite's own row number.
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static TaxConfigurationsCompanion insert(QString id, QString name) {
        TaxConfigurationsCompanion c;
        c.id = std::move(id);
        c.name = std::move(name);
        return c;
    }
};
