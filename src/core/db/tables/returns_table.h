/*
 * Declares the row and companion types for returns in both directions, each kind as a header
 * record plus its lines. A row struct holds a full record with plain or optional members, while
 * its companion wraps each column in Value so that a write can be put together column by column.
 * To add a record, call the companion's insert() with the required columns, then set further
 * members on the object it returns. Lines point to their header through a string id, so the
 * header's id has to be chosen before its lines are built.
 */
#pragma once

#include "core/db/table.h"

// Both structs are declared ahead because the table alias names them and the row struct's own
// table() returns that alias.
struct SalesReturn;
struct SalesReturnsCompanion;
using SalesReturnsTable = Table<SalesReturn, SalesReturnsCompanion>;

// A return of sold goods by a customer.
struct SalesReturn : RowBase<SalesReturn> {
    QString id;
    // Empty optional means no value, which is distinct from an empty string; the companion member
    // is still a plain Value<QString>.
    std::optional<QString> serverId;
    QString returnNumber;
    std::optional<QString> orderId;
    std::optional<QString> contactId;
    QDateTime returnDate;
    // The "draft" default belongs to the column, not to this member: a SalesReturn constructed in
    // code starts with a null QString here.
    QString status;
    double totalAmount = 0.0;
    double taxAmount = 0.0;
    std::optional<QString> reason;
    std::optional<QString> notes;
    // As with status, the column default of "cash" does not reach a default-constructed row.
    QString refundMethod;
    std::optional<QString> voucherId;
    bool synced = false;
    // A default-constructed QDateTime is invalid, so a row built by hand has no usable time until
    // one is assigned.
    QDateTime createdAt;
    // Why the server refused its creation (as Order::refusal).
    std::optional<QString> refusal;

    // Defined in the .cpp file, where both structs are complete and their member pointers can be
    // taken.
    static const SalesReturnsTable& table();
};

// Mirrors SalesReturn member by member and adds rowid. The names and value types must stay in step
// with the row, since table() pairs the two through member pointers.
struct SalesReturnsCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> returnNumber{};
    Value<QString> orderId{};
    Value<QString> contactId{};
    Value<QDateTime> returnDate{};
    Value<QString> status{};
    Value<double> totalAmount{};
    Value<double> taxAmount{};
    Value<QString> reason{};
    Value<QString> notes{};
    Value<QString> refundMethod{};
    Value<QString> voucherId{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    Value<QString> refusal{};
    // Present only in the companion; table() hands it over as a separate argument after the column
    // list.
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static SalesReturnsCompanion insert(QString id, QString returnNumber, QDateTime returnDate) {
        SalesReturnsCompanion c;
        // The arguments are taken by value and moved on, so a caller that passes temporaries
        // avoids extra string copies.
        c.id = std::move(id);
        c.returnNumber = std::move(returnNumber);
        c.returnDate = std::move(returnDate);
        return c;
    }
};

struct SalesReturnItem;
struct SalesReturnItemsCompanion;
using SalesReturnItemsTable = Table<SalesReturnItem, SalesReturnItemsCompanion>;

// One line of a sales return.
struct SalesReturnItem : RowBase<SalesReturnItem> {
    QString id;
    QString salesReturnId;
    QString productId;
    std::optional<QString> variantId;
    QString productName;
    double quantity = 0.0;
    double unitPrice = 0.0;
    // Has a column default of 0.0 and is not a parameter of insert(), so a caller that knows the
    // cost must set it on the companion afterwards.
    double purchasePrice = 0.0;
    double tax = 0.0;
    double discount = 0.0;
    // Stored as given and not derived from the other amounts. With quantity 3, unitPrice 10 and
    // total 27, insert() keeps 27 and leaves discount unset, so the missing 3 is recorded only if
    // the caller sets it.
    double total = 0.0;

    static const SalesReturnItemsTable& table();
};

