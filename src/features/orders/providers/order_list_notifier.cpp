/*
 * Ties the paged order list to its two sources of change: a changed filter starts the load again,
 * and a write to the order tables is passed on to the row list.
 */
#include "features/orders/providers/order_list_notifier.h"

#include "core/db/database.h"
#include "features/orders/providers/order_list_filter.h"

OrderListNotifier::OrderListNotifier(OrderRepository& repository, OrderListFilter& filter,
                                     Database& db, QObject* parent)
    : QObject(parent)
    , m_filter(filter)
    , m_rows(
          this, m_loaded, m_announcer,
          [this, &repository](RowKeyRange range, std::optional<qint64> count) {
              // The filter is asked anew at each read, so a reload needs no copy handed over. The
              // repository is held by reference and must outlive this object.
              return repository.getRows(m_filter.filter(), range, count);
          },
          &OrderRepository::listKey, [](const OrderListRow& row) { return row.order.id; },
          OrderRepository::pageSize) {
    connect(&filter, &OrderListFilter::changed, this, [this] {
        // Before the first load there is nothing to replace, and that load will read the filter as
        // it then stands.
        if (m_rows.started())
            m_rows.reload();
    });
    connect(&db, &Database::tablesChanged, this, [this](const QSet<QString>& tables) {
        // A refusal is written on the order: it marks the card at once.
        if (tables.contains(Order::table().actualTableName()) ||
            tables.contains(OrderItem::table().actualTableName()))
            m_rows.noteWrite();
    });
}
