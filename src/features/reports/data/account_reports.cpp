#include "features/reports/data/account_reports.h"

#include "core/db/app_database.h"
#include "core/utils/day_range.h"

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
    double fallback = 0.0;

    // Counted lines moved the account in the period.
    bool active() const { return debit > 0 || credit > 0; }
};

// The active leaf accounts (of `types` when given) with the sums of their
// lines on approved vouchers dated from the start of `start` to before the
// end of `end`, and their stored balance; only those with counted lines or a
// stored balance beyond a thousandth. The lines are summed per account from
// the account's index of lines, each voucher's status and date read from its
// own index, before the accounts are joined to them.
QList<AccountFigures> selectAccountFigures(Session& session, const std::optional<QDate>& start,
                                           const std::optional<QDate>& end,
                                           const QStringList& types, bool byType) {
    SqlArgs args;
    QString lines = QStringLiteral("v.status = 'approved'");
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
            "COALESCE(a.current_balance, 0.0) AS fallback_balance "
            "FROM accounts a LEFT JOIN ("
            "SELECT vi.account_id AS account_id, TOTAL(vi.debit) AS debit, "
            "TOTAL(vi.credit) AS credit FROM voucher_items vi "
            "JOIN vouchers v ON v.id = vi.voucher_id WHERE %1 GROUP BY vi.account_id) s "
            "ON s.account_id = a.id WHERE %2 AND (COALESCE(s.debit, 0.0) > 0 "
            "OR COALESCE(s.credit, 0.0) > 0 OR ABS(COALESCE(a.current_balance, 0.0)) > 0.001) "
            "ORDER BY %3a.code")
            .arg(lines, accounts, byType ? QStringLiteral("a.type, ") : QString());
    QList<AccountFigures> figures;
    for (const ResultRow& row : session.customSelect(sql, args))
        figures.append({row.text("account_code"), row.text("account_name"),
                        row.textOrNull("account_name_ar"), row.text("account_type"),
                        row.text("account_nature"), row.real("voucher_debit"),
                        row.real("voucher_credit"), row.real("fallback_balance")});
    return figures;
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
    for (const AccountFigures& account : selectAccountFigures(session, start, end, {}, false)) {
        const bool debitNature = account.nature == QLatin1String("debit");
        // With counted lines the balance is their difference on the side of
        // the account's nature, else its stored balance stands on that side;
        // a negative value moves to the other column.
        double value = account.fallback;
        if (account.active())
            value = debitNature ? account.debit - account.credit : account.credit - account.debit;
        const bool onDebit = debitNature == (value >= 0);
        TrialBalanceEntry entry{account.code, account.name, account.nameAr,
                                onDebit ? std::abs(value) : 0.0, onDebit ? 0.0 : std::abs(value)};
        data.totalDebit += entry.debit;
        data.totalCredit += entry.credit;
        data.entries.append(entry);
    }
    data.isBalanced = std::abs(data.totalDebit - data.totalCredit) < reportBalanceTolerance;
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
    double revenue = 0.0;
    double expenses = 0.0;
    double equity = 0.0;
    const QStringList types{QStringLiteral("asset"), QStringLiteral("liability"),
                            QStringLiteral("equity"), QStringLiteral("revenue"),
                            QStringLiteral("expense")};
    for (const AccountFigures& account : selectAccountFigures(session, {}, asOf, types, true)) {
        // The amounts go by the account's type, not by its nature.
        const QString& type = account.type;
        if (type == QLatin1String("asset")) {
            const double amount = normalAmount(account, false);
            data.assets.append(entryOf(account, amount));
            data.totalAssets += amount;
        } else if (type == QLatin1String("liability")) {
            const double amount = normalAmount(account, true);
            data.liabilities.append(entryOf(account, amount));
            data.totalLiabilities += amount;
        } else if (type == QLatin1String("equity")) {
            const double amount = normalAmount(account, true);
            data.equity.append(entryOf(account, amount));
            equity += amount;
        } else if (type == QLatin1String("revenue")) {
            revenue += normalAmount(account, true);
        } else {
            expenses += normalAmount(account, false);
        }
    }
    data.netIncome = revenue - expenses;
    data.totalEquity = equity + data.netIncome;
    data.isBalanced = std::abs(data.totalAssets - (data.totalLiabilities + data.totalEquity)) <
                      reportBalanceTolerance;
    return data;
}

QCoro::Task<BalanceSheetData> BalanceSheetRepository::getBalanceSheet(std::optional<QDate> asOf) {
    return m_db.run([asOf](Session& s) { return select(s, asOf); });
}
