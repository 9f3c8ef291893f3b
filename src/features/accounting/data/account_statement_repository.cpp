/*
 * Builds an account's statement from the local voucher lines, with the tenant server as the
 * fallback for a period that has none. statement() runs the first-page read as a database job and
 * goes on to the HTTP request and the JSON parsing only when that read returns nothing. Later
 * pages come through statementPage(), which needs the cursor left by the page before. The paged
 * and unpaged reads share one FROM/WHERE text and one counting rule, so they agree on which
 * postings count and on the sign of the balance.
 */
#include "features/accounting/data/account_statement_repository.h"

#include "core/api/endpoints.h"
#include "core/api/http_client.h"
#include "core/data/repository_support.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"
#include "features/accounting/data/statement_json.h"
#include "features/accounting/data/voucher_status.h"

using namespace statement_json;

namespace {

// An account's postings: its lines, then their vouchers by id, each read
// from an index that holds what the sums and the order need.
const QString postingsFrom =
    QStringLiteral("FROM voucher_items i JOIN vouchers v ON v.id = i.voucher_id "
                   "WHERE i.account_id = ?1 AND v.status IN (") +
    countedVoucherStatuses + QStringLiteral(")");

// Ends inside the WHERE clause of postingsFrom, with the account as ?1 and no dates or order; the
// period is handed to selectStatementLines separately.
const QString statementSql =
    QStringLiteral("SELECT v.voucher_date AS date, v.voucher_number AS number, v.type AS type, "
                   "v.description AS voucher_description, i.description AS line_description, "
                   "i.debit AS debit, i.credit AS credit ") +
    postingsFrom;

// The account's statement counts in the base currency's digits, its balance
// rising on the side of the account's nature, as its stored balance does.
StatementCounting countingOf(Session& session, const QString& accountId) {
    const SqlValue nature =
        session.scalar(QStringLiteral("SELECT nature FROM accounts WHERE id = ?1"), {accountId});
    // Only the exact text "credit" turns the balance round; a null nature counts on the debit
    // side. Debits of 100 and credits of 30 give 70 for a debit account and -70 for a credit one.
    return StatementCounting::inBase(session, !isNull(nature) &&
                                                  sqlToText(nature) == QLatin1String("credit"));
}

// The amounts are set here, after statementLine has read the rest of the line, with 0 as the
// fallback for each.
StatementEntry serverEntry(const JsonValue& line) {
    StatementEntry entry = statementLine(line);
    entry.debit = numberAt(line, QStringLiteral("debit"), 0.0);
    entry.credit = numberAt(line, QStringLiteral("credit"), 0.0);
    return entry;
}

} // namespace

AccountStatementRepository::AccountStatementRepository(AppDatabase& db, ClientSource client)
    : m_db(db)
    , m_client(std::move(client)) {}

QList<StatementEntry> AccountStatementRepository::selectStatement(Session& session,
                                                                  const QString& accountId,
                                                                  const std::optional<QDate>& from,
                                                                  const std::optional<QDate>& to) {
    return selectStatementLines(session, statementSql, {accountId}, from, to,
                                countingOf(session, accountId));
}

std::optional<AccountStatementResult>
AccountStatementRepository::selectFirstPage(Session& session, const QString& accountId,
                                            const std::optional<QDate>& from,
                                            const std::optional<QDate>& to) {
    // Kept for the whole function: the page's running balances and the totals below must use the
    // same digits and the same side.
    const StatementCounting counting = countingOf(session, accountId);
    StatementSums sums;
    // No cursor means the page starts at the first posting. The sums cover the whole period, not
    // just the pageSize entries returned.
    StatementPage page = selectStatementPage(session, postingsFrom, {accountId}, from, to, counting,
                                             std::nullopt, pageSize, &sums);
    // This empty optional, not an empty result, is what sends statement() on to the server.
    if (sums.lines == 0)
        return std::nullopt;
    AccountStatementResult result;
    result.entries = std::move(page.entries);
    result.next = page.next;
    // The sums are whole units until here. With 2 places, debits of 10000 and credits of 2500
    // become 100.00 and 25.00, and the closing balance of a debit account 75.00.
    result.totalDebit = money::fromUnits(sums.debit, counting.places);
    result.totalCredit = money::fromUnits(sums.credit, counting.places);
    // The last running balance of the whole statement.
    result.closingBalance =
        money::fromUnits(counting.movement(sums.debit, sums.credit), counting.places);
    return result;
}

