/*
 * Stores purchase orders and their lines locally and hands each change to a sync queue. A write
 * runs in one transaction: rows are checked and written, a JSON payload is built with server ids
 * where they are known, and a queue row is added. Creations and status changes also build an HTTP
 * request from the same payload and key, which send() makes only after the commit; edits and
 * deletions are just queued. A confirmed answer runs a callback that marks the local rows as
 * synced. Status changes share one table of rules, and the reading methods build details and list
 * pages from the same tables.
 */
#include "features/purchasing/data/purchase_order_repository.h"

#include "core/api/endpoints.h"
#include "core/data/repository_support.h"
#include "core/l10n/reading_name.h"
#include "core/sync/payload_readers.h"
#include "core/sync/push_local_effects.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"
#include "core/utils/ordered_json.h"

#include <QRegularExpression>
#include <QUuid>

#include <cmath>

namespace {

// The name under which changes are queued, looked up and removed. The queue calls below must agree
// on it, or remove() would miss the changes that create() and update() queued.
const QString purchaseOrderEntity = QStringLiteral("purchase_order");
// Creation and edit both post here. Their bodies differ: a creation carries "local_id", an edit
// carries "id".
const QString purchaseOrderStore = QStringLiteral("/purchase/order/store");
const QString purchaseOrderApprove = QStringLiteral("/purchase/order/approve");
const QString purchaseOrderCancel = QStringLiteral("/purchase/order/cancel");

// Makes the ids of orders and lines as well as the idempotency keys. Since ids are made locally,
// lines can point to their order before the server has answered.
QString newPurchaseId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void purchaseLog(const QString& line) {
    qCDebug(lcSync).noquote() << line;
}

std::optional<PurchaseOrder> purchaseOrderById(Session& session, const QString& id) {
    return session.selectSingle(PurchaseOrder::table(),
                                {.where = QStringLiteral("id = ?"), .args = {id}});
}

QList<PurchaseOrderItem> purchaseOrderItemsOf(Session& session, const QString& orderId) {
    return session.select(PurchaseOrderItem::table(),
                          {.where = QStringLiteral("purchase_order_id = ?"), .args = {orderId}});
}

// Throws inside the caller's transaction, so a missing order ends the whole change and not just
// this lookup.
PurchaseOrder requireOrder(Session& session, const QString& id) {
    auto order = purchaseOrderById(session, id);
    if (!order)
        throw PurchaseOrderValidationException(QStringLiteral("Purchase order not found"));
    return *order;
}

// The order itself in a change: its server id, else its local id.
JsonValue orderReference(const PurchaseOrder& order) {
    return order.serverId && !order.serverId->isEmpty() ? jsonServerId(*order.serverId)
                                                        : JsonValue(order.id);
}

// An empty text counts as no server id, the same test orderReference makes. Direct sending of a
// status change and the queueing of a deletion both depend on it.
bool hasServerId(const PurchaseOrder& order) {
    return order.serverId && !order.serverId->isEmpty();
}

// Stops at the first line that breaks a rule, so the user sees one message at a time. Nothing is
// written here; both create() and update() call it before they touch a row.
void validateLines(const QList<PurchaseOrderItemInput>& items) {
    if (items.isEmpty())
        throw PurchaseOrderValidationException(
            QStringLiteral("Purchase order must have at least one item"));
    for (const auto& item : items) {
        // Written so that a value that is not a number is refused too.
        if (!(item.quantity >= 0.01) || !std::isfinite(item.quantity))
            throw PurchaseOrderValidationException(QStringLiteral("Quantity must be at least 1"));
        if (!(item.unitPrice >= 0) || !std::isfinite(item.unitPrice))
            throw PurchaseOrderValidationException(QStringLiteral("Unit price cannot be negative"));
        if (!PurchaseOrderRepository::taxAllowed(item.tax))
            throw PurchaseOrderValidationException(QStringLiteral("Tax cannot be negative"));
        // Comes last because it multiplies quantity and price, which the checks above have already
        // found to be finite and in range.
        if (!PurchaseOrderRepository::discountAllowed(item.discount, item.quantity, item.unitPrice))
            throw PurchaseOrderValidationException(
                QStringLiteral("Discount must be between 0 and the line amount"));
    }
}

// An order naming a supplier or product the server deleted could never be
// sent: it is refused before anything is written.
void requireNamedRecords(Session& s, const std::optional<QString>& supplierId,
                         const QList<PurchaseOrderItemInput>& items) {
    // An edit that keeps its supplier passes none, and then only the products are checked. A
    // creation passes a supplier in every case.
    if (supplierId)
        requireRecord(s, QStringLiteral("contacts"), *supplierId, NamedRecord::supplier,
                      *supplierId);
    for (const auto& item : items)
        requireRecord(s, QStringLiteral("products"), item.productId, NamedRecord::product,
                      item.productId);
}

// The lines as the server is to receive them, with a flag that tells create() whether the request
// may go out directly.
struct PurchaseLines {
    JsonArray json;
    // Every record the lines name has a whole-number server id.
    bool sendable = true;
};

// Replaces the local ids of products, variants and units with references the server can read. One
// record without a whole-number server id is enough to clear the flag for the entire order, but
// the payload is still completed, because the queue needs it either way.
PurchaseLines linesPayload(Session& s, const QList<PurchaseOrderItemInput>& items) {
    PurchaseLines lines;
    for (const auto& item : items) {
        const ServerReference product =
            serverReferenceTo(s, QStringLiteral("products"), item.productId);
        // Once false, the flag stays false: with three lines whose second product has no server id
        // yet, the third line cannot set it back.
        lines.sendable = lines.sendable && product.wholeServerId;
        JsonObject line{{"product_id", product.value},
                        {"quantity", item.quantity},
                        {"unit_price", item.unitPrice},
                        {"tax", item.tax},
                        {"discount", item.discount}};
        if (item.variantId) {
            const ServerReference variant =
                serverReferenceTo(s, QStringLiteral("product_variants"), *item.variantId);
            lines.sendable = lines.sendable && variant.wholeServerId;
            line.insert(QStringLiteral("variant_id"), variant.value);
        }
        // The conversion factor goes out only together with a unit, since it says how many base
        // units that unit holds.
        if (item.unitId) {
            const ServerReference unit =
                serverReferenceTo(s, QStringLiteral("units"), *item.unitId);
            lines.sendable = lines.sendable && unit.wholeServerId;
            line.insert(QStringLiteral("unit_id"), unit.value);
            if (item.conversionFactor)
                line.insert(QStringLiteral("conversion_factor"), *item.conversionFactor);
        }
        lines.json.append(JsonValue(std::move(line)));
    }
    return lines;
}

// Inserts the lines of an order; returns the order's total, the sum of the
// stored line totals.
double insertLines(Session& s, const QString& orderId, const QList<PurchaseOrderItemInput>& items) {
    // Adds up the line totals after their own rounding, so that the order's total matches the
    // lines as they are shown. The sum is rounded once more at the end, because adding doubles can
    // leave a tiny remainder.
    double total = 0.0;
    for (const auto& item : items) {
        const double lineTotal = PurchaseOrderRepository::lineTotal(s, item);
        auto row = PurchaseOrderItemsCompanion::insert(newPurchaseId(), orderId, item.productId,
                                                       item.quantity, item.unitPrice, lineTotal);
        row.variantId = item.variantId;
        row.tax = item.tax;
        row.discount = item.discount;
        // New lines start with nothing received, also when an edit replaces old ones. Only a
        // change to the received status fills this in.
        row.receivedQuantity = 0.0;
        row.unitId = item.unitId;
        if (item.conversionFactor) {
            row.conversionFactor = *item.conversionFactor;
            // The quantity in base units: 2 boxes with a factor of 12 are stored as quantity 2 and
            // unit quantity 24. The price stays per box, so the line total does not use the
            // factor.
            row.unitQuantity = item.quantity * *item.conversionFactor;
        } else {
            row.conversionFactor = std::nullopt;
            row.unitQuantity = std::nullopt;
        }
        row.synced = false;
        s.insert(PurchaseOrderItem::table(), row);
        total += lineTotal;
    }
    return money::roundedToBase(s, total);
}

// Completes an order after the server's confirmation. Only the columns set here are written, so a
// missing server id leaves the stored one alone. The lines are marked only when withLines is set,
// which a creation does because its request carried them.
void markOrderSynced(Session& s, const QString& id, const std::optional<QString>& serverId,
                     bool withLines) {
    PurchaseOrdersCompanion row;
    row.synced = true;
    if (serverId)
        row.serverId = *serverId;
    s.update(PurchaseOrder::table(), row, QStringLiteral("id = ?"), {id});
    if (!withLines)
        return;
    PurchaseOrderItemsCompanion line;
    line.synced = true;
    s.update(PurchaseOrderItem::table(), line, QStringLiteral("purchase_order_id = ?"), {id});
}

// The id of a created order: "purchase_order"."id", else "id", else
// "purchase_order_id".
std::optional<QString> createdPurchaseOrderId(const JsonValue& body) {
    // An answer that was not JSON arrives here as an empty value and yields no id.
    if (!body.isObject())
        return std::nullopt;
    const JsonValue order = body[QStringLiteral("purchase_order")];
    // A nested order without a usable id does not end the search; the two top-level fields are
    // still tried.
    if (order.isObject())
        if (auto id = PayloadReaders::idText(order[QStringLiteral("id")]))
            return id;
    if (auto id = PayloadReaders::idText(body[QStringLiteral("id")]))
        return id;
    return PayloadReaders::idText(body[QStringLiteral("purchase_order_id")]);
}

// What one status change needs: the statuses it may start from, the one it leads to, where it is
// posted and what the user reads when it is refused.
struct StatusRule {
    // The stored status texts the change starts from: "sent" and "partial"
    // are the server's names of an approved order on its way.
    QStringList from;
    PurchaseOrderStatus to;
    QString endpoint;
    QString refusal;
};

// Maps an action to its rule. Approving and receiving post to the same endpoint; statusChangeIn
// adds the received status to the body of a receipt to tell them apart. An action that matches
// none of the three tests gets the cancellation rule, so a new action needs its own branch above
// that.
StatusRule statusRuleOf(const QString& action) {
    const QString draft = statusWire(PurchaseOrderStatus::draft);
    const QString approved = statusWire(PurchaseOrderStatus::approved);
    if (action == QLatin1String("approve"))
        return {{draft},
                PurchaseOrderStatus::approved,
                purchaseOrderApprove,
                QStringLiteral("Only draft purchase orders can be approved")};
    if (action == QLatin1String("receive"))
        return {{approved},
                PurchaseOrderStatus::received,
                purchaseOrderApprove,
                QStringLiteral("Only approved purchase orders can be marked as received")};
    // An invoice receives the order also from the server's statuses of an
    // approved order on its way.
    if (action == QLatin1String("invoice"))
        return {{approved, QStringLiteral("sent"), QStringLiteral("partial")},
                PurchaseOrderStatus::received,
                purchaseOrderApprove,
                QStringLiteral("Only approved purchase orders can be marked as received")};
    // Cancelling may start from a draft or an approved order. The server's "sent" and "partial"
    // are not listed, so an order in one of those is refused.
    return {{draft, approved},
            PurchaseOrderStatus::cancelled,
            purchaseOrderCancel,
            QStringLiteral("Only draft or approved purchase orders can be cancelled")};
}

} // namespace

