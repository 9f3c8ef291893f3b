#pragma once

#include "core/db/app_database.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class SyncQueueDao;

// The values of a unit as the unit sheet enters them. An update leaves the
// stored Arabic and short names when they are not given.
struct UnitInput {
    QString name{};
    std::optional<QString> nameAr{};
    std::optional<QString> shortName{};
};

// Units of measure (piece, box, kilogram). Every write stores the local row,
// not synced, and queues its change in one transaction.
class UnitRepository {
public:
    UnitRepository(AppDatabase& db, SyncQueueDao& queue);

    // Stores a new unit and queues its creation inside the caller's
    // transaction; returns its local id.
    static QString create(Session& session, const UnitInput& unit);
    QCoro::Task<QString> create(UnitInput unit);
    // Throws NotFoundError for an unknown id.
    QCoro::Task<void> update(QString id, UnitInput unit);
    // Marks the unit deleted (its conversions stay) and queues the deletion.
    // Throws NotFoundError for an unknown id.
    QCoro::Task<void> remove(QString id);

    // The unit, active or not, or none.
    QCoro::Task<std::optional<Unit>> getById(QString id);
    // Active units by name; a non-empty search keeps those whose name or
    // Arabic name contains it (LIKE, bound).
    std::unique_ptr<Watch<QList<Unit>>> watchAll(std::optional<QString> search = {});
    // Every unit, deleted ones too, by name: what names stored references.
    std::unique_ptr<Watch<QList<Unit>>> watchEveryUnit();

private:
    AppDatabase& m_db;
    SyncQueueDao& m_queue;
};
