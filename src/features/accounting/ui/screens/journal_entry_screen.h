#pragma once

#include "features/accounting/providers/journal_entry.h"
#include "shared/app/form_drafts.h"

#include <QWidget>

#include <memory>

class AccountRepository;
class AccountSearchField;
class LButton;
class LChipRow;
class AdviceNote;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class Router;
template <class T> class Watch;

// One line of the journal form: its number, the account, the debit and the
// credit (typing one side empties the other), a description and the cost
// centre. Every edit goes to the draft's line of its index.
class JournalLineCard : public QWidget {
    Q_OBJECT

public:
    JournalLineCard(JournalEntryDraft& draft, AccountRepository& accounts, int index,
                    QWidget* parent = nullptr);

    AccountSearchField* accountField() const { return m_account; }
    // Shows the draft's line: a field whose text already reads as the
    // line's value keeps its text, so typing is never rewritten.
    void showLine(const JournalEntryLine& line, bool canRemove, bool locked,
                  const QList<CostCenter>& costCenters);

signals:
    // A tap on the locked account field.
    void lockedTapped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edit(const std::function<void(JournalEntryLine&)>& change);
    void typeAmount(bool debit, const QString& text);

    JournalEntryDraft& m_draft;
    int m_index;
    // The digits the amount fields take; none until the first line is shown.
    int m_places = -1;
    bool m_locked = false;
    QLabel* m_number = nullptr;
    QPushButton* m_remove = nullptr;
    AccountSearchField* m_account = nullptr;
    QLineEdit* m_debit = nullptr;
    QLineEdit* m_credit = nullptr;
    QLineEdit* m_description = nullptr;
    QComboBox* m_costCenter = nullptr;
};

// The journal entry form: the type chips (a type fills its default
// accounts, locked until the expert warning is accepted), the date and the
// narration, a card per line, and the totals with the balance. Saving stores
// a draft and replaces the form with the voucher's page. What is entered is
// the JournalEntryDraft the feature keeps: a form built again beside another
// (in another language) shows it as it is, and only the form that made it
// fills the type's default accounts.
class JournalEntryFormScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        AppDatabase& database;
        VoucherRepository& vouchers;
        AccountRepository& accounts;
        Router& router;
    };

    JournalEntryFormScreen(Services services, HeldDraft<JournalEntryDraft> draft,
                           QWidget* parent = nullptr);
    ~JournalEntryFormScreen() override;

    JournalEntryDraft& draft() const { return *m_draft; }
    QList<JournalLineCard*> lineCards() const { return m_cards; }
    bool expertConfirmed() const { return m_expertConfirmed; }
    // The default accounts of the type chosen last were read.
    bool defaultsLoaded() const { return m_pendingDefaults == 0; }
    void chooseType(VoucherType type);
    void save();
    // Answers whether the accounts may be changed, asking the first time.
    bool confirmExpert();

signals:
    void defaultsReady();

private:
    void buildHeader(QVBoxLayout* layout);
    void buildTop(QVBoxLayout* body);
    void buildFooter(QVBoxLayout* layout);
    void applyDefaults();
    void renderLines();
    void render();
    void pickDate();

    Services m_services;
    HeldDraft<JournalEntryDraft> m_draft;
    bool m_expertConfirmed = false;
    bool m_saving = false;
    int m_pendingDefaults = 1;
    int m_defaultsRun = 0;
    QList<CostCenter> m_costCenters;
    std::unique_ptr<Watch<QList<CostCenter>>> m_costCenterWatch;
    LButton* m_save = nullptr;
    LChipRow* m_types = nullptr;
    QPushButton* m_dateBox = nullptr;
    QLineEdit* m_narration = nullptr;
    AdviceNote* m_lockNote = nullptr;
    QVBoxLayout* m_lines = nullptr;
    QList<JournalLineCard*> m_cards;
    QLabel* m_totalDebit = nullptr;
    QLabel* m_totalCredit = nullptr;
    QLabel* m_difference = nullptr;
};
