#pragma once

#include "core/db/app_database.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class SyncQueueDao;

// The values of a service item as its form enters them. The description is
// only sent to the server: no local column keeps it.
struct ServiceItemInput {
    QString code{};
    std::optional<QString> description{};
    QString name{};
    std::optional<QString> nameAr{};
    // Percentages.
    double discount = 0.0;
    double sellingPrice = 0.0;
    double tax = 0.0;
};

// Services the business sells: rows of `products` whose product type is
// "service", with a percentage discount and no stock, cost or category.
// Every write stores the row, not synced, and queues its change in one
// transaction. Ids in and out are local ids.
class ServiceItemRepository {
public:
    ServiceItemRepository(AppDatabase& db, SyncQueueDao& queue);

    // The service item, active or not, or none (also for a product that is
    // not a service).
    QCoro::Task<std::optional<Product>> getById(QString id);
    // Stores a new active item and queues its creation; returns its local id.
    QCoro::Task<QString> create(ServiceItemInput item);
    static QString create(Session& session, const ServiceItemInput& item);
    // Writes the names, code and figures and queues the update. Throws
    // NotFoundError, writing and queuing nothing, when no row has that id.
    QCoro::Task<void> update(QString id, ServiceItemInput item);
    // Deactivates the item (the row stays) and queues its deletion; without
    // a server id the local id goes out, and the push holds the deletion
    // until the creation has reached the server. Throws NotFoundError for an
    // unknown id.
    QCoro::Task<void> remove(QString id);

    // Active service items, newest first; a non-empty search keeps those whose
    // name, Arabic name or code contains it (LIKE, bound, as typed).
    std::unique_ptr<Watch<QList<Product>>> watchAll(std::optional<QString> search = {});

private:
    AppDatabase& m_db;
};
