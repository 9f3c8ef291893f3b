#include "features/reports/data/aging_repository.h"

#include "core/db/app_database.h"
#include "core/l10n/reading_name.h"
#include "core/utils/day_range.h"
#include "core/utils/money.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/voucher_status.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr qint64 daySeconds = 24 * 60 * 60;

// Per contact of the kind, the lines on the account of its vouchers that
// stand in the accounts (a reversed one with its reversal), summed by age (the bounds bound as ?2
// to ?4: 30, 60 and 90 periods back). The read starts from the account's lines (their index holds
// the amounts), then takes each line's voucher by id and its contact: CROSS JOIN keeps that order,
// where the planner would otherwise walk every approved voucher.
QString agingSql(const QString& kindColumn) {
    return QStringLiteral("SELECT %3 AS contact_name, "
                          "TOTAL(CASE WHEN v.voucher_date >= ?2 THEN vi.debit - vi.credit END) "
                          "AS bucket_current, "
                          "TOTAL(CASE WHEN v.voucher_date >= ?3 AND v.voucher_date < ?2 "
                          "THEN vi.debit - vi.credit END) AS bucket_31_60, "
                          "TOTAL(CASE WHEN v.voucher_date >= ?4 AND v.voucher_date < ?3 "
                          "THEN vi.debit - vi.credit END) AS bucket_61_90, "
                          "TOTAL(CASE WHEN v.voucher_date < ?4 THEN vi.debit - vi.credit END) "
                          "AS bucket_90_plus, "
                          "TOTAL(vi.debit - vi.credit) AS total_outstanding "
                          "FROM voucher_items vi "
                          "CROSS JOIN vouchers v ON v.id = vi.voucher_id AND v.status IN (%2) "
                          "CROSS JOIN contacts c ON c.id = v.contact_id "
                          "WHERE vi.account_id = ?1 AND c.%1 = 1 GROUP BY c.id")
        .arg(kindColumn, countedVoucherStatuses, readingNameSql(QStringLiteral("c")));
}

} // namespace

AgingReportData AgingRepository::select(Session& session, AgingType type, const QDate& today) {
    AgingReportData data;
    data.type = type;
    const bool receivables = type == AgingType::receivables;
    const auto account = AccountRepository::selectDefault(
        session,
        receivables ? AccountRepository::accountsReceivable : AccountRepository::accountsPayable);
    if (!account)
        return data;
    const qint64 midnight = dayStartSeconds(today);
    const SqlArgs args{toSql(account->id), toSql(midnight - 30 * daySeconds),
                       toSql(midnight - 60 * daySeconds), toSql(midnight - 90 * daySeconds)};
    const double sign = receivables ? 1.0 : -1.0;
    const QString kind =
        receivables ? QStringLiteral("is_customer") : QStringLiteral("is_supplier");
    // Each bucket in whole units of the base currency (kept in doubles, exact
    // up to 2^53), the row's total their sum, so a row's cells add up to its
    // total and a column's to its own.
    const int places = std::clamp(money::baseDecimalPlaces(session), 0, 9);
    const double scale = std::pow(10.0, places);
    struct Row {
        QString name;
        std::array<double, 4> buckets;
        double total = 0.0;
    };
    QList<Row> rows;
    for (const ResultRow& row : session.customSelect(agingSql(kind), args)) {
        Row units{row.text("contact_name"),
                  {money::scaledWhole(row.real("bucket_current") * sign, places),
                   money::scaledWhole(row.real("bucket_31_60") * sign, places),
                   money::scaledWhole(row.real("bucket_61_90") * sign, places),
                   money::scaledWhole(row.real("bucket_90_plus") * sign, places)}};
        for (const double bucket : units.buckets)
            units.total += bucket;
        // A customer in credit, a supplier who owes the business, or one
        // settled to the unit is not listed.
        if (units.total > 0)
            rows.append(units);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.total > b.total; });
    std::array<double, 4> columns{};
    double grand = 0.0;
    for (const Row& row : rows) {
        data.entries.append({row.name, row.buckets[0] / scale, row.buckets[1] / scale,
                             row.buckets[2] / scale, row.buckets[3] / scale, row.total / scale});
        for (std::size_t i = 0; i < columns.size(); ++i)
            columns[i] += row.buckets[i];
        grand += row.total;
    }
    data.totalCurrent = columns[0] / scale;
    data.total31To60 = columns[1] / scale;
    data.total61To90 = columns[2] / scale;
    data.total90Plus = columns[3] / scale;
    data.grandTotal = grand / scale;
    return data;
}

QCoro::Task<AgingReportData> AgingRepository::getAgingReport(AgingType type, QDate today) {
    return m_db.run([type, today](Session& s) { return select(s, type, today); });
}
