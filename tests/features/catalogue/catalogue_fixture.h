#pragma once

#include "core/data/repository_support.h"
#include "core/sync/sync_queue_dao.h"
#include "features/catalogue/data/brand_repository.h"
#include "features/catalogue/data/category_repository.h"
#include "features/catalogue/data/unit_conversion_repository.h"
#include "features/catalogue/data/unit_repository.h"
#include "support/db_test_support.h"

#include <QSignalSpy>

// The four catalogue repositories over one database file in a temporary folder.
struct CatalogueFixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    SyncQueueDao queue{db};
    CategoryRepository categories{db, queue};
    BrandRepository brands{db, queue};
    UnitRepository units{db, queue};
    UnitConversionRepository conversions{db, queue};

    // In the order they were queued.
    QList<SyncQueueData> queued() {
        return await(db.select(db.syncQueue(), {.orderBy = QStringLiteral("id ASC")}));
    }
    // Every queue write fails from now on.
    void breakQueue() {
        await(db.run([](Session& s) {
            s.customStatement(QStringLiteral("CREATE TRIGGER refuse_queue BEFORE INSERT ON "
                                             "sync_queue BEGIN SELECT RAISE(ABORT, 'queue "
                                             "refused'); END"));
        }));
    }
    template <class Table> qint64 rows(const Table& table) {
        return await(db.run([&table](Session& s) { return s.count(table); }));
    }
    template <class Table>
    void setServerId(const Table& table, const QVariant& id, const QString& serverId) {
        await(db.customUpdate(QStringLiteral("UPDATE \"%1\" SET server_id = ? WHERE id = ?")
                                  .arg(table.actualTableName()),
                              {serverId, id.toString()}, {table.actualTableName()}));
    }
};

// The names a live list holds once it has answered.
template <class Row> QStringList namesOf(const std::unique_ptr<Watch<QList<Row>>>& watch) {
    if (!waitUntil([&] { return watch->value().has_value(); }))
        return {QStringLiteral("<no answer>")};
    QStringList names;
    for (const Row& row : *watch->value())
        names << row.name;
    return names;
}

// The queue row's values that the tests compare, in one text.
inline QString routeOf(const SyncQueueData& row) {
    return QStringList{row.entityType, row.operation, row.endpoint, row.method,
                       QString::number(row.priority)}
        .join(QLatin1Char(' '));
}
