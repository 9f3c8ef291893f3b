#pragma once

#include "core/data/refusals.h"
#include "core/db/app_database.h"
#include "core/utils/row_key_range.h"
#include "features/orders/data/order_status.h"
#include "features/orders/data/refund_item.h"
#include "features/orders/data/sale_for_return.h"
#include "features/orders/data/sale_take_back.h"

#include <QDate>
#include <QHash>

#include <qcoro/qcorotask.h>

#include <optional>

class Clock;

// Which orders the list shows. An empty search and no status mean every order.
struct OrderFilter {
    // Days, both included whole.
    std::optional<QDate> start{};
    std::optional<QDate> end{};
    // Matched, in any letter case, in the order's local id or a line's
    // product name; "%" and "_" typed by the user act as wildcards.
    QString search{};
    // Its stored text compared exactly.
    std::optional<OrderStatus> status{};

    bool operator==(const OrderFilter&) const = default;
};

// Sales as every screen counts them (salesFigures): the orders that are not
// cancelled, their amounts less the approved returns, and the average over
// those orders; today's (the month's so far when none was made today), or
// those of the orders a list shows.
struct TodayOrderStats {
    int orderCount = 0;
    double totalAmount = 0.0;
    double averageAmount = 0.0;

    bool operator==(const TodayOrderStats&) const = default;
};

struct OrderWithItems {
    Order order;
    QList<OrderItem> items;
    // Of a sale or a refund not synced: why the server does not hold it (the
    // reason of its change that failed: goods the server no longer has, a
    // refusal of taking back more than is left).
    std::optional<QString> failure{};
    // The server did not accept it (OrderRepository::isRefusedIn): it can
    // only be deleted.
    bool refused = false;
    // Not refused, and a change of it failed: retrySend sends it again.
    bool retryable = false;
};

// What an order's card shows of its lines.
struct OrderCardFigures {
    // The lines' quantities added up (a refund's are negative).
    double itemCount = 0.0;
    // The name on the first stored line; none without lines.
    std::optional<QString> firstProductName{};
    double profit = 0.0;
    // That line's product's Arabic name, when the product is stored and has one.
    std::optional<QString> firstProductNameAr{};

    bool operator==(const OrderCardFigures&) const = default;
};

// One row of the order list: the order and its card's figures.
struct OrderListRow {
    Order order;
    OrderCardFigures figures;
    // The server did not accept it (OrderRepository::isRefusedIn).
    bool refused = false;

    bool operator==(const OrderListRow&) const = default;
};

// The profit of one line: its sale less its cost less its discount. A line's
// discount is the discount of the whole line (as the point of sale and the
// pull store it), so it is taken once, not once per unit.
double orderLineProfit(const OrderItem& line);

// The sales orders on the device: point-of-sale sales, orders pulled from the
// tenant server and refund orders (status "refunded", customer "refund:" and
// the refunded order's local id, negative amounts), read for the order list
// and detail; and the one change made here, an order's status. Ids are local.
class OrderRepository {
public:
    static constexpr int pageSize = 20;

    OrderRepository(AppDatabase& db, const Clock& clock);

    // The order's status, its stored text read in any letter case; none for
    // a text the application does not know.
    static std::optional<OrderStatus> statusOf(const Order& order) {
        return orderStatusOf(order.orderStatus);
    }

    // Up to `count` orders of the filter, newest first, within the key range
    // of their creation time (none: all), each with its card's figures, read
    // with one grouped query over their lines.
    QCoro::Task<QList<OrderListRow>> getRows(OrderFilter filter, RowKeyRange range,
                                             std::optional<qint64> count);
    // The list's select: orders of the filter, newest first, within the range.
    static Query listQuery(const OrderFilter& filter, const RowKeyRange& range,
                           std::optional<qint64> limit);
    static QList<OrderListRow> selectRows(Session& session, const OrderFilter& filter,
                                          const RowKeyRange& range, std::optional<qint64> limit);
    // The key the list's range compares: the creation time.
    static SqlValue listKey(const OrderListRow& row);
    // The card figures of the given orders; an order without lines has none.
    static QHash<QString, OrderCardFigures> cardFigures(Session& session, const QStringList& ids);

    // The orders made today (local days); none today: those since the first
    // of this month. Refunds and approved returns subtract; cancelled orders
    // do not count.
    QCoro::Task<TodayOrderStats> getTodayStats();
    static TodayOrderStats todayStats(Session& session, const QDateTime& now);
    // The figures over the list of `filter`: today's (getTodayStats) while
    // nothing narrows it; narrowed by a search, a status or dates, those of
    // the orders it shows, whenever made (shownStats).
    QCoro::Task<TodayOrderStats> getListStats(OrderFilter filter);
    // The orders of the filter counted as every sales figure counts them:
    // neither a cancelled order nor a refund's row is an order, a refund's
    // amount is taken back, and so are the approved returns of the orders.
    static TodayOrderStats shownStats(Session& session, const OrderFilter& filter);

