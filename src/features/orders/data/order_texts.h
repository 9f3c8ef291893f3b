#pragma once

#include "core/l10n/counted_text.h"

#include <QString>

// The English and Arabic texts of the order views.
struct OrderTexts {
    // Status captions (badges, chips, the status dialog).
    QString pending;
    QString confirmed;
    QString processing;
    QString delivered;
    QString completed;
    QString cancelled;
    QString refund;

    // The list
    QString orders;
    QString search;
    QString closeSearch;
    QString filterByDate;
    QString clearDateRange;
    QString viewAll;
    QString orderCount;
    QString totalRevenue;
    QString averageOrder;
    QString noOrdersFound;
    QString error;
    QString retry;
    CountedText itemCount;
    // "%1" is the start day, "%2" the end day.
    QString dateRangeChip;
    // The source badges read the same in both languages.
    QString sourceMobile;
    QString sourceWeb;
    QString sourceOnline;

    // Starting a sales return from an order
    QString salesReturns;
    QString createSalesReturn;
    // "%1" is the order's server id or the start of its local id.
    QString orderReference;
    QString cancel;
    QString confirm;

    // The detail
    // "%1" is the short order number.
    QString orderTitle;
    QString orderDetails;
    QString date;
    QString source;
    QString pointOfSale;
    QString onlineStore;
    QString customer;
    QString couponCode;
    QString paymentMethod;
    QString orderStatus;
    QString cash;
    QString card;
    QString bankTransfer;
    CountedText itemsHeading;
    QString products;
    QString quantity;
    QString price;
    QString total;
    // "%1" is the amount.
    QString lineTax;
    QString lineProfit;
    QString profit;
    QString subtotal;
    QString tax;
    QString discountAmount;
    QString grandTotal;
    QString printReceipt;
    QString changeStatus;
    QString refundOrder;
    QString statusUpdated;
    // "%1" is the error's text.
    QString errorLine;
    // %1 why the server does not hold a sale or a refund (its refusal).
    QString notAccepted;
    // %1 why a sale or refund the server may hold did not go: it stands
    // here, and a retry sends it again (asked, done).
    QString notSent;
    QString retrySend;
    QString sendRetried;
    // A sale or refund the server did not accept: its mark on its card, its
    // deletion (asked, done) and the changes refused for it.
    QString notAcceptedMark;
    QString deleteSale;
    QString deleteRefund;
    QString deleteSaleQuestion;
    QString deleteRefundQuestion;
    QString deleteLabel;
    QString saleDeleted;
    QString refundDeleted;
    QString refusedChange;
    QString onlyRefusedDeleted;
    QString takeBacksFirst;

    // The refund
    QString cannotRefundCancelled;
    QString alreadyFullyRefunded;
    QString selectItemsToRefund;
    // "%1" is the line's quantity, "%2" its price.
    QString lineQuantityPrice;
    // "%1" is the quantity refunded so far.
    QString lineRefunded;
    QString refundReason;
    QString reasonCustomerRequest;
    QString reasonDefective;
    QString reasonWrongItem;
    QString reasonPriceError;
    QString reasonOther;
    QString refundNote;
    QString refundSummary;
    QString refundItems;
    QString refundAmount;
    // "%1" is the amount.
    QString refundAmountLine;
    QString processRefund;
    QString processingRefund;
    QString refundQuestion;
    QString refundProcessed;

    static const OrderTexts& english();
    static const OrderTexts& arabic();
    static const OrderTexts& current();
};
