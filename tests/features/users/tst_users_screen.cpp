// The users and roles screen offscreen, built through the features over a
// real database file: the user sheet's checks, the lists following the
// store, the role sheet's permission set and a system role left read only.

#include "core/db/app_database.h"
#include "features/users/data/user_repository.h"
#include "features/users/ui/screens/users_screen.h"
#include "features/users/ui/users_feature.h"
#include "features/users/ui/users_texts.h"
#include "shared/app/search_text.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_empty_state.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/master_list_model.h"
#include "shared/widgets/master_list_pane.h"
#include "shared/widgets/message_bar.h"
#include "support/app_fixture.h"
#include "support/db_test_support.h"
#include "support/model_watch.h"
#include "support/test_main.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

using M = ModulePermission;

namespace {

// The JSON handed to signIn in every test here. Signing in adds nobody to the repository's users,
// so the tests count users from zero.
const QString administrator = R"({"id":1,"f_name":"Sara","l_name":"Admin","role_id":1})";

// Clicks the confirm button of a modal dialog that is yet to open. Call it before the step that
// opens the dialog: a modal dialog may hold that call until it is answered, and the timer still
// fires inside the dialog's own event loop.
void confirmNextDialog() {
    QTimer::singleShot(20, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        // The dialog may take longer than 20 ms to appear, so the timer is set again until a modal
        // widget is active.
        if (!dialog)
            return confirmNextDialog();
        dialog->findChild<LButton*>("confirmButton")->click();
    });
}

// Writes the role straight into the table, past the repository, which lets a test create a system
// role. The await returns once the transaction has ended, so the row is there for whatever is
// built next.
void insertRole(AppDatabase& db, const QString& id, const QString& name, const QList<M>& modules,
                bool system) {
    await(db.transaction([=](Session& s) {
        auto row = AdminRolesCompanion::insert(id, name);
        row.modules = encodeRoleModules(modules);
        row.isSystem = system;
        row.synced = true;
        row.createdAt = QDateTime::currentDateTime();
        s.insert(AdminRole::table(), row);
    }));
}

// Types as a user would, through key events. The field is cleared first because keyClicks adds to
// what is there, and an edit sheet opens with the user's present values. An empty text sends no
// keys and so leaves the field cleared.
void type(LBottomSheet* sheet, const QString& field, const QString& text) {
    LTextField* edit = sheet->findChild<LTextField*>(field);
    edit->lineEdit()->clear();
    QTest::keyClicks(edit->lineEdit(), text);
}

// An empty optional means the field shows no error. The field must exist in the sheet, since the
// result of findChild is used unchecked, as in type() and save().
std::optional<QString> errorOf(LBottomSheet* sheet, const QString& field) {
    return sheet->findChild<LTextField*>(field)->error();
}

void save(LBottomSheet* sheet) {
    sheet->findChild<LButton*>("saveButton")->click();
}

// Reads the model row by row, not the painted list, so comparing the result checks the order of
// the rows as well as which ones are there.
QStringList titles(MasterListPane* pane) {
    QStringList shown;
    for (int row = 0; row < pane->model()->rowCount(); ++row)
        shown.append(pane->model()->rowAt(row).title);
    return shown;
}

} // namespace

// Every test starts with open(), which builds a fresh fixture and application, and cleanup() takes
// both down again, so no user or role carries over from one data row to the next.
class TestUsersScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> fixture;
    // Built on the fixture's context, so it has to go before the fixture does. Being declared
    // after it gives that order on destruction, and cleanup() keeps the same order by hand.
    std::unique_ptr<LumoraApp> root;

    // Usable once open() has added the features, since the repository belongs to the users
    // feature.
    UserRepository& repository() { return fixture->feature<UsersFeature>().repository(); }

    // The screen over two roles: the system's administrator and a cashier.
    UsersScreen* open(bool withRoles = true) {
        fixture = std::make_unique<AppFixture>();
        if (withRoles) {
            // The roles go in before the features are added, so they are already stored when the
            // repository comes to read them.
            insertRole(fixture->ctx().database(), "admin", "Administrator", {M::dashboard, M::pos},
                       true);
            insertRole(fixture->ctx().database(), "cashier", "Cashier", {M::pos}, false);
        }
        fixture->addFeatures();
        fixture->signIn(administrator);
        // The repository's state fills in its own time. Without this wait a sheet could open
        // before its roles are known, and the role it preselects would depend on timing.
        if (withRoles)
            waitOrFail([this] { return repository().state().roles.size() == 2; });
        root = std::make_unique<LumoraApp>(fixture->ctx());
        root->resize(900, 760);
        root->show();
        // The window is shown before this, because screen() accepts visible pages alone and a page
        // inside a hidden window is never visible.
        fixture->router().go("/users");
        watchViewModels(screen());
        return screen();
    }
    // Picks the visible page, as the window may hold others of the same type that are hidden.
    // Gives null when none is visible.
    UsersScreen* screen() const {
        for (auto* page : root->findChildren<UsersScreen*>())
            if (page->isVisible())
                return page;
        return nullptr;
    }

