#include "features/orders/data/order_repository.h"

#include "core/api/endpoints.h"
#include "core/data/document_numbers.h"
#include "core/data/repository_support.h"
#include "core/data/sales_figures.h"
#include "core/data/stock_moves.h"
#include "core/db/order_line_search.h"
#include "core/db/text_search.h"
#include "core/l10n/reading_name.h"
#include "core/sync/sync_error_classifier.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/clock.h"
#include "core/utils/day_range.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"
#include "features/orders/data/sale_take_back.h"
#include "features/orders/providers/refund_rules.h"

#include <QUuid>

#include <cmath>
#include <limits>

namespace {

const QString orderEntity = QStringLiteral("order");
const QString refundCustomerPrefix = QStringLiteral("refund:");

// Newest first; orders made in the same second keep the order of the index on
// the creation time, read backwards, so a page never sorts.
const QString orderListOrder = QStringLiteral("created_at DESC, rowid DESC");

// The LIKE pattern a search compares with the sales' numbers and server ids
// (the number as typed, without the "#" it is shown after); none when only
// a "#" was typed.
std::optional<QString> numberPattern(const QString& search) {
    const QString number = document_numbers::saleSearch(search);
    if (number.isEmpty())
        return std::nullopt;
    return QStringLiteral("%") + number.toLower() + QStringLiteral("%");
}

// Where a searched text is found besides the orders' numbers, as JSON arrays
// of rowids: the order lines that may hold it (those the trigram index names,
// or none at all when no line holds it), and, when they are few, the orders
// whose numbers or server ids hold it.
struct OrderSearchRows {
    QString lines;
    std::optional<QString> orders;
};

// The search pattern and the status are bound, never spliced. `found`: where
// the text is found, when known.
Query orderListQuery(const OrderFilter& filter, const RowKeyRange& range,
                     std::optional<qint64> limit,
                     const std::optional<OrderSearchRows>& found = std::nullopt) {
    QStringList clauses;
    SqlArgs args;
    bool sorted = false;
    const auto bind = [&args](const SqlValue& value) {
        args << value;
        return QStringLiteral("?%1").arg(args.size());
    };
    if (!filter.search.isEmpty()) {
        // LIKE ignores the letter case of Latin letters; the lower-cased
        // pattern keeps it so for a Unicode-aware build too.
        const QString mark =
            bind(QStringLiteral("%") + filter.search.toLower() + QStringLiteral("%"));
        // A sale is found by the number its receipt shows and by its server id.
        const std::optional<QString> numberLike = numberPattern(filter.search);
        const QString numbered =
            numberLike
                ? QStringLiteral("(number LIKE %1 OR server_id LIKE %1)").arg(bind(*numberLike))
                : QStringLiteral("0");
        if (found && found->orders) {
            // The few orders whose numbers hold the text and those of the few
            // lines the index names that hold it, each tested, and sorted
            // (the "+" keeps the planner from walking every order by the
            // creation index instead).
            const QString ordersAmong =
                ListSearch::amongClause(QStringLiteral("rowid"), int(args.size()) + 1);
            args << *found->orders;
            clauses << QStringLiteral("((%2 AND %4) OR id IN (SELECT order_id FROM "
                                      "order_items WHERE %3 AND product_name LIKE %1))")
                           .arg(mark, ordersAmong,
                                ListSearch::amongClause(QStringLiteral("rowid"),
                                                        int(args.size()) + 1),
                                numbered);
            args << found->lines;
            sorted = true;
        } else if (found) {
            // The few lines the index names are tested, and the orders
            // walked newest first are looked up among theirs.
            clauses << QStringLiteral("(%3 OR id IN (SELECT order_id FROM order_items "
                                      "WHERE %2 AND product_name LIKE %1))")
                           .arg(mark,
                                ListSearch::amongClause(QStringLiteral("rowid"),
                                                        int(args.size()) + 1),
                                numbered);
            args << found->lines;
        } else {
            // A text held by many lines (or too short for the index): asked
            // of each order as the list walks them newest first, through the
            // lines' order index, so a page ends at its last order instead of
            // after every line holding the text has been found.
            clauses << QStringLiteral("(%2 OR EXISTS (SELECT 1 FROM order_items WHERE "
                                      "order_items.order_id = orders.id AND product_name LIKE "
                                      "%1))")
                           .arg(mark, numbered);
        }
    }
    if (filter.status)
        clauses << QStringLiteral("order_status = %1").arg(bind(statusWire(*filter.status)));
    if (filter.start)
        clauses << QStringLiteral("created_at >= %1").arg(bind(dayStartSeconds(*filter.start)));
    if (filter.end)
        clauses
            << QStringLiteral("created_at < %1").arg(bind(dayStartSeconds(filter.end->addDays(1))));
    // The list runs newest first: a window starts at its newest key.
    if (range.from)
        clauses << QStringLiteral("created_at <= %1").arg(bind(*range.from));
    if (range.to)
        clauses << QStringLiteral("created_at >= %1").arg(bind(*range.to));
    return Query{.where = clauses.isEmpty() ? QStringLiteral("1") : clauses.join(" AND "),
                 .args = args,
                 .orderBy = sorted ? QLatin1Char('+') + orderListOrder : orderListOrder,
                 .limit = limit};
}

// The most product names a short text is looked up by in the lines' index.
constexpr int mostNamesLookedUp = 64;

// The lines that may hold a text the lines' trigram index cannot narrow (one
// or two characters, or a common text), found through the product names
// sold that hold it (the lines' tally): none when no name holds it; when a
// few names do, held by few lines, the lines the index names for those names
// whole (a line holding a name is named, whatever else its name holds), so
// that a text one old line holds costs no walk through every order. Not
// known (none) when the names are many, held by many lines, or one is
// shorter than the index's three characters.
std::optional<QList<qint64>> linesOfNamesHolding(Session& s, const QString& pattern) {
    const qint64 holders = orderLineNames().rowsLike(s, pattern);
    if (holders == 0)
        return QList<qint64>();
    if (holders > TextSearchIndex::narrowingLimit)
        return std::nullopt;
    const std::optional<QStringList> names =
        orderLineNames().valuesLike(s, pattern, mostNamesLookedUp);
    if (!names)
        return std::nullopt;
    return orderLineSearch().candidatesOfAny(s, *names);
}

// The most orders and lines holding a text that are read and sorted for a
// page: more of them (spread over the year) fill a page newest first soon,
// and fewer (in old orders) leave the walk newest first with every order to
// ask.
constexpr qsizetype mostRowsSorted = 512;

// The orders whose numbers or server ids hold the text, read along the two
// columns' own indexes (far smaller than the orders); none when more than
// `limit` do.
std::optional<QList<qint64>> ordersNumberedLike(Session& s, const std::optional<QString>& pattern,
                                                qsizetype limit) {
    if (!pattern)
        return QList<qint64>();
    return rowidsUpTo(s,
                      QStringLiteral("SELECT rowid FROM orders WHERE number LIKE ?1 UNION "
                                     "SELECT rowid FROM orders WHERE server_id LIKE ?1 LIMIT ?2"),
                      *pattern, limit);
}

const QString refundEntity = QStringLiteral("refund");
// A refund changes its sale: it goes with the sale's other later changes
// (its status changes), in the order they were made.
const ChangeRoute refundRoute{.operation = QStringLiteral("create"),
                              .endpoint = QStringLiteral("/order/refund"),
                              .method = QStringLiteral("POST"),
                              .priority = 1};

// Quantities are sums of reals: a refund that matches the sale to the last
// few digits is whole.
constexpr double refundTolerance = 1e-9;

// Refuses a refund of more of a line key than the order sold of it less
// what its refunds gave back already.
void requireRefundable(Session& s, const QString& orderId, const QList<RefundItem>& items) {
    // The sale's returns take back its goods too: a refund never gives back
    // what a return already took. Asked first, as its refusal says what is left.
    QList<saleTakeBack::Taken> taken;
    for (const RefundItem& item : items)
        taken.append({item.productId, item.variantId, item.productName,
                      item.quantity * item.conversionFactor.value_or(1.0)});
    if (const auto excess = saleTakeBack::firstExcess(saleTakeBack::leftOf(s, orderId), taken))
        throw RefundRefusedError(saleTakeBack::refusalText(*excess));
    QHash<QString, double> left;
    for (const OrderItem& line : OrderRepository::itemsOf(s, orderId))
        left[RefundRepository::lineKey(line)] += line.quantity;
    const QHash<QString, double> back = RefundRepository::refundedByKey(s, orderId);
    for (auto it = back.cbegin(); it != back.cend(); ++it)
        left[it.key()] -= it.value();
    for (const RefundItem& item : items) {
        const QString key = RefundRepository::lineKey(item.productId, item.variantId, item.unitId);
        if (item.quantity < 1 || item.quantity > left.value(key) + refundTolerance)
            throw RefundRefusedError(
                QStringLiteral("Refund quantity exceeds what remains to refund"));
        left[key] -= item.quantity;
    }
}

JsonObject refundRequest(const QString& orderId, const QString& refundId,
                         const QList<RefundItem>& items, RefundReason reason,
                         const std::optional<QString>& note) {
    JsonArray lines;
    for (const RefundItem& item : items) {
        JsonObject line{{"product_id", item.productId},
                        {"product_name", item.productName},
                        {"quantity", item.quantity},
                        {"price", item.unitPrice},
                        {"tax", item.taxPerUnit}};
        if (item.variantId)
            line.insert(QStringLiteral("variant_id"), *item.variantId);
        if (item.unitId)
            line.insert(QStringLiteral("unit_id"), *item.unitId);
        lines.append(JsonValue(std::move(line)));
    }
    return JsonObject{{"original_order_id", orderId},
                      {"refund_order_id", refundId},
                      {"reason", refundReasonName(reason)},
                      {"note", jsonOrNull(note)},
                      {"items", JsonValue(std::move(lines))}};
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

namespace {

// Where the filter's search text is found, when the indexes can say.
std::optional<OrderSearchRows> searchedRows(Session& s, const OrderFilter& filter) {
    if (filter.search.isEmpty())
        return std::nullopt;
    const QString typed = filter.search.toLower();
    const QString pattern = QStringLiteral("%") + typed + QStringLiteral("%");
    std::optional<QList<qint64>> lines = orderLineSearch().candidates(s, typed);
    if (!lines)
        lines = linesOfNamesHolding(s, pattern);
    if (!lines)
        return std::nullopt;
    // With few lines known and few numbers holding the text, their orders
    // are read and sorted; else the orders walked newest first are looked
    // up among the lines'.
    OrderSearchRows found{rowidArray(*lines), std::nullopt};
    if (lines->size() <= mostRowsSorted)
        if (const auto orders =
                ordersNumberedLike(s, numberPattern(filter.search), mostRowsSorted - lines->size()))
            found.orders = rowidArray(*orders);
    return found;
}

// The queue's kind of an order's changes: a refund's or a sale's.
QString orderEntityOf(const Order& order) {
    return order.customerId && order.customerId->startsWith(refundCustomerPrefix) ? refundEntity
                                                                                  : orderEntity;
}

// The ids of the order's changes that failed and may go again.
QList<qint64> failedChangesOf(Session& s, const QString& entityType, const QString& id) {
    QList<qint64> rows;
    s.customSelectEach(QStringLiteral("SELECT id FROM sync_queue WHERE entity_type = ? AND "
                                      "entity_id = ? AND status = 'failed' AND endpoint <> '' "
                                      "ORDER BY id"),
                       {entityType, id},
                       [&rows](const SqlValue* values) { rows.append(sqlToInteger(values[0])); });
    return rows;
}

TodayOrderStats statsOf(int orders, double sales) {
    TodayOrderStats stats;
    stats.orderCount = orders;
    stats.totalAmount = sales;
    if (orders > 0)
        stats.averageAmount = sales / orders;
    return stats;
}

} // namespace

QList<OrderListRow> OrderRepository::selectRows(Session& s, const OrderFilter& filter,
                                                const RowKeyRange& range,
                                                std::optional<qint64> limit) {
    const QList<Order> orders =
        s.select(Order::table(), orderListQuery(filter, range, limit, searchedRows(s, filter)));
    QStringList ids;
    ids.reserve(orders.size());
    for (const Order& order : orders)
        ids << order.id;
    const QHash<QString, OrderCardFigures> figures = cardFigures(s, ids);
    QList<OrderListRow> rows;
    rows.reserve(orders.size());
    for (const Order& order : orders)
        rows.append({order, figures.value(order.id), order.refusal.has_value()});
    return rows;
}

QString OrderRepository::notRefused(const QString& prefix) {
    return QStringLiteral("%1refusal IS NULL").arg(prefix);
}

bool OrderRepository::isRefusedIn(Session& s, const QString& id) {
    return sqlToInteger(s.scalar(
               QStringLiteral("SELECT COUNT(*) FROM orders WHERE id = ? AND refusal IS NOT NULL"),
               {id})) > 0;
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
    // With one MIN() in the query, the bare product name and id are those of
    // the first stored line of each order; the product's Arabic name is read
    // for that one line.
    const QString sql =
        QStringLiteral("SELECT order_id, SUM(quantity) AS item_count, "
                       "SUM((price - purchase_price) * quantity - discount) AS profit, "
                       "product_name, product_id, MIN(rowid) AS first_line FROM order_items "
                       "WHERE order_id IN (%1) GROUP BY order_id")
            .arg(marks.join(QStringLiteral(", ")));
    const QList<ResultRow> rows = s.customSelect(sql, args);
    SqlArgs productIds;
    QStringList productMarks;
    for (const ResultRow& row : rows) {
        productIds << row.text(QStringLiteral("product_id"));
        productMarks << QStringLiteral("?%1").arg(productIds.size());
    }
    QHash<QString, std::optional<QString>> arabicNames;
    if (!productIds.isEmpty())
        for (const ResultRow& row :
             s.customSelect(QStringLiteral("SELECT id, name_ar FROM products WHERE id IN (%1)")
                                .arg(productMarks.join(QStringLiteral(", "))),
                            productIds))
            arabicNames.insert(row.text(QStringLiteral("id")),
                               row.textOrNull(QStringLiteral("name_ar")));
    for (const ResultRow& row : rows)
        figures.insert(
            row.text(QStringLiteral("order_id")),
            {.itemCount = row.real(QStringLiteral("item_count")),
             .firstProductName = row.textOrNull(QStringLiteral("product_name")),
             .profit = row.real(QStringLiteral("profit")),
             .firstProductNameAr = arabicNames.value(row.text(QStringLiteral("product_id")))});
    return figures;
}

QCoro::Task<TodayOrderStats> OrderRepository::getTodayStats() {
    return m_db.run([now = m_clock.now()](Session& s) { return todayStats(s, now); });
}

TodayOrderStats OrderRepository::todayStats(Session& s, const QDateTime& now) {
    const QDate today = now.date();
    const auto figures = [](const salesFigures::SpanSales& span) {
        return statsOf(span.orders, span.sales);
    };
    const TodayOrderStats stats = figures(
        salesFigures::spanSales(s, dayStartSeconds(today), dayStartSeconds(today.addDays(1))));
    if (stats.orderCount > 0)
        return stats;
    // No upper bound: an order dated ahead (a clock set wrong) counts in the month so far.
    return figures(salesFigures::spanSales(s,
                                           dayStartSeconds(QDate(today.year(), today.month(), 1)),
                                           std::numeric_limits<qint64>::max()));
}

QCoro::Task<TodayOrderStats> OrderRepository::getListStats(OrderFilter filter) {
    return m_db.run([filter, now = m_clock.now()](Session& s) {
        return filter == OrderFilter{} ? todayStats(s, now) : shownStats(s, filter);
    });
}

TodayOrderStats OrderRepository::shownStats(Session& s, const OrderFilter& filter) {
    const Query shown = orderListQuery(filter, {}, std::nullopt, searchedRows(s, filter));
    const QString counted =
        QStringLiteral("(") + shown.where + QStringLiteral(") AND ") + salesFigures::countedOrders;
    const QList<ResultRow> orders = s.customSelect(
        QStringLiteral("SELECT ") + salesFigures::orderCount +
            QStringLiteral(" AS n, TOTAL(order_amount) AS total FROM orders WHERE ") + counted,
        shown.args);
    // The approved returns of those orders take their amounts back.
    const double returned =
        sqlToReal(s.scalar(QStringLiteral("SELECT TOTAL(total_amount) FROM sales_returns WHERE ") +
                               salesFigures::takenOffReturns +
                               QStringLiteral(" AND order_id IN (SELECT id FROM orders WHERE ") +
                               counted + QStringLiteral(")"),
                           shown.args));
    return statsOf(int(orders.first().integer(QStringLiteral("n"))),
                   orders.first().real(QStringLiteral("total")) - returned);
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
        std::optional<QString> failure;
        bool refused = false;
        if (!order->synced) {
            const bool refund =
                order->customerId && order->customerId->startsWith(refundCustomerPrefix);
            if (const auto stored =
                    SyncQueueDao::failureOf(s, refund ? refundEntity : orderEntity, id))
                failure = SyncErrorClassifier::reasonOf(*stored);
            refused = order->refusal.has_value();
        }
        const bool retryable = !refused && !failedChangesOf(s, orderEntityOf(*order), id).isEmpty();
        return OrderWithItems{*order, itemsOf(s, id), failure, refused, retryable};
    });
}

