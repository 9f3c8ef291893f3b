/*
 * Stores sales and purchase returns with their lines, moves stock when they are approved or
 * reversed, and passes each change on to the server. A write has two steps: one transaction checks
 * the input, writes the rows and queues the change, then send posts the same change directly if
 * the device was online and the ids it needs are known to the server. A change not sent at once
 * stays queued for the push. A return goes from draft to approved to reversed, and one whose
 * creation the server refused can no longer change status, but can be deleted. Both kinds run
 * through the same code, which takes its tables, keys and wording from infoOf.
 */
#include "features/returns/data/return_repository.h"

#include "core/api/endpoints.h"
#include "core/data/document_numbers.h"
#include "core/data/repository_support.h"
#include "core/data/stock_moves.h"
#include "core/sync/payload_readers.h"
#include "core/sync/push_local_effects.h"
#include "core/sync/sync_error_classifier.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/clock.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"
#include "core/utils/ordered_json.h"
#include "core/utils/stock_units.h"
#include "features/contacts/data/contact_repository.h"
#include "features/orders/data/sale_take_back.h"

#include <QRegularExpression>
#include <QUuid>

#include <cmath>

namespace {

// What differs between the two kinds of return.
struct ReturnKindInfo {
    // Names the kind to the sync queue. Queuing a change, reading its failure and removing unsent
    // changes all pass this text, so they must keep using the same one.
    QString entityType;
    QString collection;
    // Starts the numbers nextReturnNumber draws. The patterns in that method spell the same
    // prefixes out, so the two have to change together.
    QString prefix;
    // This name and the two below are pasted into SQL text, where no argument can be bound, so
    // they must stay constants and not come from input.
    QString table;
    QString itemsTable;
    QString parentColumn;
    QString noun; // as the refusals name it
    // The key under which the server's answer to a creation holds the new return; returnCreatedId
    // looks there first.
    QString createdKey;
};

// Both records are built once, on the first call, and live until the program ends, so callers may
// keep the reference. The values follow the order of the struct's fields; as these are all
// strings, two swapped values would still compile.
const ReturnKindInfo& infoOf(ReturnKind kind) {
    static const ReturnKindInfo sales{QStringLiteral("sales_return"),
                                      QStringLiteral("/sales-returns"),
                                      QStringLiteral("SR-"),
                                      QStringLiteral("sales_returns"),
                                      QStringLiteral("sales_return_items"),
                                      QStringLiteral("sales_return_id"),
                                      QStringLiteral("sales return"),
                                      QStringLiteral("sales_return")};
    static const ReturnKindInfo purchase{QStringLiteral("purchase_return"),
                                         QStringLiteral("/purchase-returns"),
                                         QStringLiteral("PR-"),
                                         QStringLiteral("purchase_returns"),
                                         QStringLiteral("purchase_return_items"),
                                         QStringLiteral("purchase_return_id"),
                                         QStringLiteral("purchase return"),
                                         QStringLiteral("purchase_return")};
    return kind == ReturnKind::sales ? sales : purchase;
}

// Makes the ids of returns and of their lines, and also the idempotency keys of the requests, as
// UUID text without braces.
QString returnNewId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString capitalised(QString text) {
    // An empty text has no first character to change and is given back as it is.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

void returnLog(const QString& line) {
    qCDebug(lcSync).noquote() << line;
}

// Runs twice for a return made through create: once before the server is asked anything, and again
// in createIn, which can also be called with a session directly. It reads nothing from the
// database and stops at the first bad line.
void validateLines(ReturnKind kind, const QList<ReturnItemInput>& items) {
    if (items.isEmpty())
        throw ReturnValidationException(capitalised(infoOf(kind).noun) +
                                        QStringLiteral(" must have at least one item"));
    for (const ReturnItemInput& item : items) {
        // Tested before the sign, because a comparison with NaN is false: a NaN quantity would
        // pass the test for zero or less below.
        if (!std::isfinite(item.quantity) || !std::isfinite(item.unitPrice) ||
            !std::isfinite(item.purchasePrice) || !std::isfinite(item.tax))
            throw ReturnValidationException(
                QStringLiteral("Return amounts must be finite numbers"));
        // A line of no goods, or of goods going the other way, would move
        // stock against the return.
        if (item.quantity <= 0)
            throw ReturnValidationException(
                QStringLiteral("Return quantities must be greater than zero"));
        stockUnits::requireInRange(item.quantity);
    }
}

// The sale a return's lines were loaded from: the first line that names one.
std::optional<QString> saleOfLines(const QList<ReturnItemInput>& items) {
    // An empty id counts as none, so a blank on the first line does not hide a sale named on the
    // second.
    for (const ReturnItemInput& item : items)
        if (item.orderId && !item.orderId->isEmpty())
            return item.orderId;
    return std::nullopt;
}

// The sale a sales return belongs to: the one it was begun from, else the
// one its lines were loaded from; none for a purchase return.
std::optional<QString> saleOf(ReturnKind kind, const NewReturn& values) {
    // A sale named on the lines of a purchase return is ignored, so createIn makes no sale check
    // for it and the payload carries no order.
    if (kind != ReturnKind::sales)
        return std::nullopt;
    // The return's own sale wins over its lines. With sale A here and sale B on a line the result
    // is A, and createIn then refuses the line of B.
    if (values.orderId && !values.orderId->isEmpty())
        return values.orderId;
    return saleOfLines(values.items);
}

// Refuses, inside the return's transaction, lines that would take back more
// of the sale's goods than its sale, refunds and other returns (not
// reversed) leave; `returnId` is the return itself when it is stored already.
void requireReturnable(Session& s, const QString& orderId, const QList<saleTakeBack::Taken>& lines,
                       const std::optional<QString>& returnId) {
    // What the sale has left is worked out in the caller's session, so the check and the writes
    // around it belong to one transaction. The first line in excess ends the check and gives the
    // refusal its text.
    if (const auto excess =
            saleTakeBack::firstExcess(saleTakeBack::leftOf(s, orderId, returnId), lines))
        throw ReturnValidationException(saleTakeBack::refusalText(*excess));
}

// A return naming a customer, supplier or product the server deleted could
// never be sent: it is refused before anything is written.
void requireNamedRecords(Session& s, ReturnKind kind, const NewReturn& values) {
    // A return may name no contact at all; only one that is named has to exist.
    if (values.contactId)
        requireRecord(s, QStringLiteral("contacts"), *values.contactId,
                      kind == ReturnKind::sales ? NamedRecord::customer : NamedRecord::supplier,
                      *values.contactId);
    // The product's name goes into the check for the refusal's wording, with the id standing in
    // when the line has no name.
    for (const ReturnItemInput& item : values.items)
        requireRecord(s, QStringLiteral("products"), item.productId, NamedRecord::product,
                      item.productName.isEmpty() ? item.productId : item.productName);
}

// The body of a creation, together with whether the ids in it are ones the server knows.
struct ReturnPayload {
    JsonObject body;
    // Turns false as soon as one reference has no server id. createIn then leaves the creation to
    // the queue instead of sending it directly.
    bool resolved = true;
};

// Builds the creation's body from the input rather than from the stored rows. `taxes` must have
// one entry for each item, in the same order, as both are read with the same index.
ReturnPayload returnPayload(Session& s, ReturnKind kind, const NewReturn& values,
                            const QList<double>& taxes) {
    ReturnPayload result;
    JsonObject& body = result.body;
    if (values.contactId) {
        const ServerReference contact =
            serverReferenceTo(s, QStringLiteral("contacts"), *values.contactId);
        // The first reference sets the flag and the later ones are joined to it with "and", so one
        // missing id is not forgotten. A known contact, an unknown sale and a known product give
        // true, then false, then false.
        result.resolved = contact.hasServerId;
        body.insert(QStringLiteral("contact_id"), contact.value);
    }
    // The sale its lines came from, so that the server holds the link and
    // another device that pulls the return counts it against that sale.
    if (const auto sale = saleOf(kind, values)) {
        const ServerReference order = serverReferenceTo(s, QStringLiteral("orders"), *sale);
        result.resolved = result.resolved && order.hasServerId;
        body.insert(QStringLiteral("order_id"), order.value);
    }
    // Cuts the time off, as the body carries just the day: "2024-03-05T14:30:00" becomes
    // "2024-03-05".
    body.insert(QStringLiteral("return_date"),
                values.returnDate.toString(Qt::ISODate).section(QLatin1Char('T'), 0, 0));
    if (kind == ReturnKind::sales)
        body.insert(QStringLiteral("refund_method"), values.refundMethod);
    // A reason or note that was not given leaves its key out of the body instead of sending a
    // null.
    if (values.reason)
        body.insert(QStringLiteral("reason"), *values.reason);
    if (values.notes)
        body.insert(QStringLiteral("notes"), *values.notes);
    JsonArray lines;
    for (qsizetype i = 0; i < values.items.size(); ++i) {
        const ReturnItemInput& item = values.items[i];
        const ServerReference product =
            serverReferenceTo(s, QStringLiteral("products"), item.productId);
        result.resolved = result.resolved && product.hasServerId;
        JsonObject line{{"product_id", product.value}};
        // The variant has a server id of its own, so a line can be held back by its variant even
        // when its product is known.
        if (item.variantId) {
            const ServerReference variant =
                serverReferenceTo(s, QStringLiteral("product_variants"), *item.variantId);
            result.resolved = result.resolved && variant.hasServerId;
            line.insert(QStringLiteral("variant_id"), variant.value);
        }
        line.insert(QStringLiteral("quantity"), item.quantity);
        line.insert(QStringLiteral("unit_price"), item.unitPrice);
        if (kind == ReturnKind::sales)
            line.insert(QStringLiteral("purchase_price"), item.purchasePrice);
        // Takes the tax createIn has rounded, not item.tax, so that the server receives the amount
        // stored on the line.
        line.insert(QStringLiteral("tax"), taxes[i]);
        // Matches the zero discount insertLine stores.
        line.insert(QStringLiteral("discount"), 0.0);
        lines.append(JsonValue(std::move(line)));
    }
    body.insert(QStringLiteral("items"), JsonValue(std::move(lines)));
    return result;
}

// Both kinds' rows share these columns; the companions are filled from them.
struct ReturnLineValues {
    // The line's own id, drawn in createIn; the id of the return is passed to insertLine
    // separately.
    QString id;
    QString productId;
    std::optional<QString> variantId;
    QString productName;
    double quantity;
    double unitPrice;
    // Stored for sales returns alone: insertLine drops it for a purchase return, and the payload
    // leaves it out there as well.
    double purchasePrice;
    double tax;
    // Quantity times unit price plus the line's rounded tax, rounded as lineTotal does it.
    double total;
};

// What a new draft holds whichever its kind: a sales or a purchase return's row.
template <typename Row>
void fillDraftHeader(Row& row, const NewReturn& values, double total, double tax,
                     const QDateTime& now) {
    row.contactId = values.contactId;
    // A new return starts as a draft and moves no stock; the goods move when changeStatusIn
    // approves it.
    row.status = statusWire(ReturnStatus::draft);
    row.totalAmount = total;
    row.taxAmount = tax;
    row.reason = values.reason;
    row.notes = values.notes;
    // Stays false until the server's answer reaches setReturnSynced. While it is false, the detail
    // views look for a reason why the return is not there.
    row.synced = false;
    row.createdAt = now;
}

// Writes the row of the return itself. The two tables share the fields of fillDraftHeader; the
// refund method and the sale belong to sales returns, the invoice link to purchase returns.
void insertHeader(Session& s, ReturnKind kind, const QString& id, const QString& number,
                  const NewReturn& values, double total, double tax, const QDateTime& now) {
    if (kind == ReturnKind::sales) {
        auto row = SalesReturnsCompanion::insert(id, number, values.returnDate);
        fillDraftHeader(row, values, total, tax, now);
        row.refundMethod = values.refundMethod;
        // Stores the sale saleOf finds rather than values.orderId. Otherwise a return whose sale
        // is named just by its lines would lose it, and its approval would skip the check of what
        // the sale has left.
        row.orderId = saleOf(kind, values);
        s.insert(SalesReturn::table(), row);
        return;
    }
    auto row = PurchaseReturnsCompanion::insert(id, number, values.returnDate);
    fillDraftHeader(row, values, total, tax, now);
    // An empty value: a purchase return made here is linked to no invoice.
    row.purchaseInvoiceId = std::optional<QString>();
    s.insert(PurchaseReturn::table(), row);
}

// Writes one line under the return `returnId`. The amounts come rounded from createIn and are
// stored as given.
void insertLine(Session& s, ReturnKind kind, const QString& returnId, const ReturnLineValues& l) {
    if (kind == ReturnKind::sales) {
        auto row = SalesReturnItemsCompanion::insert(l.id, returnId, l.productId, l.productName,
                                                     l.quantity, l.unitPrice, l.total);
        row.variantId = l.variantId;
        row.purchasePrice = l.purchasePrice;
        row.tax = l.tax;
        row.discount = 0.0;
        s.insert(SalesReturnItem::table(), row);
        return;
    }
    auto row = PurchaseReturnItemsCompanion::insert(l.id, returnId, l.productId, l.productName,
                                                    l.quantity, l.unitPrice, l.total);
    row.variantId = l.variantId;
    row.tax = l.tax;
    row.discount = 0.0;
    s.insert(PurchaseReturnItem::table(), row);
}

// The id of a created return: that of the object under the kind's own key,
// or under "data" when that key is absent, else the top-level "id".
std::optional<QString> returnCreatedId(const JsonValue& body, const QString& key) {
    if (!body.isObject())
        return std::nullopt;
    // A key that is present but holds no object does not lead on to "data": with the kind's key
    // set to null, the top-level "id" is read next.
    const JsonValue holder =
        body.toObject().contains(key) ? body[key] : body[QStringLiteral("data")];
    if (holder.isObject())
        return PayloadReaders::idText(holder[QStringLiteral("id")]);
    return PayloadReaders::idText(body[QStringLiteral("id")]);
}

// The parts of a stored return that decide what may be done with it, read in the transaction that
// acts on them.
struct ReturnHeaderState {
    // Empty when the stored text is not a known status. Such a return counts as neither draft nor
    // approved, so it can be neither approved nor reversed.
    std::optional<ReturnStatus> status;
    // Empty until the server's id has been stored. Without it a change of status is queued and not
    // sent directly.
    std::optional<QString> serverId;
    // The sale a sales return belongs to.
    std::optional<QString> orderId;
};

std::optional<ReturnHeaderState> headerState(Session& s, ReturnKind kind, const QString& id) {
    // The order_id column is selected for sales returns alone, and the result below reads it under
    // the same condition. The two must agree, or a column missing from the query would be read.
    const auto rows = s.customSelect(
        QStringLiteral("SELECT status, server_id%2 FROM \"%1\" WHERE id = ?")
            .arg(infoOf(kind).table,
                 kind == ReturnKind::sales ? QStringLiteral(", order_id") : QString()),
        {id});
    if (rows.isEmpty())
        return std::nullopt;
    // Reads an empty text as no value, so that a blank server id does not end up in an endpoint's
    // path and a blank sale does not count as one.
    const auto present = [&rows](const QString& column) {
        auto value = rows.front().textOrNull(column);
        if (value && value->isEmpty())
            value.reset();
        return value;
    };
    return ReturnHeaderState{
        statusFromWire<ReturnStatus>(
            rows.front().textOrNull(QStringLiteral("status")).value_or(QString())),
        present(QStringLiteral("server_id")),
        kind == ReturnKind::sales ? present(QStringLiteral("order_id")) : std::nullopt};
}

// Moves `units` of the goods of one line of a return: those of a sales
// return of a sale as goods taken back from it (stockMoves::takeBack), any
// other as they are.
void moveReturnLine(Session& s, const ReturnHeaderState& header, const ResultRow& line,
                    double units, const QDateTime& now) {
    // The sign of `units` gives the direction: 3 puts three units into stock, -3 takes them out
    // again.
    const QString product = line.textOrNull(QStringLiteral("product_id")).value_or(QString());
    const std::optional<QString> variant = line.textOrNull(QStringLiteral("variant_id"));
    if (header.orderId)
        stockMoves::takeBack(s, *header.orderId, product, variant, units, now);
    else
        stockMoves::move(s, product, variant, units, now);
}

// Marks a return as held by the server. Without a `serverId` that field is left unset in the
// update, so confirming a status change keeps the id stored after the creation.
void setReturnSynced(Session& s, ReturnKind kind, const QString& id,
                     const std::optional<QString>& serverId) {
    if (kind == ReturnKind::sales) {
        SalesReturnsCompanion row;
        row.synced = true;
        if (serverId)
            row.serverId = *serverId;
        s.update(SalesReturn::table(), row, QStringLiteral("id = ?"), {id});
        return;
    }
    PurchaseReturnsCompanion row;
    row.synced = true;
    if (serverId)
        row.serverId = *serverId;
    s.update(PurchaseReturn::table(), row, QStringLiteral("id = ?"), {id});
}

// The ids of the returns of `kind` whose creation the server refused (they
// carry its refusal), of those `where` selects (with `args`).
QSet<QString> refusedReturnsIn(Session& s, ReturnKind kind, const QString& where = {},
                               const SqlArgs& args = {}) {
    // `where` becomes part of the SQL text, so it must be a fixed condition with placeholders, its
    // values coming through `args`. Left empty, it selects the refused returns of the whole table.
    const ReturnKindInfo& info = infoOf(kind);
    QSet<QString> ids;
    s.customSelectEach(
        QStringLiteral("SELECT id FROM \"%1\" WHERE refusal IS NOT NULL%2")
            .arg(info.table, where.isEmpty() ? QString() : QStringLiteral(" AND ") + where),
        args, [&ids](const SqlValue* values) { ids.insert(sqlToText(values[0])); });
    return ids;
}

// One template serves both row types. The refused ids come in as a set read beforehand, which
// spares a query for each row of the list.
template <typename Row> ListedReturn listedReturnOf(const Row& r, const QSet<QString>& refused) {
    return {r.id,        r.returnNumber,        r.status, r.returnDate, r.totalAmount,
            r.contactId, refused.contains(r.id)};
}

// Why a return is not held by the server, while it is not synced, and
// whether it never will be.
struct ReturnFailure {
    // The reason in words. It is empty for a synced return, and also for an unsynced one whose
    // queued change has no failure recorded.
    std::optional<QString> failure;
    bool refused = false;
};

ReturnFailure failureOfReturn(Session& s, ReturnKind kind, const QString& id, bool synced) {
    if (synced)
        return {};
    ReturnFailure read;
    if (const auto stored = SyncQueueDao::failureOf(s, infoOf(kind).entityType, id))
        read.failure = SyncErrorClassifier::reasonOf(*stored);
    // Read from the return's own row, while the reason above comes from the queue, so either can
    // be present without the other.
    read.refused = ReturnRepository::isRefusedIn(s, kind, id);
    return read;
}

Query returnsQuery(const std::optional<ReturnStatus>& status) {
    // Returns of the same moment are ordered by rowid, the later row first, so that their order in
    // the list does not change between two reads. Without a status there is no condition and
    // returns of each status are listed.
    Query query{.orderBy = QStringLiteral("return_date DESC, rowid DESC")};
    if (status) {
        query.where = QStringLiteral("status = ?");
        query.args = {statusWire(*status)};
    }
    return query;
}

} // namespace

ReturnRepository::ReturnRepository(AppDatabase& db, ClientSource client, OnlineCheck online,
                                   const Clock& clock, TakeBackReader takeBacks)
    : m_db(db)
    , m_client(std::move(client))
    , m_online(std::move(online))
    , m_clock(clock)
    , m_takeBacks(std::move(takeBacks)) {}

// Draws one more than the largest running number among the stored returns of the kind. The count
// goes on across years: with SR-2024-00041 as the largest, the first return of 2025 becomes
// SR-2025-00042. Two draws must not run side by side, so it has to be called in the transaction
// that stores the number.
QString ReturnRepository::nextReturnNumber(Session& s, ReturnKind kind, int year) {
    const ReturnKindInfo& info = infoOf(kind);
    static const QRegularExpression salesPattern(QStringLiteral("SR-\\d{4}-(\\d+)"));
    static const QRegularExpression purchasePattern(QStringLiteral("PR-\\d{4}-(\\d+)"));
    const QRegularExpression& pattern = kind == ReturnKind::sales ? salesPattern : purchasePattern;
    qint64 largest = 0;
    // The LIKE condition narrows the rows down roughly; the pattern below decides which ones count
    // and takes out their digits.
    const auto rows =
        s.customSelect(QStringLiteral("SELECT return_number FROM \"%1\" WHERE return_number LIKE ?")
                           .arg(info.table),
                       {QStringLiteral("%") + info.prefix + QStringLiteral("%")});
    for (const ResultRow& row : rows) {
        const auto match =
            pattern.match(row.textOrNull(QStringLiteral("return_number")).value_or(QString()));
        // A number of another form, such as one without a four-digit year, takes no part in the
        // count.
        if (!match.hasMatch())
            continue;
        bool ok = false;
        // Compared as numbers, since as text "99999" would sort after "100000". A run of digits
        // too long for 64 bits fails to convert and is left out.
        const qint64 value = match.captured(1).toLongLong(&ok);
        if (ok)
            largest = std::max(largest, value);
    }
    // Pads to at least five digits: 42 becomes 00042, while 100000 keeps its six.
    return info.prefix + QString::number(year) + QLatin1Char('-') +
           QStringLiteral("%1").arg(largest + 1, 5, 10, QLatin1Char('0'));
}

// The tax is an amount for the whole line, not a rate and not per unit: 3 units at 2.50 with a tax
// of 0.75 come to 8.25 before rounding.
double ReturnRepository::lineTotal(Session& s, const ReturnItemInput& line) {
    return money::roundedToBase(s, line.quantity * line.unitPrice + line.tax);
}

// Checks, stores and queues a new draft, and returns what send needs afterwards. It must run
// inside a transaction, so that the number, the rows and the queued change are kept together or
// not at all. It does not contact the server itself.
ReturnSend ReturnRepository::createIn(Session& s, ReturnKind kind, const NewReturn& values,
                                      const QDateTime& now, bool online) {
    validateLines(kind, values.items);
    requireNamedRecords(s, kind, values);
    const ReturnKindInfo& info = infoOf(kind);
    // A sales return that names no sale, on itself or on a line, skips this block and is not held
    // to what a sale has left.
    if (const auto sale = saleOf(kind, values)) {
        QList<saleTakeBack::Taken> taken;
        for (const ReturnItemInput& item : values.items) {
            // A return is one sale's: a line loaded from another is refused.
            if (item.orderId && !item.orderId->isEmpty() && *item.orderId != *sale)
                throw ReturnValidationException(
                    QStringLiteral("A sales return's lines must come from its own sale"));
            taken.append({item.productId, item.variantId, item.productName, item.quantity});
        }
        // No id is passed, because this return is not stored yet and so cannot be among the sale's
        // returns.
        requireReturnable(s, *sale, taken, std::nullopt);
    }
    const QString id = returnNewId();
    // Drawn in the transaction that stores it, so two saves never share one.
    const QString number = nextReturnNumber(s, kind, now.date().year());
    QList<ReturnLineValues> lines;
    QList<double> taxes;
    double total = 0.0;
    double tax = 0.0;
    for (const ReturnItemInput& item : values.items) {
        // The tax is rounded before it enters the total, so the stored tax and total agree. If the
        // base has two decimals, a tax of 0.336 becomes 0.34, and 2 units at 1.00 then come to
        // 2.34.
        const double lineTax = money::roundedToBase(s, item.tax);
        ReturnItemInput rounded = item;
        rounded.tax = lineTax;
        const double amount = lineTotal(s, rounded);
        lines.append({returnNewId(), item.productId, item.variantId, item.productName,
                      item.quantity, item.unitPrice, item.purchasePrice, lineTax, amount});
        taxes.append(lineTax);
        total += amount;
        tax += lineTax;
    }
    // The sums are rounded once more, since adding doubles can leave a tail: 0.1 + 0.2 gives
    // 0.30000000000000004. The header is written first, so the return its lines point to already
    // exists.
    insertHeader(s, kind, id, number, values, money::roundedToBase(s, total),
                 money::roundedToBase(s, tax), now);
    for (const ReturnLineValues& line : lines)
        insertLine(s, kind, id, line);
    ReturnPayload built = returnPayload(s, kind, values, taxes);
    // The server lists the return under it, so that a pull that comes before
    // the creation's answer finds this row.
    built.body.insert(QStringLiteral("local_id"), id);
    // Both are needed: a payload with an id unknown to the server has to wait, even when the
    // device is online.
    const bool send = built.resolved && online;
    // The queued change and the direct request share this key, by which the server can tell that a
    // second arrival is the same creation.
    const QString key = returnNewId();
    const ChangeRoute route{.operation = QStringLiteral("create"),
                            .endpoint = info.collection,
                            .method = QStringLiteral("POST"),
                            .priority = 0};
    // Queued even when it is about to be sent directly, so the creation is not lost if the program
    // stops between the commit and the answer.
    const qint64 queueId = queueChange(s, info.entityType, id, route, built.body, key, send);
    HttpRequest request = HttpRequest::post(info.collection, JsonValue(built.body));
    request.setHeader("Idempotency-Key", key.toUtf8());
    return ReturnSend{.kind = kind,
                      .returnId = id,
                      .creating = true,
                      .action = QStringLiteral("create"),
                      .direct = {queueId, request},
                      .send = send};
}

// Approves a stored return when `action` is "approve" and treats every other text as a reversal.
// It must run inside a transaction, as it changes the status, the stock and the queue together.
ReturnSend ReturnRepository::changeStatusIn(Session& s, ReturnKind kind, const QString& id,
                                            const QString& action, bool online) {
    const ReturnKindInfo& info = infoOf(kind);
    const bool approving = action == QLatin1String("approve");
    // Checked inside the transaction: a second approval of one return would
    // move its stock twice.
    const auto header = headerState(s, kind, id);
    if (!header)
        throw ReturnValidationException(capitalised(info.noun) + QStringLiteral(" not found"));
    // Tested before the status, so a refused return gets this message whether it is a draft or
    // approved.
    if (isRefusedIn(s, kind, id))
        throw ReturnValidationException(QStringLiteral("This ") + info.noun +
                                        QStringLiteral(" was not accepted by the server"));
    if (approving && header->status != ReturnStatus::draft)
        throw ReturnValidationException(QStringLiteral("Only draft ") + info.noun +
                                        QStringLiteral("s can be approved"));
    // A draft has moved no stock, so there is nothing to reverse; a return already reversed is
    // stopped here too, which keeps its stock from being moved back twice.
    if (!approving && header->status != ReturnStatus::approved)
        throw ReturnValidationException(QStringLiteral("Only approved ") + info.noun +
                                        QStringLiteral("s can be reversed"));
    // Clears `synced` as well, because the server does not know the new status until it confirms
    // this change.
    s.customUpdate(
        QStringLiteral("UPDATE \"%1\" SET status = ?, synced = 0 WHERE id = ?").arg(info.table),
        {statusWire(approving ? ReturnStatus::approved : ReturnStatus::reversed), id},
        {info.table});
    // Stock comes back with a sales return and leaves with a purchase
    // return; a reversal undoes that.
    const double sign = (kind == ReturnKind::sales) == approving ? 1.0 : -1.0;
    // Takes the lines as stored, not from the caller. The same rows serve the check against the
    // sale and the stock moves below.
    const auto lines = s.customSelect(
        QStringLiteral("SELECT product_id, variant_id, product_name, quantity FROM \"%1\" "
                       "WHERE %2 = ? ORDER BY rowid")
            .arg(info.itemsTable, info.parentColumn),
        {id});
    // What the sale left may have gone to a refund or another return since
    // this one was stored.
    if (approving && kind == ReturnKind::sales && header->orderId) {
        QList<saleTakeBack::Taken> taken;
        for (const ResultRow& line : lines)
            taken.append({line.textOrNull(QStringLiteral("product_id")).value_or(QString()),
                          line.textOrNull(QStringLiteral("variant_id")),
                          line.textOrNull(QStringLiteral("product_name")).value_or(QString()),
                          line.real(QStringLiteral("quantity"))});
        // The status has already been written at this point, so a refusal counts on the
        // surrounding transaction to undo it. The id is passed because this return is itself
        // stored under the sale.
        requireReturnable(s, *header->orderId, taken, id);
    }
    const QDateTime now = QDateTime::currentDateTime();
    // The sign in numbers: a sales return of 3 units moves 3 when approved and -3 when reversed; a
    // purchase return of 3 moves -3 and then 3.
    for (const ResultRow& line : lines)
        moveReturnLine(s, *header, line, sign * line.real(QStringLiteral("quantity")), now);
    // Without a server id the path holds the local id, which the push
    // replaces once the creation has reached the server.
    const QString serverOrLocal = header->serverId.value_or(id);
    const QString path = kind == ReturnKind::sales
                             ? (approving ? Endpoints::salesReturnApprove(serverOrLocal)
                                          : Endpoints::salesReturnReverse(serverOrLocal))
                             : (approving ? Endpoints::purchaseReturnApprove(serverOrLocal)
                                          : Endpoints::purchaseReturnReverse(serverOrLocal));
    // Only the return's own server id matters here, as the request names no contact or product.
    const bool send = online && header->serverId.has_value();
    const QString key = returnNewId();
    const ChangeRoute route{
        .operation = QStringLiteral("update"), .endpoint = path, .method = QStringLiteral("POST")};
    // The queued change carries the return's id as its body, while the direct request below posts
    // none: its path already names the return.
    const qint64 queueId =
        queueChange(s, info.entityType, id, route, JsonObject{{"id", serverOrLocal}}, key, send);
    HttpRequest request = HttpRequest::post(path);
    request.setHeader("Idempotency-Key", key.toUtf8());
    return ReturnSend{.kind = kind,
                      .returnId = id,
                      .creating = false,
                      .action = action,
                      .direct = {queueId, request},
                      .send = send};
}

// Reads in the caller's session, so changeStatusIn and deleteRefusedReturn decide within their own
// transaction. An id that is not stored gives false.
bool ReturnRepository::isRefusedIn(Session& s, ReturnKind kind, const QString& id) {
    return !refusedReturnsIn(s, kind, QStringLiteral("id = ?"), {id}).isEmpty();
}

// Removes a refused return with its lines and its queued changes, in one transaction and without
// asking the server. A return that was not refused stays as it is and the call fails.
QCoro::Task<void> ReturnRepository::deleteRefusedReturn(ReturnKind kind, QString id) {
    return m_db.transaction([kind, id](Session& s) {
        const ReturnKindInfo& info = infoOf(kind);
        const auto header = headerState(s, kind, id);
        if (!header)
            throw ReturnValidationException(capitalised(info.noun) + QStringLiteral(" not found"));
        if (!isRefusedIn(s, kind, id))
            throw ReturnValidationException(QStringLiteral("Only a ") + info.noun +
                                            QStringLiteral(" the server did not accept can be "
                                                           "deleted"));
        // Its approval moved stock here alone: a sales return's put goods
        // back, a purchase return's took them out.
        if (header->status == ReturnStatus::approved) {
            // The opposite of the approval's sign: a sales return of 3 units put 3 into stock, so
            // -3 is moved here. A draft moved nothing and a reversal has already undone its moves,
            // so both skip this block.
            const double sign = kind == ReturnKind::sales ? -1.0 : 1.0;
            const QDateTime now = QDateTime::currentDateTime();
            for (const ResultRow& line : s.customSelect(
                     QStringLiteral("SELECT product_id, variant_id, quantity FROM \"%1\" WHERE "
                                    "%2 = ? ORDER BY rowid")
                         .arg(info.itemsTable, info.parentColumn),
                     {id}))
                moveReturnLine(s, *header, line, sign * line.real(QStringLiteral("quantity")), now);
        }
        // The lines go before the header, so that at no point does a line name a return that is
        // gone. The stock moves above had to read them first.
        s.customUpdate(QStringLiteral("DELETE FROM \"%1\" WHERE %2 = ?")
                           .arg(info.itemsTable, info.parentColumn),
                       {id}, {info.itemsTable});
        s.customUpdate(QStringLiteral("DELETE FROM \"%1\" WHERE id = ?").arg(info.table), {id},
                       {info.table});
        // Clears the queue too, so that no unsent change is left that names the deleted return.
        SyncQueueDao::removeUnsent(s, info.entityType, id);
    });
}

// Saves a return and tries to send it, giving back its local id. The arguments are taken by value
// because the coroutine can be suspended while its caller moves on.
QCoro::Task<QString> ReturnRepository::create(ReturnKind kind, NewReturn values) {
    validateLines(kind, values.items);
    // Asked once and used for both the reading of the sale and the sending, so one save does not
    // mix two answers.
    const bool online = isOnline();
    const QDateTime now = m_clock.now();
    // Taken before the first wait. The repository may be destroyed during one, and this pointer
    // shows it afterwards.
    const QPointer<QObject> alive = m_lifetime.watch();
    // A local reference, so that the steps after a wait reach the database without going through
    // `this`, which may be gone by then.
    AppDatabase& db = m_db;
    // What the other tills took back of the sale counts too.
    if (const auto sale = saleOf(kind, values); sale && online) {
        // Comes before the transaction, since createIn works from what is stored here and does not
        // wait for the network while writing.
        auto reading = saleTakeBack::readFromServer(db, m_takeBacks, *sale);
        co_await std::move(reading);
    }
    auto writing = db.transaction(
        [kind, values, now, online](Session& s) { return createIn(s, kind, values, now, online); });
    const ReturnSend change = co_await std::move(writing);
    // Stored and queued: a repository gone meanwhile leaves the send to the push.
    if (!alive)
        co_return change.returnId;
    // send is a member and reads the repository's fields, so it may be called only after the check
    // above.
    auto sending = send(change);
    co_await std::move(sending);
    co_return change.returnId;
}

// Returns the task of create as it is, so a refusal reaches whoever awaits that task.
QCoro::Task<QString> ReturnRepository::createSalesReturn(std::optional<QString> customerId,
                                                         QList<ReturnItemInput> items,
                                                         std::optional<QString> notes,
                                                         std::optional<QString> reason,
                                                         QString refundMethod, QDateTime returnDate,
                                                         std::optional<QString> orderId) {
    return create(ReturnKind::sales, NewReturn{.contactId = std::move(customerId),
                                               .items = std::move(items),
                                               .notes = std::move(notes),
                                               .reason = std::move(reason),
                                               .refundMethod = std::move(refundMethod),
                                               .returnDate = std::move(returnDate),
                                               .orderId = std::move(orderId)});
}

// Gives no sale and no refund method, which are left at their defaults; neither is sent or stored
// for a purchase return.
QCoro::Task<QString> ReturnRepository::createPurchaseReturn(std::optional<QString> supplierId,
                                                            QList<ReturnItemInput> items,
                                                            std::optional<QString> notes,
                                                            std::optional<QString> reason,
                                                            QDateTime returnDate) {
    return create(ReturnKind::purchase, NewReturn{.contactId = std::move(supplierId),
                                                  .items = std::move(items),
                                                  .notes = std::move(notes),
                                                  .reason = std::move(reason),
                                                  .returnDate = std::move(returnDate)});
}

// Approves or reverses a stored return and then tries to send the change. The waits follow the
// pattern of create: database and lifetime are taken first, and the repository is touched again
// only if it is still there.
QCoro::Task<void> ReturnRepository::changeStatus(ReturnKind kind, QString id, QString action) {
    const bool online = isOnline();
    const QPointer<QObject> alive = m_lifetime.watch();
    AppDatabase& db = m_db;
    // An approval puts goods back: what the other tills took back of the
    // sale since the return was stored counts too.
    if (kind == ReturnKind::sales && action == QLatin1String("approve") && online) {
        // Finds the sale in a read of its own, since the server has to be asked before the
        // transaction opens. changeStatusIn reads the header again, so a change made in between is
        // still noticed.
        auto finding = db.run([id](Session& s) {
            const auto header = headerState(s, ReturnKind::sales, id);
            // A return that does not exist just gives no sale here; the refusal comes from
            // changeStatusIn.
            return header ? header->orderId : std::nullopt;
        });
        const std::optional<QString> sale = co_await std::move(finding);
        if (sale) {
            auto reading = saleTakeBack::readFromServer(db, m_takeBacks, *sale);
            co_await std::move(reading);
        }
    }
    auto writing = db.transaction([kind, id, action, online](Session& s) {
        return changeStatusIn(s, kind, id, action, online);
    });
    const ReturnSend change = co_await std::move(writing);
    // The change is committed and queued by now, so stopping here loses nothing but the direct
    // send.
    if (!alive)
        co_return;
    auto sending = send(change);
    co_await std::move(sending);
}

// The text must be exactly "approve": changeStatus and changeStatusIn compare it, and
// changeStatusIn would take another spelling for a reversal.
QCoro::Task<void> ReturnRepository::approveSalesReturn(QString id) {
    return changeStatus(ReturnKind::sales, std::move(id), QStringLiteral("approve"));
}

QCoro::Task<void> ReturnRepository::reverseSalesReturn(QString id) {
    return changeStatus(ReturnKind::sales, std::move(id), QStringLiteral("reverse"));
}

QCoro::Task<void> ReturnRepository::approvePurchaseReturn(QString id) {
    return changeStatus(ReturnKind::purchase, std::move(id), QStringLiteral("approve"));
}

QCoro::Task<void> ReturnRepository::reversePurchaseReturn(QString id) {
    return changeStatus(ReturnKind::purchase, std::move(id), QStringLiteral("reverse"));
}

// Posts a change that is already committed and queued. What happens on this side once the server
// has accepted it is set by the function passed along as `confirmed`.
QCoro::Task<void> ReturnRepository::send(ReturnSend change) {
    // Not an error: the change waits in the queue, because the device was offline or an id was
    // still missing.
    if (!change.send)
        co_return;
    const ReturnKindInfo info = infoOf(change.kind);
    // Returns the text of a refusal, or nothing when the answer was taken over. It captures
    // copies, so it does not depend on this repository still being there.
    const ConfirmedWrite confirmed =
        [change, info](Session& s, const HttpResponse& answer) -> std::optional<QString> {
        // The answer to a status change is not read for an id; passing none keeps the one already
        // stored.
        if (!change.creating) {
            setReturnSynced(s, change.kind, change.returnId, std::nullopt);
            return std::nullopt;
        }
        // An answer without JSON becomes an empty value, in which returnCreatedId finds no id. The
        // return is then marked synced without a server id.
        const JsonValue body = answer.anyJson().value_or(JsonValue());
        const std::optional<QString> serverId = returnCreatedId(body, info.createdKey);
        returnLog("ReturnRepo: " + info.noun +
                  " created, serverId=" + serverId.value_or(QStringLiteral("null")));
        // Has to come before the row is updated: on a refusal the function leaves early, and the
        // return stays unsynced without this id.
        if (serverId)
            if (auto refusal =
                    push_effects::serverIdRefusal(s, info.entityType, change.returnId, *serverId))
                return refusal;
        setReturnSynced(s, change.kind, change.returnId, serverId);
        push_effects::storeServerNumber(s, info.entityType, change.returnId, body);
        return std::nullopt;
    };
    const QString errorLog = change.creating ? QStringLiteral("ReturnRepo: API error ")
                                             : "ReturnRepo: " + change.action + " error: ";
    // The client is asked for at each send rather than kept, and is null when no source was given.
    auto sending =
        sendQueuedChange(m_db, m_client ? m_client() : nullptr, change.direct, confirmed, errorLog);
    co_await std::move(sending);
}

std::unique_ptr<Watch<QList<SalesReturn>>>
ReturnRepository::watchSalesReturns(std::optional<ReturnStatus> status) {
    return m_db.watchSelect(SalesReturn::table(), returnsQuery(status));
}

std::unique_ptr<Watch<QList<PurchaseReturn>>>
ReturnRepository::watchPurchaseReturns(std::optional<ReturnStatus> status) {
    return m_db.watchSelect(PurchaseReturn::table(), returnsQuery(status));
}

// Lists both kinds as one row type. The refusal is a column of the watched table itself, so a
// return that becomes refused changes that table and needs no second one to be watched.
std::unique_ptr<Watch<QList<ListedReturn>>>
ReturnRepository::watchList(ReturnKind kind, std::optional<ReturnStatus> status) {
    const QString table = infoOf(kind).table;
    return m_db.watch<QList<ListedReturn>>({table}, [kind, status](Session& s) {
        // Read in the same session as the rows below, so the marks and the list belong together.
        const QSet<QString> refused = refusedReturnsIn(s, kind);
        QList<ListedReturn> rows;
        if (kind == ReturnKind::sales)
            for (const SalesReturn& r : s.select(SalesReturn::table(), returnsQuery(status)))
                rows.append(listedReturnOf(r, refused));
        else
            for (const PurchaseReturn& r : s.select(PurchaseReturn::table(), returnsQuery(status)))
                rows.append(listedReturnOf(r, refused));
        return rows;
    });
}

// Empty when the stored text matches no known status, so a caller has to handle that case.
std::optional<ReturnStatus> ReturnRepository::statusOf(const SalesReturn& salesReturn) {
    return statusFromWire<ReturnStatus>(salesReturn.status);
}

std::optional<ReturnStatus> ReturnRepository::statusOf(const PurchaseReturn& purchaseReturn) {
    return statusFromWire<ReturnStatus>(purchaseReturn.status);
}

// Gives no value for an unknown id instead of failing.
QCoro::Task<std::optional<SalesReturn>> ReturnRepository::getSalesReturnById(QString id) {
    return m_db.run([id](Session& s) {
        return s.selectSingle(SalesReturn::table(),
                              {.where = QStringLiteral("id = ?"), .args = {id}});
    });
}

QCoro::Task<std::optional<PurchaseReturn>> ReturnRepository::getPurchaseReturnById(QString id) {
    return m_db.run([id](Session& s) {
        return s.selectSingle(PurchaseReturn::table(),
                              {.where = QStringLiteral("id = ?"), .args = {id}});
    });
}

// Ordered by rowid, which is the order createIn inserted the lines in, and so the order they were
// entered.
QCoro::Task<QList<SalesReturnItem>> ReturnRepository::getSalesReturnItems(QString id) {
    return m_db.run([id](Session& s) {
        return s.select(SalesReturnItem::table(), {.where = QStringLiteral("sales_return_id = ?"),
                                                   .args = {id},
                                                   .orderBy = QStringLiteral("rowid")});
    });
}

QCoro::Task<QList<PurchaseReturnItem>> ReturnRepository::getPurchaseReturnItems(QString id) {
    return m_db.run([id](Session& s) {
        return s.select(PurchaseReturnItem::table(),
                        {.where = QStringLiteral("purchase_return_id = ?"),
                         .args = {id},
                         .orderBy = QStringLiteral("rowid")});
    });
}

// Reads the header, the lines and the failure in one run, so that they describe the same state of
// the return. An unknown id gives no value.
QCoro::Task<std::optional<SalesReturnWithItems>>
ReturnRepository::getSalesReturnWithItems(QString id) {
    return m_db.run([id](Session& s) -> std::optional<SalesReturnWithItems> {
        auto header =
            s.selectSingle(SalesReturn::table(), {.where = QStringLiteral("id = ?"), .args = {id}});
        if (!header)
            return std::nullopt;
        // For a synced return this comes back empty without a query, so the view shows a reason
        // only while the server lacks the latest change.
        const ReturnFailure failure = failureOfReturn(s, ReturnKind::sales, id, header->synced);
        return SalesReturnWithItems{
            *header,
            s.select(SalesReturnItem::table(), {.where = QStringLiteral("sales_return_id = ?"),
                                                .args = {id},
                                                .orderBy = QStringLiteral("rowid")}),
            failure.failure, failure.refused};
    });
}

QCoro::Task<std::optional<PurchaseReturnWithItems>>
ReturnRepository::getPurchaseReturnWithItems(QString id) {
    return m_db.run([id](Session& s) -> std::optional<PurchaseReturnWithItems> {
        auto header = s.selectSingle(PurchaseReturn::table(),
                                     {.where = QStringLiteral("id = ?"), .args = {id}});
        if (!header)
            return std::nullopt;
        // The kind must match the table read above, as it selects both the queue's entity type and
        // the table searched for a refusal.
        const ReturnFailure failure = failureOfReturn(s, ReturnKind::purchase, id, header->synced);
        return PurchaseReturnWithItems{*header,
                                       s.select(PurchaseReturnItem::table(),
                                                {.where = QStringLiteral("purchase_return_id = ?"),
                                                 .args = {id},
                                                 .orderBy = QStringLiteral("rowid")}),
                                       failure.failure, failure.refused};
    });
}

// Offers sales that goods can be returned from: completed ones, newest first, at most `limit`. The
// search text is bound once and compared with both the number and the server id through ?1.
QList<Order> ReturnRepository::selectCompletedOrders(Session& s, int limit, const QString& search) {
    const QString number = document_numbers::saleSearch(search);
    // A search from which saleSearch leaves nothing lists the newest sales, as if none had been
    // typed.
    if (number.isEmpty())
        return s.select(Order::table(), {.where = QStringLiteral("order_status = 'completed'"),
                                         .orderBy = QStringLiteral("created_at DESC"),
                                         .limit = limit});
    // LIKE ignores the letter case of Latin letters; the lower-cased pattern
    // keeps it so for a Unicode-aware build too.
    return s.select(Order::table(),
                    {.where = QStringLiteral("order_status = 'completed' AND "
                                             "(number LIKE ?1 OR server_id LIKE ?1)"),
                     .args = {QStringLiteral("%") + number.toLower() + QStringLiteral("%")},
                     .orderBy = QStringLiteral("created_at DESC"),
                     .limit = limit});
}

QCoro::Task<QList<Order>> ReturnRepository::completedOrders(int limit, QString search) {
    return m_db.run(
        [limit, search](Session& s) { return selectCompletedOrders(s, limit, search); });
}

// Lists the contacts that can stand on a return: customers for a sales return, suppliers for a
// purchase return, the same split requireNamedRecords uses.
QCoro::Task<QList<Contact>> ReturnRepository::partiesOf(ReturnKind kind) {
    const QString contactKind = kind == ReturnKind::sales ? ContactRepository::customerKind
                                                          : ContactRepository::supplierKind;
    return m_db.run([contactKind](Session& s) {
        return s.select(Contact::table(), ContactRepository::listQuery(s, {}, contactKind));
    });
}
