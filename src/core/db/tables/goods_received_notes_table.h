/*
 * Declares the row and write shapes for goods received notes and for their item lines. Each row
 * struct holds a record as plain members, while its companion repeats those columns wrapped in
 * Value, so a caller can start from insert() and then set further fields. The static table() of a
 * row type gives access to the table object that ties the two shapes together. Items refer to
 * their note through goodsReceivedNoteId, and a note refers to its purchase order and supplier by
 * id.
 */
#pragma once

#include "core/db/table.h"

// Both structs are declared ahead because the table alias names them before either is defined.
struct GoodsReceivedNote;
struct GoodsReceivedNotesCompanion;
using GoodsReceivedNotesTable = Table<GoodsReceivedNote, GoodsReceivedNotesCompanion>;

// A goods received note reported by the server.
struct GoodsReceivedNote : RowBase<GoodsReceivedNote> {
    QString id;
    std::optional<QString> serverId;
    QString grnNumber;
    QString purchaseOrderId;
    QString supplierId;
    QDateTime receivedDate;
    QString status;
    std::optional<QString> notes;
    bool synced = false;
    QDateTime createdAt;
    QDateTime updatedAt;

    static const GoodsReceivedNotesTable& table();
};

struct GoodsReceivedNotesCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> grnNumber{};
    Value<QString> purchaseOrderId{};
    Value<QString> supplierId{};
    Value<QDateTime> receivedDate{};
    Value<QString> status{};
    Value<QString> notes{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    Value<QDateTime> updatedAt{};
    // Has no counterpart in GoodsReceivedNote, so code holding a row has id to identify it by, not
    // this number.
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static GoodsReceivedNotesCompanion insert(QString id, QString grnNumber,
                                              QString purchaseOrderId, QString supplierId,
                                              QDateTime receivedDate) {
        // Status is not a parameter and stays default constructed here, so a caller that needs a
        // particular status sets it on the result.
        GoodsReceivedNotesCompanion c;
        c.id = std::move(id);
        c.grnNumber = std::move(grnNumber);
        c.purchaseOrderId = std::move(purchaseOrderId);
        c.supplierId = std::move(supplierId);
        c.receivedDate = std::move(receivedDate);
        return c;
    }
};

struct GoodsReceivedNoteItem;
struct GoodsReceivedNoteItemsCompanion;
using GoodsReceivedNoteItemsTable = Table<GoodsReceivedNoteItem, GoodsReceivedNoteItemsCompanion>;

// One received line of a goods received note; quantities are whole numbers.
struct GoodsReceivedNoteItem : RowBase<GoodsReceivedNoteItem> {
    QString id;
    QString goodsReceivedNoteId;
    QString productId;
    std::optional<QString> variantId;
    qint64 quantityReceived = 0;
    // Held as a separate count; nothing here subtracts it from quantityReceived, so a reader that
    // wants the accepted amount must decide how the two combine.
    qint64 quantityRejected = 0;
    std::optional<QString> batchNumber;
    std::optional<QDateTime> expiryDate;
    bool synced = false;

    static const GoodsReceivedNoteItemsTable& table();
};

struct GoodsReceivedNoteItemsCompanion {
    Value<QString> id{};
    Value<QString> goodsReceivedNoteId{};
    Value<QString> productId{};
    Value<QString> variantId{};
    Value<qint64> quantityReceived{};
    Value<qint64> quantityRejected{};
    Value<QString> batchNumber{};
    Value<QDateTime> expiryDate{};
    Value<bool> synced{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static GoodsReceivedNoteItemsCompanion insert(QString id, QString goodsReceivedNoteId,
                                                  QString productId, qint64 quantityReceived) {
        GoodsReceivedNoteItemsCompanion c;
        c.id = std::move(id);
        c.goodsReceivedNoteId = std::move(goodsReceivedNoteId);
        c.productId = std::move(productId);
        c.quantityReceived = quantityReceived;
        return c;
    }
};
