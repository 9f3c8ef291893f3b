#pragma once

#include "core/db/app_database.h"
#include "core/utils/day_range.h"

#include <QDate>
#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class HttpClient;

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

// A contact's balance: debits minus credits.
struct ContactBalanceSummary {
    double balance = 0.0;
};

// The server's statement of a contact.
struct ContactStatementResult {
    QList<StatementEntry> entries;
    double closingBalance = 0.0;
    double totalOwed = 0.0;
    double totalPaid = 0.0;
};

// Calendar days, both included.
using StatementDateRange = DayRange;

// The server's statement answer does not have the expected shape.
class StatementFormatError : public std::runtime_error {
public:
    explicit StatementFormatError(const QString& what)
        : std::runtime_error(what.toStdString()) {}
};

// A contact's statement, balance and documents, from the local vouchers and
// orders, and the server's statement. The tenant client is taken when a
// request is sent, so a new sign-in is always used.
class ContactStatementRepository {
public:
    using ClientSource = std::function<std::shared_ptr<HttpClient>()>;

    // Purchase orders a supplier's list shows at most.
    static constexpr int purchaseOrderLimit = 50;

    ContactStatementRepository(AppDatabase& db, ClientSource client);

    // The lines of the contact's approved and posted vouchers, by voucher date,
    // within the days of `from` to `to` when given, with a running balance
    // from 0 summed in whole smallest units.
    QCoro::Task<QList<StatementEntry>>
    getStatement(QString contactId, std::optional<QDate> from = {}, std::optional<QDate> to = {});
    // Debits minus credits of the same lines, every date.
    QCoro::Task<ContactBalanceSummary> getBalance(QString contactId);
    // GET "/contacts/<server id, else local id>/statement"; every failure of
    // the request or of the answer's shape reaches the caller.
    QCoro::Task<ContactStatementResult> getStatementFromApi(QString contactId,
                                                            std::optional<QDate> from = {},
                                                            std::optional<QDate> to = {});
    // The contact's server id, or the given id when it has none.
    QCoro::Task<QString> resolveContactServerId(QString contactId);
    // The contact's sales orders, newest first.
    QCoro::Task<QList<Order>> getOrdersForContact(QString contactId);
    // The supplier's newest purchase orders by creation, at most purchaseOrderLimit.
    QCoro::Task<QList<PurchaseOrder>> getPurchaseOrdersForSupplier(QString supplierId);

    // Session forms, for the benchmarks and callers with their own session.
    static QList<StatementEntry> selectStatement(Session& session, const QString& contactId,
                                                 const std::optional<QDate>& from,
                                                 const std::optional<QDate>& to);
    // The statement lines `sql` selects (voucher date, number, type, voucher
    // description, line description, debit, credit; its WHERE clause last)
    // within the days of `from` to `to`, by voucher date, with a running
    // balance from 0 summed in whole smallest units.
    static QList<StatementEntry> selectLines(Session& session, QString sql, SqlArgs args,
                                             const std::optional<QDate>& from,
                                             const std::optional<QDate>& to);
    static ContactBalanceSummary selectBalance(Session& session, const QString& contactId);
    // Reads the server's answer body; throws StatementFormatError.
    static ContactStatementResult parseStatementAnswer(const JsonValue& body);

private:
    AppDatabase& m_db;
    ClientSource m_client;
};
