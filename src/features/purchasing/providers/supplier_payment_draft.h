#pragma once

#include "features/purchasing/data/supplier_payment_repository.h"

#include <QDateTime>
#include <QObject>

#include <memory>
#include <optional>

// The account a payment is made from, as its chip names it.
struct PaymentAccountChoice {
    QString id{};
    // The name in the reading language when the account was chosen; the
    // paying line carries it.
    QString name{};
    QString code{};
    bool operator==(const PaymentAccountChoice&) const = default;
};

// What the supplier payment form enters and its rules, apart from its
// widgets: the supplier, the paying account, the amount as typed, the date,
// the narration, whether to approve at once, and the draft a refused approval
// kept.
class SupplierPaymentDraft : public QObject {
    Q_OBJECT

public:
    // The date starts at the moment the draft is made.
    explicit SupplierPaymentDraft(QDateTime now, QObject* parent = nullptr);

    std::optional<QString> supplierId() const { return m_supplierId; }
    QString supplierName() const { return m_supplierName; }
    void setSupplier(const QString& id, const QString& name);
    void clearSupplier();

    std::optional<PaymentAccountChoice> account() const { return m_account; }
    void setAccount(const PaymentAccountChoice& account);

    QString amountText() const { return m_amountText; }
    void setAmountText(const QString& text);
    // The amount typed, through the shared parser; none for a text it
    // refuses (an empty one included).
    std::optional<double> amount() const;

    QDateTime date() const { return m_date; }
    // A picked day has no time of day.
    void setDay(QDate day);

    QString narration() const { return m_narration; }
    void setNarration(const QString& text);

    bool approveAtOnce() const { return m_approve; }
    void setApproveAtOnce(bool approve);

    // The draft a refused approval kept, none before one: a save hands it to
    // the repository, which stores that one again and fills or empties it.
    const std::shared_ptr<std::optional<KeptSupplierPayment>>& kept() const { return m_kept; }

    // A supplier and an account are chosen and the amount is above 0.
    bool canSave() const;
    // The payment these values make (call only when canSave()); an empty
    // narration is none, any other is kept as typed.
    NewSupplierPayment payment() const;

signals:
    void changed();

private:
    std::optional<QString> m_supplierId;
    QString m_supplierName;
    std::optional<PaymentAccountChoice> m_account;
    QString m_amountText;
    QDateTime m_date;
    QString m_narration;
    bool m_approve = false;
    std::shared_ptr<std::optional<KeptSupplierPayment>> m_kept =
        std::make_shared<std::optional<KeptSupplierPayment>>();
};
