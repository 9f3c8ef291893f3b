/*
 * Defines the table objects for purchase orders and their lines, linking column names to row and
 * companion members. Lines refer to their order through purchase_order_id and keep their own
 * received and invoiced amounts beside the ordered quantity. Both levels have a synced column, but
 * server_id exists on the order alone.
 */
#include "core/db/tables/purchase_orders_table.h"

// Constructed on first use and shared by later callers, with the language guarding against two
// threads building it at once.
const PurchaseOrdersTable& PurchaseOrder::table() {
    using R = PurchaseOrder;
    using C = PurchaseOrdersCompanion;
    // Status and invoice_status are separate columns with separate defaults, "draft" and "no", so
    // changing one does not imply the other. The order date has no default and must be supplied,
    // whereas expected_date may be empty.
    static const PurchaseOrdersTable table(
        "purchase_orders", "PurchaseOrder", "PurchaseOrdersCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("po_number", &R::poNumber, &C::poNumber),
            col("supplier_id", &R::supplierId, &C::supplierId),
            col("status", &R::status, &C::status, withDefault("draft")),
            col("invoice_status", &R::invoiceStatus, &C::invoiceStatus, withDefault("no")),
            col("date", &R::date, &C::date),
            col("expected_date", &R::expectedDate, &C::expectedDate),
            col("notes", &R::notes, &C::notes),
            col("total_amount", &R::totalAmount, &C::totalAmount, withDefault(0.0)),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
            col("updated_at", &R::updatedAt, &C::updatedAt, defaultNow()),
        },
        &C::rowid);
    return table;
}

const PurchaseOrderItemsTable& PurchaseOrderItem::table() {
    using R = PurchaseOrderItem;
    using C = PurchaseOrderItemsCompanion;
    // The line total has no default and is not tied to quantity or price by this definition.
    // Received and invoiced quantities start at 0.0, so a new line counts as having nothing
    // received or invoiced.
    static const PurchaseOrderItemsTable table(
        "purchase_order_items", "PurchaseOrderItem", "PurchaseOrderItemsCompanion",
        {
            col("id", &R::id, &C::id),
            col("purchase_order_id", &R::purchaseOrderId, &C::purchaseOrderId),
            col("product_id", &R::productId, &C::productId),
            col("variant_id", &R::variantId, &C::variantId),
            col("quantity", &R::quantity, &C::quantity),
            col("unit_price", &R::unitPrice, &C::unitPrice),
            col("tax", &R::tax, &C::tax, withDefault(0.0)),
            col("discount", &R::discount, &C::discount, withDefault(0.0)),
            col("total", &R::total, &C::total),
            col("received_quantity", &R::receivedQuantity, &C::receivedQuantity, withDefault(0.0)),
            col("qty_invoiced", &R::qtyInvoiced, &C::qtyInvoiced, withDefault(0.0)),
            col("unit_id", &R::unitId, &C::unitId),
            col("unit_quantity", &R::unitQuantity, &C::unitQuantity),
            col("conversion_factor", &R::conversionFactor, &C::conversionFactor),
            col("synced", &R::synced, &C::synced, withDefault(false)),
        },
        &C::rowid);
    return table;
}