// The database is held by reference and must outlive the repository. The client and the online
// check are kept as functions, so each operation asks for their current answer and not for the one
// at construction.
PurchaseOrderRepository::PurchaseOrderRepository(AppDatabase& db, ClientSource client,
                                                 OnlineCheck online)
    : m_db(db)
    , m_client(std::move(client))
    , m_online(std::move(online)) {}

// Tax and discount apply once to the line and are not multiplied by the quantity: 3 at 10 with tax
// 2 and discount 5 gives 30 + 2 - 5 = 27 before rounding. insertLines stores this value, so the
// order's total rests on it too.
double PurchaseOrderRepository::lineTotal(Session& session, const PurchaseOrderItemInput& item) {
    return money::roundedToBase(session, item.quantity * item.unitPrice + item.tax - item.discount);
}

bool PurchaseOrderRepository::taxAllowed(double tax) {
    // A value that is not a number fails the comparison, and positive infinity fails the second
    // test.
    return tax >= 0 && std::isfinite(tax);
}

bool PurchaseOrderRepository::discountAllowed(double discount, double quantity, double unitPrice) {
    // The negated comparison also refuses a value that is not a number, for which every ordering
    // comparison is false.
    if (!(discount >= 0) || !std::isfinite(discount))
        return false;
    // Compared in millionths, so that a discount typed as the amount itself
    // is not refused for the last bit of a product.
    constexpr int places = 6;
    // Equality is allowed, so a line can be discounted down to its tax. Compared as plain doubles,
    // 0.1 × 0.7 comes out just under 0.07 and a discount of 0.07 would be refused.
    return money::scaledWhole(discount, places) <= money::scaledWhole(quantity * unitPrice, places);
}

