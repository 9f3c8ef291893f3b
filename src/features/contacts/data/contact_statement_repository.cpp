/*
 * Answers what a contact owes or is owed, from two sources. Locally, linesFrom picks the voucher
 * lines that count, countingOf decides which side raises the balance, and the statement and
 * balance are both computed from those two, so they agree on which lines belong. From the server,
 * getStatementFromApi first resolves the contact's server id, then takes a client, sends the
 * request and parses the answer into the same entry type. The select functions work in a session
 * the caller holds, and the task functions wrap them in a database run.
 */
#include "features/contacts/data/contact_statement_repository.h"

#include "features/accounting/data/statement_json.h"
#include "features/accounting/data/voucher_status.h"

#include "core/api/endpoints.h"
#include "core/api/http_client.h"
#include "core/data/repository_support.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"
#include "core/utils/ordered_json.h"

using namespace statement_json;

namespace {

// The contact's lines: those of its vouchers that stand in the accounts, on
// the accounts that hold what a party owes or is owed (receivables and
// payables, by role or sub-type). A receipt's other side, the cash it came
// into, is no line of the contact's: each voucher shows once, by what it
// moved on the contact's account.
QString linesFrom() {
    // Each line's account is read by its key: the chart is never read whole.
    return QStringLiteral("FROM vouchers v JOIN voucher_items i ON i.voucher_id = v.id "
                          "JOIN accounts a ON a.id = i.account_id "
                          "WHERE v.contact_id = ?1 AND (a.default_for IN ('accounts_receivable', "
                          "'accounts_payable') OR a.sub_type IN ('asset_receivable', "
                          "'liability_payable')) AND v.status IN (") +
           countedVoucherStatuses + QLatin1Char(')');
}

// How the contact's statement counts: a supplier's (one that is no
// customer) rises with credits, what is owed to it, as the server's does.
StatementCounting countingOf(Session& session, const QString& contactId) {
    // A contact that is both customer and supplier counts as a customer, because the test asks for
    // is_customer = 0. An id with no row gives a count of 0 and is also counted the customer's
    // way.
    const bool supplierOnly =
        sqlToInteger(session.scalar(QStringLiteral("SELECT COUNT(*) FROM contacts WHERE id = ?1 "
                                                   "AND is_supplier = 1 AND is_customer = 0"),
                                    {contactId})) > 0;
    return StatementCounting::inBase(session, supplierOnly);
}

// Debit and credit are set from the effect, replacing whatever statementLine put there. An
// "invoice" of 250 becomes debit 250 and credit 0, and a "payment" of 250 the reverse. Another
// effect leaves both at 0, though the entry keeps its effect and amount.
StatementEntry serverEntry(const JsonValue& line) {
    StatementEntry entry = statementLine(line);
    entry.effect = textAt(line, QStringLiteral("effect"));
    entry.effectAmount = numberAt(line, QStringLiteral("effect_amount"), 0.0);
    entry.debit = *entry.effect == QLatin1String("invoice") ? *entry.effectAmount : 0.0;
    entry.credit = *entry.effect == QLatin1String("payment") ? *entry.effectAmount : 0.0;
    return entry;
}

} // namespace

ContactStatementRepository::ContactStatementRepository(AppDatabase& db, ClientSource client)
    : m_db(db)
    , m_client(std::move(client)) {}

// linesFrom ends inside its WHERE conditions and binds the contact as ?1, so the contact's id has
// to be the first argument. The day limits are passed on separately and are not part of this text.
QList<StatementEntry> ContactStatementRepository::selectStatement(Session& session,
                                                                  const QString& contactId,
                                                                  const std::optional<QDate>& from,
                                                                  const std::optional<QDate>& to) {
    const QString sql =
        QStringLiteral("SELECT v.voucher_date AS date, v.voucher_number AS number, v.type AS type, "
                       "v.description AS voucher_description, i.description AS line_description, "
                       "i.debit AS debit, i.credit AS credit ") +
        linesFrom();
    return selectStatementLines(session, sql, {contactId}, from, to,
                                countingOf(session, contactId));
}

