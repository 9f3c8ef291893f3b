#pragma once

#include "core/l10n/counted_text.h"

#include <QString>

// The English and Arabic texts of the reports hub and the reports.
struct ReportTexts {
    QString reports;
    QString trialBalance;
    QString trialBalanceSubtitle;
    QString profitLoss;
    QString profitLossSubtitle;
    QString balanceSheet;
    QString balanceSheetSubtitle;
    QString agingReport;
    QString agingReportSubtitle;
    QString dailySales;
    QString dailySalesSubtitle;
    QString inventoryReport;
    QString inventoryReportSubtitle;
    QString salesPerformance;
    QString salesPerformanceSubtitle;
    QString purchasedGoods;
    QString purchasedGoodsSubtitle;
    QString soldGoods;
    QString soldGoodsSubtitle;

    QString dateRange;
    QString cancel;
    QString refreshData;
    QString from;
    QString to;
    QString asOf;
    QString asOfDate;
    QString error;
    QString retry;
    QString noDataAvailable;

    QString balanced;
    QString unbalanced;
    QString difference;
    QString totalDebit;
    QString totalCredit;
    QString accountCode;
    QString accountName;
    QString debit;
    QString credit;
    QString total;

    QString revenue;
    QString expenses;
    QString netProfit;
    QString netLoss;
    QString totalRevenue;
    QString totalExpenses;

    QString assets;
    QString liabilities;
    QString equity;
    QString netProfitLoss;
    QString accountingEquation;

    QString receivables;
    QString payables;
    QString totalOutstanding;
    QString customers;
    QString suppliers;
    QString name;
    QString currentBucket;
    QString days31To60;
    QString days61To90;
    QString days90Plus;

    QString dailySalesReport;
    QString noOrdersFound;
    QString totalSales;
    QString orderCount;
    QString averageOrder;
    QString totalTax;
    QString salesChart;
    QString dailyBreakdown;
    CountedText orders;
    QString tax;
    QString discount;
    QString paymentMethods;
    QString cash;
    QString card;
    QString bankTransfer;
    // A sale's part not paid at the till.
    QString onCredit;

    static const ReportTexts& english();
    static const ReportTexts& arabic();
    static const ReportTexts& current();

    // "Error: " followed by the message.
    QString errorLine(const QString& message) const {
        return error + QStringLiteral(": ") + message;
    }
    // "From: 2025-03-05  To: ..." for a period, a missing day as "...". Each
    // day is isolated left to right, so that it keeps its order in an Arabic
    // line.
    QString periodLine(const QString& start, const QString& end) const {
        const auto day = [](const QString& text) { return QChar(0x2066) + text + QChar(0x2069); };
        return from + QStringLiteral(": ") + day(start) + QStringLiteral("  ") + to +
               QStringLiteral(": ") + day(end);
    }
    // "Unbalanced (Difference: 0.02)".
    QString unbalancedLine(const QString& amount) const {
        return unbalanced + QStringLiteral(" (") + difference + QStringLiteral(": ") + amount +
               QStringLiteral(")");
    }
    // "Total Debit: 100.00".
    QString figureLine(const QString& caption, const QString& amount) const {
        return caption + QStringLiteral(": ") + amount;
    }
    // A stored payment method's name: the known ones (and "credit", a
    // sale's unpaid part) in words, any other as stored.
    QString paymentMethod(const QString& stored) const;
};