// Works out the number from the orders stored at this moment and reserves nothing. With PO-0007
// and PO-0012 stored the result is PO-0013; with no numbered order it is PO-0001. A gap below the
// largest number is not filled.
QString PurchaseOrderRepository::nextPoNumber(Session& session) {
    static const QRegularExpression numbered(QStringLiteral("PO-(\\d+)"));
    qint64 largest = 0;
    for (const ResultRow& row : session.customSelect(QStringLiteral(
             "SELECT po_number FROM purchase_orders WHERE instr(po_number, 'PO-') > 0"))) {
        // The pattern is not anchored, so digits after "PO-" count even when other text surrounds
        // them: "X-PO-0042-B" yields 42. A "PO-" without digits behind it is skipped.
        const QRegularExpressionMatch match = numbered.match(row.text(QStringLiteral("po_number")));
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 value = match.captured(1).toLongLong(&ok);
        // Digits too long for 64 bits fail to convert and count as 0, so such a number does not
        // affect the next one.
        largest = std::max(largest, ok ? value : 0);
    }
    // Four is a minimum width and not a limit: 12 becomes PO-0013, while 12345 becomes PO-12346.
    return QStringLiteral("PO-") + QStringLiteral("%1").arg(largest + 1, 4, 10, QLatin1Char('0'));
}

