#pragma once

#include "core/db/app_database.h"
#include "core/utils/ordered_json.h"
#include "features/accounting/data/statement.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class HttpClient;

// An account's statement: its postings with running balances, the totals
// and, from the server, the account's texts.
struct AccountStatementResult {
    QList<StatementEntry> entries;
    double openingBalance = 0.0;
    double closingBalance = 0.0;
    double totalDebit = 0.0;
    double totalCredit = 0.0;
    QString accountName;
    QString accountCode;
    QString accountType;
    QString accountNature;

    bool operator==(const AccountStatementResult&) const = default;
};

// An account's statement from the local vouchers, or from the tenant server
// when the period holds no local posting. The tenant client is taken when a
// request is sent, so a new sign-in is always used.
class AccountStatementRepository {
public:
    using ClientSource = std::function<std::shared_ptr<HttpClient>()>;

    AccountStatementRepository(AppDatabase& db, ClientSource client);

    // The account's lines on approved, posted and reversed vouchers (a
    // reversed voucher and its reversal both count, so the closing balance
    // agrees with the account), by voucher date, within the days of `from` to
    // `to` when given; the running balance is debits less credits from 0,
    // whatever the account's nature, summed in whole smallest units.
    QCoro::Task<QList<StatementEntry>> getStatementLocal(QString accountId,
                                                         std::optional<QDate> from = {},
                                                         std::optional<QDate> to = {});
    // GET "/accounts/<server id, else local id>/statement"; every failure of
    // the request or of the answer's shape reaches the caller.
    QCoro::Task<AccountStatementResult> getStatementFromApi(QString accountId,
                                                            std::optional<QDate> from = {},
                                                            std::optional<QDate> to = {});
    // The local statement with its totals when it has lines, else the
    // server's; the empty result when that fails.
    QCoro::Task<AccountStatementResult> statement(QString accountId,
                                                  std::optional<StatementDateRange> range = {});

    // Session form, for the benchmark.
    static QList<StatementEntry> selectStatement(Session& session, const QString& accountId,
                                                 const std::optional<QDate>& from,
                                                 const std::optional<QDate>& to);
    // Reads the server's answer body; throws StatementFormatError.
    static AccountStatementResult parseStatementAnswer(const JsonValue& body);
    // The statement of local entries: opening 0, closing the last balance.
    static AccountStatementResult localResult(const QList<StatementEntry>& entries);

private:
    AppDatabase& m_db;
    ClientSource m_client;
};
