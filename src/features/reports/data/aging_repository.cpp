#include "features/reports/data/aging_repository.h"

#include "core/db/app_database.h"
#include "core/utils/day_range.h"
#include "features/accounting/data/account_repository.h"

namespace {

constexpr qint64 daySeconds = 24 * 60 * 60;

// Per contact of the kind, the lines of its approved vouchers on the
// account, summed by age (the bounds bound as ?2 to ?4: 30, 60 and 90 periods
// back). The read starts from the account's lines (their index holds the
// amounts), then takes each line's voucher by id and its contact: CROSS JOIN
// keeps that order, where the planner would otherwise walk every approved
// voucher.
QString agingSql(const QString& kindColumn) {
    return QStringLiteral(
               "SELECT c.name AS contact_name, "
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
               "CROSS JOIN vouchers v ON v.id = vi.voucher_id AND v.status = 'approved' "
               "CROSS JOIN contacts c ON c.id = v.contact_id "
               "WHERE vi.account_id = ?1 AND c.%1 = 1 GROUP BY c.id "
               "HAVING ABS(total_outstanding) > 0.01 ORDER BY ABS(total_outstanding) DESC")
        .arg(kindColumn);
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
    for (const ResultRow& row : session.customSelect(agingSql(kind), args)) {
        const double total = row.real("total_outstanding") * sign;
        // A customer in credit, or a supplier who owes the business, is not listed.
        if (total <= 0.01)
            continue;
        const AgingEntry entry{row.text("contact_name"),          row.real("bucket_current") * sign,
                               row.real("bucket_31_60") * sign,   row.real("bucket_61_90") * sign,
                               row.real("bucket_90_plus") * sign, total};
        data.totalCurrent += entry.current;
        data.total31To60 += entry.days31To60;
        data.total61To90 += entry.days61To90;
        data.total90Plus += entry.days90Plus;
        data.grandTotal += entry.total;
        data.entries.append(entry);
    }
    return data;
}

QCoro::Task<AgingReportData> AgingRepository::getAgingReport(AgingType type, QDate today) {
    return m_db.run([type, today](Session& s) { return select(s, type, today); });
}
