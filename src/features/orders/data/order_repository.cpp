#include "features/orders/data/order_repository.h"

#include "core/data/repository_support.h"
#include "core/utils/clock.h"
#include "core/utils/log_categories.h"

#include <cmath>

namespace {

const QString orderEntity = QStringLiteral("order");
const QString orderDetailsEndpoint = QStringLiteral("/order/details/");
const QString refundCustomerPrefix = QStringLiteral("refund:");

qint64 localMidnight(const QDate& day) {
    return QDateTime(day, QTime(0, 0)).toSecsSinceEpoch();
}

// Newest first; orders made in the same second keep the order of the index on
// the creation time, read backwards, so a page never sorts.
const QString orderListOrder = QStringLiteral("created_at DESC, rowid DESC");

// The search pattern and the status are bound, never spliced.
Query orderListQuery(const OrderFilter& filter, const RowKeyRange& range,
                     std::optional<qint64> limit) {
    QStringList clauses;
    SqlArgs args;
    const auto bind = [&args](const SqlValue& value) {
        args << value;
        return QStringLiteral("?%1").arg(args.size());
    };
    if (!filter.search.isEmpty()) {
        // LIKE ignores the letter case of Latin letters; the lower-cased
        // pattern keeps it so for a Unicode-aware build too.
        const QString mark =
            bind(QStringLiteral("%") + filter.search.toLower() + QStringLiteral("%"));
        clauses << QStringLiteral("(id LIKE %1 OR id IN (SELECT order_id FROM order_items "
                                  "WHERE product_name LIKE %1))")
                       .arg(mark);
    }
    if (!filter.status.isEmpty())
        clauses << QStringLiteral("order_status = %1").arg(bind(filter.status));
    if (filter.start)
        clauses << QStringLiteral("created_at >= %1").arg(bind(localMidnight(*filter.start)));
    if (filter.end)
        clauses
            << QStringLiteral("created_at < %1").arg(bind(localMidnight(filter.end->addDays(1))));
    // The list runs newest first: a window starts at its newest key.
    if (range.from)
        clauses << QStringLiteral("created_at <= %1").arg(bind(*range.from));
    if (range.to)
        clauses << QStringLiteral("created_at >= %1").arg(bind(*range.to));
    return Query{.where = clauses.isEmpty() ? QStringLiteral("1") : clauses.join(" AND "),
                 .args = args,
                 .orderBy = orderListOrder,
                 .limit = limit};
}

// The sold (or refunded) lines of one product, variant and unit.
QString refundKey(const QString& productId, const std::optional<QString>& variantId,
                  const std::optional<QString>& unitId) {
    return productId + QChar(0x1F) + variantId.value_or(QString()) + QChar(0x1F) +
           unitId.value_or(QString());
}

} // namespace

double orderLineProfit(const OrderItem& line) {
    return (line.price - line.purchasePrice) * line.quantity - line.discount;
}

OrderRepository::OrderRepository(AppDatabase& db, const Clock& clock)
    : m_db(db)
    , m_clock(clock) {}

Query OrderRepository::listQuery(const OrderFilter& filter, const RowKeyRange& range,
                                 std::optional<qint64> limit) {
    return orderListQuery(filter, range, limit);
}

QList<OrderListRow> OrderRepository::selectRows(Session& s, const OrderFilter& filter,
                                                const RowKeyRange& range,
                                                std::optional<qint64> limit) {
    const QList<Order> orders = s.select(Order::table(), orderListQuery(filter, range, limit));
    QStringList ids;
    ids.reserve(orders.size());
    for (const Order& order : orders)
        ids << order.id;
    const QHash<QString, OrderCardFigures> figures = cardFigures(s, ids);
    QList<OrderListRow> rows;
    rows.reserve(orders.size());
    for (const Order& order : orders)
        rows.append({order, figures.value(order.id)});
    return rows;
}

QCoro::Task<QList<OrderListRow>> OrderRepository::getRows(OrderFilter filter, RowKeyRange range,
                                                          std::optional<qint64> count) {
    return m_db.run(
        [filter, range, count](Session& s) { return selectRows(s, filter, range, count); });
}

SqlValue OrderRepository::listKey(const OrderListRow& row) {
    return toSql(row.order.createdAt);
}

QHash<QString, OrderCardFigures> OrderRepository::cardFigures(Session& s, const QStringList& ids) {
    QHash<QString, OrderCardFigures> figures;
    if (ids.isEmpty())
        return figures;
    SqlArgs args;
    QStringList marks;
    for (const QString& id : ids) {
        args << id;
        marks << QStringLiteral("?%1").arg(args.size());
    }
    // With one MIN() in the query, the bare product name is the one of the
    // first stored line of each order.
    const QString sql =
        QStringLiteral("SELECT order_id, SUM(quantity) AS item_count, "
                       "SUM((price - purchase_price) * quantity - discount) AS profit, "
                       "product_name, MIN(rowid) AS first_line FROM order_items "
                       "WHERE order_id IN (%1) GROUP BY order_id")
            .arg(marks.join(QStringLiteral(", ")));
    for (const ResultRow& row : s.customSelect(sql, args))
        figures.insert(row.text(QStringLiteral("order_id")),
                       {.itemCount = row.real(QStringLiteral("item_count")),
                        .firstProductName = row.textOrNull(QStringLiteral("product_name")),
                        .profit = row.real(QStringLiteral("profit"))});
    return figures;
}

QCoro::Task<TodayOrderStats> OrderRepository::getTodayStats() {
    return m_db.run([now = m_clock.now()](Session& s) { return todayStats(s, now); });
}

