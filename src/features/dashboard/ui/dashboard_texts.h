#pragma once

#include "core/l10n/counted_text.h"

#include <QString>

// The English and Arabic texts of the dashboard.
struct DashboardTexts {
    QString title;
    QString refresh;
    // The statistics grid.
    QString todaySales;
    QString todayOrders;
    QString totalProducts;
    QString totalCustomers;
    // The quick actions.
    QString quickActions;
    QString newSale;
    QString quickReceipt;
    QString quickPayment;
    QString newVoucher;
    // The sales trend.
    QString salesTrend;
    QString vsYesterday;
    QString vsLastPeriod;
    QString day;
    QString week;
    QString today;
    QString yesterday;
    QString previous;
    QString next;
    QString noSalesData;
    // "%1": the amount.
    QString total;
    // The week chart's days, Monday first.
    QString monday;
    QString tuesday;
    QString wednesday;
    QString thursday;
    QString friday;
    QString saturday;
    QString sunday;
    // The day chart's hours, "%1" the hour on a twelve-hour clock: "9am", "9pm".
    QString hourMorning;
    QString hourEvening;
    // The order status and top products charts.
    QString orderStatus;
    QString orders;
    QString noData;
    // "%1": a status's number of orders.
    QString legendCount;
    QString topProducts;
    CountedText sold;
    // The alerts.
    QString lowStockAlert;
    CountedText lowStockCount;
    QString expiryAlert;
    CountedText expiringCount;
    // The recent orders.
    QString recentOrders;
    QString viewAll;
    QString noRecentOrders;

    static const DashboardTexts& english();
    static const DashboardTexts& arabic();
    // The texts of the language in force (the default QLocale's).
    static const DashboardTexts& current();
};
