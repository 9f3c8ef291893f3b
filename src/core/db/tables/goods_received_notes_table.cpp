/*
 * Defines two tables, one for goods received notes and one for the items on them. An item points
 * to its note through goods_received_note_id, so the note's id has to be known before its items
 * can be filled in. The two table objects are separate statics, each made on the first call to its
 * own accessor, so neither depends on the other being made first.
 */
#include "core/db/tables/goods_received_notes_table.h"

const GoodsReceivedNotesTable& GoodsReceivedNote::table() {
    using R = GoodsReceivedNote;
    using C = GoodsReceivedNotesCompanion;
    // A note stored without a status starts as "draft".
    static const GoodsReceivedNotesTable table(
        "goods_received_notes", "GoodsReceivedNote", "GoodsReceivedNotesCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("grn_number", &R::grnNumber, &C::grnNumber),
            col("purchase_order_id", &R::purchaseOrderId, &C::purchaseOrderId),
            col("supplier_id", &R::supplierId, &C::supplierId),
            col("received_date", &R::receivedDate, &C::receivedDate),
            col("status", &R::status, &C::status, withDefault("draft")),
            col("notes", &R::notes, &C::notes),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
            col("updated_at", &R::updatedAt, &C::updatedAt, defaultNow()),
        },
        &C::rowid);
    return table;
}

const GoodsReceivedNoteItemsTable& GoodsReceivedNoteItem::table() {
    using R = GoodsReceivedNoteItem;
    using C = GoodsReceivedNoteItemsCompanion;
    // The rejected quantity defaults to 0 but the received quantity has no default, so an item
    // must always state how much arrived. Unlike the note, an item has no server_id and no time
    // columns of its own.
    static const GoodsReceivedNoteItemsTable table(
        "goods_received_note_items", "GoodsReceivedNoteItem", "GoodsReceivedNoteItemsCompanion",
        {
            col("id", &R::id, &C::id),
            col("goods_received_note_id", &R::goodsReceivedNoteId, &C::goodsReceivedNoteId),
            col("product_id", &R::productId, &C::productId),
            col("variant_id", &R::variantId, &C::variantId),
            col("quantity_received", &R::quantityReceived, &C::quantityReceived),
            col("quantity_rejected", &R::quantityRejected, &C::quantityRejected, withDefault(0)),
            col("batch_number", &R::batchNumber, &C::batchNumber),
            col("expiry_date", &R::expiryDate, &C::expiryDate),
            col("synced", &R::synced, &C::synced, withDefault(false)),
        },
        &C::rowid);
    return table;
}