StatementPage AccountStatementRepository::selectPage(Session& session, const QString& accountId,
                                                     const std::optional<QDate>& from,
                                                     const std::optional<QDate>& to,
                                                     const StatementCursor& after) {
    // Asks for no sums, as the totals come with the first page. The account and period must be
    // those the cursor was made with, or it would mark a place in another list.
    return selectStatementPage(session, postingsFrom, {accountId}, from, to,
                               countingOf(session, accountId), after, pageSize);
}

AccountStatementResult AccountStatementRepository::parseStatementAnswer(const JsonValue& body) {
    const JsonValue data = statementData(body);
    AccountStatementResult result;
    for (const JsonValue& line : data[QStringLiteral("entries")].toArray())
        result.entries.append(serverEntry(line));
    // Unlike a local statement, the server's may open at a balance other than 0. Its `next` stays
    // unset, so all its entries arrive as one page.
    result.openingBalance = numberAt(data, QStringLiteral("opening_balance"), 0.0);
    result.closingBalance = numberAt(data, QStringLiteral("closing_balance"), 0.0);
    result.totalDebit = numberAt(data, QStringLiteral("total_debit"), 0.0);
    result.totalCredit = numberAt(data, QStringLiteral("total_credit"), 0.0);
    const JsonValue account = data[QStringLiteral("account")];
    result.accountName = textAt(account, QStringLiteral("name"));
    result.accountCode = textAt(account, QStringLiteral("code"));
    result.accountType = textAt(account, QStringLiteral("type"));
    result.accountNature = textAt(account, QStringLiteral("nature"));
    return result;
}

QCoro::Task<StatementPage> AccountStatementRepository::statementPage(
    QString accountId, std::optional<StatementDateRange> range, StatementCursor after) {
    const std::optional<QDate> from = range ? std::optional(range->start) : std::nullopt;
    const std::optional<QDate> to = range ? std::optional(range->end) : std::nullopt;
    // The job holds its own copies of the arguments and calls a static function, so it needs
    // nothing from the repository object while it runs.
    return m_db.run([accountId, from, to, after](Session& s) {
        return selectPage(s, accountId, from, to, after);
    });
}

QCoro::Task<QList<StatementEntry>>
AccountStatementRepository::getStatementLocal(QString accountId, std::optional<QDate> from,
                                              std::optional<QDate> to) {
    return m_db.run(
        [accountId, from, to](Session& s) { return selectStatement(s, accountId, from, to); });
}

QCoro::Task<AccountStatementResult>
AccountStatementRepository::getStatementFromApi(QString accountId, std::optional<QDate> from,
                                                std::optional<QDate> to) {
    // Taken before the wait: the repository may be gone when the id is read.
    const ClientSource clientOf = m_client;
    auto resolving = m_db.run([accountId](Session& s) {
        return *serverIdOrLocal(s, QStringLiteral("accounts"), accountId);
    });
    const QString serverId = co_await std::move(resolving);
    // Asked for only after the id is read, so a sign-in during that wait is respected. The local
    // shared pointer then keeps the client alive until the response arrives.
    const std::shared_ptr<HttpClient> client = clientOf ? clientOf() : nullptr;
    // Reached both when no source was set and when the source has no client; statement() turns
    // this into its empty result.
    if (!client)
        throw std::runtime_error("no tenant client");
    auto request = client->get(Endpoints::accountStatement(serverId), rangeQuery(from, to));
    const HttpResponse response = co_await std::move(request);
    co_return parseStatementAnswer(answerBody(response));
}

QCoro::Task<AccountStatementResult>
AccountStatementRepository::statement(QString accountId, std::optional<StatementDateRange> range) {
    const std::optional<QDate> from = range ? std::optional(range->start) : std::nullopt;
    const std::optional<QDate> to = range ? std::optional(range->end) : std::nullopt;
    // Awaited outside the try below, so a failed database read reaches the caller instead of being
    // taken for an empty period.
    auto reading = m_db.run(
        [accountId, from, to](Session& s) { return selectFirstPage(s, accountId, from, to); });
    std::optional<AccountStatementResult> local = co_await std::move(reading);
    // A single local posting in the period is enough to answer from here; local and server entries
    // are never merged.
    if (local)
        co_return std::move(*local);
    try {
        auto asking = getStatementFromApi(accountId, from, to);
        AccountStatementResult result = co_await std::move(asking);
        co_return result;
    } catch (const std::exception& error) {
        qCDebug(lcApi) << "account statement from the server failed:" << error.what();
    }
    co_return AccountStatementResult{};
}
