#pragma once

#include "core/db/table.h"

struct Unit;
struct UnitsCompanion;
using UnitsTable = Table<Unit, UnitsCompanion>;

// A unit of measure in which products are counted and sold.
struct Unit : RowBase<Unit> {
    QString id;
    std::optional<QString> serverId;
    QString name;
    std::optional<QString> nameAr;
    std::optional<QString> shortName;
    bool active = true;
    qint64 version = 1;
    bool synced = false;
    QDateTime createdAt;

    static const UnitsTable& table();
};

struct UnitsCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> name{};
    Value<QString> nameAr{};
    Value<QString> shortName{};
    Value<bool> active{};
    Value<qint64> version{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static UnitsCompanion insert(QString id, QString name) {
        UnitsCompanion c;
        c.id = std::move(id);
        c.name = std::move(name);
        return c;
    }
};