// Only a preview. create() draws its own number when it stores the order, so the number shown here
// may have been taken by then.
QCoro::Task<QString> PurchaseOrderRepository::getNextPoNumber() {
    return m_db.run([](Session& s) { return nextPoNumber(s); });
}

// Runs in two stages: a transaction that stores the order, its lines and the queue row, then the
// direct request. The caller gets the local id whether or not the request goes out, because the
// queue row already holds the change.
QCoro::Task<QString> PurchaseOrderRepository::create(QString supplierId, QDateTime date,
                                                     std::optional<QDateTime> expectedDate,
                                                     std::optional<QString> notes,
                                                     QList<PurchaseOrderItemInput> items) {
    // Checked before the transaction starts, so bad lines cost no database work and use up no
    // order number.
    validateLines(items);
    const QString id = newPurchaseId();
    const bool online = isOnline();
    // Watches whether this repository still exists. The transaction copies what it needs and can
    // finish without it, but send() uses members and must not be called on a destroyed object.
    const QPointer<QObject> alive = m_lifetime.watch();
    auto writing = m_db.transaction([=](Session& s) {
        const QDateTime now = QDateTime::currentDateTime();
        // Drawn in the transaction that stores it, so two orders never share it.
        auto row = PurchaseOrdersCompanion::insert(id, nextPoNumber(s), supplierId, date);
        row.status = statusWire(PurchaseOrderStatus::draft);
        row.expectedDate = expectedDate;
        row.notes = notes;
        row.synced = false;
        row.createdAt = now;
        row.updatedAt = now;
        s.insert(PurchaseOrder::table(), row);
        // The total is known only after insertLines has stored and rounded the lines, so it is
        // written in a second step. Both steps share the transaction, and no reader sees the order
        // without its total.
        PurchaseOrdersCompanion totals;
        totals.totalAmount = insertLines(s, id, items);
        s.update(PurchaseOrder::table(), totals, QStringLiteral("id = ?"), {id});
        // Checked after the lines' own checks; a refusal rolls the order back.
        requireNamedRecords(s, supplierId, items);

        const ServerReference supplier =
            serverReferenceTo(s, QStringLiteral("contacts"), supplierId);
        PurchaseLines lines = linesPayload(s, items);
        // The local id: the server lists the order under it, so that a pull
        // that comes before the creation's answer finds this row.
        JsonObject payload{
            {"local_id", id}, {"supplier_id", supplier.value}, {"items", JsonValue(lines.json)}};
        if (notes)
            payload.insert(QStringLiteral("notes"), *notes);
        // The direct request needs a connection and a whole-number server id for the supplier and
        // for every record the lines name. If one of these is missing, the change stays in the
        // queue for the push.
        const bool send = online && supplier.wholeServerId && lines.sendable;
        // One key goes into both the queue row and the request header. If the request reaches the
        // server but its answer is lost, a later push repeats the same key, by which the server
        // can recognise the creation. A second key here would break that link.
        const QString key = newPurchaseId();
        const ChangeRoute route{.operation = QStringLiteral("create"),
                                .endpoint = purchaseOrderStore,
                                .method = QStringLiteral("POST"),
                                .priority = 0};
        const qint64 queueId = queueChange(s, purchaseOrderEntity, id, route, payload, key, send);
        HttpRequest request = HttpRequest::post(purchaseOrderStore, JsonValue(payload));
        request.setHeader("Idempotency-Key", key.toUtf8());
        // The queue id travels with the request, so that a confirmation can complete exactly this
        // queue row.
        return PurchaseOrderSend{.orderId = id,
                                 .action = QStringLiteral("create"),
                                 .direct = {queueId, request},
                                 .send = send};
    });
    const PurchaseOrderSend change = co_await std::move(writing);
    // Stored and queued: a repository gone meanwhile leaves the send to the push.
    if (!alive)
        co_return id;
    auto sending = send(change);
    co_await std::move(sending);
    co_return id;
}

