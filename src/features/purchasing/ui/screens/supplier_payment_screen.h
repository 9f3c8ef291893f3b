#pragma once

#include "core/db/tables/accounts_table.h"
#include "features/purchasing/data/supplier_payment_repository.h"
#include "shared/app/form_drafts.h"

#include <QWidget>

#include <memory>
#include <optional>

class AccountRepository;
class AdviceNote;
class ActionRunner;
class ContactRepository;
class LButton;
class LChipRow;
class LTextField;
class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class Router;
class SupplierDuesRepository;
class SupplierPaymentDraft;

// Records a payment to a supplier as a payment voucher: the supplier (with
// what the business owes it), the amount, the account paid from among the
// default cash, bank and petty cash accounts, the date, a narration, and
// whether it is approved at once. Saved, it leaves. What is entered is the
// SupplierPaymentDraft the feature keeps, which a form built again beside
// another (in another language) shows as it is.
class SupplierPaymentScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        SupplierPaymentRepository& payments;
        SupplierDuesRepository& dues;
        AccountRepository& accounts;
        ContactRepository& contacts;
        Router& router;
    };

    SupplierPaymentScreen(Services services, HeldDraft<SupplierPaymentDraft> draft,
                          QWidget* parent = nullptr);
    ~SupplierPaymentScreen() override;

    SupplierPaymentDraft& draft() const { return *m_draft; }
    // The draft a refused approval kept, none before one.
    const std::optional<KeptSupplierPayment>& kept() const;
    void save();
    bool isBusy() const;

signals:
    // The default accounts were read (or failed to read) and their chips shown.
    void accountsLoaded();

private:
    QWidget* buildTypeHeader();
    QWidget* buildSupplierField();
    QWidget* buildBalance();
    QWidget* buildAccounts();
    QWidget* buildDateAndNarration();
    QWidget* buildApprove();
    void loadAccounts();
    void pickSupplier();
    void pickDate();
    void followBalance();
    void render();
    void renderAccounts();

    Services m_services;
    HeldDraft<SupplierPaymentDraft> m_draft;
    ActionRunner* m_runner = nullptr;
    LButton* m_save = nullptr;
    QPushButton* m_supplierField = nullptr;
    QToolButton* m_clearSupplier = nullptr;
    QWidget* m_balanceBox = nullptr;
    QLabel* m_balanceValue = nullptr;
    QLabel* m_balanceBadge = nullptr;
    std::unique_ptr<QObject> m_balanceWatch;
    std::optional<QString> m_balanceOf;
    // The voucher a save stored, for the page it leaves to.
    std::shared_ptr<QString> m_savedId;
    AdviceNote* m_keptNote = nullptr;
    LTextField* m_amount = nullptr;
    LChipRow* m_accountChips = nullptr;
    QLabel* m_accountLine = nullptr;
    QPushButton* m_dateField = nullptr;
    QCheckBox* m_approve = nullptr;
    // The cash, bank and petty cash accounts, each once read (none when the
    // role has no account).
    QList<Account> m_payingAccounts;
    int m_accountsPending = 0;
    bool m_busy = false;
};
