/*
 * Prices a purchase order as an invoice and books it. One summary, computed inside a database
 * session, feeds the preview, the voucher lines and the queued request alike. Creating an invoice
 * checks the order, the amounts and the accounts, then writes the voucher, the stock, the order's
 * status and the queue entry in a single transaction, which hands out prepared sends. Those go out
 * one by one after the commit, each only while the service still exists. A watch over vouchers of
 * the same type lists the results.
 */
#include "features/purchasing/data/purchase_invoice_service.h"

#include "core/data/document_numbers.h"
#include "core/data/figure_bounds.h"
#include "core/data/repository_support.h"
#include "core/data/stock_moves.h"
#include "core/db/app_database.h"
#include "core/l10n/reading_name.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"
#include "core/utils/ordered_json.h"
#include "core/utils/stock_units.h"
#include "features/accounting/data/account_repository.h"
#include "features/purchasing/data/purchasing_texts.h"

#include <QLocale>

#include <cmath>

namespace {

const QString invoiceEntity = QStringLiteral("purchase_invoice");
const QString invoiceStore = QStringLiteral("/purchase/invoice/store");
// Written on each new invoice's voucher and used as the filter in watchInvoices(); if the text
// changes, invoices already stored drop out of that list.
const QString purchaseVoucherType = QStringLiteral("PURCHASE_PV");

// The statuses an order is invoiced from: approved, or the server's "sent"
// and "partial" of an approved order on its way.
bool invoiceableStatus(const QString& status) {
    return status == QLatin1String("approved") || status == QLatin1String("sent") ||
           status == QLatin1String("partial");
}

// Throws instead of returning an empty result, so callers can use the order directly.
// createFromPurchaseOrder() calls it again after a failed receipt to report the status as it then
// stands.
PurchaseOrder invoicedOrder(Session& s, const QString& id) {
    auto order =
        s.selectSingle(PurchaseOrder::table(), {.where = QStringLiteral("id = ?"), .args = {id}});
    if (!order)
        throw PurchaseInvoiceException(QStringLiteral("Purchase Order not found"));
    return *order;
}

QList<PurchaseOrderItem> invoicedLines(Session& s, const QString& orderId) {
    // The rowid order matters: createFromPurchaseOrder() reads the lines once itself and once
    // through the summary, then pairs the two lists by position.
    QList<PurchaseOrderItem> lines = s.select(
        PurchaseOrderItem::table(),
        {.where = QStringLiteral("purchase_order_id = ?"), .args = {orderId}, .orderBy = "rowid"});
    if (lines.isEmpty())
        throw PurchaseInvoiceException(QStringLiteral("Purchase Order has no items"));
    return lines;
}

// The account of a voucher line, named as the chart names it.
VoucherItemInput invoiceVoucherLine(const Account& account, double debit, double credit,
                                    const QString& description) {
    return {.accountId = account.id,
            .accountName = account.name,
            .debit = debit,
            .credit = credit,
            .description = description};
}

} // namespace

PurchaseInvoiceService::PurchaseInvoiceService(AppDatabase& db, PurchaseOrderRepository& orders,
                                               VoucherRepository& vouchers)
    : m_db(db)
    , m_orders(orders)
    , m_vouchers(vouchers) {}