// Works in a single transaction and makes no direct request; the queued change carries the edit. A
// refusal at any step, even after the old lines were removed, brings the stored order back
// unchanged.
QCoro::Task<void> PurchaseOrderRepository::update(QString id, std::optional<QString> supplierId,
                                                  std::optional<QDateTime> date,
                                                  std::optional<QDateTime> expectedDate,
                                                  std::optional<QString> notes,
                                                  QList<PurchaseOrderItemInput> items) {
    return m_db.transaction([=](Session& s) {
        const PurchaseOrder order = requireOrder(s, id);
        // An order whose stored status text is unknown has no status here, which also differs from
        // draft, so it is refused as well.
        if (statusOf(order) != PurchaseOrderStatus::draft)
            throw PurchaseOrderValidationException(
                QStringLiteral("Only draft purchase orders can be updated"));
        validateLines(items);
        // The lines are removed and inserted again instead of being matched one by one. They get
        // new ids, so nothing should hold on to a line's id across an edit.
        s.remove(PurchaseOrderItem::table(), QStringLiteral("purchase_order_id = ?"), {id});
        PurchaseOrdersCompanion row;
        row.totalAmount = insertLines(s, id, items);
        // Only given values are set, which means that a none cannot clear a stored expected date
        // or note.
        if (supplierId)
            row.supplierId = *supplierId;
        if (date)
            row.date = *date;
        if (expectedDate)
            row.expectedDate = *expectedDate;
        if (notes)
            row.notes = *notes;
        row.synced = false;
        row.updatedAt = QDateTime::currentDateTime();
        s.update(PurchaseOrder::table(), row, QStringLiteral("id = ?"), {id});
        // Checked after the lines' own checks; a refusal rolls the edit back.
        requireNamedRecords(s, supplierId, items);

        JsonObject payload{{"id", orderReference(order)}};
        if (supplierId)
            payload.insert(QStringLiteral("supplier_id"),
                           serverReferenceTo(s, QStringLiteral("contacts"), *supplierId).value);
        if (notes)
            payload.insert(QStringLiteral("notes"), *notes);
        // Only the JSON is used. The sendable flag matters for a direct request, and an edit makes
        // none.
        payload.insert(QStringLiteral("items"), JsonValue(linesPayload(s, items).json));
        queueChange(s, purchaseOrderEntity, id,
                    ChangeRoute{.operation = QStringLiteral("update"),
                                .endpoint = purchaseOrderStore,
                                .method = QStringLiteral("POST")},
                    payload);
    });
}

QCoro::Task<void> PurchaseOrderRepository::approve(QString id) {
    return statusChange(std::move(id), QStringLiteral("approve"));
}

QCoro::Task<void> PurchaseOrderRepository::markReceived(QString id) {
    return statusChange(std::move(id), QStringLiteral("receive"));
}

QCoro::Task<void> PurchaseOrderRepository::cancel(QString id) {
    return statusChange(std::move(id), QStringLiteral("cancel"));
}

// Borrows the wider "invoice" rule for the starting statuses, then renames the action, so that
// send() treats and logs it like any other receipt. The caller must not send before its own
// transaction has committed, or the server could be told of a receipt that is rolled back.
PurchaseOrderSend PurchaseOrderRepository::markReceivedIn(Session& session, const QString& id,
                                                          bool online) {
    PurchaseOrderSend change = statusChangeIn(session, id, QStringLiteral("invoice"), online);
    change.action = QStringLiteral("receive");
    return change;
}