private slots:
    void cleanup() {
        // The application goes first, while the context it was built on still exists.
        root.reset();
        fixture.reset();
    }

    // An empty field name marks a row whose save must succeed; otherwise the row names the field
    // that must show the error. Five characters are refused and six accepted, which puts the
    // shortest password at six.
    void userSheetChecksItsFields_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("error");
        const UsersTexts& texts = UsersTexts::english();
        QTest::newRow("five characters") << "ali@shop.test"
                                         << "12345"
                                         << "passwordField" << texts.shortPassword;
        QTest::newRow("six characters") << "ali@shop.test"
                                        << "123456"
                                        << ""
                                        << "";
        QTest::newRow("no @") << "ali.shop.test"
                              << "123456"
                              << "emailField" << texts.invalidEmail;
        // Three blanks count as a missing address, not a malformed one: the error is the required
        // text, where "ali.shop.test" gets the invalid one.
        QTest::newRow("blanks only") << "   "
                                     << "123456"
                                     << "emailField" << texts.required;
    }
    void userSheetChecksItsFields() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, field);
        QFETCH(QString, error);
        UsersScreen* page = open();
        // One user is there beforehand, so a refused save must leave the count at 1, and an
        // accepted one must list Ali after Basma.
        repository().addUser("Basma", "basma@shop.test", "cashier", std::nullopt);
        shownButton(page)->click();
        auto* sheet = root->findChild<LBottomSheet*>("userSheet");
        QVERIFY(sheet);
        type(sheet, "nameField", "Ali");
        type(sheet, "emailField", email);
        type(sheet, "passwordField", password);
        QVERIFY(sheet->findChild<LTextField*>("passwordField")->obscureText());
        // Nothing here picks a role: the sheet preselects the administrator, and the saved user is
        // expected to carry that id.
        QCOMPARE(sheet->findChild<QComboBox*>("roleField")->currentData().toString(), "admin");
        save(sheet);
        // A refused save puts the error on its field, keeps the sheet open for correction and adds
        // no user.
        if (!field.isEmpty()) {
            QCOMPARE(errorOf(sheet, field), std::optional(error));
            QVERIFY(!sheet->isClosing());
            QCOMPARE(repository().state().users.size(), 1);
            return;
        }
        // Asks whether the sheet is closing, not whether it is gone. The new user is then read
        // without waiting, so the repository's state must already hold it when the click returns.
        QVERIFY(sheet->isClosing());
        const AppUser added = repository().state().users.last();
        QCOMPARE(added.name, QString("Ali"));
        QVERIFY(added.isActive);
        QCOMPARE(added.roleId, QString("admin"));
        QCOMPARE(titles(page->usersPane()), (QStringList{"Basma", "Ali"}));
    }

    void withoutRolesNoUserIsAdded() {
        UsersScreen* page = open(false);
        // Passing no user opens the sheet for adding one; the editing test passes the user to
        // change. The other fields get valid values below, so the missing role is all that can
        // stop the save.
        page->openUserSheet(std::nullopt);
        auto* sheet = root->findChild<LBottomSheet*>("userSheet");
        type(sheet, "nameField", "Ali");
        type(sheet, "emailField", "ali@shop.test");
        type(sheet, "passwordField", "123456");
        save(sheet);
        QVERIFY(findVisible<QLabel>(sheet, "roleError"));
        QCOMPARE(findVisible<QLabel>(sheet, "roleError")->text(), UsersTexts::english().required);
        QVERIFY(repository().state().users.isEmpty());
    }

    void editingKeepsAClearedPhoneAndTheListFollows() {
        UsersScreen* page = open();
        const QString id = repository().addUser("Ali", "ali@shop.test", "cashier", QString("0501"));
        QCOMPARE(titles(page->usersPane()), QStringList{"Ali"});
        page->openUserSheet(repository().state().users.first());
        auto* sheet = root->findChild<LBottomSheet*>("userSheet");
        // The sheet for an existing user has no password field at all, not merely a hidden one.
        QVERIFY(!sheet->findChild<LTextField*>("passwordField"));
        type(sheet, "nameField", "Ali Hassan");
        // Clearing the phone does not erase the stored one: after the save the user still has
        // "0501", while the new name from the same save has reached the list.
        type(sheet, "phoneField", "");
        save(sheet);
        QCOMPARE(repository().state().users.first().phone, std::optional<QString>("0501"));
        QCOMPARE(titles(page->usersPane()), QStringList{"Ali Hassan"});

        // Disabled from its menu: the badge shows and the entry reads Enable.
        QMenu* menu = page->actionsFor(repository().state().users.first());
        menu->findChild<QAction*>("toggle")->trigger();
        menu->close();
        QCOMPARE(page->usersPane()->model()->rowAt(0).chip, UsersTexts::english().disabled);
        // The menu is asked for again with the user read afresh from the state, because its entry
        // depends on whether that user is active now.
        menu = page->actionsFor(repository().state().users.first());
        QCOMPARE(menu->findChild<QAction*>("toggle")->text(), UsersTexts::english().enable);
        menu->close();

        // A search that finds no one shows the empty state, users or not.
        page->usersPane()->searchBar()->setText("zzz");
        // Polled, since the list may follow the typed search a little later.
        QTRY_VERIFY(findVisible<QWidget>(page, "masterEmpty"));
        QVERIFY(visibleTexts(page).contains(UsersTexts::english().noUsers));
        QCOMPARE(fixture->feature<UsersFeature>().userSearch().text(), QString("zzz"));
        // The user is removed while "zzz" hides their row, so the list has no row to take out.
        repository().removeUser(id);
    }

    // A role can be deleted when it is not a system role and no user holds it. The roles list must
    // therefore follow changes to the users too, not just to the roles.
    void roleDeleteOnlyWithoutUsers() {
        UsersScreen* page = open();
        page->showTab(UsersScreen::Tab::roles);
        MasterListModel* roles = page->rolesPane()->model();
        QCOMPARE(titles(page->rolesPane()), (QStringList{"Administrator", "Cashier"}));
        // The administrator role has no users at this point either, so being a system role is what
        // keeps it from being deleted.
        QVERIFY(!roles->rowAt(0).deletable);
        QCOMPARE(roles->rowAt(0).chip, UsersTexts::english().system);
        QVERIFY(roles->rowAt(1).deletable);
        const QString id = repository().addUser("Ali", "ali@shop.test", "cashier", std::nullopt);
        QVERIFY(!roles->rowAt(1).deletable);
        QCOMPARE(roles->rowAt(1).subtitle, QString("1 user - 1 permission"));
        // Moving Ali to the administrator role frees the cashier role. The counts move with him:
        // the administrator row reads 1 user and 2 permissions, for dashboard and pos.
        repository().updateUser(id, "Ali", "ali@shop.test", std::nullopt, QString("admin"));
        QVERIFY(roles->rowAt(1).deletable);
        QCOMPARE(roles->rowAt(0).subtitle, QString("1 user - 2 permissions"));

        // Set up before the delete is asked for, as the confirmation is modal.
        confirmNextDialog();
        page->confirmDeleteRole(repository().state().roles.at(1));
        QTRY_COMPARE(titles(page->rolesPane()), QStringList{"Administrator"});
    }

    void systemRoleSheetIsReadOnly() {
        UsersScreen* page = open();
        page->openRoleSheet(repository().roleById("admin"));
        auto* sheet = root->findChild<LBottomSheet*>("roleSheet");
        QVERIFY(findVisible<QLabel>(sheet, "systemRoleNote"));
        // A system role's sheet is built without a save button. The select-all button is merely
        // required not to be visible.
        QVERIFY(!sheet->findChild<LButton*>("saveButton"));
        QVERIFY(!findVisible<LButton>(sheet, "selectAllButton"));
        QVERIFY(!sheet->findChild<LTextField*>("roleNameField")->isEnabled());
        const auto* pos = sheet->findChild<QCheckBox*>("permission:pos");
        QVERIFY(pos->isChecked());
        QVERIFY(!pos->isEnabled());
        // The boxes show the stored set even for the administrator: order was not among its two
        // modules, so it is unticked.
        QVERIFY(!sheet->findChild<QCheckBox*>("permission:order")->isChecked());
    }

    // The steps are object names clicked in turn, and stored is the exact text expected in the
    // modules column. An empty stored text marks a save that must be refused.
    void roleSheetSavesTheChosenOrder_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("stored");
        // Builds the expected array from the list of permissions itself, so a new permission needs
        // no change here. The first name opens the bracket and later ones add a comma, as in
        // ["pos","dashboard"].
        QString all;
        for (M module : allModulePermissions())
            all += (all.isEmpty() ? "[\"" : ",\"") + modulePermissionName(module) + "\"";
        all += "]";
        QTest::newRow("nothing ticked") << QStringList{} << QString();
        QTest::newRow("Select All") << QStringList{"selectAllButton"} << all;
        // The order of ticking is what gets stored: pos is clicked before dashboard and comes
        // first. Clear All must also forget the order that Select All left behind.
        QTest::newRow("Clear All, then pos and dashboard")
            << QStringList{"selectAllButton", "clearAllButton", "permission:pos",
                           "permission:dashboard"}
            << R"(["pos","dashboard"])";
    }
    void roleSheetSavesTheChosenOrder() {
        QFETCH(QStringList, steps);
        QFETCH(QString, stored);
        UsersScreen* page = open();
        page->showTab(UsersScreen::Tab::roles);
        shownButton(page)->click();
        auto* sheet = root->findChild<LBottomSheet*>("roleSheet");
        QVERIFY(sheet);
        // The blanks around the name must be trimmed on saving, as the list and the query below
        // look for plain "Supervisor".
        type(sheet, "roleNameField", "  Supervisor ");
        // A step is tried as a checkbox first and taken for a button when no checkbox has that
        // name.
        for (const QString& step : std::as_const(steps))
            if (auto* box = sheet->findChild<QCheckBox*>(step))
                box->click();
            else
                sheet->findChild<LButton*>(step)->click();
        // Starts counting after the ticks, so it sees what the save causes and nothing earlier.
        QSignalSpy changed(&repository(), &UserRepository::changed);
        save(sheet);
        if (stored.isEmpty()) {
            QCOMPARE(MessageBar::currentText(sheet), UsersTexts::english().selectOnePermission);
            QVERIFY(!sheet->isClosing());
            // Lets database work finish before the count is read. Otherwise a zero could just mean
            // that a write had not arrived yet.
            settleDatabase(fixture->ctx().database());
            QCOMPARE(changed.count(), 0);
            return;
        }
        QVERIFY(sheet->isClosing());
        QTRY_COMPARE(titles(page->rolesPane()),
                     (QStringList{"Administrator", "Cashier", "Supervisor"}));
        // Reads the column from the database, since the order and exact text as stored are what is
        // being checked.
        const QString modules = await(fixture->ctx().database().run([](Session& s) {
            return s
                .selectSingle(AdminRole::table(), {.where = QStringLiteral("name = 'Supervisor'")})
                ->modules;
        }));
        QCOMPARE(modules, stored);
    }

    // A role write that fails (the table refuses it) is shown on the screen,
    // whether the sheet that made it has closed or a delete was confirmed;
    // the list keeps its roles.
    void aFailedRoleWriteIsShown_data() {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("statement");
        // Each write is paired with the SQL verb it must run on admin_roles. A delete that merely
        // updated the row, for instance, would slip past its trigger and the test would fail.
        QTest::newRow("added") << "add"
                               << "INSERT";
        QTest::newRow("edited") << "edit"
                                << "UPDATE";
        QTest::newRow("deleted") << "delete"
                                 << "DELETE";
    }
    void aFailedRoleWriteIsShown() {
        QFETCH(QString, write);
        QFETCH(QString, statement);
        UsersScreen* page = open();
        page->showTab(UsersScreen::Tab::roles);
        // SQLite runs the trigger before the chosen verb, and RAISE(ABORT) makes that statement
        // fail with the given message. It is created after open(), whose own inserts would
        // otherwise be refused.
        await(fixture->ctx().database().run([statement](Session& s) {
            s.customStatement(QStringLiteral("CREATE TRIGGER refuse_roles BEFORE %1 ON "
                                             "admin_roles BEGIN SELECT RAISE(ABORT, 'roles "
                                             "refused'); END")
                                  .arg(statement));
        }));
        // A copy, so the role stays usable whatever happens to the repository's list.
        const UserRole cashier = *repository().roleById("cashier");
        if (write == "delete") {
            confirmNextDialog();
            page->confirmDeleteRole(cashier);
        } else {
            if (write == "add")
                shownButton(page)->click();
            else
                page->openRoleSheet(cashier);
            auto* sheet = root->findChild<LBottomSheet*>("roleSheet");
            QVERIFY(sheet);
            type(sheet, "roleNameField", "Supervisor");
            // A new role needs at least one permission or the sheet refuses to save and nothing is
            // written. For the cashier this adds order to pos.
            sheet->findChild<QCheckBox*>("permission:order")->click();
            save(sheet);
            // The sheet closes without waiting for the write, which is why the error has to appear
            // on the page and is polled for below.
            QVERIFY(sheet->isClosing());
        }
        QTRY_VERIFY(MessageBar::currentText(page).startsWith("Error: "));
        QVERIFY(MessageBar::currentText(page).contains("roles refused"));
        QCOMPARE(titles(page->rolesPane()), (QStringList{"Administrator", "Cashier"}));
    }

private:
    // Both tabs have an add button of this name; the visible one belongs to the tab being shown.
    LButton* shownButton(UsersScreen* page) { return findVisible<LButton>(page, "addButton"); }
};

LUMORA_TEST_MAIN(TestUsersScreen)
#include "tst_users_screen.moc"
