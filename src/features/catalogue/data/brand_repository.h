#pragma once

#include "core/db/app_database.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class SyncQueueDao;

// The brands, a flat list products refer to by local id. Every write stores
// the local row, not synced, and queues its change in one transaction.
class BrandRepository {
public:
    BrandRepository(AppDatabase& db, SyncQueueDao& queue);

    // Stores a new brand and queues its creation inside the caller's
    // transaction; returns its local id.
    static QString create(Session& session, const QString& name,
                          const std::optional<QString>& nameAr);
    QCoro::Task<QString> create(QString name, std::optional<QString> nameAr = {});
    // Writes the name, and the Arabic name when given, and queues the update.
    // Throws NotFoundError for an unknown id.
    QCoro::Task<void> update(QString id, QString name, std::optional<QString> nameAr);
    // Marks the brand deleted (products keep their brand id) and queues the
    // deletion. Throws NotFoundError for an unknown id.
    QCoro::Task<void> remove(QString id);

    QCoro::Task<std::optional<Brand>> getById(QString id);
    // Active brands by name; a non-empty search keeps those whose name or
    // Arabic name contains it (LIKE, bound).
    std::unique_ptr<Watch<QList<Brand>>> watchAll(std::optional<QString> search = {});

private:
    AppDatabase& m_db;
    SyncQueueDao& m_queue;
};
