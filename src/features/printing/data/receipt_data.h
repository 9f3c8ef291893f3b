#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The captions of a printed receipt in one language.
struct ReceiptLabels {
    QString receipt;
    QString subtotal;
    QString tax;
    QString discount;
    QString grandTotal;
    QString paymentMethod;
    QString received;
    QString changeDue;
    QString coupon;
    QString customer;
    QString date;
    QString item;
    QString qty;
    QString price;
    QString total;
    QString thankYou;
    QString poweredBy;
    QString cash;
    QString card;
    QString bankTransfer;

    static const ReceiptLabels& english();
    static const ReceiptLabels& arabic();
    // The captions of the application's language in force.
    static const ReceiptLabels& current();
};

// One printed line: the quantity as sold and the price of one chosen unit.
struct ReceiptItem {
    QString name;
    double quantity = 0;
    double unitPrice = 0;
    double lineTotal = 0;
};

// Everything one printed receipt shows; printing reads nothing else.
struct ReceiptData {
    QString orderNumber;
    QDateTime date;
    std::optional<QString> header;
    QList<ReceiptItem> items;
    double subtotal = 0;
    double tax = 0;
    double discount = 0;
    double total = 0;
    QString paymentLabel;
    std::optional<double> receivedAmount;
    std::optional<double> changeAmount;
    std::optional<QString> customerName;
    std::optional<QString> couponCode;
    // The bytes of the logo image file as it was picked.
    std::optional<QByteArray> logo;
    // Printed after every amount; may be empty.
    QString currencySymbol;
    std::optional<QString> taxRegNumber;
    std::optional<QString> footer;
    ReceiptLabels labels;
    bool isRtl = false;
};

// A quantity as printed: whole numbers without decimals ("2"), others with
// two ("1.50").
QString receiptQuantityText(double quantity);

// An amount as printed: two decimals, then a blank and the symbol when there
// is one.
QString receiptAmountText(double amount, const QString& currencySymbol);
