#pragma once

#include "core/db/tables/contacts_table.h"
#include "features/accounting/providers/quick_voucher.h"
#include "shared/app/form_drafts.h"

#include <QWidget>

#include <functional>
#include <memory>

class AccountRepository;
class AccountSearchField;
class LBottomSheet;
class LButton;
class LChipRow;
class AdviceNote;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Router;

// Opens the customers' (or the suppliers') picker over `host`; `onPicked`
// receives the chosen contact.
using ContactPickerOpener = std::function<LBottomSheet*(
    QWidget* host, bool suppliers, std::function<void(const Contact&)> onPicked)>;

// A quick receipt or payment: one amount moved between a cash, bank or petty
// cash account (the source, offered as chips of the default accounts) and a
// counterpart (the receivable or payable account, changed only after the
// expert warning), for an optional customer or supplier, on a date, with a
// narration and whether to approve at once. Saving stores the voucher and
// replaces the screen with its page. What is entered is the
// QuickVoucherDraft the feature keeps, which a form built again beside
// another (in another language) shows as it is.
class QuickVoucherScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        AppDatabase& database;
        VoucherRepository& vouchers;
        AccountRepository& accounts;
        Router& router;
        ContactPickerOpener pickContact;
    };
    // The contact a contact's page opens the screen with.
    struct Preset {
        std::optional<QString> contactId;
        std::optional<QString> contactName;
    };

    // The draft's kind is the screen's; the preset contact is taken by a
    // draft made for this screen.
    QuickVoucherScreen(Services services, HeldDraft<QuickVoucherDraft> draft, Preset preset,
                       QWidget* parent = nullptr);
    ~QuickVoucherScreen() override;

    QuickVoucherDraft& draft() const { return *m_draft; }
    // The digits the amount field takes: the base currency's once read, two
    // until then.
    int moneyPlaces() const { return m_moneyPlaces; }
    // The defaults were read (each found or not).
    bool defaultsLoaded() const { return m_pendingDefaults == 0; }
    void save();
    // Answers whether the counterpart may be changed, asking the first time.
    bool confirmExpert();

signals:
    void defaultsReady();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(QVBoxLayout* layout);
    void buildTypeHeader(QVBoxLayout* body);
    void buildAmount(QVBoxLayout* body);
    void setMoneyPlaces(int places);
    QWidget* buildCounterpart(QWidget* owner);
    QWidget* buildSource(QWidget* owner);
    QWidget* buildContact(QWidget* owner);
    QWidget* buildDate(QWidget* owner);
    QWidget* buildNarration(QWidget* owner);
    QWidget* buildAutoApprove(QWidget* owner);
    void loadDefaults();
    void addSourceChip(const Account& account);
    void render();
    void pickDate();

    Services m_services;
    HeldDraft<QuickVoucherDraft> m_draft;
    int m_moneyPlaces = 2;
    int m_pendingDefaults = 1;
    QList<Account> m_sources;
    LButton* m_save = nullptr;
    QLineEdit* m_amount = nullptr;
    QLabel* m_amountError = nullptr;
    AdviceNote* m_keptNote = nullptr;
    AdviceNote* m_lockNote = nullptr;
    AccountSearchField* m_counterpart = nullptr;
    LChipRow* m_sourceChips = nullptr;
    QLabel* m_sourceLine = nullptr;
    QLabel* m_contactHeading = nullptr;
    QPushButton* m_contactBox = nullptr;
    QToolButton* m_clearContact = nullptr;
    QPushButton* m_dateBox = nullptr;
    QPlainTextEdit* m_narration = nullptr;
    QCheckBox* m_autoApprove = nullptr;
};
