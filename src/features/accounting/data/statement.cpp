#include "features/accounting/data/statement.h"

#include "core/data/repository_support.h"
#include "core/db/text_search.h"
#include "core/utils/money.h"

#include <algorithm>
#include <cmath>

namespace {

// The lines' order: by voucher date, the lines of one moment as they were
// stored.
const QString lineOrder = QStringLiteral(" ORDER BY v.voucher_date ASC, i.rowid ASC");

// Keeps the lines of `sql` to the days of `from` to `to`.
void addRange(QString& sql, SqlArgs& args, const std::optional<QDate>& from,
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
}

// Keeps the lines of `sql` to those before (`comparison` "<="), or after
// (">"), the line at `cursor`.
void addCursor(QString& sql, SqlArgs& args, const StatementCursor& cursor,
               QLatin1StringView comparison) {
    args << toSql(cursor.date) << toSql(cursor.line);
    sql += QStringLiteral(" AND (v.voucher_date, i.rowid) %1 (?%2, ?%3)")
               .arg(comparison)
               .arg(args.size() - 1)
               .arg(args.size());
}

// A line both of whose amounts the money helper keeps, in SQL.
QString readableLine() {
    return QStringLiteral("(ABS(i.debit) <= %1 AND ABS(i.credit) <= %1)")
        .arg(QString::number(money::largestAmount, 'f', 1));
}

// The amount in `column` as money::toUnits gives it at `places` digits, in
// SQL: scaled to whole units, moved a few units in the last place toward the
// typed decimal (4 × the double's epsilon, 2^-50, of the scaled amount, at
// least of 1), then rounded half away from zero; 0 on a line that cannot be
// read. Summing these in the statement keeps its sums to the units the
// running balance adds line by line.
QString wholeUnits(const QString& column, int places) {
    const QString scale = QString::number(std::pow(10.0, places), 'f', 1);
    return QStringLiteral(
               "(CASE WHEN %3 THEN CAST(ROUND(%1 * %2 + (CASE WHEN %1 < 0 THEN -1.0 "
               "ELSE 1.0 END) * MAX(1.0, ABS(%1 * %2)) / 1125899906842624.0) AS INTEGER) "
               "ELSE 0 END)")
        .arg(column, scale, readableLine());
}

// The line of a row of selectStatementLines's columns, the running balance
// moved on by it unless its amounts cannot be read.
StatementEntry entryOf(const QList<SqlValue>& v, qint64& running,
                       const StatementCounting& counting) {
    StatementEntry entry;
    entry.date = sqlToDateTime(v[0]);
    entry.voucherNumber = sqlToText(v[1]);
    entry.voucherType = sqlToText(v[2]);
    entry.description = sqlToText(v[4]);
    if (entry.description.isEmpty())
        entry.description = sqlToText(v[3]);
    entry.debit = sqlToReal(v[5]);
    entry.credit = sqlToReal(v[6]);
    entry.readable = money::inRange(entry.debit) && money::inRange(entry.credit);
    if (entry.readable)
        running += counting.movement(money::toUnits(entry.debit, counting.places),
                                     money::toUnits(entry.credit, counting.places));
    entry.balance = money::fromUnits(running, counting.places);
    return entry;
}

} // namespace

StatementCounting StatementCounting::inBase(Session& session, bool creditsRaise) {
    // Up to six digits: the units of the largest amount kept, 10^18, still
    // fit a 64-bit sum.
    return {std::clamp(money::baseDecimalPlaces(session), 0, 6), creditsRaise};
}

QList<StatementEntry> selectStatementLines(Session& session, QString sql, SqlArgs args,
                                           const std::optional<QDate>& from,
                                           const std::optional<QDate>& to,
                                           const StatementCounting& counting) {
    addRange(sql, args, from, to);
    sql += lineOrder;

    QList<StatementEntry> entries;
    qint64 running = 0;
    // Columns by position, in the order the declaration gives.
    for (const ResultRow& row : session.customSelect(sql, args))
        entries.append(entryOf(row.values(), running, counting));
    return entries;
}

