#pragma once

#include "core/data/refusals.h"
#include "core/utils/lifetime.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/purchasing/data/purchase_order_repository.h"

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <optional>

class AppDatabase;
class Session;

// One line of an invoice as its preview shows it and the server is told of
// it. The quantity is the order line's, truncated to a whole number, in the
// line's unit.
struct PurchaseInvoiceLineItem {
    QString productId{};
    // The product's name, or its id when the product is gone.
    QString productName{};
    qint64 quantity = 0;
    double unitPrice = 0.0;
    // The tax as a percentage of quantity × price; 0 when that is not above 0.
    double taxRate = 0.0;
    double taxAmount = 0.0;
    double lineTotal = 0.0;

    bool operator==(const PurchaseInvoiceLineItem&) const = default;
};

// What an invoice of an order will post: its lines and totals. The subtotal
// and the tax total are each rounded to the base currency and the grand total
// is their sum, so the preview, the voucher and the request agree and balance.
// Discounts do not enter an invoice.
struct PurchaseInvoiceSummary {
    std::optional<QString> poNumber{};
    std::optional<QString> supplierName{};
    std::optional<QDateTime> orderDate{};
    QList<PurchaseInvoiceLineItem> items{};
    double subtotal = 0.0;
    double taxTotal = 0.0;
    double grandTotal = 0.0;
    qsizetype itemCount = 0;
};

// An invoice refused before anything was written; screens show message()
// alone.
class PurchaseInvoiceException : public RefusedError {
public:
    explicit PurchaseInvoiceException(const QString& message)
        : RefusedError("PurchaseInvoiceException", message) {}
};

// Turns an approved purchase order into a purchase invoice: an approved
// "PURCHASE_PV" voucher booking the goods to inventory (and the tax to VAT
// input) against the supplier's debt, the ordered quantities received into
// stock, the order marked received, and the invoice queued for the server.
// All of it is one transaction, so a refusal anywhere leaves nothing behind.
// After the commit the voucher's and the order's changes are sent as their
// repositories send them; the invoice request goes with the push, which
// translates the local ids it names. Ids in and out are local ids.
class PurchaseInvoiceService {
public:
    PurchaseInvoiceService(AppDatabase& db, PurchaseOrderRepository& orders,
                           VoucherRepository& vouchers);

    // Throws PurchaseInvoiceException.
    QCoro::Task<PurchaseInvoiceSummary> getInvoiceSummary(QString orderId);
    static PurchaseInvoiceSummary invoiceSummary(Session& session, const QString& orderId);

    // Stores the invoice and sends what may be sent; returns the voucher's
    // id. Throws PurchaseInvoiceException, or the voucher repository's
    // refusals (VoucherValidationException, CashNegativeBalanceException),
    // having written nothing. A paid amount above 0 travels with the request;
    // one below 0, not finite, beyond the money bound or above the invoice's
    // grand total, or lines whose total is beyond the bound, are refused
    // (figure_bounds::FigureRefused).
    QCoro::Task<QString> createFromPurchaseOrder(QString orderId, double paidAmount);

    // The refusal of a paid amount above the invoice's grand total, the two
    // compared in whole units of the base currency (`places` digits), in the
    // language in force; an empty text when it is within the total.
    static QString paidRefusal(double paidAmount, double grandTotal, int places);

    // The purchase invoices kept here (the purchase vouchers, made here or
    // pulled), of one status when given, newest created first, read again
    // after every write to vouchers; `limit` keeps the first rows.
    std::unique_ptr<Watch<QList<Voucher>>> watchInvoices(std::optional<VoucherStatus> status = {},
                                                         std::optional<qint64> limit = {});

    // A number as the invoice's messages write it: always with a fractional
    // part ("-5.0", "-2.5", "15.0").
    static QString decimalText(double value);

private:
    AppDatabase& m_db;
    PurchaseOrderRepository& m_orders;
    VoucherRepository& m_vouchers;
    Lifetime m_lifetime;
};
