/*
 * Describes the stock count table and the table of its counted lines, binding column names to row
 * and companion members. Each description is a static built on the first table() call and shared
 * by all later callers.
 */
#include "core/db/tables/stock_takes_table.h"

const StockTakesTable& StockTake::table() {
    using R = StockTake;
    using C = StockTakesCompanion;
    // A count created from the required columns alone gets status "draft" and scope_type "full".
    // scope_value has no default, so a narrower scope needs both scope columns set by the caller.
    static const StockTakesTable table(
        "stock_takes", "StockTake", "StockTakesCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("reference", &R::reference, &C::reference),
            col("status", &R::status, &C::status, withDefault("draft")),
            col("notes", &R::notes, &C::notes),
            col("date", &R::date, &C::date),
            col("scope_type", &R::scopeType, &C::scopeType, withDefault("full")),
            col("scope_value", &R::scopeValue, &C::scopeValue),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
        },
        &C::rowid);
    return table;
}

const StockTakeItemsTable& StockTakeItem::table() {
    using R = StockTakeItem;
    using C = StockTakeItemsCompanion;
    // system_quantity has no default while counted_quantity and variance default to 0.0. A line
    // added with a system quantity of 12 and nothing else therefore gets variance 0.0, not -12,
    // until code sets it.
    static const StockTakeItemsTable table(
        "stock_take_items", "StockTakeItem", "StockTakeItemsCompanion",
        {
            col("id", &R::id, &C::id),
            col("stock_take_id", &R::stockTakeId, &C::stockTakeId),
            col("product_id", &R::productId, &C::productId),
            col("variant_id", &R::variantId, &C::variantId),
            col("product_name", &R::productName, &C::productName),
            col("system_quantity", &R::systemQuantity, &C::systemQuantity),
            col("counted_quantity", &R::countedQuantity, &C::countedQuantity, withDefault(0.0)),
            col("variance", &R::variance, &C::variance, withDefault(0.0)),
            col("notes", &R::notes, &C::notes),
            col("synced", &R::synced, &C::synced, withDefault(false)),
        },
        &C::rowid);
    return table;
}
