/*
 * Keeps a journal entry while it is written and stores it as a voucher. Changes of the lines go
 * through setLines(), which replaces the whole list and then announces it, and totals() is worked
 * out afresh on each call. After chooseType(), journalDefaultRoles() names the roles whose
 * accounts the caller can pass to applyDefaults(). save() checks the totals, then the lines, and
 * writes the voucher in one transaction.
 */
#include "features/accounting/providers/journal_entry.h"

#include "core/l10n/reading_name.h"
#include "core/utils/money.h"
#include "features/accounting/data/account_repository.h"

#include <cmath>

namespace {

QList<JournalEntryLine> twoEmptyLines() {
    return {JournalEntryLine{}, JournalEntryLine{}};
}

} // namespace

JournalEntryTotals journalEntryTotals(const QList<JournalEntryLine>& lines, int places) {
    JournalEntryTotals totals;
    for (const JournalEntryLine& line : lines) {
        totals.totalDebit += line.debit;
        totals.totalCredit += line.credit;
    }
    totals.difference = std::abs(totals.totalDebit - totals.totalCredit);
    // Sums of doubles seldom match to the last bit: 0.1 + 0.2 against 0.3 is off by about 5.6e-17,
    // so the test allows half a unit, 0.005 at two places. The second condition keeps an empty
    // entry, 0 against 0, from counting as balanced.
    totals.isBalanced = money::agreeWithinHalfUnit(totals.totalDebit, totals.totalCredit, places) &&
                        totals.totalDebit > 0;
    return totals;
}

std::optional<std::pair<QString, QString>> journalDefaultRoles(VoucherType type) {
    switch (type) {
    case VoucherType::receipt:
        return std::pair{AccountRepository::mainCash, AccountRepository::accountsReceivable};
    case VoucherType::payment:
        return std::pair{AccountRepository::accountsPayable, AccountRepository::mainCash};
    case VoucherType::contra:
        return std::pair{AccountRepository::mainCash, AccountRepository::bank};
    case VoucherType::journal:
        break;
    }
    return std::nullopt;
}

JournalEntryDraft::JournalEntryDraft(QDateTime now, QObject* parent)
    : QObject(parent)
    , m_date(std::move(now))
    , m_lines(twoEmptyLines()) {}

void JournalEntryDraft::setLines(QList<JournalEntryLine> lines) {
    m_lines = std::move(lines);
    emit linesChanged();
    emit changed();
}

void JournalEntryDraft::chooseType(VoucherType type) {
    m_type = type;
    setLines(twoEmptyLines());
}

void JournalEntryDraft::setMoneyPlaces(int places) {
    if (places == m_moneyPlaces)
        return;
    m_moneyPlaces = places;
    // The lines are the same, but the balance test depends on the places: 100.004 against 100
    // agrees at two places and not at three.
    emit linesChanged();
    emit changed();
}

void JournalEntryDraft::setDate(const QDateTime& date) {
    m_date = date;
    emit changed();
}

void JournalEntryDraft::setNarration(const QString& narration) {
    m_narration = narration;
    emit changed();
}

void JournalEntryDraft::addLine() {
    QList<JournalEntryLine> lines = m_lines;
    lines.append(JournalEntryLine{});
    setLines(std::move(lines));
}

void JournalEntryDraft::removeLine(int index) {
    if (m_lines.size() <= 2 || index < 0 || index >= m_lines.size())
        return;
    QList<JournalEntryLine> lines = m_lines;
    lines.removeAt(index);
    setLines(std::move(lines));
}

void JournalEntryDraft::updateLine(int index, const JournalEntryLine& line) {
    // An unchanged line is not announced, so a field writing back its own value sets off no
    // signals.
    if (index < 0 || index >= m_lines.size() || m_lines[index] == line)
        return;
    QList<JournalEntryLine> lines = m_lines;
    lines[index] = line;
    setLines(std::move(lines));
}

void JournalEntryDraft::clear() {
    setLines(twoEmptyLines());
}

void JournalEntryDraft::applyDefaults(const std::optional<Account>& first,
                                      const std::optional<Account>& second) {
    QList<JournalEntryLine> lines = m_lines;
    const auto fill = [&lines](int index, const std::optional<Account>& account) {
        // A found account replaces the whole line, so its amounts, description and cost centre
        // return to their defaults. Apply the defaults before anything is typed.
        if (account && index < lines.size())
            lines[index] = {.accountId = account->id,
                            .accountName = readingName(*account),
                            .accountCode = account->code};
    };
    fill(0, first);
    fill(1, second);
    setLines(std::move(lines));
}

QCoro::Task<QString> JournalEntryDraft::save(AppDatabase& db, VoucherRepository& vouchers) const {
    const JournalEntryTotals totals = this->totals();
    // Thrown inside a coroutine, so the caller meets the exception when it awaits the task.
    if (!totals.isBalanced)
        throw VoucherUnbalancedException(totals.totalDebit, totals.totalCredit);
    QList<VoucherItemInput> items;
    for (const JournalEntryLine& line : m_lines)
        if (line.isValid())
            items.append({.accountId = *line.accountId,
                          .accountName = line.accountName.value_or(QString()),
                          .debit = line.debit,
                          .credit = line.credit,
                          .description = line.description,
                          .costCenterId = line.costCenterId});
    // A balanced entry can still fail here: one line with 50 on both sides gives totals of 50 and
    // 50 but only one item.
    if (items.size() < 2)
        throw VoucherValidationException(
            QStringLiteral("Voucher must have at least 2 valid line items"));
    const NewVoucher voucher{.description =
                                 m_narration.isEmpty() ? std::nullopt : std::optional(m_narration),
                             .items = items,
                             .type = statusWire(m_type),
                             .voucherDate = m_date};
    // Read up front and captured by value with the voucher, so the transaction uses nothing of the
    // draft, and later edits do not alter what is stored. The repository is used again after the
    // wait and has to outlive the task.
    const bool online = vouchers.isOnline();
    auto creating = db.transaction(
        [voucher, online](Session& s) { return VoucherRepository::createIn(s, voucher, online); });
    const VoucherSend created = co_await std::move(creating);
    // Dropped, the send runs on to its end; the push sends what it does not.
    auto sending = vouchers.send(created);
    co_return created.voucherId;
}