std::optional<OrderRepository::Customer> OrderRepository::customerOf(Session& s,
                                                                     const QString& customerId) {
    if (customerId.isEmpty())
        return std::nullopt;
    for (const QString& column : {QStringLiteral("id"), QStringLiteral("server_id")}) {
        const QList<ResultRow> rows = s.customSelect(
            QStringLiteral("SELECT c.id AS id, %2 AS name FROM contacts c WHERE c.%1 = ? LIMIT 1")
                .arg(column, readingNameSql(QStringLiteral("c"))),
            {customerId});
        if (!rows.isEmpty())
            return Customer{rows.first().text(QStringLiteral("id")),
                            rows.first().text(QStringLiteral("name"))};
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> OrderRepository::getCustomerName(QString customerId) {
    return m_db.run([customerId](Session& s) -> std::optional<QString> {
        const auto customer = customerOf(s, customerId);
        return customer ? std::optional(customer->name) : std::nullopt;
    });
}

QCoro::Task<std::optional<SaleForReturn>> OrderRepository::saleForReturn(QString orderId) {
    return m_db.run([orderId](Session& s) { return saleForReturnIn(s, orderId); });
}

QCoro::Task<void> OrderRepository::updateStatus(QString id, OrderStatus value) {
    return m_db.transaction([id, status = statusWire(value)](Session& s) {
        if (isRefusedIn(s, id))
            throw OrderRefusedError(OrderTexts::current().refusedChange);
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
                                .endpoint =
                                    Endpoints::requiredPath({u"order", u"details", *target}),
                                .method = QStringLiteral("PUT"),
                                .priority = 1};
        queueChange(s, orderEntity, id, route, JsonObject{{"order_status", status}});
        qCDebug(lcDb).noquote() << "OrderRepository: status of" << id << "set to" << status;
    });
}

QCoro::Task<void> OrderRepository::retrySend(QString id) {
    return m_db.transaction([id](Session& s) {
        const auto order =
            s.selectSingle(Order::table(), {.where = QStringLiteral("id = ?"), .args = {id}});
        if (!order)
            throw NotFoundError(QStringLiteral("Order not found: %1").arg(id));
        for (const qint64 row : failedChangesOf(s, orderEntityOf(*order), id))
            SyncQueueDao::retryOne(s, row);
    });
}

QCoro::Task<void> OrderRepository::deleteRefused(QString id) {
    return m_db.transaction([id](Session& s) {
        const auto order =
            s.selectSingle(Order::table(), {.where = QStringLiteral("id = ?"), .args = {id}});
        if (!order)
            throw NotFoundError(QStringLiteral("Order not found: %1").arg(id));
        const OrderTexts& texts = OrderTexts::current();
        if (!isRefusedIn(s, id))
            throw OrderRefusedError(texts.onlyRefusedDeleted);
        const QDateTime now = QDateTime::currentDateTime();
        const QString customer = order->customerId.value_or(QString());
        const bool refund = customer.startsWith(refundCustomerPrefix);
        if (refund) {
            // The units it put back leave the stock again, as they came;
            // none do once its sale's refusal put that sale's stock back.
            const QString sale = customer.mid(refundCustomerPrefix.size());
            for (const OrderItem& line : itemsOf(s, id))
                stockMoves::takeBack(s, sale, line.productId, line.variantId,
                                     -std::abs(line.quantity) * line.conversionFactor.value_or(1.0),
                                     now);
        } else {
            if (sqlToInteger(s.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM orders WHERE "
                                                     "customer_id = ?1) + (SELECT COUNT(*) FROM "
                                                     "sales_returns WHERE order_id = ?2)"),
                                      {refundCustomerPrefix + id, id})) != 0)
                throw OrderRefusedError(texts.takeBacksFirst);
            // Its stock was put back when its refusal came. Its receipt
            // voucher names it and never reached the server either: it goes
            // whole, whatever its status here, or the sale stays.
            const QString named = QStringLiteral(
                "SELECT entity_id FROM %1 WHERE entity_type = 'voucher' AND operation = 'create' "
                "AND json_valid(payload) AND json_extract(payload, '$.order_id') = ?1");
            const QList<ResultRow> vouchers =
                s.customSelect(named.arg(QStringLiteral("sync_queue")) + QStringLiteral(" UNION ") +
                                   named.arg(QStringLiteral("sync_archive")),
                               {id});
            for (const ResultRow& voucher : vouchers)
                if (SyncQueueDao::hasInFlight(s, QStringLiteral("voucher"),
                                              voucher.text(QStringLiteral("entity_id"))))
                    throw BeingSyncedError("the sale's receipt voucher is being sent");
            for (const ResultRow& voucher : vouchers) {
                const QString voucherId = voucher.text(QStringLiteral("entity_id"));
                SyncQueueDao::removeUnsent(s, QStringLiteral("voucher"), voucherId);
                s.remove(VoucherItem::table(), QStringLiteral("voucher_id = ?"), {voucherId});
                s.remove(Voucher::table(), QStringLiteral("id = ?"), {voucherId});
            }
            // The notice of a receipt voucher it could not make.
            SyncQueueDao::removeUnsent(s, QStringLiteral("voucher"), id);
        }
        s.remove(OrderItem::table(), QStringLiteral("order_id = ?"), {id});
        s.remove(Order::table(), QStringLiteral("id = ?"), {id});
        SyncQueueDao::removeUnsent(s, refund ? refundEntity : orderEntity, id);
        if (refund) {
            // Its sale, "refunded" by it alone, stands completed again.
            const QString sale = customer.mid(refundCustomerPrefix.size());
            OrdersCompanion sold;
            sold.orderStatus = statusWire(OrderStatus::completed);
            if (!RefundRepository::isFullyRefunded(s, sale))
                s.update(Order::table(), sold, QStringLiteral("id = ? AND order_status = ?"),
                         {sale, statusWire(OrderStatus::refunded)});
        }
        qCDebug(lcDb).noquote() << "OrderRepository: refused" << (refund ? "refund" : "sale") << id
                                << "deleted";
    });
}

