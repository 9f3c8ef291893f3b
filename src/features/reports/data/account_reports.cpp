#include "features/reports/data/account_reports.h"

#include "core/db/app_database.h"
#include "core/utils/day_range.h"
#include "core/utils/money.h"
#include "features/accounting/data/voucher_status.h"

#include <algorithm>
#include <cmath>

namespace {

// One row of the accounts' grouped read.
struct AccountFigures {
    QString code;
    QString name;
    std::optional<QString> nameAr;
    QString type;
    QString nature;
    double debit = 0.0;
    double credit = 0.0;
    double opening = 0.0;
    double fallback = 0.0;

    // Counted lines moved the account in the period.
    bool active() const { return debit > 0 || credit > 0; }
    // The opening balance (kept on the side of the account's nature) plus the
    // counted lines, as debits less credits.
    double debitsLessCredits() const {
        const double opened = nature == QLatin1String("debit") ? opening : -opening;
        return opened + debit - credit;
    }
};

// The active leaf accounts (of `types` when given) with the sums of their
// lines on the vouchers that stand in the accounts (approved and posted ones,
// and a reversed one with its reversal, which nets it to nothing) dated from
// the start of `start` to before the end of `end`, their opening and their
// stored balance; only those with counted lines, an opening balance or a
// stored balance beyond a thousandth. The lines are summed per account from
// the account's index of lines, each voucher's status and date read from its
// own index, before the accounts are joined to them.
QList<AccountFigures> selectAccountFigures(Session& session, const std::optional<QDate>& start,
                                           const std::optional<QDate>& end,
                                           const QStringList& types, bool byType) {
    SqlArgs args;
    QString lines = QStringLiteral("v.status IN (") + countedVoucherStatuses + QLatin1Char(')');
    if (start) {
        args << toSql(dayStartSeconds(*start));
        lines += QStringLiteral(" AND v.voucher_date >= ?%1").arg(args.size());
    }
    if (end) {
        args << toSql(dayStartSeconds(end->addDays(1)));
        lines += QStringLiteral(" AND v.voucher_date < ?%1").arg(args.size());
    }
    QString accounts = QStringLiteral("a.active = 1 AND a.is_parent = 0");
    if (!types.isEmpty()) {
        QStringList marks;
        for (const QString& type : types) {
            args << toSql(type);
            marks << QStringLiteral("?%1").arg(args.size());
        }
        accounts += QStringLiteral(" AND a.type IN (%1)").arg(marks.join(QStringLiteral(", ")));
    }
    const QString sql =
        QStringLiteral(
            "SELECT a.code AS account_code, a.name AS account_name, a.name_ar AS account_name_ar, "
            "a.type AS account_type, a.nature AS account_nature, "
            "COALESCE(s.debit, 0.0) AS voucher_debit, COALESCE(s.credit, 0.0) AS voucher_credit, "
            "COALESCE(a.opening_balance, 0.0) AS opening_balance, "
            "COALESCE(a.current_balance, 0.0) AS fallback_balance "
            "FROM accounts a LEFT JOIN ("
            "SELECT vi.account_id AS account_id, TOTAL(vi.debit) AS debit, "
            "TOTAL(vi.credit) AS credit FROM voucher_items vi "
            "JOIN vouchers v ON v.id = vi.voucher_id WHERE %1 GROUP BY vi.account_id) s "
            "ON s.account_id = a.id WHERE %2 AND (COALESCE(s.debit, 0.0) > 0 "
            "OR COALESCE(s.credit, 0.0) > 0 OR COALESCE(a.opening_balance, 0.0) <> 0 "
            "OR ABS(COALESCE(a.current_balance, 0.0)) > 0.001) "
            "ORDER BY %3a.code")
            .arg(lines, accounts, byType ? QStringLiteral("a.type, ") : QString());
    QList<AccountFigures> figures;
    for (const ResultRow& row : session.customSelect(sql, args))
        figures.append({row.text("account_code"), row.text("account_name"),
                        row.textOrNull("account_name_ar"), row.text("account_type"),
                        row.text("account_nature"), row.real("voucher_debit"),
                        row.real("voucher_credit"), row.real("opening_balance"),
                        row.real("fallback_balance")});
    return figures;
}

// Figures in whole units of the base currency, kept in doubles (every whole
// number up to 2^53 exactly), so that totals are exact sums of what is shown
// and two of them agree exactly when they show the same.
struct Units {
    int places = money::decimals;

