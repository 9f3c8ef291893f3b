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

// The statement lines `sql` selects (voucher date, number, type, voucher
// description, line description, debit, credit; its WHERE clause last, on
// vouchers as "v") within the days of `from` to `to`, by voucher date, with a
// running balance from 0 summed in whole smallest units.
QList<StatementEntry> selectStatementLines(Session& session, QString sql, SqlArgs args,
                                           const std::optional<QDate>& from,
                                           const std::optional<QDate>& to);
