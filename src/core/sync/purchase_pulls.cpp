// Purchase orders, goods received notes, purchase invoices and supplier
// payments.

#include "core/sync/data_sync_service.h"
#include "core/sync/document_readers.h"
#include "core/sync/local_columns.h"
#include "core/sync/payload_readers.h"
#include "core/sync/pulled_figures.h"
#include "core/sync/server_copies.h"

#include "core/utils/log_categories.h"

using namespace PayloadReaders;
using namespace DocumentReaders;

namespace {

QString supplierOf(const JsonValue& item, const ServerIdMap& contacts) {
    // A nested supplier object with an id decides alone: if that id has no local contact the
    // result is empty, and supplier_id is not tried.
    if (const auto supplier = objectId(item, QStringLiteral("supplier")))
        return linked(contacts, *supplier).value_or(QString());
    return linked(contacts, item[QStringLiteral("supplier_id")]).value_or(QString());
}

// The columns an update writes. A pulled order without a usable date keeps
// its stored one on update; `date` is then absent and an insert sets it.
PurchaseOrdersCompanion purchaseOrderValues(const JsonValue& item, const QString& serverId,
                                            const ServerIdMap& contacts) {
    PurchaseOrdersCompanion c;
    c.serverId = serverId;
    // The server id is the last resort, so an order with neither number still gets one that can be
    // shown and told apart.
    c.poNumber = firstText(item, {QStringLiteral("po_number"), QStringLiteral("reference_no")})
                     .value_or(serverId);
    c.supplierId = supplierOf(item, contacts);
    c.status = statusWord(item, QStringLiteral("status"), QStringLiteral("draft"));
    c.invoiceStatus = statusWord(item, QStringLiteral("invoice_status"), QStringLiteral("no"));
    if (const auto date = firstDate(item, {QStringLiteral("date"), QStringLiteral("created_at")}))
        c.date = *date;
    c.notes = str(item, QStringLiteral("notes"));
    // A total not read keeps the stored one; an insert fills it in.
    setWhenGiven(c.totalAmount,
                 pulled_figures::firstAmount(
                     item, {QStringLiteral("total"), QStringLiteral("total_amount")}));
    // Writing this clears the mark of a local edit, which is why writePurchaseOrder reads the
    // stored flag before it updates.
    c.synced = true;
    return c;
}

// Both the insert and the rewrite take their lines from here, so the test for whether an answer
// carries lines and the writing of them look under the same keys.
JsonArray purchaseOrderLinesOf(const JsonValue& item) {
    return linesOf(item, {QStringLiteral("purchase_order_items"), QStringLiteral("items"),
                          QStringLiteral("details")});
}

// The lines are written with a new order; a stored order keeps its own but
// for the case of rewriteRefusedLines.
void insertPurchaseOrderLines(Session& s, const JsonValue& item, const QString& orderId,
                              const ServerIdMap& products) {
    // Only adds lines, so a caller writing to an order that already has some must remove them
    // first. A figure beyond its bound throws out of the loop, and the savepoint around the item
    // then undoes the order together with the lines already written.
    for (const JsonValue& line : purchaseOrderLinesOf(item)) {
        // A line without a readable quantity counts as one piece, while a missing price counts as
        // 0.
        const double quantity =
            pulled_figures::quantity(line, QStringLiteral("quantity")).value_or(1.0);
        const double unitPrice =
            pulled_figures::amount(line, QStringLiteral("unit_price")).value_or(0.0);
        PurchaseOrderItemsCompanion c;
        c.id = newLocalId();
        c.purchaseOrderId = orderId;
        // A product with no local row leaves an empty product id; the line is kept, so that the
        // order still shows all its lines.
        c.productId = linked(products, line[QStringLiteral("product_id")]).value_or(QString());
        c.quantity = quantity;
        c.unitPrice = unitPrice;
        c.tax = pulled_figures::amount(line, QStringLiteral("tax")).value_or(0.0);
        c.discount = pulled_figures::amount(line, QStringLiteral("discount")).value_or(0.0);
        // The fallback is quantity times price, leaving out tax and discount: 3 at 2.5 with a tax
        // of 1 gives 7.5.
        c.total =
            pulled_figures::amount(line, QStringLiteral("total")).value_or(quantity * unitPrice);
        c.receivedQuantity =
            pulled_figures::quantity(line, QStringLiteral("received_quantity")).value_or(0.0);
        c.qtyInvoiced =
            pulled_figures::quantity(line, QStringLiteral("qty_invoiced")).value_or(0.0);
        s.insert(PurchaseOrderItem::table(), c);
    }
}

// A stored order still unsynced with no change of its own out holds an edit
// the server did not take (a rewrite of a draft another till approved
// meanwhile, refused as no longer a draft): it takes the server's lines, when
// the answer carries any, with the server's header.
void rewriteRefusedLines(Session& s, const JsonValue& item, const QString& orderId,
                         bool refusedEdit, const ServerIdMap& products) {
    // An answer without lines must not empty the order, so the stored lines stay when there is
    // nothing to replace them with.
    if (!refusedEdit || purchaseOrderLinesOf(item).isEmpty())
        return;
    // New lines get fresh local ids and would stand beside the old ones, so the old ones are
    // removed first.
    s.remove(PurchaseOrderItem::table(), QStringLiteral("purchase_order_id = ?"), {orderId});
    insertPurchaseOrderLines(s, item, orderId, products);
}

void writePurchaseOrder(Session& s, const JsonValue& item, ServerIdMap& orders,
                        const DataSyncService::IdMaps& maps, const LocalKnowledge& kept) {
    const QString serverId = PayloadReaders::serverId(item);
    PurchaseOrdersCompanion c = purchaseOrderValues(item, serverId, maps.contactIdMap);
    // The lambda may run twice, first for the mapped row and then for one found in the table. When
    // it returns 0 for a row, that row does not count as written, and with no row left the order
    // is inserted below.
    if (updateStandingRow(
            s, PurchaseOrder::table().actualTableName(), orders, serverId,
            str(item, QStringLiteral("local_id")), [&](const QString& id) {
                // Must be worked out before the update, which writes synced = true: afterwards the
                // count would be 0 and a refused edit would keep its local lines under the
                // server's header.
                const bool refusedEdit =
                    !kept.hasChangeOut(id) &&
                    sqlToInteger(s.scalar(QStringLiteral("SELECT COUNT(*) FROM purchase_orders "
                                                         "WHERE id = ? AND synced = 0"),
                                          {id})) > 0;
                const int written = kept.update(s, PurchaseOrder::table(), item, id, c);
                // The lines follow the header: if the update wrote no row, the stored lines are
                // left alone too.
                if (written > 0)
                    rewriteRefusedLines(s, item, id, refusedEdit, maps.productIdMap);
                return written;
            }))
        return;

    const QDateTime now = QDateTime::currentDateTime();
    const QString localId = newLocalId();
    c.id = localId;
    // Only an insert needs these defaults. On an update the same fields stay unset, so that the
    // stored date and total survive an answer that lacks them.
    if (!c.date.present())
        c.date = now;
    fillWhenUnset(c.totalAmount, 0.0);
    c.createdAt = now;
    s.insert(PurchaseOrder::table(), c);
    // Recorded so that the same order met again in this run is updated. The entry outlives the
    // savepoint: if a line below is refused, the map names a row that was undone, and
    // updateStandingRow then finds nothing to update and the order can be inserted anew.
    orders.insert(serverId, localId);
    insertPurchaseOrderLines(s, item, localId, maps.productIdMap);
}

// Quantities are whole numbers (a number sent as text is read too, truncated
// toward zero), held to the bound of every quantity: beyond it the note is
// unreadable.
qint64 wholeQuantity(const JsonValue& line, const QString& key) {
    // The bound is checked on the double before the cast. A value of 2.9 becomes 2, -2.9 becomes
    // -2, and an absent one 0.
    return static_cast<qint64>(pulled_figures::quantity(line, key).value_or(0.0));
}

// The lines are written only with a new note; a stored note keeps its own.
void insertNoteLines(Session& s, const JsonValue& item, const QString& noteId,
                     const ServerIdMap& products) {
    // Unlike an order line, a note line without a quantity counts as 0, so nothing is recorded as
    // received that the server did not state.
    for (const JsonValue& line :
         linesOf(item, {QStringLiteral("items"), QStringLiteral("grn_items")})) {
        GoodsReceivedNoteItemsCompanion c;
        c.id = newLocalId();
        c.goodsReceivedNoteId = noteId;
        c.productId = linked(products, line[QStringLiteral("product_id")]).value_or(QString());
        c.quantityReceived = wholeQuantity(line, QStringLiteral("quantity_received"));
        c.quantityRejected = wholeQuantity(line, QStringLiteral("quantity_rejected"));
        const JsonValue batch = line[QStringLiteral("batch_number")];
        // A null batch stays nothing instead of being turned into text, so that no batch number is
        // made up.
        c.batchNumber = batch.isNull() ? std::nullopt : std::optional(textForm(batch));
        c.expiryDate = parseDate(line[QStringLiteral("expiry_date")]);
        s.insert(GoodsReceivedNoteItem::table(), c);
    }
}

// Both maps are loaded once and kept across the pages of a run. The notes map grows as notes are
// inserted; the order map is only read, to link each note to its order.
struct NoteRun {
    ServerIdMap notes;
    ServerIdMap purchaseOrders;
};

void writeNote(Session& s, const JsonValue& item, NoteRun& run, const DataSyncService::IdMaps& maps,
               const QDateTime& runTime) {
    const QString serverId = PayloadReaders::serverId(item);
    GoodsReceivedNotesCompanion c;
    c.serverId = serverId;
    c.grnNumber = str(item, QStringLiteral("grn_number")).value_or(serverId);
    // The link is looked up in the map loaded at the start of the run, so an order without a local
    // row by then gives an empty order id.
    c.purchaseOrderId =
        linked(run.purchaseOrders, item[QStringLiteral("purchase_order_id")]).value_or(QString());
    c.supplierId =
        linked(maps.contactIdMap, item[QStringLiteral("supplier_id")]).value_or(QString());
    const auto receivedDate =
        firstDate(item, {QStringLiteral("received_date"), QStringLiteral("created_at")});
    // Left unset without a usable date, so that an update keeps the stored date; the insert below
    // falls back to the run's time.
    if (receivedDate)
        c.receivedDate = *receivedDate;
    c.status = statusWord(item, QStringLiteral("status"), QStringLiteral("draft"));
    c.notes = str(item, QStringLiteral("notes"));
    c.synced = true;

    // A copy is taken so that updatedAt is written only by an update, while the id and the
    // creation time set further down reach only an insert.
    GoodsReceivedNotesCompanion update = c;
    update.updatedAt = runTime;
    if (updateStandingRow(s, GoodsReceivedNote::table().actualTableName(), run.notes, serverId,
                          str(item, QStringLiteral("local_id")), [&](const QString& id) {
                              return s.update(GoodsReceivedNote::table(), update,
                                              QStringLiteral("id = ?"), {id});
                          }))
        return;
    const QString localId = newLocalId();
    c.id = localId;
    if (!receivedDate)
        c.receivedDate = runTime;
    c.createdAt = runTime;
    s.insert(GoodsReceivedNote::table(), c);
    run.notes.insert(serverId, localId);
    // The note and its map entry come first because the lines need its local id. A refused line
    // undoes the note as well, through the savepoint around the item.
    insertNoteLines(s, item, localId, maps.productIdMap);
}

} // namespace

