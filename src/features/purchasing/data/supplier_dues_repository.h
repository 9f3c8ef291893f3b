#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

class AppDatabase;
class Session;

// What the business owes one contact on the payables account: the credits
// (purchase invoices) less the debits (payments) of its approved vouchers.
// Above 0 the business owes the contact; below 0 the contact owes it.
struct SupplierDueSummary {
    QString contactId{};
    // The contact's name, or its id when the contact is gone.
    QString name{};
    double totalCredit = 0.0;
    double totalDebit = 0.0;
    double balance = 0.0;

    bool operator==(const SupplierDueSummary&) const = default;
};

// One payables line of a contact's approved voucher.
struct SupplierTransaction {
    QString voucherId{};
    QString voucherNumber{};
    QString voucherType{};
    QDateTime date{};
    double debit = 0.0;
    double credit = 0.0;

    bool operator==(const SupplierTransaction&) const = default;
};

// Reads what each supplier is owed from the accounting records alone: the
// lines of approved vouchers that name a contact and post to the active
// default payables account. Without that account every answer is empty (or
// 0); a draft or reversed voucher never counts. The sums are made by SQLite.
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
    // The contact's credits less its debits.
    QCoro::Task<double> getSupplierBalance(QString contactId);
    static double supplierBalance(Session& session, const QString& contactId);

private:
    AppDatabase& m_db;
};
