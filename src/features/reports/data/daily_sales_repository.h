#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

class AppDatabase;
class Session;

// What one payment method took in on one day; a day's lines add up to its
// amount.
struct PaymentMethodBreakdown {
    // As stored in the order's payment_method; "credit" for the parts of
    // sales not paid at the till.
    QString method;
    // The orders holding a part of the total (refunds not among them).
    int count = 0;
    // Those parts, refunds' rows included, less the day's approved returns
    // paid back by this method.
    double total = 0.0;

    bool operator==(const PaymentMethodBreakdown&) const = default;
};

// One local calendar day with counted orders.
struct DailySalesEntry {
    QDate date;
    // Sales and sales orders; a refund's row is none.
    int orderCount = 0;
    // The orders' amount (refunds lower it) less the day's approved returns.
    double totalAmount = 0.0;
    double totalTax = 0.0;
    // Order and coupon discounts; returns are not taken off.
    double totalDiscount = 0.0;
    double averageOrder = 0.0;
    QList<PaymentMethodBreakdown> paymentMethods{};

    bool operator==(const DailySalesEntry&) const = default;
};

struct DailySalesData {
    // Newest day first.
    QList<DailySalesEntry> entries;
    double totalAmount = 0.0;
    double totalTax = 0.0;
    int totalOrders = 0;
    double averageOrder = 0.0;
};

// Sales per local day between two days, both whole: every order row but the
// cancelled ones (point-of-sale sales, sales orders, refunds with their
// negative amounts), grouped and summed by the database, one row per day and
// one per day and payment method, with the approved sales returns of each
// day taken off its amount and tax and off the method they were paid back by.
class DailySalesRepository {
public:
    explicit DailySalesRepository(AppDatabase& db)
        : m_db(db) {}

    QCoro::Task<DailySalesData> getDailySales(QDate start, QDate end);
    // A failed read of the returns is logged and the days are shown without them.
    static DailySalesData select(Session& session, const QDate& start, const QDate& end);

private:
    AppDatabase& m_db;
};