QString PurchaseInvoiceService::decimalText(double value) {
    // 5 is written as 5.0 here. Fractions such as 2.5, whole values from 1e15 up and values that
    // are not finite fall through to the shortest digits that read back as the same double.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(value, 'f', 1);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Does not look at the order's status, so an order that cannot be invoiced yet can still be
// previewed; createFromPurchaseOrder() checks the status itself before calling this.
PurchaseInvoiceSummary PurchaseInvoiceService::invoiceSummary(Session& s, const QString& orderId) {
    const PurchaseOrder order = invoicedOrder(s, orderId);
    PurchaseInvoiceSummary summary;
    summary.poNumber = document_numbers::purchaseOrder(order);
    summary.orderDate = order.date;
    // A missing supplier only leaves the name empty here. Creating the invoice is stricter and
    // requires the record.
    if (auto supplier = s.selectSingle(
            Contact::table(), {.where = QStringLiteral("id = ?"), .args = {order.supplierId}}))
        summary.supplierName = readingName(*supplier);
    double subtotal = 0.0;
    double taxTotal = 0.0;
    for (const PurchaseOrderItem& line : invoicedLines(s, orderId)) {
        // 2.7 counts as 2, while 0.5 becomes 0 and is refused below.
        const double whole = std::trunc(line.quantity);
        // Written so that a value that is not a number is refused too.
        if (!(whole >= 1) || !(whole <= stockUnits::largestQuantity))
            throw PurchaseInvoiceException(
                QStringLiteral("Invalid quantity (%1) for product %2")
                    .arg(QString::number(whole, 'g', 17), line.productId));
        // The negated comparison catches a value that is not a number, the second test an infinite
        // one; a price of 0 passes.
        if (!(line.unitPrice >= 0) || !std::isfinite(line.unitPrice))
            throw PurchaseInvoiceException(QStringLiteral("Invalid unit price (%1) for product %2")
                                               .arg(decimalText(line.unitPrice), line.productId));
        PurchaseInvoiceLineItem item;
        item.productId = line.productId;
        auto product = s.selectSingle(
            Product::table(), {.where = QStringLiteral("id = ?"), .args = {line.productId}});
        item.productName = product ? product->name : line.productId;
        item.quantity = qint64(whole);
        item.unitPrice = line.unitPrice;
        item.taxAmount = std::isfinite(line.tax) ? line.tax : 0.0;
        // Three at 10 with a tax of 4.5 give a net of 30 and a rate of round(0.15 × 1e6) / 1e4 =
        // 15. Free goods have a net of 0 and skip the division.
        const double net = whole * line.unitPrice;
        // Worked out from the amounts, the rate carries the division's
        // rounding (15.000000000000002): kept to four decimals.
        item.taxRate = net > 0 ? std::round(item.taxAmount / net * 1e6) / 1e4 : 0.0;
        item.lineTotal = net + item.taxAmount;
        subtotal += net;
        taxTotal += item.taxAmount;
        summary.items.append(item);
    }
    // The lines are checked as a whole: an invoice whose total is beyond the
    // money bound is refused before any of it is written.
    const PurchasingTexts& texts = PurchasingTexts::current();
    figure_bounds::amount(subtotal + taxTotal, texts.grandTotal);
    summary.subtotal = money::roundedToBase(s, subtotal);
    summary.taxTotal = money::roundedToBase(s, taxTotal);
    // Added from the rounded parts: with two decimals, 10.004 and 1.004 give 10.00 + 1.00 = 11.00,
    // where rounding the raw sum 11.008 would give 11.01 and leave the voucher's debits 0.01 short
    // of its credit.
    summary.grandTotal = summary.subtotal + summary.taxTotal;
    summary.itemCount = summary.items.size();
    return summary;
}

// Comparing whole units keeps floating point noise from refusing an exact payment: with two
// places, 0.1 + 0.2 against 0.3 is 30 units against 30, though the first double is slightly
// larger.
QString PurchaseInvoiceService::paidRefusal(double paidAmount, double grandTotal, int places) {
    // Both are within the money bound here: the paid amount is checked
    // first, the total by the summary.
    if (money::toUnits(paidAmount, places) <= money::toUnits(grandTotal, places))
        return {};
    return PurchasingTexts::current().paidBeyondTotal.arg(Formatters::amount(grandTotal, places));
}

QCoro::Task<PurchaseInvoiceSummary> PurchaseInvoiceService::getInvoiceSummary(QString orderId) {
    return m_db.run([orderId](Session& s) { return invoiceSummary(s, orderId); });
}

namespace {

// What the transaction hands to the code after the commit: the voucher's local id and the three
// prepared sends, which must not go out before the rows behind them are committed.
struct InvoiceSends {
    QString voucherId;
    VoucherSend created;
    VoucherSend approved;
    PurchaseOrderSend received;
};

} // namespace

QCoro::Task<QString> PurchaseInvoiceService::createFromPurchaseOrder(QString orderId,
                                                                     double paidAmount) {
    figure_bounds::amount(paidAmount, PurchasingTexts::current().paidAmount);
    // Read once, so that the voucher's creation, its approval and the order's receipt are all
    // prepared for the same connection state.
    const bool online = m_orders.isOnline();
    // Taken before the first suspension: the service may be destroyed while the coroutine waits,
    // and this pointer then turns null. The transaction's lambda captures values and not `this`,
    // so it does not need the service either.
    const QPointer<QObject> alive = m_lifetime.watch();
    auto writing = m_db.transaction([orderId, paidAmount, online](Session& s) {
        const PurchaseOrder order = invoicedOrder(s, orderId);
        if (!invoiceableStatus(order.status))
            throw PurchaseInvoiceException(
                QStringLiteral("Only approved/sent Purchase Orders can be invoiced. Current "
                               "status: ") +
                order.status);
        const QList<PurchaseOrderItem> lines = invoicedLines(s, orderId);
        const PurchaseInvoiceSummary summary = invoiceSummary(s, orderId);
        // The supplier is told no more was paid than the invoice asks.
        const QString overpaid =
            paidRefusal(paidAmount, summary.grandTotal, money::baseDecimalPlaces(s));
        if (!overpaid.isEmpty())
            throw figure_bounds::FigureRefused(PurchasingTexts::current().paidAmount, overpaid);
        // A supplier or product the server deleted can never be named to it.
        requireRecord(s, QStringLiteral("contacts"), order.supplierId, NamedRecord::supplier,
                      order.supplierId);
        for (const PurchaseOrderItem& line : lines)
            requireRecord(s, QStringLiteral("products"), line.productId, NamedRecord::product,
                          line.productId);

        // Both accounts are looked up before the first write and are required even when the
        // subtotal is 0.
        const auto inventory = AccountRepository::selectDefault(s, AccountRepository::inventory);
        if (!inventory)
            throw PurchaseInvoiceException(QStringLiteral(
                "Default inventory account not found. Please configure account defaults."));
        const auto payables =
            AccountRepository::selectDefault(s, AccountRepository::accountsPayable);
        if (!payables)
            throw PurchaseInvoiceException(
                QStringLiteral("Default accounts payable account not found. Please configure "
                               "account defaults."));
        // Falls back to the account with code 16. Finding neither is accepted here, since only an
        // invoice with tax needs the account.
        auto vat = AccountRepository::selectDefault(s, AccountRepository::vatInput);
        if (!vat)
            vat = AccountRepository::selectByCode(s, QStringLiteral("16"));

        const QString label = document_numbers::purchaseOrder(order);
        const QString description = QStringLiteral("Purchase Invoice from ") + label;
        QList<VoucherItemInput> voucherLines;
        if (summary.subtotal > 0)
            voucherLines.append(
                invoiceVoucherLine(*inventory, summary.subtotal, 0.0,
                                   description + QStringLiteral(" \u2014 Inventory")));
        if (summary.taxTotal > 0) {
            if (!vat)
                throw PurchaseInvoiceException(
                    QStringLiteral("VAT Input account not found. Please configure vat_input "
                                   "default or account code 16."));
            voucherLines.append(invoiceVoucherLine(
                *vat, summary.taxTotal, 0.0, description + QStringLiteral(" \u2014 VAT Input")));
        }
        // With 30.00 for goods and 4.50 of tax, the two debits above meet a credit of 34.50, which
        // is the summary's own sum of the two.
        voucherLines.append(invoiceVoucherLine(*payables, 0.0, summary.grandTotal, description));

        const QDateTime now = QDateTime::currentDateTime();
        InvoiceSends sends;
        sends.created = VoucherRepository::createIn(s,
                                                    NewVoucher{.description = description,
                                                               .items = voucherLines,
                                                               .type = purchaseVoucherType,
                                                               .voucherDate = now,
                                                               .contactId = order.supplierId},
                                                    online);
        sends.voucherId = sends.created.voucherId;

        // The goods come in as the order named them: a line's whole quantity
        // times its unit's factor, on its variant when it has one.
        for (const PurchaseOrderItem& line : lines)
            stockMoves::move(s, line.productId, line.variantId,
                             std::trunc(line.quantity) * line.conversionFactor.value_or(1.0), now);
        // The voucher and the stock are already written at this point; the exception leaves the
        // transaction, which undoes them. The repository's refusal becomes this service's own
        // type, with the status read again because `order` holds the earlier one.
        try {
            sends.received = PurchaseOrderRepository::markReceivedIn(s, orderId, online);
        } catch (const PurchaseOrderValidationException&) {
            // Another invoice received the order since the check above.
            throw PurchaseInvoiceException(
                QStringLiteral("Only approved/sent Purchase Orders can be invoiced. Current "
                               "status: ") +
                invoicedOrder(s, orderId).status);
        }
        // Approval needs the id of the voucher created above and joins the same transaction, so a
        // refused approval takes the voucher, the stock and the receipt back with it.
        sends.approved = VoucherRepository::approveIn(s, sends.voucherId, online);

        // Every record is named by its server id, else by its local id,
        // which the push translates once the record has reached the server.
        JsonObject payload;
        payload.insert(QStringLiteral("purchase_order_id"),
                       serverReferenceTo(s, QStringLiteral("purchase_orders"), order.id).value);
        payload.insert(QStringLiteral("supplier_id"),
                       serverReferenceTo(s, QStringLiteral("contacts"), order.supplierId).value);
        JsonArray items;
        // Index i names the same order line in both lists: the summary appends one item for each
        // line it reads, in the same rowid order. The ids come from the line, the checked figures
        // from the item.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const PurchaseOrderItem& line = lines[i];
            const PurchaseInvoiceLineItem& item = summary.items[i];
            JsonObject json{
                {"product_id",
                 serverReferenceTo(s, QStringLiteral("products"), line.productId).value},
                {"quantity", JsonValue(item.quantity)},
                {"unit_price", item.unitPrice},
                {"tax_rate", item.taxRate},
                {"tax_amount", item.taxAmount},
                {"line_total", item.lineTotal}};
            // The quantity sent is counted in this unit. For 2 boxes of 12 the request says 2 and
            // names the box's unit, while the stock above grew by 24.
            if (line.unitId)
                json.insert(QStringLiteral("unit_id"),
                            serverReferenceTo(s, QStringLiteral("units"), *line.unitId).value);
            if (line.variantId)
                json.insert(
                    QStringLiteral("variant_id"),
                    serverReferenceTo(s, QStringLiteral("product_variants"), *line.variantId)
                        .value);
            items.append(JsonValue(std::move(json)));
        }
        payload.insert(QStringLiteral("items"), JsonValue(std::move(items)));
        payload.insert(QStringLiteral("status"), QStringLiteral("approved"));
        if (paidAmount > 0)
            payload.insert(QStringLiteral("paid_amount"), paidAmount);
        payload.insert(QStringLiteral("payment_method"), QStringLiteral("cash"));
        // Queued in the same transaction under the voucher's id, so the invoice and its request
        // are stored together or not at all.
        queueChange(s, invoiceEntity, sends.voucherId,
                    ChangeRoute{.operation = QStringLiteral("create"),
                                .endpoint = invoiceStore,
                                .method = QStringLiteral("POST"),
                                .priority = 1},
                    payload);
        return sends;
    });
    // A refusal thrown in the transaction surfaces at this await, before anything is sent.
    const InvoiceSends sends = co_await std::move(writing);
    qCDebug(lcDb).noquote() << "PurchaseInvoiceService: invoiced" << orderId << "as"
                            << sends.voucherId;
    // Stored and queued: once the service is gone the push sends the rest.
    if (!alive)
        co_return sends.voucherId;
    // The sends go one after another, so the voucher's creation goes out before its approval.
    // m_vouchers and m_orders are reached through the service, which is why `alive` is tested
    // again before each use.
    auto creating = m_vouchers.send(sends.created);
    co_await std::move(creating);
    if (!alive)
        co_return sends.voucherId;
    auto approving = m_vouchers.send(sends.approved);
    co_await std::move(approving);
    if (!alive)
        co_return sends.voucherId;
    auto receiving = m_orders.send(sends.received);
    co_await std::move(receiving);
    co_return sends.voucherId;
}

std::unique_ptr<Watch<QList<Voucher>>>
PurchaseInvoiceService::watchInvoices(std::optional<VoucherStatus> status,
                                      std::optional<qint64> limit) {
    // Arguments are numbered by position: the type is ?1, and a status appended after it becomes
    // ?2.
    SqlArgs args{purchaseVoucherType};
    QString where = QStringLiteral("type = ?1");
    if (status) {
        args << statusWire(*status);
        where += QStringLiteral(" AND status = ?2");
    }
    return m_db.watchSelect(Voucher::table(), Query{.where = where,
                                                    .args = args,
                                                    .orderBy = QStringLiteral("created_at DESC"),
                                                    .limit = limit});
}
