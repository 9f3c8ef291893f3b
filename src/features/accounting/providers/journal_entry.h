#pragma once

#include "features/accounting/data/voucher_repository.h"

#include <QObject>

#include <utility>

// One line of a journal entry as the form holds it.
struct JournalEntryLine {
    std::optional<QString> accountId{};
    std::optional<QString> accountName{};
    std::optional<QString> accountCode{};
    double debit = 0.0;
    double credit = 0.0;
    std::optional<QString> description{};
    std::optional<QString> costCenterId{};

    bool hasAccount() const { return accountId && !accountId->isEmpty(); }
    // An account and an amount on either side: a line the voucher takes.
    bool isValid() const { return hasAccount() && (debit > 0 || credit > 0); }
    bool operator==(const JournalEntryLine&) const = default;
};

// The sums of every line, valid or not.
struct JournalEntryTotals {
    double totalDebit = 0.0;
    double totalCredit = 0.0;
    // Never negative.
    double difference = 0.0;
    // The totals agree within half a unit of the last of the currency's
    // digits, and something is debited.
    bool isBalanced = false;
};

// The totals of the lines in a currency of `places` digits.
JournalEntryTotals journalEntryTotals(const QList<JournalEntryLine>& lines, int places);

// The default-account roles a type fills its first two lines with: a receipt
// cash then receivables, a payment payables then cash, a contra cash then
// bank; a journal none.
std::optional<std::pair<QString, QString>> journalDefaultRoles(VoucherType type);

// The journal entry being written: its type, date, narration and lines (two
// empty ones to begin with, never fewer), with the totals and the save.
// changed() follows every change; linesChanged() every change of the lines.
class JournalEntryDraft : public QObject {
    Q_OBJECT

public:
    explicit JournalEntryDraft(QDateTime now, QObject* parent = nullptr);

    VoucherType type() const { return m_type; }
    const QDateTime& date() const { return m_date; }
    const QString& narration() const { return m_narration; }
    const QList<JournalEntryLine>& lines() const { return m_lines; }
    // The base currency's digits, which amounts are typed and balanced in
    // (two until set).
    int moneyPlaces() const { return m_moneyPlaces; }
    void setMoneyPlaces(int places);
    JournalEntryTotals totals() const { return journalEntryTotals(m_lines, m_moneyPlaces); }

    // Sets the type and starts the lines afresh (also for the same type).
    void chooseType(VoucherType type);
    void setDate(const QDateTime& date);
    void setNarration(const QString& narration);
    void addLine();
    // Only while more than two lines remain.
    void removeLine(int index);
    // Ignored outside the lines.
    void updateLine(int index, const JournalEntryLine& line);
    // Two empty lines again.
    void clear();
    // Puts the accounts found for the type's two roles on the first two
    // lines (one not found leaves its line).
    void applyDefaults(const std::optional<Account>& first, const std::optional<Account>& second);

    // Stores the valid lines as a draft voucher with its queued creation and
    // leaves its send running; returns its local id. Throws
    // VoucherUnbalancedException when the totals do not balance,
    // VoucherValidationException when fewer than two lines are valid, and
    // what the repository refuses, before writing anything.
    QCoro::Task<QString> save(AppDatabase& db, VoucherRepository& vouchers) const;

signals:
    void changed();
    void linesChanged();

private:
    void setLines(QList<JournalEntryLine> lines);

    VoucherType m_type = VoucherType::journal;
    QDateTime m_date;
    QString m_narration;
    int m_moneyPlaces = 2;
    QList<JournalEntryLine> m_lines;
};
