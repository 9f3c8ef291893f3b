#include "core/db/app_database.h"

#include "core/db/schema_upgrade.h"

#include <QStandardPaths>

AppDatabase::AppDatabase(QString path, QObject* parent)
    : Database(
          DatabaseOptions{[path] { return path.isEmpty() ? defaultPath() : path; }, migration()},
          parent) {}

QString AppDatabase::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/lumora_pos.db");
}

QList<const TableInfo*> AppDatabase::allSchemaEntities() {
    return {
        &Product::table(),
    };
}

SchemaStrategy AppDatabase::migration() {
    return SchemaStrategy{
        schemaVersion,
        [](Session& s) {
            for (const TableInfo* table : allSchemaEntities())
                s.customStatement(table->createTableSql());
        },
        [](Session& s, int from, int to) { upgradeSchema(s, from, to); },
    };
}
