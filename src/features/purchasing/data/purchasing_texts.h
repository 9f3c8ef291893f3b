#pragma once

#include "core/l10n/counted_text.h"

#include <QString>

// The English and Arabic texts of the purchasing screens.
struct PurchasingTexts {
    // Status captions (badges, chips)
    QString draft;
    QString approved;
    QString delivered;
    QString cancelled;

    // The hub
    QString purchase;
    QString purchaseOrders;
    QString purchaseInvoices;
    QString purchaseInvoicesSubtitle;
    QString supplierPayments;
    QString supplierPaymentsSubtitle;
    QString supplierDuesReport;
    QString supplierDuesSubtitle;

    // The list
    QString search;
    QString closeSearch;
    QString viewAll;
    QString noPurchaseOrders;
    QString error;
    QString retry;
    // "%1" is the error's text.
    QString errorLine;

    // The form
    QString newPurchaseOrder;
    QString editPurchaseOrder;
    QString scanBarcode;
    QString supplier;
    QString selectSupplier;
    QString noSuppliers;
    QString date;
    QString expectedDeliveryDate;
    QString noDate;
    QString notes;
    // "%1" is the number of lines.
    QString itemsCount;
    QString addItem;
    QString grandTotal;
    QString save;
    QString removeItem;
    // "%1" is the unit's name.
    QString unitLine;
    QString quantity;
    QString price;
    QString tax;
    QString discount;
    // "%1" is the amount.
    QString totalLine;
    QString saved;
    QString productNotFound;

    // The item sheet
    QString purchasePrice;
    // "%1" is the price.
    QString purchasePriceLine;
    // "%1" is the quantity.
    QString stockLine;
    QString noProducts;
    QString unit;
    QString confirm;
    QString changeProduct;
    // Both languages in one text.
    QString selectVariant;
    // "%1" is the price, "%2" the stock.
    QString variantLine;
    QString close;

    // The detail
    QString detailTitle;
    QString poNumber;
    QString productName;
    QString total;
    // "%1" is the unit price, "%2" the quantity.
    QString priceTimesQuantity;
    // "%1" is the quantity, "%2" its unit and factor ("Box x12").
    QString quantityInUnit;
    // Under the item sheet's fields.
    QString taxNegative;
    QString discountBeyondAmount;
    QString approve;
    QString edit;
    QString deleteOrder;
    QString createInvoice;
    QString markAsReceived;
    QString cancel;
    QString approveTitle;
    QString approveQuestion;
    QString receiveQuestion;
    QString confirmReceipt;
    QString cancelTitle;
    QString cancelQuestion;
    QString deleteTitle;
    QString deleteQuestion;
    QString approvedMessage;
    QString receivedMessage;
    QString cancelledMessage;
    QString deletedMessage;
    QString beingSynced;

    // The purchase invoice screen.
    QString purchaseInvoice;
    QString purchaseInvoiceDesc;
    QString purchaseInvoiceTag;
    QString purchaseOrderDetails;
    CountedText itemCount;
    QString itemsOfOrder;
    QString taxLine;
    QString invoiceSummary;
    CountedText itemsSubtotal;
    QString taxTotal;
    QString payment;
    QString paidAmountHint;
    QString paidAmount;
    // Under the paid amount, and the writer's refusal: "%1" is the grand
    // total.
    QString paidBeyondTotal;
    QString accountingEntryPreview;
    QString accountName;
    QString debit;
    QString credit;
    QString inventory;
    QString vatInput;
    QString accountsPayable;
    QString processing;
    QString createInvoiceQuestion;
    QString invoiceCreated;
    QString cashNegative;

    // The supplier dues screens.
    QString noSupplierDues;
    QString totalOutstanding;
    CountedText suppliersWithDues;
    QString purchases;
    QString payments;
    QString owes;
    QString overpaid;
    QString settled;
    QString outstandingBalance;
    QString voucherDate;
    QString balance;
    QString noTransactions;
    QString newPayment;

    // The supplier payment screen and list.
    QString supplierPayment;
    QString supplierPaymentDesc;
    QString paymentVoucherTag;
    QString paid;
    QString loading;
    QString amount;
    QString amountPositive;
    QString paymentAccount;
    QString narration;
    QString description;
    QString approveImmediately;
    QString approveImmediatelyHint;
    QString clearSupplier;
    QString paymentSaved;
    // Under the form while a refused approval's draft waits for the next save.
    QString paymentDraftKept;
    // "%1" is the error's text.
    QString saveFailed;
    QString noPayments;

    // The purchase invoice list.
    QString all;
    QString noData;
    QString selectOrderTitle;

    static const PurchasingTexts& english();
    static const PurchasingTexts& arabic();
    static const PurchasingTexts& current();
};
