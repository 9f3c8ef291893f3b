#pragma once

#include "core/l10n/counted_text.h"

#include <QString>

// The English and Arabic texts of the point-of-sale screens: the screen, its
// product grid and chips, the variant sheet, the cart panel and its lines,
// the customer picker and the checkout sheet.
struct PosTexts {
    // Screen.
    QString pointOfSale;
    QString scanBarcode;
    QString cart;
    QString search;
    QString addedToCart;
    QString outOfStock;
    QString productNotFound;
    // Grid and chips.
    QString all;
    QString variantsBadge;
    QString inStock;
    QString noProductsFound;
    QString error;
    QString errorPrefix;
    // Variant sheet: the same two-language texts in both languages.
    QString selectVariant;
    QString noVariants;
    QString variantOut;
    // Cart panel and line.
    // "3 items" in the cart panel and the checkout summary.
    CountedText itemCount;
    QString clearCart;
    QString cartEmpty;
    QString cartEmptyHint;
    QString confirm;
    QString cancel;
    QString save;
    QString itemDiscount;
    QString discount;
    QString subtotal;
    QString tax;
    QString grandTotal;
    QString proceedToCheckout;
    QString baseUnit;
    QString selectUnit;
    QString editCartItem;
    QString unitPrice;
    QString quantity;
    // The refusal of a quantity of zero or less.
    QString quantityAboveZero;
    QString totalLinePrice;
    QString priceFirstNote;
    QString quantityFirstNote;
    QString removeLine;
    // Customer picker.
    QString selectCustomer;
    QString walkInCustomer;
    QString noCustomersFound;
    // Checkout sheet.
    QString checkout;
    QString close;
    QString orderSummary;
    QString paymentMethod;
    QString cash;
    QString card;
    QString bankTransfer;
    // Under the payment methods when no active account takes the chosen
    // method's money.
    QString noCashAccount;
    QString applyCoupon;
    QString couponCode;
    QString apply;
    QString paymentDetails;
    QString paidAmount;
    QString remainingAmount;
    QString receivedAmount;
    QString changeDue;
    QString placeOrder;
    QString orderNumber;

    // "Error: <text>" / "خطأ: <text>".
    QString errorLine(const QString& text) const { return errorPrefix + text; }

    static const PosTexts& english();
    static const PosTexts& arabic();
    static const PosTexts& current();
};
