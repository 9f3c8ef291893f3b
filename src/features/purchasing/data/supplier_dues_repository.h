#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class AppDatabase;
class Session;
template <class T> class Watch;

// What the business owes one contact on the payables account: the credits
// (purchase invoices) less the debits (payments) of its vouchers that stand
// in the accounts, in whole units of the base currency (each sum rounded to
// its digits, the balance their difference), so a balance is exactly 0 when
// settled to the unit. Above 0 the business owes the contact; below 0 the
// contact owes it.
struct SupplierDueSummary {
    QString contactId{};
    // The contact's name, or its id when the contact is gone.
    QString name{};
    double totalCredit = 0.0;
    double totalDebit = 0.0;
    double balance = 0.0;
    // The base currency's digits the figures are in.
    int places = 2;

    bool operator==(const SupplierDueSummary&) const = default;
};

// One payables line of a contact's counted voucher.
struct SupplierTransaction {
    QString voucherId{};
    QString voucherNumber{};
    QString voucherType{};
    QDateTime date{};
    double debit = 0.0;
    double credit = 0.0;

    bool operator==(const SupplierTransaction&) const = default;
};

// One supplier's account as its page shows it: its balance and its lines,
// newest first, each with the balance after it.
struct SupplierStatement {
    double balance = 0.0;
    QList<SupplierTransaction> lines{};
    // The balance after each line, in the lines' order.
    QList<double> runningBalances{};

    bool operator==(const SupplierStatement&) const = default;
};

// The balance after each of `newestFirst`: summed from the oldest line up in
// whole units of a currency of `places` digits, credits adding and debits
// taking away, in the order given reversed (lines of one date keep the order
// they were read in).
QList<double> runningBalances(const QList<SupplierTransaction>& newestFirst, int places);

// Reads what each supplier is owed from the accounting records alone: the
// lines of the vouchers that stand in the accounts (approved and posted ones,
// and a reversed one with its reversal, which nets it to nothing) that name a
// contact and post to the active default payables account. Without that
// account every answer is empty (or 0); a draft never counts. The sums are
// made by SQLite; balances are in whole units of the base currency.
class SupplierDuesRepository {
public:
    explicit SupplierDuesRepository(AppDatabase& db);

    // Every contact with a counting line, largest balance first (a balance
    // of 0 included; no supplier flag is asked for).
    QCoro::Task<QList<SupplierDueSummary>> getSupplierDues();
    static QList<SupplierDueSummary> supplierDues(Session& session);
    // The contact's counting lines, newest voucher date first.
    QCoro::Task<QList<SupplierTransaction>> getSupplierTransactions(QString contactId);
    static QList<SupplierTransaction> supplierTransactions(Session& session,
                                                           const QString& contactId);
    // The contact's credits less its debits, in whole units of the base currency.
    QCoro::Task<double> getSupplierBalance(QString contactId);
    static double supplierBalance(Session& session, const QString& contactId);

    // The tables every answer above is read from.
    static QSet<QString> readTables();
    // The dues, read again after every write to those tables.
    std::unique_ptr<Watch<QList<SupplierDueSummary>>> watchDues();
    // One contact's balance and lines with their running balances, read
    // again after every write to those tables.
    std::unique_ptr<Watch<SupplierStatement>> watchStatement(const QString& contactId);
    // The contact's balance, read again after every write to those tables.
    std::unique_ptr<Watch<double>> watchBalance(const QString& contactId);
    static SupplierStatement supplierStatement(Session& session, const QString& contactId);

private:
    AppDatabase& m_db;
};
