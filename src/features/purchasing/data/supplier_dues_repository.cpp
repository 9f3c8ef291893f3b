/*
 * Works out what is owed to contacts from voucher lines on the default payables account. The
 * static methods taking a Session run the SQL, while the asynchronous getters and the watches wrap
 * those same methods, so a one-off read and a live one give the same figures. Each query looks up
 * the payables account first and shares one FROM and WHERE text that keeps only counted vouchers.
 * Balances are computed by turning sums into whole currency units, subtracting, and scaling back.
 */
#include "features/purchasing/data/supplier_dues_repository.h"

#include "core/db/app_database.h"
#include "core/db/database.h"
#include "core/l10n/reading_name.h"
#include "core/utils/money.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/voucher_status.h"

#include <algorithm>
#include <cmath>

namespace {

// The id is looked up afresh by each query instead of being cached, so a changed default account
// takes effect at the next read. An empty result makes the callers answer with no rows or 0
// without running their SQL.
std::optional<QString> payablesAccount(Session& s) {
    const auto account = AccountRepository::selectDefault(s, AccountRepository::accountsPayable);
    return account ? std::optional(account->id) : std::nullopt;
}

// Amounts in whole units of the base currency, kept in doubles (exact up to
// 2^53 units) so that a figure never throws.
struct BaseUnits {
    // Both fields describe one precision: scale must stay 10 to the power of places, or of() and
    // amount() would no longer undo each other.
    double scale = 100.0;
    int places = 2;

    explicit BaseUnits(Session& s)
        : places(std::clamp(money::baseDecimalPlaces(s), 0, 9)) {
        // With 2 places the scale is 100, so 12.5 becomes 1250 units and amount(1250) gives 12.5
        // back.
        scale = std::pow(10.0, places);
    }
    double of(double amount) const { return money::scaledWhole(amount, places); }
    double amount(double units) const { return units / scale; }
    // The amount rounded to the base currency's digits.
    double rounded(double amount) const { return of(amount) / scale; }
};

// The counted vouchers' lines on the payables account.
QString countedLines() {
    // Every caller must fill "%1", with an empty string when it needs no extra join, or the marker
    // would stay in the SQL. The account id is the first bound value; conditions appended after
    // this text bind theirs next.
    return QStringLiteral("FROM voucher_items i JOIN vouchers v ON v.id = i.voucher_id "
                          "%1WHERE i.account_id = ? AND v.status IN (") +
           countedVoucherStatuses + QStringLiteral(") ");
}

} // namespace

SupplierDuesRepository::SupplierDuesRepository(AppDatabase& db)
    : m_db(db) {}

QList<SupplierDueSummary> SupplierDuesRepository::supplierDues(Session& s) {
    const auto payables = payablesAccount(s);
    if (!payables)
        return {};
    const BaseUnits units(s);
    QList<SupplierDueSummary> dues;
    // The name's "%1" is filled before the texts are joined, so it can't be mixed up with the join
    // marker in countedLines(). The LEFT JOIN keeps vouchers whose contact row no longer exists;
    // an inner join would drop that debt from the list.
    for (const ResultRow& row :
         s.customSelect(QStringLiteral("SELECT v.contact_id AS contact_id, %1 AS name, "
                                       "TOTAL(i.credit) AS credit, TOTAL(i.debit) AS debit ")
                                .arg(readingNameSql(QStringLiteral("c"))) +
                            countedLines().arg(
                                QStringLiteral("LEFT JOIN contacts c ON c.id = v.contact_id ")) +
                            QStringLiteral("AND v.contact_id IS NOT NULL "
                                           "GROUP BY v.contact_id "
                                           "ORDER BY TOTAL(i.credit) - TOTAL(i.debit) DESC"),
                        {*payables})) {
        SupplierDueSummary due;
        due.contactId = row.text(QStringLiteral("contact_id"));
        due.name =
            row.isNull(QStringLiteral("name")) ? due.contactId : row.text(QStringLiteral("name"));
        // Each sum is rounded before the subtraction. Credits of 0.1 and 0.2 add up to slightly
        // more than 0.3 in doubles, but with 2 places they become 30 units, and a debit of 0.3 is
        // 30 too, so the balance is exactly 0.
        const double credit = units.of(row.real(QStringLiteral("credit")));
        const double debit = units.of(row.real(QStringLiteral("debit")));
        due.totalCredit = units.amount(credit);
        due.totalDebit = units.amount(debit);
        due.balance = units.amount(credit - debit);
        due.places = units.places;
        dues.append(due);
    }
    return dues;
}

QCoro::Task<QList<SupplierDueSummary>> SupplierDuesRepository::getSupplierDues() {
    return m_db.run([](Session& s) { return supplierDues(s); });
}

