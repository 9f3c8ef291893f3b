/*
 * Keeps roles and users in one state object and emits changed() when either list is replaced. A
 * role change is written to the database first and the whole role table is then read back, so the
 * list in memory follows what was stored. A user change touches the list in memory alone: a copy
 * is edited and swapped in through one setter. The role coroutines can outlast the repository, so
 * they hold a QPointer and test it after a wait before using members again.
 */
#include "features/users/data/user_repository.h"

#include "core/db/app_database.h"
#include "core/utils/log_categories.h"
#include "core/utils/ordered_json.h"

#include <QPointer>
#include <QUuid>

namespace {

// Serves users and roles alike; the text is the 36-character form with hyphens.
QString newUserId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

// Reads leniently: text that is not a JSON array gives no modules, and one bad entry does not
// spoil the rest.
QList<ModulePermission> decodeRoleModules(const QString& stored) {
    QList<ModulePermission> modules;
    const std::optional<JsonValue> parsed = tryParseJson(stored.toUtf8());
    if (!parsed || !parsed->isArray())
        return modules;
    for (const JsonValue& element : parsed->toArray()) {
        const std::optional<ModulePermission> module = modulePermissionFromName(jsonText(element));
        // Unknown names are skipped and a repeated module counts once, at the place where it first
        // stood.
        if (module && !modules.contains(*module))
            modules.append(*module);
    }
    return modules;
}

// Stores names rather than enum values, so reordering the enum leaves stored roles intact. Each
// name must be one that modulePermissionFromName knows, or decoding drops it.
QString encodeRoleModules(const QList<ModulePermission>& modules) {
    JsonArray names;
    for (ModulePermission module : modules)
        names.append(modulePermissionName(module));
    return QString::fromUtf8(JsonValue(names).serialize());
}

UserRole UserRole::fromDbRow(const AdminRole& row) {
    return UserRole{.id = row.id,
                    .name = row.name,
                    .permissions = decodeRoleModules(row.modules),
                    .isSystem = row.isSystem};
}

UserRepository::UserRepository(AppDatabase& db, QObject* parent)
    : QObject(parent)
    , m_db(db) {
    // A constructor cannot co_await, so a coroutine is started here and left to run. The
    // repository is passed as a parameter because parameters are kept in the coroutine's frame,
    // while a capture would vanish with the temporary lambda.
    [](UserRepository* self) -> QCoro::Task<void> {
        try {
            auto reading = self->reloadRoles();
            co_await std::move(reading);
        } catch (const std::exception& error) {
            // Nobody awaits this task, so an error has to be dealt with here. The role list then
            // stays as it was until a later reload succeeds.
            qCWarning(lcDb).noquote()
                << "UserRepository: roles not read:" << QString::fromUtf8(error.what());
        }
    }(this);
}

QCoro::Task<void> UserRepository::reloadRoles() {
    // Taken before the wait, while the object surely exists; afterwards this pointer alone tells
    // whether members may be touched.
    QPointer<UserRepository> self(this);
    auto reading = m_db.run([](Session& s) { return s.select(AdminRole::table()); });
    const QList<AdminRole> rows = co_await std::move(reading);
    // The answer may come after the repository has gone.
    if (!self)
        co_return;
    QList<UserRole> roles;
    roles.reserve(rows.size());
    for (const AdminRole& row : rows)
        roles.append(UserRole::fromDbRow(row));
    // The full list is in place before the signal, so listeners never see a half-built one.
    m_state.roles = std::move(roles);
    emit changed();
}

// The parameters are taken by value because the coroutine may still need them after the caller's
// own strings are gone.
QCoro::Task<QString> UserRepository::addRole(QString name, QList<ModulePermission> permissions) {
    // The repository may go while the write is out.
    const QPointer<UserRepository> self(this);
    // Made before the write, so it can be returned even if the repository has gone by then.
    const QString id = newUserId();
    auto writing =
        m_db.transaction([id, name, modules = encodeRoleModules(permissions)](Session& s) {
            auto row = AdminRolesCompanion::insert(id, name);
            row.modules = modules;
            row.active = true;
            row.isSystem = false;
            row.synced = false;
            row.createdAt = QDateTime::currentDateTime();
            s.insert(AdminRole::table(), row);
        });
    co_await std::move(writing);
    if (!self)
        co_return id;
    auto reading = reloadRoles();
    co_await std::move(reading);
    co_return id;
}

// Judges by the roles in memory. An unknown id counts as not changeable, and so does any id until
// the first read has finished.
bool UserRepository::changeable(const QString& id) const {
    const std::optional<UserRole> role = roleById(id);
    return role && !role->isSystem;
}

QCoro::Task<void> UserRepository::updateRole(QString id, QString name,
                                             QList<ModulePermission> permissions) {
    // A refused change ends quietly, with no error and no signal.
    if (!changeable(id))
        co_return;
    // The repository may go while the write is out.
    const QPointer<UserRepository> self(this);
    auto writing =
        m_db.transaction([id, name, modules = encodeRoleModules(permissions)](Session& s) {
            // Sets just the name, the modules and the sync mark, not the creation time or the
            // active and system marks.
            AdminRolesCompanion row;
            row.name = name;
            row.modules = modules;
            row.synced = false;
            s.update(AdminRole::table(), row, QStringLiteral("id = ?"), {id});
        });
    co_await std::move(writing);
    if (!self)
        co_return;
    auto reading = reloadRoles();
    co_await std::move(reading);
}

// Users holding the role keep its id; once the roles are reloaded, roleName answers "Unknown" for
// them.
QCoro::Task<void> UserRepository::removeRole(QString id) {
    if (!changeable(id))
        co_return;
    // The repository may go while the write is out.
    const QPointer<UserRepository> self(this);
    auto writing = m_db.transaction(
        [id](Session& s) { s.remove(AdminRole::table(), QStringLiteral("id = ?"), {id}); });
    co_await std::move(writing);
    if (!self)
        co_return;
    auto reading = reloadRoles();
    co_await std::move(reading);
}

QString UserRepository::addUser(const QString& name, const QString& email, const QString& roleId,
                                const std::optional<QString>& phone) {
    AppUser user{.id = newUserId(),
                 .name = name,
                 .email = email,
                 .roleId = roleId,
                 .isActive = true,
                 .phone = phone,
                 .createdAt = QDateTime::currentDateTime()};
    QList<AppUser> users = m_state.users;
    users.append(user);
    // Emits changed() before the id is returned, so directly connected listeners see the user
    // before the caller knows its id.
    setUsers(std::move(users));
    return user.id;
}

// An absent phone or role means keep the present one. An empty phone text is a value and is
// stored.
void UserRepository::updateUser(const QString& id, const QString& name, const QString& email,
                                const std::optional<QString>& phone,
                                const std::optional<QString>& roleId) {
    // Qt lists share their data until written to, so the loop detaches this copy and the state
    // stays untouched until setUsers.
    QList<AppUser> users = m_state.users;
    for (AppUser& user : users) {
        if (user.id != id)
            continue;
        user.name = name;
        user.email = email;
        if (phone)
            user.phone = phone;
        if (roleId)
            user.roleId = *roleId;
    }
    setUsers(std::move(users));
}

void UserRepository::toggleUserActive(const QString& id) {
    QList<AppUser> users = m_state.users;
    for (AppUser& user : users)
        if (user.id == id)
            user.isActive = !user.isActive;
    setUsers(std::move(users));
}

void UserRepository::removeUser(const QString& id) {
    QList<AppUser> users = m_state.users;
    users.removeIf([&id](const AppUser& user) { return user.id == id; });
    setUsers(std::move(users));
}

// Signals without comparing, so toggling or removing an unknown id also emits changed().
void UserRepository::setUsers(QList<AppUser> users) {
    m_state.users = std::move(users);
    emit changed();
}

// Returns a copy, which stays valid when a reload replaces the list.
std::optional<UserRole> UserRepository::roleById(const QString& id) const {
    for (const UserRole& role : m_state.roles)
        if (role.id == id)
            return role;
    return std::nullopt;
}

QString UserRepository::roleName(const QString& id) const {
    const std::optional<UserRole> role = roleById(id);
    return role ? role->name : QStringLiteral("Unknown");
}

QList<AppUser> filterUsers(const QList<AppUser>& users, const QString& search) {
    // The search is not trimmed, so a space in it must match too. "AN" finds "Hanna" because both
    // sides are lowered; the phone is compared as stored.
    const QString typed = search.toLower();
    if (typed.isEmpty())
        return users;
    QList<AppUser> kept;
    for (const AppUser& user : users) {
        if (user.name.toLower().contains(typed) || user.email.toLower().contains(typed) ||
            (user.phone && user.phone->contains(typed)))
            kept.append(user);
    }
    return kept;
}

QHash<QString, int> userCountByRole(const QList<AppUser>& users) {
    QHash<QString, int> counts;
    // The index operator starts a missing role at 0, so roles a, b, a give a = 2 and b = 1.
    // Inactive users count too, and a role without users has no entry.
    for (const AppUser& user : users)
        ++counts[user.roleId];
    return counts;
}
