/*
 * Holds the row type of a brand and the companion used to write one, joined by the table object
 * that Brand::table() returns.
 */
#pragma once

#include "core/db/table.h"

struct Brand;
struct BrandsCompanion;
using BrandsTable = Table<Brand, BrandsCompanion>;

// A product brand.
struct Brand : RowBase<Brand> {
    QString id;
    std::optional<QString> serverId;
    QString name;
    std::optional<QString> nameAr;
    bool active = true;
    // Starts at 1, the same number as the column default, so a row made in memory and one stored
    // without a version agree.
    qint64 version = 1;
    bool synced = false;
    QDateTime createdAt;

    static const BrandsTable& table();
};

struct BrandsCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> name{};
    Value<QString> nameAr{};
    Value<bool> active{};
    Value<qint64> version{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static BrandsCompanion insert(QString id, QString name) {
        BrandsCompanion c;
        c.id = std::move(id);
        c.name = std::move(name);
        return c;
    }
};