// Unlike the header companion, this one has no synced, createdAt or refusal member; that state is
// kept on the return, not on its lines.
struct SalesReturnItemsCompanion {
    Value<QString> id{};
    Value<QString> salesReturnId{};
    Value<QString> productId{};
    Value<QString> variantId{};
    Value<QString> productName{};
    Value<double> quantity{};
    Value<double> unitPrice{};
    Value<double> purchasePrice{};
    Value<double> tax{};
    Value<double> discount{};
    Value<double> total{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static SalesReturnItemsCompanion insert(QString id, QString salesReturnId, QString productId,
                                            QString productName, double quantity, double unitPrice,
                                            double total) {
        SalesReturnItemsCompanion c;
        c.id = std::move(id);
        c.salesReturnId = std::move(salesReturnId);
        c.productId = std::move(productId);
        c.productName = std::move(productName);
        c.quantity = quantity;
        c.unitPrice = unitPrice;
        c.total = total;
        return c;
    }
};

struct PurchaseReturn;
struct PurchaseReturnsCompanion;
using PurchaseReturnsTable = Table<PurchaseReturn, PurchaseReturnsCompanion>;

// A return of purchased goods to a supplier.
struct PurchaseReturn : RowBase<PurchaseReturn> {
    QString id;
    std::optional<QString> serverId;
    QString returnNumber;
    // Optional, so a purchase return can be recorded without naming an invoice.
    std::optional<QString> purchaseInvoiceId;
    std::optional<QString> contactId;
    QDateTime returnDate;
    QString status;
    double totalAmount = 0.0;
    double taxAmount = 0.0;
    std::optional<QString> reason;
    std::optional<QString> notes;
    std::optional<QString> voucherId;
    bool synced = false;
    QDateTime createdAt;
    // Why the server refused its creation (as Order::refusal).
    std::optional<QString> refusal;

    static const PurchaseReturnsTable& table();
};

// Has no refundMethod, matching PurchaseReturn; the other members correspond to the sales
// companion, with purchaseInvoiceId in place of orderId.
struct PurchaseReturnsCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> returnNumber{};
    Value<QString> purchaseInvoiceId{};
    Value<QString> contactId{};
    Value<QDateTime> returnDate{};
    Value<QString> status{};
    Value<double> totalAmount{};
    Value<double> taxAmount{};
    Value<QString> reason{};
    Value<QString> notes{};
    Value<QString> voucherId{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    Value<QString> refusal{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static PurchaseReturnsCompanion insert(QString id, QString returnNumber, QDateTime returnDate) {
        PurchaseReturnsCompanion c;
        c.id = std::move(id);
        c.returnNumber = std::move(returnNumber);
        c.returnDate = std::move(returnDate);
        return c;
    }
};

struct PurchaseReturnItem;
struct PurchaseReturnItemsCompanion;
using PurchaseReturnItemsTable = Table<PurchaseReturnItem, PurchaseReturnItemsCompanion>;

// One line of a purchase return.
struct PurchaseReturnItem : RowBase<PurchaseReturnItem> {
    QString id;
    QString purchaseReturnId;
    QString productId;
    // Left empty when the line concerns the product itself and not one of its variants.
    std::optional<QString> variantId;
    QString productName;
    double quantity = 0.0;
    double unitPrice = 0.0;
    double tax = 0.0;
    double discount = 0.0;
    double total = 0.0;

    static const PurchaseReturnItemsTable& table();
};

struct PurchaseReturnItemsCompanion {
    Value<QString> id{};
    Value<QString> purchaseReturnId{};
    Value<QString> productId{};
    Value<QString> variantId{};
    Value<QString> productName{};
    Value<double> quantity{};
    Value<double> unitPrice{};
    Value<double> tax{};
    Value<double> discount{};
    Value<double> total{};
    // Not filled by insert(), and without a counterpart in PurchaseReturnItem.
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static PurchaseReturnItemsCompanion insert(QString id, QString purchaseReturnId,
                                               QString productId, QString productName,
                                               double quantity, double unitPrice, double total) {
        PurchaseReturnItemsCompanion c;
        // Two neighbouring pairs of parameters share a type, so the compiler will not notice
        // swapped ids or swapped amounts; check the order at each call.
        c.id = std::move(id);
        c.purchaseReturnId = std::move(purchaseReturnId);
        c.productId = std::move(productId);
        c.productName = std::move(productName);
        c.quantity = quantity;
        c.unitPrice = unitPrice;
        c.total = total;
        return c;
    }
};
