// The users and roles.

#include "shots.h"

#include "core/db/app_database.h"
#include "features/users/data/user_repository.h"
#include "features/users/ui/screens/users_screen.h"
#include "features/users/ui/users_feature.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"

#include <QPushButton>

namespace {

// Two roles as a pull stores them: the system's administrator and a cashier.
QCoro::Task<void> seedRoles(AppContext& context) {
    auto writing = context.database().transaction([](Session& s) {
        // Any role already stored ends the transaction with nothing written, so a second run adds
        // no duplicate of the fixed ids below.
        if (s.count(AdminRole::table()) > 0)
            return;
        const QDateTime now = QDateTime::currentDateTime();
        auto admin = AdminRolesCompanion::insert("role-admin", "Administrator");
        admin.serverId = QStringLiteral("1");
        admin.modules = encodeRoleModules(
            QList<ModulePermission>(allModulePermissions().begin(), allModulePermissions().end()));
        // The cashier below leaves this flag at its default, so the pair shows a system role next
        // to an ordinary one.
        admin.isSystem = true;
        admin.synced = true;
        admin.createdAt = now;
        s.insert(AdminRole::table(), admin);
        auto cashier = AdminRolesCompanion::insert("role-cashier", "Cashier");
        cashier.serverId = QStringLiteral("2");
        cashier.modules = encodeRoleModules({ModulePermission::pos, ModulePermission::order});
        cashier.synced = true;
        cashier.createdAt = now;
        s.insert(AdminRole::table(), cashier);
    });
    co_await std::move(writing);
}

} // namespace

void usersShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    // The users and roles: two roles pulled (one the system's), one
    // added here, and three users.
    auto& users = featureOf<UsersFeature>(features).repository();
    // Called again on the same repository, the function keeps the people of the first call instead
    // of adding them twice.
    if (users.state().users.isEmpty()) {
        await(seedRoles(context));
        // seedRoles writes straight to the database, past the repository, so the roles are read
        // again before state() is asked for them below.
        await(users.reloadRoles());
        const QString manager = await(
            users.addRole("Store manager", {ModulePermission::dashboard, ModulePermission::order,
                                            ModulePermission::report}));
        // Read after addRole, and at least two entries long: first() and at(1) supply the roles of
        // the first and the third user.
        const QList<UserRole> roles = users.state().roles;
        users.addUser("Sara Al-Harbi", "sara@alnoor.test", roles.first().id, QString("0501234567"));
        users.addUser("Omar Khalid", "omar@alnoor.test", manager, std::nullopt);
        const QString fahd =
            users.addUser("Fahd Nasser", "fahd@alnoor.test", roles.at(1).id, std::nullopt);
        // Toggling one new user puts an account in the other state beside two untouched ones.
        users.toggleUserActive(fahd);
    }
    for (const Size& size : sizes) {
        root.resize(size.size);
        context.router().go("/users");
        settle(150);
        // Looked up after the route has settled, because the screen must be a child of root by
        // then.
        auto* screen = root.findChild<UsersScreen*>();
        for (const auto& [tab, name] : {std::pair{UsersScreen::Tab::users, "users"},
                                        std::pair{UsersScreen::Tab::roles, "roles"}}) {
            screen->showTab(tab);
            settle(150);
            save(root, QStringLiteral("%1/users-%2-%3-%4.png")
                           .arg(folder, QLatin1String(name), look.name, size.name));
        }
        // Each sheet new and saved empty (its refusals showing), then
        // filled from a stored record.
        const auto shootSheet = [&](LBottomSheet* sheet, const QString& name, bool saved) {
            // This wait lets the sheet finish opening; the one after the click lets the refusals
            // appear before the picture is taken.
            settle(300);
            if (saved)
                if (auto* button = sheet->findChild<QPushButton*>("saveButton"))
                    button->click();
            settle(200);
            save(root, QStringLiteral("%1/%2-%3-%4.png").arg(folder, name, look.name, size.name));
            // Each sheet is dismissed and given time to go before the next one opens, so that no
            // picture holds two.
            sheet->dismiss();
            settle(300);
        };
        const UserRole manager = users.state().roles.last();
        // The tab loop above ends on the roles, so the users tab is brought back before the sheets
        // open.
        screen->showTab(UsersScreen::Tab::users);
        shootSheet(screen->openUserSheet(std::nullopt), "user-sheet-refused", true);
        shootSheet(screen->openUserSheet(users.state().users.first()), "user-sheet", false);
        shootSheet(screen->openRoleSheet(std::nullopt), "role-sheet-refused", true);
        shootSheet(screen->openRoleSheet(manager), "role-sheet", false);
    }
}