// The shared core of approving, receiving and cancelling. It works inside the caller's
// transaction: it writes the status, queues the change and returns the request without making it.
// An exception from here must reach that transaction so that it rolls back.
PurchaseOrderSend PurchaseOrderRepository::statusChangeIn(Session& s, const QString& id,
                                                          const QString& action, bool online) {
    const StatusRule rule = statusRuleOf(action);
    // Read for its server id and to tell a missing order from a wrong status. The status read here
    // decides nothing; the conditional update below does.
    const PurchaseOrder order = requireOrder(s, id);
    // Changed only from a status the rule starts from, in the statement that
    // writes it: of two writers racing, the second changes no row.
    PurchaseOrdersCompanion row;
    row.status = statusWire(rule.to);
    row.synced = false;
    row.updatedAt = QDateTime::currentDateTime();
    // Grows one placeholder per starting status. For a cancellation the text becomes "id = ? AND
    // status IN (?, ?)" with the id, draft and approved as arguments; the id must stay first to
    // match.
    QString where = QStringLiteral("id = ? AND status IN (");
    SqlArgs args{id};
    for (qsizetype i = 0; i < rule.from.size(); ++i) {
        where += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        args.append(rule.from[i]);
    }
    where += QLatin1Char(')');
    // The order was found above, so no changed row means that its status is not one the rule
    // starts from.
    if (s.update(PurchaseOrder::table(), row, where, args) == 0)
        throw PurchaseOrderValidationException(rule.refusal);
    JsonObject payload{{"id", orderReference(order)}};
    if (rule.to == PurchaseOrderStatus::received) {
        // Copies each line's own quantity, so a line of 5 ends with 5 received, whatever was
        // stored there before. The lines are also flagged as not synced.
        s.customUpdate(QStringLiteral("UPDATE purchase_order_items SET received_quantity = "
                                      "quantity, synced = 0 WHERE purchase_order_id = ?"),
                       {id}, {PurchaseOrderItem::table().actualTableName()});
        payload.insert(QStringLiteral("status"), statusWire(PurchaseOrderStatus::received));
    }
    // An order the server does not hold yet is named by its local id: the
    // push holds the change until the creation has gone through.
    const bool send = online && hasServerId(order);
    // Shared by the queue row and the request, as for a creation, so that a repeated status change
    // can be recognised as the same one.
    const QString key = newPurchaseId();
    const qint64 queueId = queueChange(s, purchaseOrderEntity, id,
                                       ChangeRoute{.operation = QStringLiteral("update"),
                                                   .endpoint = rule.endpoint,
                                                   .method = QStringLiteral("POST")},
                                       payload, key, send);
    HttpRequest request = HttpRequest::post(rule.endpoint, JsonValue(payload));
    request.setHeader("Idempotency-Key", key.toUtf8());
    return PurchaseOrderSend{
        .orderId = id, .action = action, .direct = {queueId, request}, .send = send};
}

// Wraps statusChangeIn in a transaction of its own and sends the result after the commit. A
// refusal is thrown to the caller at the first await, before any request is made.
QCoro::Task<void> PurchaseOrderRepository::statusChange(QString id, QString action) {
    const bool online = isOnline();
    const QPointer<QObject> alive = m_lifetime.watch();
    auto writing = m_db.transaction(
        [id, action, online](Session& s) { return statusChangeIn(s, id, action, online); });
    const PurchaseOrderSend change = co_await std::move(writing);
    // The status is already stored and queued, so stopping here loses nothing.
    if (!alive)
        co_return;
    auto sending = send(change);
    co_await std::move(sending);
}

QCoro::Task<void> PurchaseOrderRepository::send(PurchaseOrderSend change) {
    // The change is committed and queued at this point, so returning leaves it to the push.
    if (!change.send)
        co_return;
    const bool creating = change.action == QLatin1String("create");
    if (creating)
        purchaseLog("PurchaseOrderRepo: POST " + purchaseOrderStore);
    // Runs on the database worker, in the transaction that completes the row.
    const ConfirmedWrite confirmed =
        [change, creating](Session& s, const HttpResponse& answer) -> std::optional<QString> {
        // A status change teaches no new server id, and its request did not carry the lines, so
        // only the order row is marked.
        if (!creating) {
            markOrderSynced(s, change.orderId, std::nullopt, false);
            return std::nullopt;
        }
        const JsonValue body = answer.anyJson().value_or(JsonValue());
        const auto serverId = createdPurchaseOrderId(body);
        purchaseLog("PurchaseOrderRepo: SUCCESS serverId=" +
                    serverId.value_or(QStringLiteral("null")));
        // Asked before anything is marked. A refusal is returned in place of success, and the
        // order keeps its unsynced state.
        if (serverId)
            if (auto refusal = push_effects::serverIdRefusal(s, purchaseOrderEntity, change.orderId,
                                                             *serverId))
                return refusal;
        markOrderSynced(s, change.orderId, serverId, true);
        push_effects::storeServerNumber(s, purchaseOrderEntity, change.orderId, body);
        return std::nullopt;
    };
    // Chosen by action: a receipt logs "PurchaseOrderRepo: receive error ", while creation and
    // approval have texts of their own.
    const QString errorLog = creating ? "PurchaseOrderRepo: API error "
                             : change.action == QLatin1String("approve")
                                 ? "PO approve error: "
                                 : "PurchaseOrderRepo: " + change.action + " error ";
    // The client is fetched at the moment of sending; without a client source a null pointer is
    // passed on.
    auto sending =
        sendQueuedChange(m_db, m_client ? m_client() : nullptr, change.direct, confirmed, errorLog);
    co_await std::move(sending);
}

