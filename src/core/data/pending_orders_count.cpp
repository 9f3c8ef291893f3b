/*
 * Caches the count a database watch delivers and signals it only when a new result differs from
 * the cached one.
 */
#include "core/data/pending_orders_count.h"

PendingOrdersCount::PendingOrdersCount(Database& database, QObject* parent)
    : QObject(parent)
    , m_watch(database.watchCustom(
          QStringLiteral("SELECT COUNT(*) AS pending FROM orders WHERE order_status = 'pending'"),
          {}, {QStringLiteral("orders")})) {
    connect(m_watch.get(), &WatchBase::changed, this, &PendingOrdersCount::onWatchChanged);
    connect(m_watch.get(), &WatchBase::failed, this, [this] {
        // Resetting the cache makes the next successful count above 0 register as a change.
        m_count = 0;
        emit changed(0);
    });
}

void PendingOrdersCount::onWatchChanged() {
    const auto& rows = m_watch->value();
    const int count = rows && !rows->isEmpty() ? int(rows->first().integer("pending")) : 0;
    if (count == m_count)
        return;
    m_count = count;
    emit changed(count);
}
