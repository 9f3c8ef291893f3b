#pragma once

#include <QString>

// The English and Arabic texts of the return screens.
struct ReturnTexts {
    // Statuses (badges, chips)
    QString draft;
    QString approved;
    QString reversed;
    QString viewAll;

    // The lists
    QString salesReturns;
    QString purchaseReturns;
    QString noSalesReturns;
    QString noPurchaseReturns;
    QString newReturn;
    QString error;
    QString retry;

    // The create screens
    QString createSalesReturn;
    QString createPurchaseReturn;
    QString customer;
    QString selectCustomer;
    QString noCustomers;
    QString supplier;
    QString selectSupplier;
    QString noSuppliers;
    QString returnDate;
    QString loadFromOrder;
    QString refundMethod;
    QString cash;
    QString bank;
    QString receivable;
    QString reason;
    QString notes;
    QString returnItems;
    QString addItem;
    // The form opened from a sale all of whose lines are back already.
    QString nothingLeftToReturn;
    QString removeItem;
    QString returnTotal;
    QString save;
    QString approveReturn;
    QString returnCreated;
    QString returnApproved;
    QString search;
    QString noProducts;
    QString inStock;
    QString quantity;
    QString price;
    QString cancel;
    QString add;
    QString orders;
    QString noData;

    // The detail screens
    QString reverseReturn;
    QString returnReversed;
    // What the approval and reversal confirmations ask.
    QString approveQuestion;
    QString reverseQuestion;
    QString confirm;
    // %1 why the server does not hold the return (its refusal).
    QString notAccepted;
    // A refused return's mark on its card in the list.
    QString notAcceptedMark;
    // Deleting a return the server did not accept.
    QString deleteReturn;
    QString deleteQuestion;
    QString deleteLabel;
    QString returnDeleted;

    // A stored refund method ("cash", "bank", "receivable") as shown; a
    // method the application does not know is shown as stored.
    QString refundMethodLabel(const QString& method) const;

    static const ReturnTexts& english();
    static const ReturnTexts& arabic();
    static const ReturnTexts& current();
};
