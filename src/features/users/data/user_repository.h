#pragma once

#include "core/auth/module_permission.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class AppDatabase;
struct AdminRole;

// A role of the business and the modules it opens, in the order they were
// chosen, each once.
struct UserRole {
    QString id{};
    QString name{};
    QList<ModulePermission> permissions{};
    bool isSystem = false;

    // The stored row; a module list that is not a JSON list gives no modules.
    static UserRole fromDbRow(const AdminRole& row);
    bool operator==(const UserRole&) const = default;
};

// A user of the business, kept while the application runs. A user has no
// password: the form checks the one typed and drops it.
struct AppUser {
    QString id{};
    QString name{};
    QString email{};
    QString roleId{};
    bool isActive = true;
    std::optional<QString> phone{};
    QDateTime createdAt{};

    bool operator==(const AppUser&) const = default;
};

struct UserManagementState {
    // In the order they were added.
    QList<AppUser> users;
    // In the table's order.
    QList<UserRole> roles;
};

// The modules a stored module list names ("dashboard", "pos" …): exact names
// only, each once, in the list's order; anything else is skipped.
QList<ModulePermission> decodeRoleModules(const QString& stored);
// The compact JSON list of the modules' names, in their order.
QString encodeRoleModules(const QList<ModulePermission>& modules);

// The users and roles of the business. Roles live in `admin_roles`: the
// inbound sync pulls them, and the ones added or changed here are written at
// once, marked not synced and never sent; each write reads the table again.
// Users live in memory only, empty at every start. System roles are never
// changed nor removed here.
class UserRepository : public QObject {
    Q_OBJECT

public:
    // Starts reading the roles.
    explicit UserRepository(AppDatabase& db, QObject* parent = nullptr);

    const UserManagementState& state() const { return m_state; }

    // Reads every stored role and replaces the list.
    QCoro::Task<void> reloadRoles();
    // Stores a new role (not synced, not a system role) and returns its id
    // once the list has been read again.
    QCoro::Task<QString> addRole(QString name, QList<ModulePermission> permissions);
    // Nothing happens for an unknown id or a system role.
    QCoro::Task<void> updateRole(QString id, QString name, QList<ModulePermission> permissions);
    QCoro::Task<void> removeRole(QString id);

    QString addUser(const QString& name, const QString& email, const QString& roleId,
                    const std::optional<QString>& phone);
    // A phone or role left out keeps the stored one.
    void updateUser(const QString& id, const QString& name, const QString& email,
                    const std::optional<QString>& phone, const std::optional<QString>& roleId);
    void toggleUserActive(const QString& id);
    void removeUser(const QString& id);

    std::optional<UserRole> roleById(const QString& id) const;
    // The role's name, "Unknown" when no role has that id.
    QString roleName(const QString& id) const;

signals:
    void changed();

private:
    void setUsers(QList<AppUser> users);
    // The role with that id unless it is missing or a system role.
    bool changeable(const QString& id) const;

    AppDatabase& m_db;
    UserManagementState m_state;
};

// The users whose name or e-mail (lower-cased) or phone (as stored) holds the
// search lower-cased, in order; all of them for an empty search.
QList<AppUser> filterUsers(const QList<AppUser>& users, const QString& search);
// The users of each role id, disabled ones included; a role without users has
// no entry.
QHash<QString, int> userCountByRole(const QList<AppUser>& users);
