#pragma once

#include "core/db/tables/accounts_table.h"
#include "core/utils/following_list_model.h"
#include "shared/widgets/tap_frame.h"

#include <functional>
#include <memory>

class AccountRepository;
class LBottomSheet;
class LSearchBar;
class QLabel;
class QListView;
class QStackedWidget;
template <class T> class Watch;

// The accounts a voucher line may take (active leaf accounts), following
// the table, for a list view; the row's account is under AccountRole, the
// line drawn under its name (the code and the type in the reading language)
// under DetailRole.
class LeafAccountModel : public FollowingListModel<Account> {
    Q_OBJECT

public:
    enum Role { AccountRole = Qt::UserRole + 1, DetailRole };

    LeafAccountModel(AccountRepository& repository, QObject* parent = nullptr);
    ~LeafAccountModel() override;

    QVariant data(const QModelIndex& index, int role) const override;
    const Account& accountAt(int row) const { return m_rows.at(row); }
    // Whether a first answer has come.
    bool answered() const { return m_answered; }
    // Watches the accounts matching `search` (none when empty); the rows
    // shown stay until the new answer.
    void setSearch(const QString& search);

signals:
    void answeredChanged();

private:
    AccountRepository& m_repository;
    std::unique_ptr<Watch<QList<Account>>> m_watch;
    bool m_answered = false;
};

// The account picker: a search box (matching name, Arabic name or code as
// typed), a note that only leaf accounts take entries, and the active leaf
// accounts by code.
class AccountPicker : public QWidget {
    Q_OBJECT

public:
    explicit AccountPicker(AccountRepository& repository, QWidget* parent = nullptr);

    LSearchBar* searchBar() const { return m_search; }
    QListView* list() const { return m_list; }
    LeafAccountModel* model() const { return m_model; }

signals:
    // The account's local id, its name as listed and its code.
    void picked(const QString& id, const QString& name, const QString& code);

private:
    void render();

    LeafAccountModel* m_model = nullptr;
    LSearchBar* m_search = nullptr;
    QStackedWidget* m_body = nullptr;
    QListView* m_list = nullptr;
};

// Opens the picker in a sheet over `host`'s window; `onPicked` is called once
// a row is chosen, after the sheet has closed, and never when it is dismissed.
LBottomSheet* openAccountPicker(
    QWidget* host, AccountRepository& repository,
    std::function<void(const QString& id, const QString& name, const QString& code)> onPicked);

// What a voucher line shows of its account: the chosen account's name (an
// empty text when the caller has none) or the "Select Account" placeholder,
// in a field-like frame; a tap opens the picker. The field keeps no choice
// of its own: the caller stores what `selected` hands it and passes it back.
class AccountSearchField : public TapFrame {
    Q_OBJECT

public:
    AccountSearchField(AccountRepository& repository, QWidget* parent = nullptr);

    void setSelection(const std::optional<QString>& accountId,
                      const std::optional<QString>& accountName);
    QString shownText() const;
    // Opens the picker (what a tap does).
    LBottomSheet* openPicker();

signals:
    void selected(const QString& id, const QString& name, const QString& code);

private:
    void render();

    AccountRepository& m_repository;
    std::optional<QString> m_id;
    std::optional<QString> m_name;
    QLabel* m_text = nullptr;
};
Q_DECLARE_METATYPE(Account)
