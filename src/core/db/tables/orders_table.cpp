/*
 * Defines the table objects for orders and their item lines, linking each column to a row member
 * and a companion member. An item refers to its order through order_id. Item lines have no
 * server_id or synced column of their own; those are kept on the order. Column order matters here,
 * as the orders list places its later columns where upgraded database files have them.
 */
#include "core/db/tables/orders_table.h"

// Built once on the first call and shared from then on, so callers receive a reference to the same
// object.
const OrdersTable& Order::table() {
    using R = Order;
    using C = OrdersCompanion;
    // An order needs just an id and an amount from insert; the declared defaults describe a
    // pending cash sale from "pos" with no tax, discount or payment. Columns that may be empty,
    // such as customer_id, carry no default.
    static const OrdersTable table(
        "orders", "Order", "OrdersCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("order_amount", &R::orderAmount, &C::orderAmount),
            col("total_tax", &R::totalTax, &C::totalTax, withDefault(0.0)),
            col("total_discount", &R::totalDiscount, &C::totalDiscount, withDefault(0.0)),
            col("order_status", &R::orderStatus, &C::orderStatus, withDefault("pending")),
            col("payment_method", &R::paymentMethod, &C::paymentMethod, withDefault("cash")),
            col("customer_id", &R::customerId, &C::customerId),
            col("coupon_code", &R::couponCode, &C::couponCode),
            col("coupon_discount", &R::couponDiscount, &C::couponDiscount, withDefault(0.0)),
            col("paid_amount", &R::paidAmount, &C::paidAmount, withDefault(0.0)),
            col("source", &R::source, &C::source, withDefault("pos")),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
            // Last, where an upgraded file has it.
            col("number", &R::number, &C::number),
            col("refusal", &R::refusal, &C::refusal),
        },
        &C::rowid);
    return table;
}

const OrderItemsTable& OrderItem::table() {
    using R = OrderItem;
    using C = OrderItemsCompanion;
    // The three unit columns may be empty together or singly as far as this list goes, so a reader
    // must check each before using it.
    static const OrderItemsTable table(
        "order_items", "OrderItem", "OrderItemsCompanion",
        {
            col("id", &R::id, &C::id),
            col("order_id", &R::orderId, &C::orderId),
            col("product_id", &R::productId, &C::productId),
            col("variant_id", &R::variantId, &C::variantId),
            col("product_name", &R::productName, &C::productName),
            col("quantity", &R::quantity, &C::quantity),
            col("price", &R::price, &C::price),
            col("purchase_price", &R::purchasePrice, &C::purchasePrice, withDefault(0.0)),
            col("tax", &R::tax, &C::tax, withDefault(0.0)),
            col("discount", &R::discount, &C::discount, withDefault(0.0)),
            col("unit_id", &R::unitId, &C::unitId),
            col("unit_quantity", &R::unitQuantity, &C::unitQuantity),
            col("conversion_factor", &R::conversionFactor, &C::conversionFactor),
        },
        &C::rowid);
    return table;
}
