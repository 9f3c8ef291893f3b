/*
 * Resolves a server id to a local one with a single query.
 */
#include "features/reports/server/data/server_id_lookup.h"

#include "core/db/sql_value.h"

QCoro::Task<QString> localIdForServerId(AppDatabase& db, QString table, QString serverId) {
    // The name is pasted into the SQL text, where no parameter can stand, so only these pass.
    static const QStringList tables{QStringLiteral("orders"), QStringLiteral("products"),
                                    QStringLiteral("purchase_orders")};
    // The id is a parameter, held in the coroutine's frame; a capture would live only in the
    // temporary lambda.
    if (!tables.contains(table) || serverId.isEmpty())
        return [](QString id) -> QCoro::Task<QString> { co_return id; }(serverId);
    return db.run([table, serverId](Session& s) {
        const auto rows = s.customSelect(
            QStringLiteral("SELECT id FROM %1 WHERE server_id = ?1 LIMIT 1").arg(table),
            {serverId});
        return rows.isEmpty() ? serverId : sqlToText(rows.first().values()[0]);
    });
}
