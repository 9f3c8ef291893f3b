#pragma once

#include "features/users/data/user_repository.h"

#include <QWidget>

#include <optional>

class MasterListPane;
class LBottomSheet;
class QMenu;
class QPushButton;
class QStackedWidget;
class SearchText;

// The users and the roles of the business on two tabs. The users tab has a
// search over the kept search text; a tap on a user offers edit,
// disabling or enabling, and delete. A tap on a role opens its sheet (read
// only for a system role); a role without users that is not a system role
// can be deleted. The Add button adds to the tab shown.
class UsersScreen : public QWidget {
    Q_OBJECT

public:
    enum class Tab { users, roles };

    struct Services {
        UserRepository& repository;
        SearchText& search;
    };

    explicit UsersScreen(Services services, QWidget* parent = nullptr);

    Tab tab() const { return m_tab; }
    void showTab(Tab tab);
    MasterListPane* usersPane() const { return m_usersPane; }
    MasterListPane* rolesPane() const { return m_rolesPane; }
    const QList<AppUser>& listedUsers() const { return m_listedUsers; }

    LBottomSheet* openUserSheet(const std::optional<AppUser>& user);
    LBottomSheet* openRoleSheet(const std::optional<UserRole>& role);
    QMenu* actionsFor(const AppUser& user);
    void confirmDeleteUser(const AppUser& user);
    void confirmDeleteRole(const UserRole& role);

private:
    void buildTabs(class QVBoxLayout* layout);
    void present();

    Services m_services;
    Tab m_tab = Tab::users;
    QPushButton* m_usersTab = nullptr;
    QPushButton* m_rolesTab = nullptr;
    QStackedWidget* m_pages = nullptr;
    MasterListPane* m_usersPane = nullptr;
    MasterListPane* m_rolesPane = nullptr;
    QList<AppUser> m_listedUsers;
};