TodayOrderStats OrderRepository::todayStats(Session& s, const QDateTime& now) {
    const QDate today = now.date();
    const auto figures = [&s](const QString& where, const SqlArgs& args) {
        const QList<ResultRow> rows = s.customSelect(
            QStringLiteral("SELECT COUNT(*) AS n, COALESCE(SUM(order_amount), 0.0) AS total "
                           "FROM orders WHERE ") +
                where,
            args);
        TodayOrderStats stats;
        stats.orderCount = int(rows.first().integer(QStringLiteral("n")));
        stats.totalAmount = rows.first().real(QStringLiteral("total"));
        if (stats.orderCount > 0)
            stats.averageAmount = stats.totalAmount / stats.orderCount;
        return stats;
    };
    TodayOrderStats stats = figures(QStringLiteral("created_at >= ?1 AND created_at < ?2"),
                                    {localMidnight(today), localMidnight(today.addDays(1))});
    if (stats.orderCount == 0)
        stats = figures(QStringLiteral("created_at >= ?1"),
                        {localMidnight(QDate(today.year(), today.month(), 1))});
    return stats;
}

QCoro::Task<std::optional<Order>> OrderRepository::getById(QString id) {
    return m_db.run([id](Session& s) {
        return s.selectSingle(Order::table(), {.where = QStringLiteral("id = ?"), .args = {id}});
    });
}

QList<OrderItem> OrderRepository::itemsOf(Session& s, const QString& orderId) {
    return s.select(OrderItem::table(), {.where = QStringLiteral("order_id = ?"),
                                         .args = {orderId},
                                         .orderBy = QStringLiteral("rowid ASC")});
}

QCoro::Task<QList<OrderItem>> OrderRepository::getOrderItems(QString id) {
    return m_db.run([id](Session& s) { return itemsOf(s, id); });
}

QCoro::Task<std::optional<OrderWithItems>> OrderRepository::getOrderWithItems(QString id) {
    return m_db.run([id](Session& s) -> std::optional<OrderWithItems> {
        const auto order =
            s.selectSingle(Order::table(), {.where = QStringLiteral("id = ?"), .args = {id}});
        if (!order)
            return std::nullopt;
        return OrderWithItems{*order, itemsOf(s, id)};
    });
}

QCoro::Task<std::optional<QString>> OrderRepository::getCustomerName(QString customerId) {
    return m_db.run([customerId](Session& s) -> std::optional<QString> {
        if (customerId.isEmpty())
            return std::nullopt;
        for (const QString& column : {QStringLiteral("id"), QStringLiteral("server_id")}) {
            const SqlValue name = s.scalar(
                QStringLiteral("SELECT name FROM contacts WHERE %1 = ? LIMIT 1").arg(column),
                {customerId});
            if (!isNull(name))
                return sqlToText(name);
        }
        return std::nullopt;
    });
}

QCoro::Task<void> OrderRepository::updateStatus(QString id, QString status) {
    return m_db.transaction([id, status](Session& s) {
        OrdersCompanion row;
        row.orderStatus = status;
        row.synced = false;
        if (s.update(Order::table(), row, QStringLiteral("id = ?"), {id}) == 0)
            throw NotFoundError(QStringLiteral("Order not found: %1").arg(id));
        // Without a server id the local id goes out; the push puts the server's
        // in its place once the order's creation has reached the server.
        const std::optional<QString> target =
            serverIdOrLocal(s, QStringLiteral("orders"), std::optional(id));
        const ChangeRoute route{.operation = QStringLiteral("update"),
                                .endpoint = orderDetailsEndpoint + *target,
                                .method = QStringLiteral("PUT"),
                                .priority = 1};
        queueChange(s, orderEntity, id, route, JsonObject{{"order_status", status}});
        qCDebug(lcDb).noquote() << "OrderRepository: status of" << id << "set to" << status;
    });
}

RefundRepository::RefundRepository(AppDatabase& db)
    : m_db(db) {}

QList<Order> RefundRepository::refundsOf(Session& s, const QString& orderId) {
    return s.select(Order::table(), {.where = QStringLiteral("customer_id = ?"),
                                     .args = {refundCustomerPrefix + orderId},
                                     .orderBy = orderListOrder});
}

QCoro::Task<QList<Order>> RefundRepository::getRefundsForOrder(QString orderId) {
    return m_db.run([orderId](Session& s) { return refundsOf(s, orderId); });
}

QCoro::Task<bool> RefundRepository::isFullyRefunded(QString orderId) {
    return m_db.run([orderId](Session& s) { return isFullyRefunded(s, orderId); });
}

bool RefundRepository::isFullyRefunded(Session& s, const QString& orderId) {
    QHash<QString, double> sold;
    for (const OrderItem& line : OrderRepository::itemsOf(s, orderId))
        sold[refundKey(line.productId, line.variantId, line.unitId)] += line.quantity;
    if (sold.isEmpty())
        return false;
    const QList<ResultRow> refunded = s.customSelect(
        QStringLiteral("SELECT product_id, variant_id, unit_id, SUM(ABS(quantity)) AS refunded "
                       "FROM order_items WHERE order_id IN (SELECT id FROM orders WHERE "
                       "customer_id = ?) GROUP BY product_id, variant_id, unit_id"),
        {refundCustomerPrefix + orderId});
    if (refunded.isEmpty())
        return false;
    QHash<QString, double> back;
    for (const ResultRow& row : refunded)
        back[refundKey(
            row.text(QStringLiteral("product_id")), row.textOrNull(QStringLiteral("variant_id")),
            row.textOrNull(QStringLiteral("unit_id")))] += row.real(QStringLiteral("refunded"));
    // Quantities are sums of reals: a refund that matches the sale to the
    // last few digits is whole.
    constexpr double tolerance = 1e-9;
    for (auto it = sold.cbegin(); it != sold.cend(); ++it)
        if (back.value(it.key()) + tolerance < it.value())
            return false;
    return true;
}
