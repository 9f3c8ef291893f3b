/*
 * Builds the table descriptions for sales returns, purchase returns and their lines, tying each
 * listed column name to one member of the row struct and one of the companion struct. Every
 * table() here keeps its description in a function-local static, so the first call constructs it
 * and later calls hand back the same object. A new column therefore has to be added in three
 * places that must agree: the row struct, the companion and the list here.
 */
#include "core/db/tables/returns_table.h"

// The reference points at a static object, so callers may keep it while the program runs and must
// not delete it. If several threads make the first call together, C++ lets one of them build the
// table while the others wait.
const SalesReturnsTable& SalesReturn::table() {
    using R = SalesReturn;
    using C = SalesReturnsCompanion;
    // Three columns have neither a default nor an optional row member: id, return_number and
    // return_date. SalesReturnsCompanion::insert takes exactly those, so removing a default here
    // means adding a parameter there. The rowid member is passed apart from the list because
    // SalesReturn has no member to pair it with.
    static const SalesReturnsTable table(
        "sales_returns", "SalesReturn", "SalesReturnsCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("return_number", &R::returnNumber, &C::returnNumber),
            col("order_id", &R::orderId, &C::orderId),
            col("contact_id", &R::contactId, &C::contactId),
            col("return_date", &R::returnDate, &C::returnDate),
            col("status", &R::status, &C::status, withDefault("draft")),
            col("total_amount", &R::totalAmount, &C::totalAmount, withDefault(0.0)),
            col("tax_amount", &R::taxAmount, &C::taxAmount, withDefault(0.0)),
            col("reason", &R::reason, &C::reason),
            col("notes", &R::notes, &C::notes),
            col("refund_method", &R::refundMethod, &C::refundMethod, withDefault("cash")),
            col("voucher_id", &R::voucherId, &C::voucherId),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
            col("refusal", &R::refusal, &C::refusal),
        },
        &C::rowid);
    return table;
}

const SalesReturnItemsTable& SalesReturnItem::table() {
    using R = SalesReturnItem;
    using C = SalesReturnItemsCompanion;
    // The price extras default to 0.0, but quantity, unit_price and total have no default and must
    // come from the caller.
    static const SalesReturnItemsTable table(
        "sales_return_items", "SalesReturnItem", "SalesReturnItemsCompanion",
        {
            col("id", &R::id, &C::id),
            col("sales_return_id", &R::salesReturnId, &C::salesReturnId),
            col("product_id", &R::productId, &C::productId),
            col("variant_id", &R::variantId, &C::variantId),
            col("product_name", &R::productName, &C::productName),
            col("quantity", &R::quantity, &C::quantity),
            col("unit_price", &R::unitPrice, &C::unitPrice),
            col("purchase_price", &R::purchasePrice, &C::purchasePrice, withDefault(0.0)),
            col("tax", &R::tax, &C::tax, withDefault(0.0)),
            col("discount", &R::discount, &C::discount, withDefault(0.0)),
            col("total", &R::total, &C::total),
        },
        &C::rowid);
    return table;
}

const PurchaseReturnsTable& PurchaseReturn::table() {
    using R = PurchaseReturn;
    using C = PurchaseReturnsCompanion;
    // Follows the sales layout with two differences: the source document is purchase_invoice_id
    // instead of order_id, and there is no refund_method column. Code shared by both kinds of
    // return cannot rely on either one.
    static const PurchaseReturnsTable table(
        "purchase_returns", "PurchaseReturn", "PurchaseReturnsCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("return_number", &R::returnNumber, &C::returnNumber),
            col("purchase_invoice_id", &R::purchaseInvoiceId, &C::purchaseInvoiceId),
            col("contact_id", &R::contactId, &C::contactId),
            col("return_date", &R::returnDate, &C::returnDate),
            col("status", &R::status, &C::status, withDefault("draft")),
            col("total_amount", &R::totalAmount, &C::totalAmount, withDefault(0.0)),
            col("tax_amount", &R::taxAmount, &C::taxAmount, withDefault(0.0)),
            col("reason", &R::reason, &C::reason),
            col("notes", &R::notes, &C::notes),
            col("voucher_id", &R::voucherId, &C::voucherId),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
            col("refusal", &R::refusal, &C::refusal),
        },
        &C::rowid);
    return table;
}

const PurchaseReturnItemsTable& PurchaseReturnItem::table() {
    using R = PurchaseReturnItem;
    using C = PurchaseReturnItemsCompanion;
    // There is no purchase_price column here, unlike in sales_return_items, so the two line lists
    // cannot be swapped or merged as they stand.
    static const PurchaseReturnItemsTable table(
        "purchase_return_items", "PurchaseReturnItem", "PurchaseReturnItemsCompanion",
        {
            col("id", &R::id, &C::id),
            col("purchase_return_id", &R::purchaseReturnId, &C::purchaseReturnId),
            col("product_id", &R::productId, &C::productId),
            col("variant_id", &R::variantId, &C::variantId),
            col("product_name", &R::productName, &C::productName),
            col("quantity", &R::quantity, &C::quantity),
            col("unit_price", &R::unitPrice, &C::unitPrice),
            col("tax", &R::tax, &C::tax, withDefault(0.0)),
            col("discount", &R::discount, &C::discount, withDefault(0.0)),
            col("total", &R::total, &C::total),
        },
        &C::rowid);
    return table;
}