RefundRepository::RefundRepository(AppDatabase& db, TakeBackReader takeBacks)
    : m_db(db)
    , m_takeBacks(std::move(takeBacks)) {}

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
        sold[lineKey(line)] += line.quantity;
    if (sold.isEmpty())
        return false;
    const QHash<QString, double> back = refundedByKey(s, orderId);
    if (back.isEmpty())
        return false;
    for (auto it = sold.cbegin(); it != sold.cend(); ++it)
        if (back.value(it.key()) + refundTolerance < it.value())
            return false;
    return true;
}

QString RefundRepository::lineKey(const QString& productId, const std::optional<QString>& variantId,
                                  const std::optional<QString>& unitId) {
    return productId + QChar(0x1F) + variantId.value_or(QString()) + QChar(0x1F) +
           unitId.value_or(QString());
}

QString RefundRepository::lineKey(const OrderItem& line) {
    return lineKey(line.productId, line.variantId, line.unitId);
}

QHash<QString, double> RefundRepository::refundedByKey(Session& s, const QString& orderId) {
    const QList<ResultRow> rows = s.customSelect(
        QStringLiteral("SELECT product_id, variant_id, unit_id, SUM(ABS(quantity)) AS refunded "
                       "FROM order_items WHERE order_id IN (%1) GROUP BY product_id, "
                       "variant_id, unit_id")
            .arg(saleTakeBack::countedRefunds(QStringLiteral("?1"))),
        {refundCustomerPrefix + orderId});
    QHash<QString, double> back;
    for (const ResultRow& row : rows)
        back[lineKey(
            row.text(QStringLiteral("product_id")), row.textOrNull(QStringLiteral("variant_id")),
            row.textOrNull(QStringLiteral("unit_id")))] += row.real(QStringLiteral("refunded"));
    return back;
}

