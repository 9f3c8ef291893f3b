#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class AppDatabase;
class Session;

// The three reports read from the chart of accounts and the vouchers that
// stand in the accounts (approved and posted ones, and a reversed voucher
// with its reversal, which nets it to nothing): the trial balance, profit and
// loss, and the balance sheet. Each is one grouped query summed by the
// database. In the trial balance and the balance sheet an account's figure
// is its opening balance plus its counted lines, whether or not it has any;
// in profit and loss an account without counted lines in the period shows
// its stored balance instead. Figures are in whole units of the base
// currency, and the totals their exact sums. Periods are whole local days: a
// "to" or "as of" day counts up to the midnight that ends it.

struct TrialBalanceEntry {
    QString accountCode;
    QString accountName;
    std::optional<QString> accountNameAr;
    // Never negative; at most one of the two is above zero.
    double debit = 0.0;
    double credit = 0.0;

    bool operator==(const TrialBalanceEntry&) const = default;
};

struct TrialBalanceData {
    // By account code, compared as text.
    QList<TrialBalanceEntry> entries;
    double totalDebit = 0.0;
    double totalCredit = 0.0;
    // The two totals are the same in whole units of the base currency.
    bool isBalanced = true;
};

struct ProfitLossEntry {
    QString accountCode;
    QString accountName;
    std::optional<QString> accountNameAr;
    // In the account's normal direction; negative when its lines run the other way.
    double amount = 0.0;

    bool operator==(const ProfitLossEntry&) const = default;
};

struct ProfitLossData {
    QList<ProfitLossEntry> revenues;
    QList<ProfitLossEntry> expenses;
    double totalRevenue = 0.0;
    double totalExpenses = 0.0;
    // Negative for a loss.
    double netProfit = 0.0;
};

using BalanceSheetEntry = ProfitLossEntry;

struct BalanceSheetData {
    QList<BalanceSheetEntry> assets;
    QList<BalanceSheetEntry> liabilities;
    QList<BalanceSheetEntry> equity;
    double totalAssets = 0.0;
    double totalLiabilities = 0.0;
    // The equity accounts plus the net income.
    double totalEquity = 0.0;
    // Revenue less expenses, carried into equity.
    double netIncome = 0.0;
    // Assets are liabilities plus equity, in whole units of the base currency.
    bool isBalanced = true;
};

class TrialBalanceRepository {
public:
    explicit TrialBalanceRepository(AppDatabase& db)
        : m_db(db) {}

    // Active leaf accounts with their balances over the days `start` to `end`
    // (either open).
    QCoro::Task<TrialBalanceData> getTrialBalance(std::optional<QDate> start,
                                                  std::optional<QDate> end);
    static TrialBalanceData select(Session& session, const std::optional<QDate>& start,
                                   const std::optional<QDate>& end);

private:
    AppDatabase& m_db;
};

class ProfitLossRepository {
public:
    explicit ProfitLossRepository(AppDatabase& db)
        : m_db(db) {}

    QCoro::Task<ProfitLossData> getProfitLoss(std::optional<QDate> start, std::optional<QDate> end);
    static ProfitLossData select(Session& session, const std::optional<QDate>& start,
                                 const std::optional<QDate>& end);

private:
    AppDatabase& m_db;
};

class BalanceSheetRepository {
public:
    explicit BalanceSheetRepository(AppDatabase& db)
        : m_db(db) {}

    // Balances up to the end of the day `asOf`, or of every voucher without it.
    QCoro::Task<BalanceSheetData> getBalanceSheet(std::optional<QDate> asOf);
    static BalanceSheetData select(Session& session, const std::optional<QDate>& asOf);

private:
    AppDatabase& m_db;
};
