/*
 * Supplies the fixed captions of a printed receipt in two languages and turns quantities and
 * amounts into its text. Each caption set is built on its first use and then shared by reference,
 * so callers copy what they want to keep or change.
 */
#include "features/printing/data/receipt_data.h"

#include "core/l10n/language_texts.h"
#include "core/utils/formatters.h"

#include <cmath>

const ReceiptLabels& ReceiptLabels::english() {
    // The initialisers follow the order in which the header declares the fields, as C++ requires;
    // a new caption goes in the same place in both languages, or it prints as an empty text.
    static const ReceiptLabels labels{
        .receipt = "Receipt",
        .subtotal = "Subtotal",
        .tax = "Tax",
        .discount = "Discount",
        .grandTotal = "Grand Total",
        .paymentMethod = "Payment Method",
        .received = "Received",
        .changeDue = "Change Due",
        .coupon = "Coupon",
        .customer = "Customer",
        .date = "Date",
        .item = "Item",
        .qty = "Qty",
        .price = "Price",
        .total = "Total",
        .thankYou = "Thank you for your purchase!",
        .poweredBy = "Powered by Lumora",
        .cash = "Cash",
        .card = "Card",
        .bankTransfer = "Bank Transfer",
    };
    return labels;
}

const ReceiptLabels& ReceiptLabels::arabic() {
    static const ReceiptLabels labels{
        .receipt = "إيصال",
        .subtotal = "المجموع الفرعي",
        .tax = "الضريبة",
        .discount = "الخصم",
        .grandTotal = "المجموع الكلي",
        .paymentMethod = "طريقة الدفع",
        .received = "المبلغ المستلم",
        .changeDue = "المبلغ المتبقي",
        .coupon = "الكوبون",
        .customer = "العميل",
        .date = "التاريخ",
        .item = "الصنف",
        .qty = "الكمية",
        .price = "السعر",
        .total = "الإجمالي",
        .thankYou = "شكراً لتسوقكم معنا!",
        .poweredBy = "مدعوم من لومورا",
        .cash = "نقداً",
        .card = "بطاقة",
        .bankTransfer = "تحويل بنكي",
    };
    return labels;
}

const ReceiptLabels& ReceiptLabels::current() {
    return textsInForce<ReceiptLabels>();
}

// Only an exactly whole value drops its decimals: 2.0 gives "2", while 2.999 is not whole and is
// rounded to "3.00". NaN and infinity take the second path.
QString receiptQuantityText(double quantity) {
    if (std::isfinite(quantity) && quantity == std::trunc(quantity))
        return QString::number(quantity, 'f', 0);
    return QString::number(quantity, 'f', 2);
}

// The symbol follows the number in both reading directions.
QString receiptAmountText(double amount, const QString& currencySymbol) {
    const QString number = Formatters::amount(amount);
    return currencySymbol.isEmpty() ? number : number + QLatin1Char(' ') + currencySymbol;
}
