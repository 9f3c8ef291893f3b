#pragma once

#include "core/data/refusals.h"

#include "core/data/direct_send.h"
#include "core/db/app_database.h"
#include "core/utils/lifetime.h"
#include "features/purchasing/data/purchase_order_status.h"

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// One line of a purchase order as the form enters it. The quantity and the
// price are per chosen unit; tax and discount are amounts for the whole line.
struct PurchaseOrderItemInput {
    QString productId{};
    std::optional<QString> variantId{};
    double quantity = 0.0;
    double unitPrice = 0.0;
    double tax = 0.0;
    double discount = 0.0;
    // None: the product's base unit.
    std::optional<QString> unitId{};
    // Shown by the form, never stored.
    std::optional<QString> unitName{};
    // Base units in one chosen unit; none for the base unit.
    std::optional<double> conversionFactor{};

    bool operator==(const PurchaseOrderItemInput&) const = default;
};

// An order and its lines.
struct PurchaseOrderWithItems {
    PurchaseOrder order;
    QList<PurchaseOrderItem> items;
};

// An order with what its screens show beside it: the supplier's name and
// the names of its lines' products and units (none for a missing record).
struct PurchaseOrderDetail {
    PurchaseOrderWithItems order;
    std::optional<QString> supplierName;
    QHash<QString, QString> productNames;
    QHash<QString, QString> unitNames;
};

// One row of the order list: the order and its supplier's name (none when
// the contact is gone).
struct PurchaseOrderListRow {
    PurchaseOrder order;
    std::optional<QString> supplierName;

    bool operator==(const PurchaseOrderListRow&) const = default;
};

// An operation refused before anything was written; screens show message()
// alone.
class PurchaseOrderValidationException : public RefusedError {
public:
    explicit PurchaseOrderValidationException(const QString& message)
        : RefusedError("PurchaseOrderValidationException", message) {}
};

// An order one of whose changes is being sent cannot be deleted: the server
// may be about to hold what the deletion would not name.
class PurchaseOrderBeingSyncedError : public BeingSyncedError {
public:
    PurchaseOrderBeingSyncedError()
        : BeingSyncedError("purchase order change in flight") {}
};

// A change committed locally with its queue row, and the direct request to
// make once that transaction has committed (when `send`).
struct PurchaseOrderSend {
    QString orderId;
    QString action; // "create", "approve", "receive" or "cancel"
    DirectChange direct;
    bool send = false;
};

// The one writer of purchase orders and their lines. Every write is one
// transaction with its queued change; a creation, and a status change of an
// order the server holds, is also sent directly when online, under the key it
// was queued with, and only the server's confirmation completes it. Changes
// of an order the server does not hold yet name it by its local id, which the
// push translates once its creation has gone through. Ids in and out are
// local ids.
class PurchaseOrderRepository {
public:
    using ClientSource = std::function<std::shared_ptr<HttpClient>()>;
    using OnlineCheck = std::function<bool()>;

    // The order's status as stored; none for a text no status has (a
    // server's status this application does not know).
    static std::optional<PurchaseOrderStatus> statusOf(const PurchaseOrder& order) {
        return statusFromWire<PurchaseOrderStatus>(order.status);
    }

    // The rows a list page asks for at a time.
    static constexpr qint64 pageSize = 100;

    PurchaseOrderRepository(AppDatabase& db, ClientSource client, OnlineCheck online);

    // Stores a numbered draft with its lines and its queued creation, sends
    // it when it may be, and returns its local id.
    QCoro::Task<QString> create(QString supplierId, QDateTime date,
                                std::optional<QDateTime> expectedDate, std::optional<QString> notes,
                                QList<PurchaseOrderItemInput> items);
    // Rewrites a draft: its lines are replaced; a header value not given is
    // left as stored. The rewrite is queued.
    QCoro::Task<void> update(QString id, std::optional<QString> supplierId,
                             std::optional<QDateTime> date, std::optional<QDateTime> expectedDate,
                             std::optional<QString> notes, QList<PurchaseOrderItemInput> items);
    QCoro::Task<void> approve(QString id);
    // Every line counts as received in full; no stock moves.
    QCoro::Task<void> markReceived(QString id);
    // The receipt of an invoiced order inside the caller's transaction, its
    // change queued there; pass the result to send() once it has committed.
    // The order is received from "approved" or the server's "sent" and
    // "partial"; from any other status it throws
    // PurchaseOrderValidationException, changing nothing.
    static PurchaseOrderSend markReceivedIn(Session& session, const QString& id, bool online);
    QCoro::Task<void> cancel(QString id);
    // Deletes a draft and its changes not sent yet, queueing the deletion
    // when the server holds it. Throws PurchaseOrderBeingSyncedError while
    // one of its changes is being sent.
    QCoro::Task<void> remove(QString id);

    QCoro::Task<std::optional<PurchaseOrder>> getById(QString id);
    QCoro::Task<QList<PurchaseOrderItem>> getItems(QString id);
    QCoro::Task<std::optional<PurchaseOrderWithItems>> getWithItems(QString id);
    QCoro::Task<QString> getNextPoNumber();
    // None when no order has that id.
    QCoro::Task<std::optional<PurchaseOrderDetail>> getDetail(QString id);

    // Orders by date, newest first, with their suppliers' names. A non-empty
    // `search` keeps numbers containing it (letter case ignored; "%" and "_"
    // keep their LIKE meaning), a `status` that status alone.
    // `limit` keeps the first rows: a list reads its pages by growing it.
    std::unique_ptr<Watch<QList<PurchaseOrderListRow>>>
    watchAll(std::optional<QString> search = {}, std::optional<PurchaseOrderStatus> status = {},
             std::optional<qint64> limit = {});
    static QList<PurchaseOrderListRow> listRows(Session& session,
                                                const std::optional<QString>& search,
                                                std::optional<PurchaseOrderStatus> status,
                                                std::optional<qint64> limit);

    // "PO-" and one more than the largest number found after "PO-" in any
    // stored order number, at least four digits.
    static QString nextPoNumber(Session& session);
    // Quantity × price + tax − discount, rounded to the base currency.
    static double lineTotal(Session& session, const PurchaseOrderItemInput& item);
    // A line's tax is an amount of 0 or more.
    static bool taxAllowed(double tax);
    // A line's discount lies between 0 and its amount (quantity × price), so
    // that no line totals below its tax.
    static bool discountAllowed(double discount, double quantity, double unitPrice);

    bool isOnline() const { return m_online && m_online(); }

    // Sends a committed change directly when it is to be sent; its
    // confirmation completes the queued change, anything else leaves that to
    // the push. Never fails for the request's sake.
    QCoro::Task<void> send(PurchaseOrderSend change);

private:
    static PurchaseOrderSend statusChangeIn(Session& session, const QString& id,
                                            const QString& action, bool online);
    QCoro::Task<void> statusChange(QString id, QString action);

    AppDatabase& m_db;
    ClientSource m_client;
    OnlineCheck m_online;
    Lifetime m_lifetime;
};