    double of(double amount) const { return money::scaledWhole(amount, places); }
    double amount(double units) const { return units / std::pow(10.0, places); }
};

Units baseUnits(Session& session) {
    return {std::clamp(money::baseDecimalPlaces(session), 0, 9)};
}

// The account's amount in the direction where `credits` (or else debits)
// raise it; without counted lines, its stored balance's size.
double normalAmount(const AccountFigures& account, bool credits) {
    if (!account.active())
        return std::abs(account.fallback);
    return credits ? account.credit - account.debit : account.debit - account.credit;
}

ProfitLossEntry entryOf(const AccountFigures& account, double amount) {
    return {account.code, account.name, account.nameAr, amount};
}

} // namespace

TrialBalanceData TrialBalanceRepository::select(Session& session, const std::optional<QDate>& start,
                                                const std::optional<QDate>& end) {
    TrialBalanceData data;
    const Units units = baseUnits(session);
    double debitUnits = 0.0;
    double creditUnits = 0.0;
    for (const AccountFigures& account : selectAccountFigures(session, start, end, {}, false)) {
        // The opening balance plus the counted lines, on the side of the
        // account's nature; a negative value moves to the other column.
        const double net = units.of(account.debitsLessCredits());
        if (net == 0.0 && !account.active() && units.of(account.opening) == 0.0)
            continue;
        const bool onDebit = net >= 0;
        const double size = std::abs(net);
        TrialBalanceEntry entry{account.code, account.name, account.nameAr,
                                onDebit ? units.amount(size) : 0.0,
                                onDebit ? 0.0 : units.amount(size)};
        (onDebit ? debitUnits : creditUnits) += size;
        data.entries.append(entry);
    }
    data.totalDebit = units.amount(debitUnits);
    data.totalCredit = units.amount(creditUnits);
    data.isBalanced = debitUnits == creditUnits;
    return data;
}

QCoro::Task<TrialBalanceData> TrialBalanceRepository::getTrialBalance(std::optional<QDate> start,
                                                                      std::optional<QDate> end) {
    return m_db.run([start, end](Session& s) { return select(s, start, end); });
}

ProfitLossData ProfitLossRepository::select(Session& session, const std::optional<QDate>& start,
                                            const std::optional<QDate>& end) {
    ProfitLossData data;
    const QStringList types{QStringLiteral("revenue"), QStringLiteral("expense")};
    for (const AccountFigures& account : selectAccountFigures(session, start, end, types, true)) {
        if (account.type == QLatin1String("revenue")) {
            const double amount = normalAmount(account, true);
            data.revenues.append(entryOf(account, amount));
            data.totalRevenue += amount;
        } else {
            const double amount = normalAmount(account, false);
            data.expenses.append(entryOf(account, amount));
            data.totalExpenses += amount;
        }
    }
    data.netProfit = data.totalRevenue - data.totalExpenses;
    return data;
}

QCoro::Task<ProfitLossData> ProfitLossRepository::getProfitLoss(std::optional<QDate> start,
                                                                std::optional<QDate> end) {
    return m_db.run([start, end](Session& s) { return select(s, start, end); });
}

BalanceSheetData BalanceSheetRepository::select(Session& session,
                                                const std::optional<QDate>& asOf) {
    BalanceSheetData data;
    const Units units = baseUnits(session);
    double assets = 0.0;
    double liabilities = 0.0;
    double equity = 0.0;
    double revenue = 0.0;
    double expenses = 0.0;
    const QStringList types{QStringLiteral("asset"), QStringLiteral("liability"),
                            QStringLiteral("equity"), QStringLiteral("revenue"),
                            QStringLiteral("expense")};
    for (const AccountFigures& account : selectAccountFigures(session, {}, asOf, types, true)) {
        // The opening balance plus the counted lines, in the direction of
        // the account's type, not of its nature.
        const double net = units.of(account.debitsLessCredits());
        if (net == 0.0 && !account.active() && units.of(account.opening) == 0.0)
            continue;
        const QString& type = account.type;
        if (type == QLatin1String("asset")) {
            data.assets.append(entryOf(account, units.amount(net)));
            assets += net;
        } else if (type == QLatin1String("liability")) {
            data.liabilities.append(entryOf(account, units.amount(-net)));
            liabilities -= net;
        } else if (type == QLatin1String("equity")) {
            data.equity.append(entryOf(account, units.amount(-net)));
            equity -= net;
        } else if (type == QLatin1String("revenue")) {
            revenue -= net;
        } else {
            expenses += net;
        }
    }
    data.totalAssets = units.amount(assets);
    data.totalLiabilities = units.amount(liabilities);
    data.netIncome = units.amount(revenue - expenses);
    data.totalEquity = units.amount(equity + revenue - expenses);
    data.isBalanced = assets == liabilities + equity + revenue - expenses;
    return data;
}

QCoro::Task<BalanceSheetData> BalanceSheetRepository::getBalanceSheet(std::optional<QDate> asOf) {
    return m_db.run([asOf](Session& s) { return select(s, asOf); });
}
