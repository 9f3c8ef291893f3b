#include "features/accounting/data/statement.h"

#include "core/data/repository_support.h"
#include "core/utils/money.h"

QList<StatementEntry> selectStatementLines(Session& session, QString sql, SqlArgs args,
                                           const std::optional<QDate>& from,
                                           const std::optional<QDate>& to) {
    if (from) {
        args << toSql(from->startOfDay());
        sql += QStringLiteral(" AND v.voucher_date >= ?%1").arg(args.size());
    }
    if (to) {
        // The whole of the last day: before the midnight that ends it.
        args << toSql(to->addDays(1).startOfDay());
        sql += QStringLiteral(" AND v.voucher_date < ?%1").arg(args.size());
    }
    sql += QStringLiteral(" ORDER BY v.voucher_date ASC");

    QList<StatementEntry> entries;
    qint64 running = 0;
    // Columns by position, in the order the declaration gives.
    for (const ResultRow& row : session.customSelect(sql, args)) {
        const QList<SqlValue>& v = row.values();
        StatementEntry entry;
        entry.date = sqlToDateTime(v[0]);
        entry.voucherNumber = sqlToText(v[1]);
        entry.voucherType = sqlToText(v[2]);
        entry.description = sqlToText(v[4]);
        if (entry.description.isEmpty())
            entry.description = sqlToText(v[3]);
        entry.debit = sqlToReal(v[5]);
        entry.credit = sqlToReal(v[6]);
        running += money::toUnits(entry.debit) - money::toUnits(entry.credit);
        entry.balance = money::fromUnits(running);
        entries.append(std::move(entry));
    }
    return entries;
}
