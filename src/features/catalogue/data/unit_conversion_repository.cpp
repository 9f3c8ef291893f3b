/*
 * Keeps unit conversions in the local database and queues their creation and deletion for the
 * server. A row has two identities: the integer id, written as text, names it in the queue, and
 * the UUID names it to the server on creation. What remove does depends on whether the row has a
 * server id: with one it queues a deletion, without one it withdraws the unsent creation. The
 * reads queue nothing and return whole rows, leaving the caller to work out which side a unit is
 * on.
 */
#include "features/catalogue/data/unit_conversion_repository.h"

#include "core/data/repository_support.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/log_categories.h"

#include <QUuid>

namespace {

const QString conversionEntity = QStringLiteral("unit_conversion");
const ChangeRoute conversionCreate{.operation = QStringLiteral("create"),
                                   .endpoint = QStringLiteral("/unit/conversions/store"),
                                   .method = QStringLiteral("POST")};
const ChangeRoute conversionDelete{.operation = QStringLiteral("delete"),
                                   .endpoint = QStringLiteral("/unit/conversions/delete"),
                                   .method = QStringLiteral("DELETE")};
const QString unitsTableName = QStringLiteral("units");

} // namespace

UnitConversionRepository::UnitConversionRepository(AppDatabase& db, SyncQueueDao& queue)
    : m_db(db)
    , m_queue(queue) {}

qint64 UnitConversionRepository::create(Session& s, const QString& fromUnitId,
                                        const QString& toUnitId, double factor) {
    auto row = UnitConversionsCompanion::insert(fromUnitId, toUnitId, factor);
    const QString localId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    row.localId = localId;
    row.createdAt = QDateTime::currentDateTime();
    // The insert has to come first, because it yields the integer id under which the change is
    // queued.
    const qint64 id = s.insert(UnitConversion::table(), row);
    // The server creates a conversion once per "local_id": the UUID, as
    // another till numbers its rows alike. A unit without a server id goes
    // out by its local id; the push holds the change until that unit has
    // reached the server.
    const JsonObject payload{{"local_id", localId},
                             {"from_unit_id", *serverIdOrLocal(s, unitsTableName, fromUnitId)},
                             {"to_unit_id", *serverIdOrLocal(s, unitsTableName, toUnitId)},
                             {"conversion_factor", factor}};
    queueChange(s, conversionEntity, QString::number(id), conversionCreate, payload);
    return id;
}

QCoro::Task<qint64> UnitConversionRepository::create(QString fromUnitId, QString toUnitId,
                                                     double factor) {
    return m_db.transaction([fromUnitId, toUnitId, factor](Session& s) {
        return create(s, fromUnitId, toUnitId, factor);
    });
}

QCoro::Task<void> UnitConversionRepository::remove(qint64 id) {
    return m_db.transaction([id](Session& s) {
        // The row is read before it is removed, since its server id is still needed afterwards to
        // choose between withdrawing and queueing.
        const auto stored = s.selectSingle(UnitConversion::table(),
                                           {.where = QStringLiteral("id = ?"), .args = {id}});
        if (!stored)
            return;
        const QString entityId = QString::number(id);
        // Must precede the removal: once sending has begun, the creation can no longer be
        // withdrawn, and there is no server id yet to delete by. The throw leaves the row in
        // place, so the deletion can be tried again later.
        if (!stored->serverId && SyncQueueDao::hasInFlight(s, conversionEntity, entityId))
            throw ConversionBeingSyncedError();
        s.remove(UnitConversion::table(), QStringLiteral("id = ?"), {id});
        // The server has no such conversion to delete, so dropping the unsent creation is enough
        // and no deletion is queued.
        if (!stored->serverId) {
            const int withdrawn = SyncQueueDao::removeUnsent(s, conversionEntity, entityId);
            qCDebug(lcDb) << "unit conversion deleted before reaching the server" << id
                          << "withdrawn changes:" << withdrawn;
            return;
        }
        // Two ids are in play: a row with id 7 and server id 42 is queued under "7", while the
        // payload asks the server to delete 42.
        queueChange(s, conversionEntity, entityId, conversionDelete,
                    JsonObject{{"id", *stored->serverId}});
    });
}

// One bound value serves both sides through ?1. The lookup takes a session so that it can also run
// inside a caller's transaction; getForUnit wraps it for use on its own.
QList<UnitConversion> UnitConversionRepository::forUnit(Session& s, const QString& unitId) {
    return s.select(UnitConversion::table(),
                    {.where = QStringLiteral("from_unit_id = ?1 OR to_unit_id = ?1"),
                     .args = {unitId},
                     .orderBy = QStringLiteral("id ASC")});
}

QCoro::Task<QList<UnitConversion>> UnitConversionRepository::getForUnit(QString unitId) {
    return m_db.run([unitId](Session& s) { return forUnit(s, unitId); });
}

std::unique_ptr<Watch<QList<UnitConversion>>> UnitConversionRepository::watchAll() {
    return m_db.watchSelect(UnitConversion::table(),
                            {.orderBy = QStringLiteral("from_unit_id ASC, id ASC")});
}
