#pragma once

#include "core/db/session.h"
#include "core/utils/day_range.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// What every statement shares, a contact's as an account's: its lines, its
// period, the failure of a server's answer and the reading of local lines.

// One line of a contact's or an account's statement.
struct StatementEntry {
    QDateTime date;
    QString voucherNumber;
    QString description;
    double debit = 0.0;
    double credit = 0.0;
    // The running balance after this line.
    double balance = 0.0;
    // False for a stored line whose amounts cannot be read (beyond the
    // largest amount kept): shown as such, left out of the balance and the
    // sums, the rest of the statement standing.
    bool readable = true;
    QString voucherType;
    // Set only on lines of the server's contact statement: "invoice",
    // "payment" or the empty text, and the line's amount.
    std::optional<QString> effect;
    std::optional<double> effectAmount;

    bool operator==(const StatementEntry&) const = default;
};

// Calendar days, both included.
using StatementDateRange = DayRange;

// The server's statement answer does not have the expected shape.
class StatementFormatError : public std::runtime_error {
public:
    explicit StatementFormatError(const QString& what)
        : std::runtime_error(what.toStdString()) {}
};

// Where a line stands in a statement's order: its voucher's date, then the
// line's row, so the lines of one moment keep the order they were stored in.
struct StatementCursor {
    QDateTime date;
    qint64 line = 0;

    bool operator==(const StatementCursor&) const = default;
};

// Some of a statement's local lines, in order, and where the lines after
// them start; none when they are the last.
struct StatementPage {
    QList<StatementEntry> entries;
    std::optional<StatementCursor> next;

    bool operator==(const StatementPage&) const = default;
};

// How a local statement counts: in whole units of the base currency (its
// digits, `places`), its balance rising with debits, or with credits for an
// account of credit nature.
struct StatementCounting {
    int places = 2;
    bool creditsRaise = false;

    // The base currency's digits read in the caller's session.
    static StatementCounting inBase(Session& session, bool creditsRaise = false);
    // The balance a line moves, in whole units.
    qint64 movement(qint64 debit, qint64 credit) const {
        return creditsRaise ? credit - debit : debit - credit;
    }
    bool operator==(const StatementCounting&) const = default;
};

// The sums of a statement's readable lines, in whole units of its counting;
// `lines` counts every line.
struct StatementSums {
    qint64 lines = 0;
    qint64 debit = 0;
    qint64 credit = 0;

    // Debits less credits.
    qint64 balance() const { return debit - credit; }
    bool operator==(const StatementSums&) const = default;
};

// The statement lines `sql` selects (voucher date, number, type, voucher
// description, line description, debit, credit; its WHERE clause last, on
// vouchers as "v") within the days of `from` to `to`, by voucher date, with a
// running balance from 0 summed in whole units of `counting`.
QList<StatementEntry> selectStatementLines(Session& session, QString sql, SqlArgs args,
                                           const std::optional<QDate>& from,
                                           const std::optional<QDate>& to,
                                           const StatementCounting& counting);

// Paged reads of the lines `linesFrom` names: its FROM and WHERE clauses, with
// vouchers as "v" and their lines as "i", bound to `args`; within the days of
// `from` to `to`, by voucher date and line.

// The sums of those lines, of all of them or of those up to and including
// `through`.
StatementSums selectStatementSums(Session& session, const QString& linesFrom, SqlArgs args,
                                  const std::optional<QDate>& from, const std::optional<QDate>& to,
                                  const StatementCounting& counting,
                                  const std::optional<StatementCursor>& through = {});
// At most `limit` of those lines after `after` (from the first when none),
// the running balance carried on from the sum of the lines before them;
// `every`, when given, receives the sums of all the lines.
StatementPage selectStatementPage(Session& session, const QString& linesFrom, SqlArgs args,
                                  const std::optional<QDate>& from, const std::optional<QDate>& to,
                                  const StatementCounting& counting,
                                  const std::optional<StatementCursor>& after, int limit,
                                  StatementSums* every = nullptr);