bool server_copies::writePurchaseOrder(Session& s, const JsonValue& record) {
    // The maps are read afresh from the database for this one record, so the call does not depend
    // on what a running pull holds in memory.
    DataSyncService::IdMaps maps;
    fillServerIdMap(s, Contact::table(), maps.contactIdMap);
    fillServerIdMap(s, Product::table(), maps.productIdMap);
    ServerIdMap orders;
    fillServerIdMap(s, PurchaseOrder::table(), orders);
    const QString id = serverId(record);
    return pulled_figures::writeOrRefuse(s, QStringLiteral("purchase_orders"), id, [&] {
        const LocalKnowledge kept(s, PurchaseOrder::table().actualTableName());
        ::writePurchaseOrder(s, record, orders, maps, kept);
        // The map names the order whichever way it was written: a mapped row was already there, a
        // row found in the table is recorded by updateStandingRow, and a new one by the insert.
        const QString localId = orders.value(id);
        // The record is taken as the full set of lines. The call above may already have inserted
        // them, so without this removal a new order with three lines would end up with six.
        s.remove(PurchaseOrderItem::table(), QStringLiteral("purchase_order_id = ?"), {localId});
        insertPurchaseOrderLines(s, record, localId, maps.productIdMap);
    });
}

QCoro::Task<void> DataSyncService::syncPurchaseOrders() {
    const QString timeKey = QStringLiteral("purchase_orders");
    // The contact and product maps are shared with other pulls and loaded only when empty. The
    // order map belongs to this run and is handed back out of the database call.
    ServerIdMap orders = co_await m_db.run([this](Session& s) {
        fillWhenEmpty(s, Contact::table(), m_maps.contactIdMap);
        fillWhenEmpty(s, Product::table(), m_maps.productIdMap);
        ServerIdMap map;
        fillServerIdMap(s, PurchaseOrder::table(), map);
        return map;
    });

    PagedPull pull{
        .kind = timeKey,
        .path = QStringLiteral("/purchase/order/list"),
        .timeKey = timeKey,
        .items =
            [](const JsonValue& body) {
                // The list is looked for under its own name first and under the general "data"
                // next.
                return readList(body, QStringLiteral("purchase_orders"), QStringLiteral("data"));
            },
        .writePage =
            [&](Session& s, const JsonArray& page) {
                // Built once for each page, in the session that writes it, and shared by the
                // page's orders.
                const LocalKnowledge kept(s, PurchaseOrder::table().actualTableName());
                // Each order has its own savepoint, so one refused order in a page of 200 leaves
                // the other 199 written.
                for (const JsonValue& item : page)
                    pulled_figures::writeOrRefuse(
                        s, QStringLiteral("purchase_orders"), serverId(item),
                        [&] { writePurchaseOrder(s, item, orders, m_maps, kept); });
            },
        .removalTable = PurchaseOrder::table().actualTableName(),
        .removeUnpulled =
            [](Session& s, const QSet<QString>& gone) {
                // Orders are removed together with their lines, which would otherwise stay behind
                // without an order.
                removeWithLinesByServerIds(s, PurchaseOrder::table().actualTableName(),
                                           PurchaseOrderItem::table().actualTableName(),
                                           QStringLiteral("purchase_order_id"), gone);
            },
    };
    // The page writer refers to the order map in this coroutine's frame, so the task has to be
    // awaited here and must not outlive the function.
    auto run = runPagedPull(std::move(pull));
    co_await run;
}

