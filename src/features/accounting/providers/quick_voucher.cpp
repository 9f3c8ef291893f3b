/*
 * Writes a receipt or payment of one amount as a two-line voucher. QuickVoucherDraft collects the
 * fields and input() turns them into a QuickVoucherInput. The two save functions store that as a
 * draft in one transaction and, with autoApprove, approve it in a second, starting a send after
 * each. Because a failure can fall between the two, saveQuickVoucherReported() returns the stored
 * draft beside the message; passing it back on the next try reuses that draft instead of adding
 * another.
 */
#include "features/accounting/providers/quick_voucher.h"

#include "core/utils/money.h"
#include "core/utils/number_parser.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/accounting_texts.h"

#include <cmath>

QString quickVoucherType(QuickVoucherKind kind) {
    return statusWire(kind == QuickVoucherKind::receipt ? VoucherType::receipt
                                                        : VoucherType::payment);
}

QString quickCounterpartRole(QuickVoucherKind kind) {
    return kind == QuickVoucherKind::receipt ? AccountRepository::accountsReceivable
                                             : AccountRepository::accountsPayable;
}

// A receipt of 100 debits the source and credits the counterpart with 100; a payment of 100 swaps
// them. Both lines take the same amount, so the voucher balances by construction, and the debited
// line comes first.
QList<VoucherItemInput> quickVoucherLines(const QuickVoucherInput& input) {
    const VoucherItemInput source{.accountId = input.sourceAccountId,
                                  .accountName = input.sourceAccountName,
                                  .description = input.description};
    const VoucherItemInput counterpart{.accountId = input.counterpartAccountId,
                                       .accountName = input.counterpartAccountName,
                                       .description = input.description};
    VoucherItemInput debited = input.kind == QuickVoucherKind::receipt ? source : counterpart;
    VoucherItemInput credited = input.kind == QuickVoucherKind::receipt ? counterpart : source;
    debited.debit = input.amount;
    credited.credit = input.amount;
    return {debited, credited};
}

namespace {

// The contact goes on the voucher, not on its lines. autoApprove is left out, as approval is a
// step of its own.
NewVoucher quickVoucherOf(const QuickVoucherInput& input) {
    return {.description = input.description,
            .items = quickVoucherLines(input),
            .type = quickVoucherType(input.kind),
            .voucherDate = input.date,
            .contactId = input.contactId};
}

// Stores the input as a new draft, or in the kept one when its values
// differ; returns the draft's id. The direct send is left running (the push
// sends what it does not), so this ends once the draft is stored.
QCoro::Task<QString> storeQuickDraft(AppDatabase& db, VoucherRepository& vouchers,
                                     QuickVoucherInput input, std::optional<KeptQuickDraft> kept) {
    // Written as a negation so that NaN, which compares false with everything, is refused too.
    if (!(input.amount > 0))
        throw VoucherValidationException(QStringLiteral("Amount must be greater than 0"));
    QuickVoucherInput asKept = input;
    // autoApprove is not part of the stored voucher, so it is made equal before the comparison. A
    // kept draft of 100 tried again with only autoApprove switched off counts as unchanged; with
    // the amount at 120 it does not.
    if (kept)
        asKept.autoApprove = kept->input.autoApprove;
    const bool unchanged = kept && kept->input == asKept;
    const std::optional<QString> keptId =
        kept ? std::optional(kept->voucherId) : std::optional<QString>();
    const NewVoucher voucher = quickVoucherOf(input);
    const bool online = vouchers.isOnline();
    auto storing = db.transaction([voucher, online, keptId, unchanged](Session& s) {
        return VoucherRepository::storeAgainIn(s, keptId, unchanged, voucher, online);
    });
    const VoucherSend stored = co_await std::move(storing);
    // Dropped, the sends run on to their end; what they do not deliver the
    // push sends under the same key.
    auto sendingCreation = vouchers.send(stored);
    co_return stored.voucherId;
}

// Runs after the draft's own transaction has ended, so an exception here leaves the draft stored.
QCoro::Task<void> approveQuickDraft(AppDatabase& db, VoucherRepository& vouchers, QString id) {
    const bool online = vouchers.isOnline();
    auto approving = db.transaction(
        [id, online](Session& s) { return VoucherRepository::approveIn(s, id, online); });
    const VoucherSend approved = co_await std::move(approving);
    auto sendingApproval = vouchers.send(approved);
}

} // namespace

// Exceptions pass to the caller; one from the approval comes after the draft is stored, and the id
// is then not returned. The input is taken by value because a coroutine can outlive the caller's
// copy, while db and vouchers are references and must live until the task ends.
QCoro::Task<QString> saveQuickVoucher(AppDatabase& db, VoucherRepository& vouchers,
                                      QuickVoucherInput input) {
    auto storing = storeQuickDraft(db, vouchers, input, std::nullopt);
    const QString id = co_await std::move(storing);
    if (input.autoApprove) {
        auto approving = approveQuickDraft(db, vouchers, id);
        co_await std::move(approving);
    }
    co_return id;
}

