/*
 * Writes purchase orders, suppliers and products directly into a test database, without going
 * through the repositories. A spec with defaults describes the order and its lines, so a case
 * names just the fields it cares about. Storing an order does not store the supplier and products
 * it names; a case that goes on to invoice it also calls the helper for those, with a spec naming
 * the same ids.
 */
#pragma once

#include "core/db/app_database.h"
#include "support/await.h"

#include <QUuid>

// Purchase orders, suppliers and products written straight into a test's
// database, as a pull would leave them.
namespace purchase_records {

inline QString newRecordId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The default supplier id, like the default product id of a line, is the one storeNamedRecords
// uses for a default spec. Passing it an empty spec and one empty line therefore covers an order
// that kept both defaults.
struct OrderSpec {
    QString number = QStringLiteral("PO-0001");
    QString status = QStringLiteral("draft");
    QString supplierId = QStringLiteral("s1");
    QDateTime date = QDateTime(QDate(2026, 3, 7), QTime(10, 30));
    std::optional<QDateTime> expectedDate{};
    std::optional<QString> notes{};
    std::optional<QString> serverId{};
};

struct LineSpec {
    QString productId = QStringLiteral("p1");
    double quantity = 1;
    double unitPrice = 1;
    std::optional<QString> variantId{};
    std::optional<QString> unitId{};
    std::optional<double> factor{};
};

// The supplier and products an order names, stored when missing: an invoice
// refuses an order whose records are gone.
inline void storeNamedRecords(AppDatabase& db, const OrderSpec& spec,
                              const QList<LineSpec>& lines) {
    // Both inserts run in one call and skip ids already present, so the helper can be repeated, or
    // given two lines with the same product, without failing or overwriting a record.
    await(db.run([spec, lines](Session& s) {
        s.customUpdate(QStringLiteral("INSERT OR IGNORE INTO contacts (id, name, is_supplier) "
                                      "VALUES (?, 'Supplier', 1)"),
                       {spec.supplierId}, {QStringLiteral("contacts")});
        for (const LineSpec& line : lines)
            s.customUpdate(QStringLiteral("INSERT OR IGNORE INTO products (id, name, "
                                          "selling_price) VALUES (?, 'Product', 0)"),
                           {line.productId}, {QStringLiteral("products")});
    }));
}

inline QString order(AppDatabase& db, const OrderSpec& spec, const QList<LineSpec>& lines = {}) {
    const QString id = newRecordId();
    // The sum of quantity times unit price, without tax: lines of 2 × 5 and 1 × 3 give 13. An
    // order with no lines is stored with a total of 0.
    double total = 0;
    for (const LineSpec& line : lines)
        total += line.quantity * line.unitPrice;
    auto row = PurchaseOrdersCompanion::insert(id, spec.number, spec.supplierId, spec.date);
    row.status = spec.status;
    row.expectedDate = spec.expectedDate;
    row.notes = spec.notes;
    row.serverId = spec.serverId;
    row.totalAmount = total;
    row.synced = true;
    await(db.insert(db.purchaseOrders(), row));
    for (const LineSpec& line : lines) {
        auto item =
            PurchaseOrderItemsCompanion::insert(newRecordId(), id, line.productId, line.quantity,
                                                line.unitPrice, line.quantity * line.unitPrice);
        item.variantId = line.variantId;
        item.unitId = line.unitId;
        item.conversionFactor = line.factor;
        // For example, a quantity of 2 with a factor of 12 stores 24. Without a factor the column
        // is left unset.
        if (line.factor)
            item.unitQuantity = line.quantity * *line.factor;
        await(db.insert(db.purchaseOrderItems(), item));
    }
    return id;
}

// Returns the new random id. A case that wants an order from this supplier must put that id in the
// spec, since the default stays "s1".
inline QString supplier(AppDatabase& db, const QString& name,
                        const std::optional<QString>& phone = {}) {
    const QString id = newRecordId();
    auto row = ContactsCompanion::insert(id, name);
    row.isSupplier = true;
    row.phone = phone;
    await(db.insert(db.contacts(), row));
    return id;
}

} // namespace purchase_records
