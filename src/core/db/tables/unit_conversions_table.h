#pragma once

#include "core/db/table.h"

struct UnitConversion;
struct UnitConversionsCompanion;
using UnitConversionsTable = Table<UnitConversion, UnitConversionsCompanion>;

// How many of one unit make one of another; SQLite numbers the rows.
struct UnitConversion : RowBase<UnitConversion> {
    qint64 id = 0;
    std::optional<QString> serverId;
    // The UUID text a conversion made here is created under on the server
    // (its "local_id"): row ids repeat from one till to another, this does
    // not. None for a conversion pulled from the server.
    std::optional<QString> localId;
    QString fromUnitId;
    QString toUnitId;
    double conversionFactor = 0.0;
    bool synced = false;
    QDateTime createdAt;

    static const UnitConversionsTable& table();
};

struct UnitConversionsCompanion {
    Value<qint64> id{};
    Value<QString> serverId{};
    Value<QString> localId{};
    Value<QString> fromUnitId{};
    Value<QString> toUnitId{};
    Value<double> conversionFactor{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};

    // The required columns; set the others on the result.
    static UnitConversionsCompanion insert(QString fromUnitId, QString toUnitId,
                                           double conversionFactor) {
        UnitConversionsCompanion c;
        c.fromUnitId = std::move(fromUnitId);
        c.toUnitId = std::move(toUnitId);
        c.conversionFactor = conversionFactor;
        return c;
    }
};