// The order is read first because its server id is still needed after the row is gone. The checks
// come before the first removal, and all steps share one transaction, so a refused deletion leaves
// order, lines and queue as they were.
QCoro::Task<void> PurchaseOrderRepository::remove(QString id) {
    return m_db.transaction([id](Session& s) {
        const PurchaseOrder order = requireOrder(s, id);
        if (statusOf(order) != PurchaseOrderStatus::draft)
            throw PurchaseOrderValidationException(
                QStringLiteral("Only draft purchase orders can be deleted"));
        if (SyncQueueDao::hasInFlight(s, purchaseOrderEntity, id))
            throw PurchaseOrderBeingSyncedError();
        s.remove(PurchaseOrderItem::table(), QStringLiteral("purchase_order_id = ?"), {id});
        s.remove(PurchaseOrder::table(), QStringLiteral("id = ?"), {id});
        // Its creation and changes not sent yet would bring it back.
        SyncQueueDao::removeUnsent(s, purchaseOrderEntity, id);
        // Without a server id there is nothing to delete on the server, and dropping the unsent
        // changes was enough.
        if (!hasServerId(order))
            return;
        // Queued after the unsent changes were removed; in the opposite order the deletion would
        // be an unsent change itself and be dropped with them.
        queueChange(s, purchaseOrderEntity, id,
                    ChangeRoute{.operation = QStringLiteral("delete"),
                                .endpoint = Endpoints::requiredPath(
                                    {u"purchase", u"order", *order.serverId}),
                                .method = QStringLiteral("DELETE")},
                    JsonObject{{"server_id", *order.serverId}});
    });
}

QCoro::Task<std::optional<PurchaseOrder>> PurchaseOrderRepository::getById(QString id) {
    return m_db.run([id](Session& s) { return purchaseOrderById(s, id); });
}

QCoro::Task<QList<PurchaseOrderItem>> PurchaseOrderRepository::getItems(QString id) {
    return m_db.run([id](Session& s) { return purchaseOrderItemsOf(s, id); });
}

QCoro::Task<std::optional<PurchaseOrderWithItems>>
PurchaseOrderRepository::getWithItems(QString id) {
    // Order and lines are read in one run on the database, and a missing order ends it before the
    // lines are queried.
    return m_db.run([id](Session& s) -> std::optional<PurchaseOrderWithItems> {
        auto order = purchaseOrderById(s, id);
        if (!order)
            return std::nullopt;
        return PurchaseOrderWithItems{*order, purchaseOrderItemsOf(s, id)};
    });
}