StatementSums selectStatementSums(Session& session, const QString& linesFrom, SqlArgs args,
                                  const std::optional<QDate>& from, const std::optional<QDate>& to,
                                  const StatementCounting& counting,
                                  const std::optional<StatementCursor>& through) {
    QString sql = QStringLiteral("SELECT COUNT(*) AS lines, COALESCE(SUM(%1), 0) AS debit, "
                                 "COALESCE(SUM(%2), 0) AS credit ")
                      .arg(wholeUnits(QStringLiteral("i.debit"), counting.places),
                           wholeUnits(QStringLiteral("i.credit"), counting.places)) +
                  linesFrom;
    addRange(sql, args, from, to);
    if (through)
        addCursor(sql, args, *through, QLatin1StringView("<="));
    const QList<SqlValue> v = session.customSelect(sql, args).first().values();
    return {sqlToInteger(v[0]), sqlToInteger(v[1]), sqlToInteger(v[2])};
}

StatementPage selectStatementPage(Session& session, const QString& linesFrom, SqlArgs args,
                                  const std::optional<QDate>& from, const std::optional<QDate>& to,
                                  const StatementCounting& counting,
                                  const std::optional<StatementCursor>& after, int limit,
                                  StatementSums* every) {
    // One walk of the indexes alone (each line's amounts, its voucher's date
    // and status), in no order, sums the lines up to the cursor (and, when
    // asked, all of them) and keeps the first lines after it, one more than
    // the page to tell whether lines follow it; then only those are read
    // whole. Each line's voucher is looked up once and nothing is sorted,
    // where summing the lines before the cursor and choosing the page in two
    // statements looked up each twice and sorted every line after the cursor.
    QString walk = QStringLiteral("SELECT i.rowid, v.voucher_date, %1, %2")
                       .arg(wholeUnits(QStringLiteral("i.debit"), counting.places),
                            wholeUnits(QStringLiteral("i.credit"), counting.places));
    SqlArgs walkArgs = args;
    if (after) {
        walkArgs << toSql(after->date) << toSql(after->line);
        walk += QStringLiteral(", (v.voucher_date, i.rowid) <= (?%1, ?%2)")
                    .arg(walkArgs.size() - 1)
                    .arg(walkArgs.size());
    }
    walk += QLatin1Char(' ') + linesFrom;
    addRange(walk, walkArgs, from, to);
    StatementSums all;
    StatementSums before;
    // The lines after the cursor met so far that may open the page, as
    // (voucher date, rowid): a heap whose top is the latest of them.
    std::vector<std::pair<qint64, qint64>> first;
    const size_t kept = size_t(limit) + 1;
    session.customSelectEach(walk, walkArgs, [&](const SqlValue* v) {
        const qint64 debit = sqlToInteger(v[2]);
        const qint64 credit = sqlToInteger(v[3]);
        all = {all.lines + 1, all.debit + debit, all.credit + credit};
        if (after && sqlToInteger(v[4]) != 0) {
            before = {before.lines + 1, before.debit + debit, before.credit + credit};
            return;
        }
        const std::pair<qint64, qint64> line{sqlToInteger(v[1]), sqlToInteger(v[0])};
        if (first.size() < kept) {
            first.push_back(line);
            std::push_heap(first.begin(), first.end());
        } else if (line < first.front()) {
            std::pop_heap(first.begin(), first.end());
            first.back() = line;
            std::push_heap(first.begin(), first.end());
        }
    });
    if (every)
        *every = all;
    qint64 running = counting.movement(before.debit, before.credit);
    QList<qint64> chosen;
    chosen.reserve(qsizetype(first.size()));
    for (const auto& line : first)
        chosen.append(line.second);

    StatementPage page;
    if (chosen.isEmpty())
        return page;
    const QString sql =
        QStringLiteral("SELECT v.voucher_date AS date, v.voucher_number AS number, v.type AS type, "
                       "v.description AS voucher_description, i.description AS line_description, "
                       "i.debit AS debit, i.credit AS credit, i.rowid AS line "
                       "FROM voucher_items i JOIN vouchers v ON v.id = i.voucher_id "
                       "WHERE i.rowid IN (SELECT value FROM json_each(?1))") +
        lineOrder;
    const QList<ResultRow> rows = session.customSelect(sql, {rowidArray(chosen)});
    for (const ResultRow& row : rows) {
        if (page.entries.size() == limit) {
            const StatementEntry& last = page.entries.last();
            page.next = StatementCursor{last.date, sqlToInteger(rows[limit - 1].values()[7])};
            break;
        }
        page.entries.append(entryOf(row.values(), running, counting));
    }
    return page;
}
