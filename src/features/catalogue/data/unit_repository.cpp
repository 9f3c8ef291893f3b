/*
 * Keeps units of measure in the local database and queues each write for the server. A write
 * changes the unit's row and then passes queueChange the local id, a route and a payload within
 * the same session. A removal only clears the active flag, which is why there are two lists:
 * watchAll leaves removed units out and watchEveryUnit keeps them. An update or removal of an
 * unknown id throws before anything is queued.
 */
#include "features/catalogue/data/unit_repository.h"

#include "core/data/repository_support.h"

#include <QUuid>

namespace {

const QString unitEntity = QStringLiteral("unit");
const ChangeRoute unitCreate{.operation = QStringLiteral("create"),
                             .endpoint = QStringLiteral("/unit/store"),
                             .method = QStringLiteral("POST")};
const ChangeRoute unitUpdate{.operation = QStringLiteral("update"),
                             .endpoint = QStringLiteral("/unit/update"),
                             .method = QStringLiteral("PUT")};
const ChangeRoute unitDelete{.operation = QStringLiteral("delete"),
                             .endpoint = QStringLiteral("/unit/delete"),
                             .method = QStringLiteral("DELETE")};

NotFoundError unitNotFound(const QString& id) {
    return NotFoundError(QStringLiteral("Unit not found: %1").arg(id));
}

// The key of the id varies because a creation announces a "local_id" while an update refers to an
// existing unit by "id". The caller passes the key that fits its route.
JsonObject payloadWith(const char* idKey, const QString& id, const UnitInput& u) {
    return JsonObject{{idKey, id},
                      {"name", u.name},
                      {"name_ar", jsonOrNull(u.nameAr)},
                      {"short_name", jsonOrNull(u.shortName)}};
}

} // namespace

UnitRepository::UnitRepository(AppDatabase& db, SyncQueueDao& queue)
    : m_db(db)
    , m_queue(queue) {}

// Runs in the caller's session, so a unit can be stored together with other rows in one
// transaction. The UUID is made before the insert and serves as row id, queue id and return value.
QString UnitRepository::create(Session& s, const UnitInput& u) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto row = UnitsCompanion::insert(id, u.name);
    row.nameAr = u.nameAr;
    row.shortName = u.shortName;
    row.createdAt = QDateTime::currentDateTime();
    s.insert(Unit::table(), row);
    queueChange(s, unitEntity, id, unitCreate, payloadWith("local_id", id, u));
    return id;
}

QCoro::Task<QString> UnitRepository::create(UnitInput unit) {
    return m_db.transaction([unit](Session& s) { return create(s, unit); });
}

QCoro::Task<void> UnitRepository::update(QString id, UnitInput u) {
    return m_db.transaction([id, u](Session& s) {
        UnitsCompanion row;
        row.name = u.name;
        row.synced = false;
        // Fields left unset on the companion keep their stored values, so each optional name is
        // assigned only when the caller gave one.
        if (u.nameAr)
            row.nameAr = *u.nameAr;
        if (u.shortName)
            row.shortName = *u.shortName;
        // A count of 0 means that no row has this id; throwing here skips the queueing.
        if (s.update(Unit::table(), row, QStringLiteral("id = ?"), {id}) == 0)
            throw unitNotFound(id);
        queueChange(s, unitEntity, id, unitUpdate, payloadWith("id", id, u));
    });
}

QCoro::Task<void> UnitRepository::remove(QString id) {
    return m_db.transaction([id](Session& s) {
        UnitsCompanion row;
        // The row stays, so conversions that refer to the unit can still find its name.
        row.active = false;
        row.synced = false;
        if (s.update(Unit::table(), row, QStringLiteral("id = ?"), {id}) == 0)
            throw unitNotFound(id);
        queueChange(s, unitEntity, id, unitDelete, JsonObject{{"id", id}});
    });
}

QCoro::Task<std::optional<Unit>> UnitRepository::getById(QString id) {
    return m_db.run([id](Session& s) {
        return s.selectSingle(Unit::table(), {.where = QStringLiteral("id = ?"), .args = {id}});
    });
}

std::unique_ptr<Watch<QList<Unit>>> UnitRepository::watchAll(std::optional<QString> search) {
    if (!search || search->isEmpty())
        return m_db.watchSelect(Unit::table(), {.where = QStringLiteral("active = 1"),
                                                .orderBy = QStringLiteral("name ASC")});
    // The brackets keep the active test in force for both names; without them a removed unit could
    // match on its Arabic name. The short name is not searched.
    return m_db.watchSelect(
        Unit::table(), {.where = QStringLiteral("active = 1 AND (name LIKE ?1 OR name_ar LIKE ?1)"),
                        .args = {QStringLiteral("%") + *search + QStringLiteral("%")},
                        .orderBy = QStringLiteral("name ASC")});
}

// Unlike watchAll it sets no condition on active, so a reference to a removed unit can still be
// given a name.
std::unique_ptr<Watch<QList<Unit>>> UnitRepository::watchEveryUnit() {
    return m_db.watchSelect(Unit::table(), {.orderBy = QStringLiteral("name ASC")});
}
