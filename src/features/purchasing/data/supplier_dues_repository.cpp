#include "features/purchasing/data/supplier_dues_repository.h"

#include "core/db/app_database.h"
#include "core/db/database.h"
#include "features/accounting/data/account_repository.h"

namespace {

std::optional<QString> payablesAccount(Session& s) {
    const auto account = AccountRepository::selectDefault(s, AccountRepository::accountsPayable);
    return account ? std::optional(account->id) : std::nullopt;
}

} // namespace

SupplierDuesRepository::SupplierDuesRepository(AppDatabase& db)
    : m_db(db) {}

QList<SupplierDueSummary> SupplierDuesRepository::supplierDues(Session& s) {
    const auto payables = payablesAccount(s);
    if (!payables)
        return {};
    QList<SupplierDueSummary> dues;
    for (const ResultRow& row : s.customSelect(
             QStringLiteral("SELECT v.contact_id AS contact_id, c.name AS name, "
                            "TOTAL(i.credit) AS credit, TOTAL(i.debit) AS debit "
                            "FROM voucher_items i JOIN vouchers v ON v.id = i.voucher_id "
                            "LEFT JOIN contacts c ON c.id = v.contact_id "
                            "WHERE i.account_id = ? AND v.status = 'approved' "
                            "AND v.contact_id IS NOT NULL "
                            "GROUP BY v.contact_id "
                            "ORDER BY TOTAL(i.credit) - TOTAL(i.debit) DESC"),
             {*payables})) {
        SupplierDueSummary due;
        due.contactId = row.text(QStringLiteral("contact_id"));
        due.name =
            row.isNull(QStringLiteral("name")) ? due.contactId : row.text(QStringLiteral("name"));
        due.totalCredit = row.real(QStringLiteral("credit"));
        due.totalDebit = row.real(QStringLiteral("debit"));
        due.balance = due.totalCredit - due.totalDebit;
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
    for (const ResultRow& row : s.customSelect(
             QStringLiteral("SELECT v.id AS id, v.voucher_number AS number, v.type AS type, "
                            "v.voucher_date AS date, i.debit AS debit, i.credit AS credit "
                            "FROM voucher_items i JOIN vouchers v ON v.id = i.voucher_id "
                            "WHERE i.account_id = ? AND v.status = 'approved' "
                            "AND v.contact_id = ? "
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
    return m_db.run([contactId](Session& s) { return supplierTransactions(s, contactId); });
}

double SupplierDuesRepository::supplierBalance(Session& s, const QString& contactId) {
    const auto payables = payablesAccount(s);
    if (!payables)
        return 0.0;
    const QList<ResultRow> rows = s.customSelect(
        QStringLiteral("SELECT TOTAL(i.credit) - TOTAL(i.debit) AS balance "
                       "FROM voucher_items i JOIN vouchers v ON v.id = i.voucher_id "
                       "WHERE i.account_id = ? AND v.status = 'approved' AND v.contact_id = ?"),
        {*payables, contactId});
    return rows.isEmpty() ? 0.0 : rows.first().real(QStringLiteral("balance"));
}

QCoro::Task<double> SupplierDuesRepository::getSupplierBalance(QString contactId) {
    return m_db.run([contactId](Session& s) { return supplierBalance(s, contactId); });
}

QList<double> runningBalances(const QList<SupplierTransaction>& newestFirst) {
    QList<double> after(newestFirst.size());
    double balance = 0.0;
    for (qsizetype i = newestFirst.size() - 1; i >= 0; --i) {
        balance += newestFirst[i].credit - newestFirst[i].debit;
        after[i] = balance;
    }
    return after;
}

QSet<QString> SupplierDuesRepository::readTables() {
    return {QStringLiteral("vouchers"), QStringLiteral("voucher_items"), QStringLiteral("accounts"),
            QStringLiteral("contacts")};
}

std::unique_ptr<Watch<QList<SupplierDueSummary>>> SupplierDuesRepository::watchDues() {
    return m_db.watch<QList<SupplierDueSummary>>(readTables(),
                                                 [](Session& s) { return supplierDues(s); });
}

SupplierStatement SupplierDuesRepository::supplierStatement(Session& s, const QString& contactId) {
    SupplierStatement statement;
    statement.balance = supplierBalance(s, contactId);
    statement.lines = supplierTransactions(s, contactId);
    statement.runningBalances = runningBalances(statement.lines);
    return statement;
}

std::unique_ptr<Watch<SupplierStatement>>
SupplierDuesRepository::watchStatement(const QString& contactId) {
    return m_db.watch<SupplierStatement>(
        readTables(), [contactId](Session& s) { return supplierStatement(s, contactId); });
}

std::unique_ptr<Watch<double>> SupplierDuesRepository::watchBalance(const QString& contactId) {
    return m_db.watch<double>(readTables(),
                              [contactId](Session& s) { return supplierBalance(s, contactId); });
}