    QCoro::Task<std::optional<Order>> getById(QString id);
    // In the order they were stored.
    QCoro::Task<QList<OrderItem>> getOrderItems(QString id);
    static QList<OrderItem> itemsOf(Session& session, const QString& orderId);
    QCoro::Task<std::optional<OrderWithItems>> getOrderWithItems(QString id);

    // The customer's name by local id, else by server id (pulled orders carry
    // the server's); none when no contact has either.
    QCoro::Task<std::optional<QString>> getCustomerName(QString customerId);
    // The contact an order's customer names, as getCustomerName finds it.
    struct Customer {
        QString id;
        QString name;
    };
    static std::optional<Customer> customerOf(Session& session, const QString& customerId);
    // The sale as a sales return loads it (saleForReturnIn); none when no
    // order has that id.
    QCoro::Task<std::optional<SaleForReturn>> saleForReturn(QString orderId);

    // Sets the status, marks the order not synced and queues the change for
    // the tenant server, in one transaction. Throws NotFoundError, writing and
    // queuing nothing, when no order has that id, and OrderRefusedError for
    // an order the server did not accept.
    QCoro::Task<void> updateStatus(QString id, OrderStatus status);

    // Whether the server refused the sale's or refund's creation: it carries
    // the refusal the push wrote (Order::refusal). Such a sale counts in no
    // figure, its stock put back (push_effects::settleGivenUp); such a refund
    // takes nothing back of its sale.
    static bool isRefusedIn(Session& session, const QString& id);
    // The condition on `orders` (their columns after `prefix`, "o." for
    // instance) that leaves out the rows isRefusedIn, in SQL.
    static QString notRefused(const QString& prefix = {});
    // Deletes a sale or a refund the server did not accept, with its lines
    // and its changes still in the queue, in one transaction. A refund first
    // takes out of stock again the units it put back, and its sale, marked
    // "refunded" by it, stands completed again; a sale whose stock was not
    // put back yet puts it back, and its receipt voucher goes with it. Throws
    // OrderRefusedError, with nothing changed, for any other order, and for
    // a sale with refunds or returns still on this till.
    QCoro::Task<void> deleteRefused(QString id);
    // Sends the failed changes of the sale or refund again, with what
    // failed with them (SyncQueueDao::retryOne).
    QCoro::Task<void> retrySend(QString id);

private:
    AppDatabase& m_db;
    const Clock& m_clock;
};

// A change of an order refused before anything is written: one the server
// did not accept (its text is the message alone).
class OrderRefusedError : public RefusedError {
public:
    explicit OrderRefusedError(const QString& message)
        : RefusedError(message) {}
};

// A refund refused before anything is written: no items, or more of a line
// than remains to refund on the order (its text is the message alone).
class RefundRefusedError : public RefusedError {
public:
    explicit RefundRefusedError(const QString& message)
        : RefusedError(message) {}
};

// The refunds of sales orders: recording one, and what has been refunded so
// far. A refund is an order of its own (status "refunded", customer "refund:"
// and the sold order's local id, negative amounts and quantities).
class RefundRepository {
public:
    // `takeBacks` reads a sale's take-backs from the server before a refund
    // of it is recorded, so that what is left counts the other tills' too.
    explicit RefundRepository(AppDatabase& db, TakeBackReader takeBacks = {});

    // Records the refund in one transaction: its order and lines, the units
    // back in stock (quantity times the line's factor, on the variant when the
    // line has one), the sold order "refunded" once all of it is, and the
    // change queued for the tenant server. Completes with the refund's id.
    // Throws RefundRefusedError, writing nothing, for no items, for more of
    // the sale's goods than its refunds and returns left (saying what is
    // left), and for more of a product, variant and unit than remains to
    // refund on the order.
    QCoro::Task<QString> processRefund(QString orderId, QList<RefundItem> items,
                                       RefundReason reason, std::optional<QString> note);
    static QString processRefund(Session& session, const QString& orderId,
                                 const QList<RefundItem>& items, RefundReason reason,
                                 const std::optional<QString>& note);

    // The refund orders of the order, newest first.
    QCoro::Task<QList<Order>> getRefundsForOrder(QString orderId);
    static QList<Order> refundsOf(Session& session, const QString& orderId);
    // How much of the product the order's refunds gave back, all variants
    // and units together; 0 without refunds.
    QCoro::Task<double> getRefundedQuantity(QString orderId, QString productId);
    // How much the order's refunds gave back of each line key (lineKey).
    QCoro::Task<QHash<QString, double>> getRefundedByKey(QString orderId);
    static QHash<QString, double> refundedByKey(Session& session, const QString& orderId);
    // Whether every product, variant and unit sold on the order has been
    // refunded at least as often as its lines of that kind sold; false for an
    // order without lines or without refunds.
    QCoro::Task<bool> isFullyRefunded(QString orderId);
    static bool isFullyRefunded(Session& session, const QString& orderId);

    // What sold and refunded lines are counted by: product, variant and unit.
    static QString lineKey(const QString& productId, const std::optional<QString>& variantId,
                           const std::optional<QString>& unitId);
    static QString lineKey(const OrderItem& line);

private:
    AppDatabase& m_db;
    TakeBackReader m_takeBacks;
};
