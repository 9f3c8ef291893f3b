#pragma once

#include "core/db/database.h"
#include "core/db/tables/products_table.h"

// The application's one database: the file "lumora_pos.db" in the user's
// documents folder, its tables in their fixed order and its schema version.
class AppDatabase : public Database {
    Q_OBJECT

public:
    static constexpr int schemaVersion = 27;

    // `path` is the file to open; empty means the documents folder's "lumora_pos.db".
    explicit AppDatabase(QString path = {}, QObject* parent = nullptr);

    static QString defaultPath();

    const ProductsTable& products() const { return Product::table(); }

    // Every table, in the order a new file creates them.
    static QList<const TableInfo*> allSchemaEntities();
    static SchemaStrategy migration();
};
