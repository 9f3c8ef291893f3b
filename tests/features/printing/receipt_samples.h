/*
 * Builds one fixed receipt for the printing tests from literal figures that add up, so a caller
 * varies only the labels and the direction.
 */
#pragma once

#include "features/printing/data/receipt_data.h"

// A cash sale of two lines with tax, discount, customer, coupon and footer,
// in the language of `labels`.
inline ReceiptData sampleReceipt(const ReceiptLabels& labels, bool rtl) {
    ReceiptData data;
    data.labels = labels;
    data.isRtl = rtl;
    data.orderNumber = QStringLiteral("8B1F2C3D");
    data.date = QDateTime(QDate(2026, 12, 14), QTime(18, 42));
    data.header = QStringLiteral("Corner Shop");
    data.taxRegNumber = QStringLiteral("300123456700003");
    data.customerName = QStringLiteral("Huda");
    data.items = {{QStringLiteral("Green tea"), 2, 12.5, 25},
                  {QStringLiteral("Basmati rice"), 1.5, 9.8, 14.7}};
    // 25 + 14.7 = 39.7, then 39.7 + 5.96 - 2 = 43.66, and 50 - 43.66 = 6.34. Nothing computes
    // these, so changing one means redoing those that follow.
    data.subtotal = 39.7;
    data.tax = 5.96;
    data.discount = 2;
    data.total = 43.66;
    data.paymentLabel = labels.cash;
    data.receivedAmount = 50;
    data.changeAmount = 6.34;
    data.couponCode = QStringLiteral("WINTER5");
    data.currencySymbol = QStringLiteral("SAR");
    data.footer = QStringLiteral("Come again");
    return data;
}
