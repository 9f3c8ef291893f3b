/*
 * Declares a cost centre as a row and as a companion for writes, with CostCenter::table() giving
 * the table object for both. CostCentersCompanion::insert fills the three members that have no
 * default.
 */
#pragma once

#include "core/db/table.h"

struct CostCenter;
struct CostCentersCompanion;
using CostCentersTable = Table<CostCenter, CostCentersCompanion>;

// A cost centre that journal lines may be charged to.
struct CostCenter : RowBase<CostCenter> {
    QString id;
    std::optional<QString> serverId;
    QString name;
    std::optional<QString> nameAr;
    QString code;
    // Null in a row built in memory, since the default "cost_center" belongs to the column and not
    // to this member.
    QString type;
    std::optional<QString> parentId;
    bool isActive = true;
    qint64 sortOrder = 0;
    bool synced = false;
    QDateTime createdAt;

    static const CostCentersTable& table();
};

struct CostCentersCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> name{};
    Value<QString> nameAr{};
    Value<QString> code{};
    Value<QString> type{};
    Value<QString> parentId{};
    Value<bool> isActive{};
    Value<qint64> sortOrder{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static CostCentersCompanion insert(QString id, QString name, QString code) {
        // The parameters are all QString, so swapped arguments compile; the order is id, name,
        // code.
        CostCentersCompanion c;
        c.id = std::move(id);
        c.name = std::move(name);
        c.code = std::move(code);
        return c;
    }
};
