#pragma once

#include "core/data/refusals.h"

#include "core/db/app_database.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>

class SyncQueueDao;

// A conversion whose creation is being sent right now cannot be deleted: the
// server is about to hold it, and a later pull would bring it back.
class ConversionBeingSyncedError : public BeingSyncedError {
public:
    ConversionBeingSyncedError()
        : BeingSyncedError("unit conversion creation in flight") {}
};

// How many of one unit make one of another: a row (from, to, f) says one
// `to` unit holds f `from` units. Conversions are never edited; a delete
// removes the row. Queued changes name the row by its integer id, as text;
// its creation reaches the server under the row's UUID (`localId`).
class UnitConversionRepository {
public:
    UnitConversionRepository(AppDatabase& db, SyncQueueDao& queue);

    // Stores a conversion and queues its creation inside the caller's
    // transaction, the units by server id when they have one; returns the
    // row's id.
    static qint64 create(Session& session, const QString& fromUnitId, const QString& toUnitId,
                         double factor);
    QCoro::Task<qint64> create(QString fromUnitId, QString toUnitId, double factor);
    // Removes the row. With a server id its deletion is queued; without one
    // its creation has not reached the server and is withdrawn instead;
    // throws ConversionBeingSyncedError while that creation is being sent.
    // An unknown id does nothing.
    QCoro::Task<void> remove(qint64 id);

    // Every row naming the unit on either side.
    QCoro::Task<QList<UnitConversion>> getForUnit(QString unitId);
    static QList<UnitConversion> forUnit(Session& session, const QString& unitId);
    // Every conversion, by from-unit then row id.
    std::unique_ptr<Watch<QList<UnitConversion>>> watchAll();

private:
    AppDatabase& m_db;
    SyncQueueDao& m_queue;
};
