#pragma once

#include "core/db/tables/accounts_table.h"
#include "shared/app/form_drafts.h"

#include <QWidget>

#include <memory>
#include <optional>

class AccountDraft;
struct AccountInput;
class AccountRepository;
class LButton;
class LTextField;
class QCheckBox;
class QComboBox;
class QStackedWidget;
class Router;
template <class T> class Watch;

// Adds an account to the chart or edits one: code, names, type and nature,
// parent, the parent flag, role, sub-type, the reconcile and deprecated
// flags and the opening balance. A code another active account has is
// refused; a system account is shown read-only. An edit saves only once its
// account has been read, and an id that names no account shows "No accounts
// found" instead of the form. A save stores the account and queues it. What
// is entered is the AccountDraft the feature keeps, which a form built again
// beside another (in another language) shows as it is.
class AddEditAccountScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        AccountRepository& repository;
        Router& router;
    };

    AddEditAccountScreen(Services services, std::optional<QString> id,
                         HeldDraft<AccountDraft> draft, QWidget* parent = nullptr);
    ~AddEditAccountScreen() override;

    AccountDraft& draft() const { return *m_draft; }
    void save();

signals:
    // The edited account was read (or found missing).
    void loaded();

private:
    void buildHeader();
    QWidget* buildForm();
    void buildChoices(QWidget* host);
    void buildSwitches(QWidget* host);
    void load();
    void showTyped();
    void keepTyped();
    void render();
    void renderParents();
    void setSaving(bool saving);
    void store(const AccountInput& input);

    Services m_services;
    std::optional<QString> m_id;
    HeldDraft<AccountDraft> m_draft;
    std::unique_ptr<Watch<QList<Account>>> m_accounts;
    bool m_ready = false;
    bool m_saving = false;

    QStackedWidget* m_pages = nullptr;
    LButton* m_topSave = nullptr;
    LButton* m_bottomSave = nullptr;
    QWidget* m_banner = nullptr;
    LTextField* m_code = nullptr;
    LTextField* m_name = nullptr;
    LTextField* m_nameAr = nullptr;
    LTextField* m_opening = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_nature = nullptr;
    QComboBox* m_parent = nullptr;
    QComboBox* m_role = nullptr;
    QComboBox* m_subType = nullptr;
    QCheckBox* m_isParent = nullptr;
    QCheckBox* m_reconcile = nullptr;
    QCheckBox* m_deprecated = nullptr;
};