QCoro::Task<QHash<QString, double>> RefundRepository::getRefundedByKey(QString orderId) {
    return m_db.run([orderId](Session& s) { return refundedByKey(s, orderId); });
}

QCoro::Task<double> RefundRepository::getRefundedQuantity(QString orderId, QString productId) {
    return m_db.run([orderId, productId](Session& s) {
        return sqlToReal(s.scalar(
            QStringLiteral("SELECT TOTAL(ABS(quantity)) FROM order_items WHERE product_id = ?2 "
                           "AND order_id IN (%1)")
                .arg(saleTakeBack::countedRefunds(QStringLiteral("?1"))),
            {refundCustomerPrefix + orderId, productId}));
    });
}

QCoro::Task<QString> RefundRepository::processRefund(QString orderId, QList<RefundItem> items,
                                                     RefundReason reason,
                                                     std::optional<QString> note) {
    AppDatabase& db = m_db;
    // What the other tills took back of the sale counts too.
    if (!items.isEmpty()) {
        auto reading = saleTakeBack::readFromServer(db, m_takeBacks, orderId);
        co_await std::move(reading);
    }
    auto writing = db.transaction([orderId, items, reason, note](Session& s) {
        return processRefund(s, orderId, items, reason, note);
    });
    co_return co_await std::move(writing);
}