QCoro::Task<QuickSaveOutcome> saveQuickVoucherReported(AppDatabase& db, VoucherRepository& vouchers,
                                                       QuickVoucherInput input,
                                                       std::optional<KeptQuickDraft> kept) {
    const AccountingTexts& texts = AccountingTexts::current();
    // Starts as the draft of the earlier try: if storing fails, the outcome still names that draft
    // with the values it was last stored with.
    std::optional<KeptQuickDraft> stored = kept;
    try {
        auto storing = storeQuickDraft(db, vouchers, input, kept);
        const QString id = co_await std::move(storing);
        // Set before the approval, so a failure there reports the draft just written, with its new
        // values.
        stored = KeptQuickDraft{id, input};
        if (input.autoApprove) {
            auto approving = approveQuickDraft(db, vouchers, id);
            co_await std::move(approving);
        }
        co_return QuickSaveOutcome{.voucherId = id};
    } catch (const CashNegativeBalanceException&) {
        co_return QuickSaveOutcome{.message = texts.cashNegativeBalance, .kept = stored};
    } catch (const VoucherBeingSyncedError&) {
        co_return QuickSaveOutcome{.message = texts.voucherBeingSynced, .kept = stored};
    } catch (const RefusedError& refusal) {
        // A refusal is shown in its own words, while the last handler wraps the error text in
        // failedToSave. Handlers are tried in order, so the general one has to stay last.
        co_return QuickSaveOutcome{.message = refusal.message(), .kept = stored};
    } catch (const std::exception& error) {
        co_return QuickSaveOutcome{
            .message = texts.failedToSave.arg(QString::fromUtf8(error.what())), .kept = stored};
    }
}

QuickVoucherDraft::QuickVoucherDraft(QuickVoucherKind kind, QDateTime now, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
    , m_date(std::move(now)) {}

double QuickVoucherDraft::amount() const {
    // Text that is no number, an infinite or NaN value and a figure above the largest amount all
    // become 0. A negative number comes through as it is, so callers test for more than 0.
    const std::optional<double> typed = parseUserNumber(m_amountText);
    return typed && std::isfinite(*typed) && *typed <= money::largestAmount ? *typed : 0.0;
}

bool QuickVoucherDraft::canSave() const {
    return m_source && m_counterpart && amount() > 0;
}

void QuickVoucherDraft::setAmountText(const QString& text) {
    // The same text is still taken while an error shows, so that setting it again clears the
    // error.
    if (text == m_amountText && m_amountError.isEmpty())
        return;
    m_amountText = text;
    m_amountError.clear();
    emit changed();
}

void QuickVoucherDraft::setSource(const Account& account) {
    // Compared as a whole account, not by id, so a newer copy of the same account with other
    // values is taken.
    if (m_source == account)
        return;
    m_source = account;
    emit changed();
}

void QuickVoucherDraft::setCounterpart(const Account& account) {
    if (m_counterpart == account)
        return;
    m_counterpart = account;
    emit changed();
}

void QuickVoucherDraft::setContact(const std::optional<QString>& id,
                                   const std::optional<QString>& name) {
    m_contactId = id;
    // A name without an id is dropped, so no name is shown for a contact that is not set.
    m_contactName = id ? name : std::nullopt;
    emit changed();
}

void QuickVoucherDraft::setDate(const QDateTime& date) {
    m_date = date;
    emit changed();
}

void QuickVoucherDraft::setNarration(const QString& narration) {
    m_narration = narration;
    emit changed();
}

void QuickVoucherDraft::setAutoApprove(bool on) {
    if (on == m_autoApprove)
        return;
    m_autoApprove = on;
    emit changed();
}

void QuickVoucherDraft::confirmExpert() {
    if (m_expertConfirmed)
        return;
    m_expertConfirmed = true;
    emit changed();
}

void QuickVoucherDraft::setAmountError(const QString& message) {
    m_amountError = message;
    emit changed();
}

void QuickVoucherDraft::setSaving(bool saving) {
    if (saving == m_saving)
        return;
    m_saving = saving;
    emit changed();
}

void QuickVoucherDraft::setKept(const std::optional<KeptQuickDraft>& kept) {
    m_kept = kept;
    emit changed();
}

std::optional<QuickVoucherInput> QuickVoucherDraft::input() {
    const double value = amount();
    // The amount is tested first and is the one check with a message; a missing account gives none
    // silently. Setting the message changes the draft and emits changed(), so this method cannot
    // be const.
    if (!(value > 0)) {
        setAmountError(AccountingTexts::current().amountMustBePositive);
        return std::nullopt;
    }
    if (!m_source || !m_counterpart)
        return std::nullopt;
    return QuickVoucherInput{.kind = m_kind,
                             .amount = value,
                             .sourceAccountId = m_source->id,
                             .sourceAccountName = m_source->name,
                             .counterpartAccountId = m_counterpart->id,
                             .counterpartAccountName = m_counterpart->name,
                             // An empty narration is none; blanks are kept as typed.
                             .description =
                                 m_narration.isEmpty() ? std::nullopt : std::optional(m_narration),
                             .contactId = m_contactId,
                             .date = m_date,
                             .autoApprove = m_autoApprove};
}
