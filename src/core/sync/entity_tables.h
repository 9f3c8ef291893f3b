#pragma once

#include "core/db/table.h"

#include <optional>

// How a queued change's entity type reaches its local table. The list is
// fixed: no table name is ever taken from a payload or a queue row.
struct EntityTable {
    QString entityType;
    const TableInfo* table = nullptr;
    // The server's identifier is stored in the row's server_id after a create.
    bool storesServerId = false;
    // The server's version is written into the row's version after a conflict.
    bool writesVersion = false;
};

// The table of an entity type, none for types without one.
std::optional<EntityTable> entityTableOf(const QString& entityType);
// Every entry of the fixed list.
const QList<EntityTable>& entityTables();

// Types whose success needs no local write.
bool needsNoLocalTable(const QString& entityType);