QCoro::Task<void> DataSyncService::syncGoodsReceivedNotes() {
    const QString timeKey = QStringLiteral("goods_received_notes");
    // Order ids are loaded along with the note ids, so orders should be stored before this runs if
    // their notes are to be linked.
    NoteRun run = co_await m_db.run([this](Session& s) {
        fillWhenEmpty(s, Contact::table(), m_maps.contactIdMap);
        fillWhenEmpty(s, Product::table(), m_maps.productIdMap);
        NoteRun local;
        fillServerIdMap(s, PurchaseOrder::table(), local.purchaseOrders);
        fillServerIdMap(s, GoodsReceivedNote::table(), local.notes);
        return local;
    });

    // Taken once, so that all notes written in a run carry the same time, however many pages it
    // takes.
    const QDateTime runTime = QDateTime::currentDateTime();
    // No removal table or removal step is set here, unlike in the pull of orders.
    PagedPull pull{
        .kind = timeKey,
        .path = QStringLiteral("/purchase/grn/list"),
        .timeKey = timeKey,
        .failureText = QStringLiteral("DataSync: GRN sync failed: "),
        .items =
            [](const JsonValue& body) {
                return readList(body, QStringLiteral("data"), QStringLiteral("grns"));
            },
        .writePage =
            [&](Session& s, const JsonArray& page) {
                // A refused note is skipped on its own, and the rest of its page is still written.
                for (const JsonValue& item : page)
                    pulled_figures::writeOrRefuse(s, timeKey, serverId(item), [&] {
                        writeNote(s, item, run, m_maps, runTime);
                    });
            },
    };
    auto paging = runPagedPull(std::move(pull));
    const PagedResult paged = co_await paging;
    // An incomplete run or one without records logs no summary. The delta mark tells whether the
    // pull asked only for changes since a stored time.
    if (paged.complete && paged.count > 0)
        qCDebug(lcSync).noquote() << syncedLine(paged.count, QStringLiteral(" GRNs (delta="),
                                                paged.since.has_value());
}