// Collects the names an order's screen needs in the same run as the order. A name that is not
// found does not fail the call: the supplier's stays none and a product or unit is left out of its
// map, so readers must allow for a missing key.
QCoro::Task<std::optional<PurchaseOrderDetail>> PurchaseOrderRepository::getDetail(QString id) {
    return m_db.run([id](Session& s) -> std::optional<PurchaseOrderDetail> {
        auto order = purchaseOrderById(s, id);
        if (!order)
            return std::nullopt;
        PurchaseOrderDetail detail{{*order, purchaseOrderItemsOf(s, id)}, std::nullopt, {}, {}};
        // The table name is put into the SQL text because a placeholder cannot stand for a name.
        // Pass only fixed table names here; the row id is bound as an argument.
        const auto nameOf = [&s](const QString& table,
                                 const QString& rowId) -> std::optional<QString> {
            const SqlValue name = s.scalar(
                QStringLiteral("SELECT name FROM \"%1\" WHERE id = ?").arg(table), {rowId});
            return isNull(name) ? std::nullopt : std::optional(sqlToText(name));
        };
        const SqlValue supplier =
            s.scalar(QStringLiteral("SELECT %1 FROM contacts c WHERE c.id = ?")
                         .arg(readingNameSql(QStringLiteral("c"))),
                     {order->supplierId});
        detail.supplierName = isNull(supplier) ? std::nullopt : std::optional(sqlToText(supplier));
        for (const auto& item : detail.order.items) {
            // A product found on an earlier line is not read again, so ten lines of one product
            // cost one query.
            if (!detail.productNames.contains(item.productId))
                if (const auto name = nameOf(QStringLiteral("products"), item.productId))
                    detail.productNames.insert(item.productId, *name);
            if (item.unitId && !detail.unitNames.contains(*item.unitId))
                if (const auto name = nameOf(QStringLiteral("units"), *item.unitId))
                    detail.unitNames.insert(*item.unitId, *name);
        }
        return detail;
    });
}

// Reads the orders first and their suppliers' names afterwards in batches, instead of one query
// per order. It takes a session, so watchAll can run it within its own.
QList<PurchaseOrderListRow>
PurchaseOrderRepository::listRows(Session& session, const std::optional<QString>& search,
                                  std::optional<PurchaseOrderStatus> status,
                                  std::optional<qint64> limit) {
    QStringList clauses;
    SqlArgs args;
    if (status) {
        args << statusWire(*status);
        // The placeholder takes its number from the arguments added so far. With both filters the
        // status is ?1 and the search ?2; with a search alone that one becomes ?1. Append the
        // argument before its clause, or the numbers shift.
        clauses << QStringLiteral("status = ?%1").arg(args.size());
    }
    if (search && !search->isEmpty()) {
        args << QStringLiteral("%") + *search + QStringLiteral("%");
        clauses << QStringLiteral("po_number LIKE ?%1").arg(args.size());
    }
    // The id settles the order among equal dates. Without it, rows of the same date could change
    // places when the limit grows, and a longer page might not begin with the shorter one.
    const QList<PurchaseOrder> orders = session.select(
        PurchaseOrder::table(), Query{.where = clauses.join(QStringLiteral(" AND ")),
                                      .args = args,
                                      .orderBy = QStringLiteral("date DESC, id DESC"),
                                      .limit = limit});
    // The names of the page's suppliers, each read once.
    QStringList supplierIds;
    for (const auto& order : orders)
        if (!supplierIds.contains(order.supplierId))
            supplierIds << order.supplierId;
    QHash<QString, QString> names;
    // Bounds the number of placeholders in one statement: 1200 suppliers are read as 500, 500 and
    // 200. With no orders the loop does not run.
    for (qsizetype at = 0; at < supplierIds.size(); at += 500) {
        const QStringList part = supplierIds.mid(at, 500);
        SqlArgs ids;
        for (const auto& supplierId : part)
            ids << supplierId;
        const QString marks = QStringList(part.size(), QStringLiteral("?")).join(QLatin1Char(','));
        // Both texts go into one arg() call, which fills them in a single pass, so a percent sign
        // in the name expression is not taken for a placeholder.
        for (const ResultRow& row : session.customSelect(
                 QStringLiteral("SELECT c.id AS id, %2 AS name FROM contacts c WHERE c.id IN (%1)")
                     .arg(marks, readingNameSql(QStringLiteral("c"))),
                 ids))
            names.insert(row.text(QStringLiteral("id")), row.text(QStringLiteral("name")));
    }
    QList<PurchaseOrderListRow> rows;
    rows.reserve(orders.size());
    for (const auto& order : orders) {
        // The orders keep the sequence of the first query. A supplier with no contact row is
        // absent from the map and gives a row without a name.
        const auto name = names.constFind(order.supplierId);
        rows.append({order, name == names.constEnd() ? std::nullopt : std::optional(*name)});
    }
    return rows;
}

std::unique_ptr<Watch<QList<PurchaseOrderListRow>>>
PurchaseOrderRepository::watchAll(std::optional<QString> search,
                                  std::optional<PurchaseOrderStatus> status,
                                  std::optional<qint64> limit) {
    // The filters are captured by value because the returned watch outlives this call and its
    // parameters.
    return m_db.watch<QList<PurchaseOrderListRow>>(
        {PurchaseOrder::table().actualTableName()},
        [search, status, limit](Session& s) { return listRows(s, search, status, limit); });
}
