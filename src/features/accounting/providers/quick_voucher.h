#pragma once

#include "features/accounting/data/voucher_repository.h"

#include <QObject>

// The two vouchers written from one amount: a receipt brings money into a
// cash or bank account (the source) from a receivable (the counterpart), a
// payment takes it out of the source to a payable.
enum class QuickVoucherKind { receipt, payment };

// What a quick voucher is saved from.
struct QuickVoucherInput {
    QuickVoucherKind kind = QuickVoucherKind::receipt;
    double amount = 0.0;
    QString sourceAccountId{};
    QString sourceAccountName{};
    QString counterpartAccountId{};
    QString counterpartAccountName{};
    std::optional<QString> description{};
    std::optional<QString> contactId{};
    QDateTime date{};
    bool autoApprove = false;

    bool operator==(const QuickVoucherInput&) const = default;
};

// The voucher's code ("RV" or "PV") and the default role of its counterpart.
QString quickVoucherType(QuickVoucherKind kind);
QString quickCounterpartRole(QuickVoucherKind kind);

// The two lines of a quick voucher, each with its description and no cost
// centre: a receipt debits the source and credits the counterpart, a payment
// debits the counterpart and credits the source.
QList<VoucherItemInput> quickVoucherLines(const QuickVoucherInput& input);

// Stores the voucher as a draft with its queued creation and, when asked,
// approves it in a second transaction; the direct sends are left running (the
// push sends what they do not), so saving ends once the voucher is stored.
// Returns its local id. Throws VoucherValidationException ("Amount must be
// greater than 0") before writing anything; a failed approval
// (CashNegativeBalanceException) leaves the draft stored and throws.
QCoro::Task<QString> saveQuickVoucher(AppDatabase& db, VoucherRepository& vouchers,
                                      QuickVoucherInput input);

// The draft a save stored whose approval was then refused, and the values it
// holds.
struct KeptQuickDraft {
    QString voucherId;
    QuickVoucherInput input;
};

// A save as the screens report it: the new voucher's id, or the message of
// its failure in the reading language, and the draft kept when it was the
// approval that failed.
struct QuickSaveOutcome {
    std::optional<QString> voucherId{};
    QString message{};
    std::optional<KeptQuickDraft> kept{};
};

// saveQuickVoucher, its failures turned into their messages: the cash floor's,
// a refusal's message alone (in English, as the repository words it), and
// for anything else "Failed to save voucher: " and the error's text. Given the
// draft an earlier save kept, it stores no other voucher: the kept draft takes
// the input's values (VoucherRepository::reviseDraftIn) when they differ from
// the ones it holds, and its approval is tried again when asked. An approval
// refused again keeps the same draft.
QCoro::Task<QuickSaveOutcome> saveQuickVoucherReported(AppDatabase& db, VoucherRepository& vouchers,
                                                       QuickVoucherInput input,
                                                       std::optional<KeptQuickDraft> kept = {});

// The form of a quick receipt or payment: the amount as typed, the accounts,
// the contact, the date, the narration and the switches, with what saving
// needs. changed() follows every change.
class QuickVoucherDraft : public QObject {
    Q_OBJECT

public:
    struct Account {
        QString id;
        QString name;
        QString code{};
        bool operator==(const Account&) const = default;
    };

    QuickVoucherDraft(QuickVoucherKind kind, QDateTime now, QObject* parent = nullptr);

    QuickVoucherKind kind() const { return m_kind; }
    const QString& amountText() const { return m_amountText; }
    // The typed amount; 0 for text the number reader refuses or beyond the
    // largest amount.
    double amount() const;
    const std::optional<Account>& source() const { return m_source; }
    const std::optional<Account>& counterpart() const { return m_counterpart; }
    const std::optional<QString>& contactId() const { return m_contactId; }
    const std::optional<QString>& contactName() const { return m_contactName; }
    const QDateTime& date() const { return m_date; }
    const QString& narration() const { return m_narration; }
    bool autoApprove() const { return m_autoApprove; }
    bool isSaving() const { return m_saving; }
    // The message under the amount, empty when none.
    const QString& amountError() const { return m_amountError; }
    // The counterpart may be changed once the expert warning was accepted.
    bool expertConfirmed() const { return m_expertConfirmed; }
    // Both accounts chosen and an amount above 0.
    bool canSave() const;

    // Any change of the amount clears its message.
    void setAmountText(const QString& text);
    void setSource(const Account& account);
    void setCounterpart(const Account& account);
    void setContact(const std::optional<QString>& id, const std::optional<QString>& name);
    void setDate(const QDateTime& date);
    void setNarration(const QString& narration);
    void setAutoApprove(bool on);
    void confirmExpert();
    void setAmountError(const QString& message);

    // The input a save hands over; none (and the amount's message set) when
    // the amount is not above 0, none without a message when an account is
    // missing.
    std::optional<QuickVoucherInput> input();
    // Marks a save running or ended (the Save button follows it).
    void setSaving(bool saving);
    // The draft a refused approval left, which the next save uses again.
    const std::optional<KeptQuickDraft>& kept() const { return m_kept; }
    void setKept(const std::optional<KeptQuickDraft>& kept);

signals:
    void changed();

private:
    QuickVoucherKind m_kind;
    QString m_amountText;
    std::optional<Account> m_source;
    std::optional<Account> m_counterpart;
    std::optional<QString> m_contactId;
    std::optional<QString> m_contactName;
    QDateTime m_date;
    QString m_narration;
    bool m_autoApprove = false;
    bool m_saving = false;
    QString m_amountError;
    bool m_expertConfirmed = false;
    std::optional<KeptQuickDraft> m_kept;
};