// Purchase invoices and supplier payments are fetched and counted; nothing
// here keeps them.
QCoro::Task<void> DataSyncService::syncCountedList(QString timeKey, QString path, QString listKey,
                                                   QString singular, QString plural) {
    // The strings are taken by value, so the coroutine's frame owns them while it is suspended and
    // the list reader can refer to listKey. The page step does nothing on purpose: the records are
    // only counted by the paging.
    PagedPull pull{
        .kind = timeKey,
        .path = path,
        .timeKey = timeKey,
        .failureText = "DataSync: " + singular + " sync failed: ",
        .items =
            [&](const JsonValue& body) { return readList(body, listKey, QStringLiteral("data")); },
        .storePage = [](const JsonArray&) -> QCoro::Task<void> { co_return; },
    };
    auto run = runPagedPull(std::move(pull));
    const PagedResult paged = co_await run;
    if (paged.complete && paged.count > 0)
        qCDebug(lcSync).noquote() << syncedLine(paged.count,
                                                " " + plural + " (delta=", paged.since.has_value());
}

QCoro::Task<void> DataSyncService::syncPurchaseInvoices() {
    // The path and list key are all that sets this pull apart from that of supplier payments;
    // "invoices" is tried before "data".
    auto pull =
        syncCountedList(QStringLiteral("purchase_invoices"),
                        QStringLiteral("/purchase/invoice/list"), QStringLiteral("invoices"),
                        QStringLiteral("purchase invoice"), QStringLiteral("purchase invoices"));
    co_await pull;
}

QCoro::Task<void> DataSyncService::syncSupplierPayments() {
    // The time key is separate from that of the invoices, so each of the two lists keeps its own
    // pull time.
    auto pull =
        syncCountedList(QStringLiteral("supplier_payments"),
                        QStringLiteral("/purchase/payment/list"), QStringLiteral("payments"),
                        QStringLiteral("supplier payment"), QStringLiteral("supplier payments"));
    co_await pull;
}
