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
// and, from the server, the account's texts. A local statement holds its
// first page of postings, and where the next page starts while more follow.
struct AccountStatementResult {
    QList<StatementEntry> entries;
    std::optional<StatementCursor> next;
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
    // `to` when given; the running balance starts from 0 and rises on the
    // side of the account's nature (debits less credits, or credits less
    // debits for a credit-nature account), as its stored balance does, summed
    // in whole units of the base currency. A line that cannot be read is
    // listed as such and moves nothing.
    QCoro::Task<QList<StatementEntry>> getStatementLocal(QString accountId,
                                                         std::optional<QDate> from = {},
                                                         std::optional<QDate> to = {});
    // GET "/accounts/<server id, else local id>/statement"; every failure of
    // the request or of the answer's shape reaches the caller.
    QCoro::Task<AccountStatementResult> getStatementFromApi(QString accountId,
                                                            std::optional<QDate> from = {},
                                                            std::optional<QDate> to = {});
    // Postings a page of the local statement holds.
    static constexpr int pageSize = 50;

    // The local statement when the period holds postings: its totals over
    // all of them and its first page; else the server's, the empty result
    // when that fails.
    QCoro::Task<AccountStatementResult> statement(QString accountId,
                                                  std::optional<StatementDateRange> range = {});
    // The page of the local statement after `after`, its running balance
    // carried on from the sum of the postings before it.
    QCoro::Task<StatementPage> statementPage(QString accountId,
                                             std::optional<StatementDateRange> range,
                                             StatementCursor after);

    // Session form, for the benchmark.
    static QList<StatementEntry> selectStatement(Session& session, const QString& accountId,
                                                 const std::optional<QDate>& from,
                                                 const std::optional<QDate>& to);
    // The local statement's totals and first page (opening 0, as the
    // running balance starts from 0; the closing balance is the last running
    // balance), or none when the period holds no posting; for the benchmark
    // too.
    static std::optional<AccountStatementResult> selectFirstPage(Session& session,
                                                                 const QString& accountId,
                                                                 const std::optional<QDate>& from,
                                                                 const std::optional<QDate>& to);
    static StatementPage selectPage(Session& session, const QString& accountId,
                                    const std::optional<QDate>& from,
                                    const std::optional<QDate>& to, const StatementCursor& after);
    // Reads the server's answer body; throws StatementFormatError.
    static AccountStatementResult parseStatementAnswer(const JsonValue& body);

private:
    AppDatabase& m_db;
    ClientSource m_client;
};