// Sums the same lines as selectStatement, with empty day limits so that every date counts. The
// sums stay in whole units until the end, and fromUnits then turns them into an amount: 12345
// units with 2 places is 123.45.
ContactBalanceSummary ContactStatementRepository::selectBalance(Session& session,
                                                                const QString& contactId) {
    const StatementCounting counting = countingOf(session, contactId);
    const StatementSums sums =
        selectStatementSums(session, linesFrom(), {contactId}, {}, {}, counting);
    // Tells a balance that comes to 0 from one with nothing behind it. A contact with 100 of
    // debits and 100 of credits gives 0 with `counted` true; one with no such lines gives 0 with
    // `counted` false.
    const bool counted = sqlToInteger(session.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 ") +
                                                         linesFrom() + QLatin1Char(')'),
                                                     {contactId})) != 0;
    return ContactBalanceSummary{
        money::fromUnits(counting.movement(sums.debit, sums.credit), counting.places),
        counting.places, counted};
}

// Needs no session and no client, so an answer can be read from its JSON alone. Entries keep the
// order the server sent them in.
ContactStatementResult ContactStatementRepository::parseStatementAnswer(const JsonValue& body) {
    const JsonValue data = statementData(body);
    ContactStatementResult result;
    for (const JsonValue& line : data[QStringLiteral("entries")].toArray())
        result.entries.append(serverEntry(line));
    result.closingBalance = numberAt(data, QStringLiteral("closing_balance"), 0.0);
    // total_debit stands in when total_owed is null, and 0 when that gives no number either. A
    // total_owed of 0 is not null, so it is kept and total_debit is not consulted. The paid total
    // below follows the same rule with total_credit.
    result.totalOwed = data[QStringLiteral("total_owed")].isNull()
                           ? numberAt(data, QStringLiteral("total_debit"), 0.0)
                           : numberAt(data, QStringLiteral("total_owed"), 0.0);
    result.totalPaid = data[QStringLiteral("total_paid")].isNull()
                           ? numberAt(data, QStringLiteral("total_credit"), 0.0)
                           : numberAt(data, QStringLiteral("total_paid"), 0.0);
    return result;
}

QCoro::Task<QList<StatementEntry>>
ContactStatementRepository::getStatement(QString contactId, std::optional<QDate> from,
                                         std::optional<QDate> to) {
    return m_db.run(
        [contactId, from, to](Session& s) { return selectStatement(s, contactId, from, to); });
}

QCoro::Task<ContactBalanceSummary> ContactStatementRepository::getBalance(QString contactId) {
    return m_db.run([contactId](Session& s) { return selectBalance(s, contactId); });
}

// Takes the ids of all vouchers with changes out, then looks for one that belongs to this contact.
bool ContactStatementRepository::selectVoucherChangesOut(Session& session,
                                                         const QString& contactId) {
    const QSet<QString> out =
        SyncQueueDao::entitiesWithChangesOut(session, {QStringLiteral("voucher")});
    // The common quiet case: with nothing out, the contact's vouchers need not be read. This
    // matters because watchMoney calls this function on every run.
    if (out.isEmpty())
        return false;
    // Ids are compared as local voucher ids, the ones the queue records. The first match settles
    // the answer.
    for (const ResultRow& row : session.customSelect(
             QStringLiteral("SELECT id FROM vouchers WHERE contact_id = ?"), {contactId}))
        if (out.contains(row.text(QStringLiteral("id"))))
            return true;
    return false;
}

QCoro::Task<bool> ContactStatementRepository::hasVoucherChangesOut(QString contactId) {
    return m_db.run([contactId](Session& s) { return selectVoucherChangesOut(s, contactId); });
}