QString RefundRepository::processRefund(Session& s, const QString& orderId,
                                        const QList<RefundItem>& items, RefundReason reason,
                                        const std::optional<QString>& note) {
    if (items.isEmpty())
        throw RefundRefusedError(QStringLiteral("At least one item is required for a refund"));
    requireRefundable(s, orderId, items);
    // A product the server deleted can never be named to it.
    for (const RefundItem& item : items)
        requireRecord(s, QStringLiteral("products"), item.productId, NamedRecord::product,
                      item.productName.isEmpty() ? item.productId : item.productName);
    const QString refundId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QDateTime now = QDateTime::currentDateTime();

    // Minus what is paid back, tax included, as a sale's amount includes its
    // tax; the tax is also in its own column.
    const RefundTotals totals = refundTotals(items, money::baseDecimalPlaces(s));
    auto row = OrdersCompanion::insert(refundId, -totals.amount);
    row.totalTax = -totals.tax;
    row.totalDiscount = 0.0;
    row.orderStatus = statusWire(OrderStatus::refunded);
    row.paymentMethod = QStringLiteral("cash");
    row.customerId = refundCustomerPrefix + orderId;
    row.source = QStringLiteral("pos");
    row.synced = false;
    row.createdAt = now;
    row.number = document_numbers::saleMadeUnder(refundId);
    s.insert(Order::table(), row);

    for (const RefundItem& item : items) {
        auto line = OrderItemsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                refundId, item.productId, item.productName,
                                                -double(item.quantity), item.unitPrice);
        // The tax of one unit, as the request carries it.
        line.tax = item.taxPerUnit;
        line.discount = 0.0;
        line.purchasePrice = item.purchasePrice;
        line.variantId = item.variantId;
        line.unitId = item.unitId;
        if (item.unitId)
            line.unitQuantity = -double(item.quantity);
        line.conversionFactor = item.conversionFactor;
        s.insert(OrderItem::table(), line);
    }
    // The units come back as the sale took them: a line's quantity times its
    // unit's factor, on its variant when it has one.
    for (const RefundItem& item : items)
        stockMoves::takeBack(s, orderId, item.productId, item.variantId,
                             item.quantity * item.conversionFactor.value_or(1.0), now);

    // The sale itself has no change to send: the refund tells the server,
    // and "refunded" is kept here while the refund is out.
    if (isFullyRefunded(s, orderId)) {
        OrdersCompanion sold;
        sold.orderStatus = statusWire(OrderStatus::refunded);
        s.update(Order::table(), sold, QStringLiteral("id = ?"), {orderId});
    }
    queueChange(s, refundEntity, refundId, refundRoute,
                refundRequest(orderId, refundId, items, reason, note));
    qCDebug(lcDb).noquote() << "RefundRepository: refund" << refundId << "of" << orderId << "with"
                            << items.size() << "lines";
    return refundId;
}

QString refundReasonName(RefundReason reason) {
    switch (reason) {
    case RefundReason::customerRequest:
        return QStringLiteral("customerRequest");
    case RefundReason::defective:
        return QStringLiteral("defective");
    case RefundReason::wrongItem:
        return QStringLiteral("wrongItem");
    case RefundReason::priceError:
        return QStringLiteral("priceError");
    case RefundReason::other:
        return QStringLiteral("other");
    }
    return QStringLiteral("other");
}
