/*
 * Declares the row and companion structs for purchase orders and their lines. A caller builds an
 * order with insert(), builds each line with the order's id, and sets optional fields on the
 * results before they are written. Totals are plain stored values on both levels, so code that
 * changes a line has to update its total and the order's totalAmount itself.
 */
#pragma once

#include "core/db/table.h"

struct PurchaseOrder;
struct PurchaseOrdersCompanion;
using PurchaseOrdersTable = Table<PurchaseOrder, PurchaseOrdersCompanion>;

// A purchase order to a supplier.
struct PurchaseOrder : RowBase<PurchaseOrder> {
    QString id;
    std::optional<QString> serverId;
    QString poNumber;
    QString supplierId;
    QString status;
    // Tracked apart from status; a default-constructed row leaves both empty, while the columns
    // default to "no" and "draft".
    QString invoiceStatus;
    QDateTime date;
    // Optional so that an order without an expected date can be told apart from one with a date;
    // check it before use.
    std::optional<QDateTime> expectedDate;
    std::optional<QString> notes;
    double totalAmount = 0.0;
    bool synced = false;
    QDateTime createdAt;
    QDateTime updatedAt;

    static const PurchaseOrdersTable& table();
};

struct PurchaseOrdersCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> poNumber{};
    Value<QString> supplierId{};
    Value<QString> status{};
    Value<QString> invoiceStatus{};
    Value<QDateTime> date{};
    Value<QDateTime> expectedDate{};
    Value<QString> notes{};
    Value<double> totalAmount{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    Value<QDateTime> updatedAt{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static PurchaseOrdersCompanion insert(QString id, QString poNumber, QString supplierId,
                                          QDateTime date) {
        // Leaves totalAmount unset because it is not a parameter. Set it once the lines are known,
        // or the order relies on the column default of 0.0.
        PurchaseOrdersCompanion c;
        c.id = std::move(id);
        c.poNumber = std::move(poNumber);
        c.supplierId = std::move(supplierId);
        c.date = std::move(date);
        return c;
    }
};

struct PurchaseOrderItem;
struct PurchaseOrderItemsCompanion;
using PurchaseOrderItemsTable = Table<PurchaseOrderItem, PurchaseOrderItemsCompanion>;

// One ordered line of a purchase order.
struct PurchaseOrderItem : RowBase<PurchaseOrderItem> {
    QString id;
    QString purchaseOrderId;
    QString productId;
    std::optional<QString> variantId;
    double quantity = 0.0;
    double unitPrice = 0.0;
    double tax = 0.0;
    double discount = 0.0;
    double total = 0.0;
    // A double, while a goods received note item counts in qint64, so adding a receipt converts to
    // floating point. With 10.0 ordered and 4.0 here, 6.0 is outstanding, provided both use the
    // same unit.
    double receivedQuantity = 0.0;
    double qtyInvoiced = 0.0;
    std::optional<QString> unitId;
    std::optional<double> unitQuantity;
    std::optional<double> conversionFactor;
    bool synced = false;

    static const PurchaseOrderItemsTable& table();
};

struct PurchaseOrderItemsCompanion {
    Value<QString> id{};
    Value<QString> purchaseOrderId{};
    Value<QString> productId{};
    Value<QString> variantId{};
    Value<double> quantity{};
    Value<double> unitPrice{};
    Value<double> tax{};
    Value<double> discount{};
    Value<double> total{};
    Value<double> receivedQuantity{};
    Value<double> qtyInvoiced{};
    Value<QString> unitId{};
    Value<double> unitQuantity{};
    Value<double> conversionFactor{};
    Value<bool> synced{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static PurchaseOrderItemsCompanion insert(QString id, QString purchaseOrderId,
                                              QString productId, double quantity, double unitPrice,
                                              double total) {
        // The total is stored as passed and is not checked against the other arguments. For a
        // quantity of 3 at a unit price of 2.5, the caller passes 7.5 itself, adjusted for any tax
        // or discount it wants included.
        PurchaseOrderItemsCompanion c;
        c.id = std::move(id);
        c.purchaseOrderId = std::move(purchaseOrderId);
        c.productId = std::move(productId);
        c.quantity = quantity;
        c.unitPrice = unitPrice;
        c.total = total;
        return c;
    }
};