QList<SupplierTransaction> SupplierDuesRepository::supplierTransactions(Session& s,
                                                                        const QString& contactId) {
    const auto payables = payablesAccount(s);
    if (!payables)
        return {};
    QList<SupplierTransaction> lines;
    // Debits and credits are passed on as stored; rounding is left to runningBalances(), which
    // also relies on this newest-first order.
    for (const ResultRow& row : s.customSelect(
             QStringLiteral("SELECT v.id AS id, v.voucher_number AS number, v.type AS type, "
                            "v.voucher_date AS date, i.debit AS debit, i.credit AS credit ") +
                 countedLines().arg(QString()) +
                 QStringLiteral("AND v.contact_id = ? "
                                // Lines of one date newest stored first, always in one order.
                                "ORDER BY v.voucher_date DESC, v.created_at DESC, i.rowid DESC"),
             {*payables, contactId})) {
        lines.append({.voucherId = row.text(QStringLiteral("id")),
                      .voucherNumber = row.text(QStringLiteral("number")),
                      .voucherType = row.text(QStringLiteral("type")),
                      .date = row.dateTime(QStringLiteral("date")),
                      .debit = row.real(QStringLiteral("debit")),
                      .credit = row.real(QStringLiteral("credit"))});
    }
    return lines;
}

QCoro::Task<QList<SupplierTransaction>>
SupplierDuesRepository::getSupplierTransactions(QString contactId) {
    // The id is captured by value because the work may run after this call's own argument is gone.
    return m_db.run([contactId](Session& s) { return supplierTransactions(s, contactId); });
}

double SupplierDuesRepository::supplierBalance(Session& s, const QString& contactId) {
    const auto payables = payablesAccount(s);
    if (!payables)
        return 0.0;
    const QList<ResultRow> rows = s.customSelect(
        QStringLiteral("SELECT TOTAL(i.credit) AS credit, TOTAL(i.debit) AS debit ") +
            countedLines().arg(QString()) + QStringLiteral("AND v.contact_id = ?"),
        {*payables, contactId});
    // An aggregate without GROUP BY gives one row even when nothing matches, and TOTAL then yields
    // 0.0 instead of NULL, so a contact without lines has balance 0. The check only guards
    // first().
    if (rows.isEmpty())
        return 0.0;
    const BaseUnits units(s);
    return units.amount(units.of(rows.first().real(QStringLiteral("credit"))) -
                        units.of(rows.first().real(QStringLiteral("debit"))));
}

QCoro::Task<double> SupplierDuesRepository::getSupplierBalance(QString contactId) {
    return m_db.run([contactId](Session& s) { return supplierBalance(s, contactId); });
}

// Walks from the last element to the first and writes each result at its line's own index. For a
// debit of 30 listed above an older credit of 100, the units go 10000 then 7000 at 2 places,
// giving {70, 100}; the first entry is the latest balance.
QList<double> runningBalances(const QList<SupplierTransaction>& newestFirst, int places) {
    places = std::clamp(places, 0, 9);
    const double scale = std::pow(10.0, places);
    QList<double> after(newestFirst.size());
    double units = 0.0;
    // The signed index lets the loop end at -1, and an empty list starts there, so nothing is
    // read.
    for (qsizetype i = newestFirst.size() - 1; i >= 0; --i) {
        units += money::scaledWhole(newestFirst[i].credit, places) -
                 money::scaledWhole(newestFirst[i].debit, places);
        after[i] = units / scale;
    }
    return after;
}

// The watches below depend on this set: a table newly joined into the queries has to be added
// here, or writes to it would not refresh them. Contacts is listed for the displayed name alone.
QSet<QString> SupplierDuesRepository::readTables() {
    return {QStringLiteral("vouchers"), QStringLiteral("voucher_items"), QStringLiteral("accounts"),
            QStringLiteral("contacts")};
}

std::unique_ptr<Watch<QList<SupplierDueSummary>>> SupplierDuesRepository::watchDues() {
    return m_db.watch<QList<SupplierDueSummary>>(readTables(),
                                                 [](Session& s) { return supplierDues(s); });
}

// All parts are read through one session. The running balances use the base currency's places, the
// same digits the balance is rounded to. Without a payables account this yields 0 and two empty
// lists.
SupplierStatement SupplierDuesRepository::supplierStatement(Session& s, const QString& contactId) {
    SupplierStatement statement;
    statement.balance = supplierBalance(s, contactId);
    statement.lines = supplierTransactions(s, contactId);
    statement.runningBalances = runningBalances(statement.lines, BaseUnits(s).places);
    return statement;
}

std::unique_ptr<Watch<SupplierStatement>>
SupplierDuesRepository::watchStatement(const QString& contactId) {
    // The closure owns a copy of the id, since the watch runs it again after later writes, when
    // the caller's string may no longer exist.
    return m_db.watch<SupplierStatement>(
        readTables(), [contactId](Session& s) { return supplierStatement(s, contactId); });
}

std::unique_ptr<Watch<double>> SupplierDuesRepository::watchBalance(const QString& contactId) {
    return m_db.watch<double>(readTables(),
                              [contactId](Session& s) { return supplierBalance(s, contactId); });
}
