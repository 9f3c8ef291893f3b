#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

class AppDatabase;
class Session;

// Whose balances the ageing report lists: customers' (what they owe) or
// suppliers' (what is owed to them).
enum class AgingType { receivables, payables };

// One contact's balance on the report's account, split by the age of its
// vouchers; every amount signed so that a positive one is owed in the
// report's direction (a credit in a bucket is negative), in whole units of
// the base currency, the total the buckets' sum.
struct AgingEntry {
    QString contactName;
    double current = 0.0;
    double days31To60 = 0.0;
    double days61To90 = 0.0;
    double days90Plus = 0.0;
    // Always at least one unit of the base currency.
    double total = 0.0;

    bool operator==(const AgingEntry&) const = default;
};

struct AgingReportData {
    AgingType type = AgingType::receivables;
    // Largest total first.
    QList<AgingEntry> entries;
    double totalCurrent = 0.0;
    double total31To60 = 0.0;
    double total61To90 = 0.0;
    double total90Plus = 0.0;
    double grandTotal = 0.0;
};

// The ageing of receivables and payables from the lines of the vouchers that
// stand in the accounts (approved and posted ones, and a reversed one with its
// reversal) on the account playing the default role "accounts_receivable" or
// "accounts_payable". Ages are 24-hour periods counted back from the start of
// `today`: up to 30 of them is current (later dates too), then 31-60, 61-90
// and over 90.
class AgingRepository {
public:
    explicit AgingRepository(AppDatabase& db)
        : m_db(db) {}

    // No account playing the role gives an empty report; two fail
    // (DatabaseException), as the role lookup does.
    QCoro::Task<AgingReportData> getAgingReport(AgingType type, QDate today);
    static AgingReportData select(Session& session, AgingType type, const QDate& today);

private:
    AppDatabase& m_db;
};
