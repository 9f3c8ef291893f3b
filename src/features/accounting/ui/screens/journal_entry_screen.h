#pragma once

#include "features/accounting/providers/journal_entry.h"
#include "shared/app/form_drafts.h"

#include <QWidget>

#include <memory>

class AccountRepository;
class JournalLineEditor;
class JournalLinesModel;
class JournalLinesView;
class LButton;
class LChipRow;
class AdviceNote;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class Router;
template <class T> class Watch;

// The journal entry form: the type chips (a type fills its default
// accounts, locked until the expert warning is accepted), the date and the
// narration, the lines edited in place, and the totals with the balance. Saving stores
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
    const JournalLinesModel& lines() const { return *m_lineModel; }
    // The editor of each line, in order.
    QList<JournalLineEditor*> lineEditors() const;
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
    void render();
    void pickDate();

    Services m_services;
    HeldDraft<JournalEntryDraft> m_draft;
    bool m_expertConfirmed = false;
    bool m_saving = false;
    int m_pendingDefaults = 1;
    int m_defaultsRun = 0;
    std::unique_ptr<Watch<QList<CostCenter>>> m_costCenterWatch;
    LButton* m_save = nullptr;
    LChipRow* m_types = nullptr;
    QPushButton* m_dateBox = nullptr;
    QLineEdit* m_narration = nullptr;
    AdviceNote* m_lockNote = nullptr;
    JournalLinesModel* m_lineModel = nullptr;
    JournalLinesView* m_lineView = nullptr;
    QLabel* m_totalDebit = nullptr;
    QLabel* m_totalCredit = nullptr;
    QLabel* m_difference = nullptr;
};