// The table list decides when the digest is computed again: contacts for the stored balance, the
// change queue for the suffix. A table the callback comes to read must be added here, or its
// writes go unnoticed.
std::unique_ptr<Watch<QString>> ContactStatementRepository::watchMoney(QString contactId) {
    return m_db.watch<QString>(
        {QStringLiteral("vouchers"), QStringLiteral("voucher_items"), QStringLiteral("contacts"),
         SyncQueueData::table().actualTableName()},
        [contactId](Session& s) {
            // The text has the form "balance:id/number/status/server id/total,...". COALESCE
            // around server_id is needed because joining NULL with || gives NULL and group_concat
            // skips NULLs, so a voucher the server has not numbered yet would vanish from the
            // digest.
            const QString vouchers = sqlToText(s.scalar(
                QStringLiteral(
                    "SELECT COALESCE((SELECT balance FROM contacts WHERE id = ?1), '') || ':' || "
                    "COALESCE((SELECT group_concat(id || '/' || voucher_number || '/' || "
                    "status || '/' || COALESCE(server_id, '') || '/' || total_amount, ',') "
                    "FROM vouchers WHERE contact_id = ?1), '')"),
                {contactId}));
            // The suffix makes the digest change when the last change reaches the server, even if
            // no contact or voucher value differs.
            return vouchers + (selectVoucherChangesOut(s, contactId) ? QStringLiteral(":out")
                                                                     : QStringLiteral(":sent"));
        });
}

QCoro::Task<int> ContactStatementRepository::moneyPlaces() {
    return m_db.run([](Session& s) { return money::baseDecimalPlaces(s); });
}

QCoro::Task<QString> ContactStatementRepository::resolveContactServerId(QString contactId) {
    return m_db.run([contactId](Session& s) {
        return *serverIdOrLocal(s, QStringLiteral("contacts"), contactId);
    });
}

// The id is resolved before the request because the path is built from it. Nothing is caught here,
// so a failed lookup, request or parse ends the task with that exception.
QCoro::Task<ContactStatementResult>
ContactStatementRepository::getStatementFromApi(QString contactId, std::optional<QDate> from,
                                                std::optional<QDate> to) {
    // Taken before the wait: the repository may be gone when the id is read.
    const ClientSource clientOf = m_client;
    auto resolving = resolveContactServerId(contactId);
    const QString serverId = co_await std::move(resolving);
    // Asked for after the wait, so it is the client of the moment of sending. A missing source and
    // a source that returns null end in the same error. Holding the shared pointer in a local
    // keeps the client alive while the request is awaited.
    const std::shared_ptr<HttpClient> client = clientOf ? clientOf() : nullptr;
    if (!client)
        throw std::runtime_error("no tenant client");
    auto request = client->get(Endpoints::contactStatement(serverId), rangeQuery(from, to));
    const HttpResponse response = co_await std::move(request);
    const JsonValue body = answerBody(response);
    co_return parseStatementAnswer(body);
}

// Matches on the local contact id and sets no limit, unlike the purchase orders below.
QCoro::Task<QList<Order>> ContactStatementRepository::getOrdersForContact(QString contactId) {
    return m_db.run([contactId](Session& s) {
        return s.select(Order::table(), {.where = QStringLiteral("customer_id = ?"),
                                         .args = {contactId},
                                         .orderBy = QStringLiteral("created_at DESC")});
    });
}

QCoro::Task<QList<PurchaseOrder>>
ContactStatementRepository::getPurchaseOrdersForSupplier(QString supplierId) {
    return m_db.run([supplierId](Session& s) {
        // The limit applies after the sort, so it drops the oldest orders: a supplier with 60 gets
        // the 50 created last.
        return s.select(PurchaseOrder::table(), {.where = QStringLiteral("supplier_id = ?"),
                                                 .args = {supplierId},
                                                 .orderBy = QStringLiteral("created_at DESC"),
                                                 .limit = purchaseOrderLimit});
    });
}
