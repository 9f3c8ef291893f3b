#pragma once

#include "core/data/document_numbers.h"
#include "core/db/app_database.h"

#include "support/await.h"

#include <QUuid>

// Orders and lines written straight into a test database, as the point of
// sale, the pull or a refund leave them.
namespace order_records {

struct OrderRecord {
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    double amount = 0.0;
    QString status = QStringLiteral("completed");
    QDateTime createdAt = QDateTime(QDate(2026, 3, 10), QTime(12, 0));
    std::optional<QString> serverId{};
    std::optional<QString> customerId{};
    QString source = QStringLiteral("pos");
    QString paymentMethod = QStringLiteral("cash");
    double totalTax = 0.0;
    double totalDiscount = 0.0;
    double couponDiscount = 0.0;
    std::optional<QString> couponCode{};
    // The number its receipt printed: by default that of the id it was made
    // under, as a sale made here keeps.
    std::optional<QString> number{};
};

struct LineRecord {
    QString productId = QStringLiteral("p-1");
    QString productName = QStringLiteral("Tea");
    double quantity = 1.0;
    double price = 10.0;
    double purchasePrice = 0.0;
    double tax = 0.0;
    double discount = 0.0;
    std::optional<QString> variantId{};
    std::optional<QString> unitId{};
    std::optional<double> conversionFactor{};
};

inline QString order(AppDatabase& db, const OrderRecord& r, const QList<LineRecord>& lines = {}) {
    auto row = OrdersCompanion::insert(r.id, r.amount);
    row.serverId = r.serverId;
    row.number = r.number.value_or(document_numbers::saleMadeUnder(r.id));
    row.orderStatus = r.status;
    row.paymentMethod = r.paymentMethod;
    row.customerId = r.customerId;
    row.source = r.source;
    row.totalTax = r.totalTax;
    row.totalDiscount = r.totalDiscount;
    row.couponDiscount = r.couponDiscount;
    row.couponCode = r.couponCode;
    row.createdAt = r.createdAt;
    row.synced = true;
    await(db.insert(db.orders(), row));
    for (const LineRecord& l : lines) {
        auto line =
            OrderItemsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces), r.id,
                                        l.productId, l.productName, l.quantity, l.price);
        line.purchasePrice = l.purchasePrice;
        line.tax = l.tax;
        line.discount = l.discount;
        line.variantId = l.variantId;
        line.unitId = l.unitId;
        line.conversionFactor = l.conversionFactor;
        await(db.insert(db.orderItems(), line));
    }
    return r.id;
}

// A refund of `orderId`: a "refunded" order with negative lines (each line's
// tax is that of one unit), its amount minus what was paid back, tax included.
inline QString refund(AppDatabase& db, const QString& orderId, const QList<LineRecord>& lines,
                      const QDateTime& at = QDateTime(QDate(2026, 3, 11), QTime(9, 0))) {
    QList<LineRecord> negative = lines;
    double amount = 0.0;
    for (LineRecord& l : negative) {
        l.quantity = -l.quantity;
        amount += l.quantity * (l.price + l.tax);
    }
    return order(db,
                 {.amount = amount,
                  .status = QStringLiteral("refunded"),
                  .createdAt = at,
                  .customerId = QStringLiteral("refund:") + orderId},
                 negative);
}

} // namespace order_records
