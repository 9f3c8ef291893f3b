#pragma once

#include "core/db/app_database.h"
#include "features/accounting/data/statement.h"

#include <QDate>
#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class HttpClient;

// A contact's balance: debits minus credits, and the digits of the currency
// it is counted in (the base currency's for a local balance).
struct ContactBalanceSummary {
    double balance = 0.0;
    int places = 2;
    // Whether the figure counts the contact's vouchers (the server's
    // statement, or local lines of the contact's vouchers): then 0 is the
    // balance, never a figure missing.
    bool counted = false;
};

// The server's statement of a contact.
struct ContactStatementResult {
    QList<StatementEntry> entries;
    double closingBalance = 0.0;
    double totalOwed = 0.0;
    double totalPaid = 0.0;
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

    // The lines of the contact's vouchers that stand in the accounts
    // (approved and posted ones, and a reversed one with its reversal), by
    // voucher date, within the days of `from` to `to` when given, with a
    // running balance from 0 summed in whole units of the base currency; a
    // line that cannot be read is listed as such and moves nothing.
    QCoro::Task<QList<StatementEntry>>
    getStatement(QString contactId, std::optional<QDate> from = {}, std::optional<QDate> to = {});
    // Debits minus credits of the same lines, every date, in whole units of
    // the base currency.
    QCoro::Task<ContactBalanceSummary> getBalance(QString contactId);
    // A digest of the contact's vouchers (each one's id, number, status and
    // server id), its stored balance and whether a change of its vouchers is
    // still out, read again after every write to vouchers, their lines,
    // contacts or the change queue: it changes when anything the page shows
    // of the contact's money does, and when the server has had the last of
    // the changes made here.
    std::unique_ptr<Watch<QString>> watchMoney(QString contactId);
    // Whether a change of one of the contact's vouchers made here is still
    // out (waiting, being sent, or to be sent again): the server's statement
    // does not hold it yet.
    QCoro::Task<bool> hasVoucherChangesOut(QString contactId);
    // GET "/contacts/<server id, else local id>/statement"; every failure of
    // the request or of the answer's shape reaches the caller.
    QCoro::Task<ContactStatementResult> getStatementFromApi(QString contactId,
                                                            std::optional<QDate> from = {},
                                                            std::optional<QDate> to = {});
    // The base currency's digits.
    QCoro::Task<int> moneyPlaces();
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
    static ContactBalanceSummary selectBalance(Session& session, const QString& contactId);
    static bool selectVoucherChangesOut(Session& session, const QString& contactId);
    // Reads the server's answer body; throws StatementFormatError.
    static ContactStatementResult parseStatementAnswer(const JsonValue& body);

private:
    AppDatabase& m_db;
    ClientSource m_client;
};
