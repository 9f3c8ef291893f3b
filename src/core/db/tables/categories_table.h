/*
 * Declares the row of a category, its companion for writes, and the accessor for the table object
 * that joins them. Only an id and a name are needed to start a new category.
 */
#pragma once

#include "core/db/table.h"

struct Category;
struct CategoriesCompanion;
using CategoriesTable = Table<Category, CategoriesCompanion>;

// A product category; categories form a tree through parent_id.
struct Category : RowBase<Category> {
    QString id;
    std::optional<QString> serverId;
    QString name;
    std::optional<QString> nameAr;
    // Empty for a category at the top of the tree.
    std::optional<QString> parentId;
    std::optional<QString> image;
    // Categories that are never given an order all share 0, so this value alone does not rank
    // them.
    qint64 sortOrder = 0;
    bool active = true;
    qint64 version = 1;
    bool synced = false;
    QDateTime createdAt;

    static const CategoriesTable& table();
};

struct CategoriesCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> name{};
    Value<QString> nameAr{};
    Value<QString> parentId{};
    Value<QString> image{};
    Value<qint64> sortOrder{};
    Value<bool> active{};
    Value<qint64> version{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static CategoriesCompanion insert(QString id, QString name) {
        CategoriesCompanion c;
        c.id = std::move(id);
        c.name = std::move(name);
        return c;
    }
};
