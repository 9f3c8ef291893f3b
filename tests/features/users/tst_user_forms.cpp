// The user and role sheets' form states without widgets: which fields each
// refuses and why, the record a passing save writes, and the order the
// chosen modules keep.

#include "features/users/providers/role_form.h"
#include "features/users/providers/user_form.h"
#include "support/test_main.h"

#include <functional>

namespace {

using UserEdit = std::function<void(user_form::Fields&)>;

// The order matters: a new user's sheet opens on the first role, so userRecords expects role-admin
// there. The stored user holds the second one, which tells a role that was kept from one that was
// merely defaulted.
const QList<UserRole> roles{
    {.id = QStringLiteral("role-admin"), .name = QStringLiteral("Admin")},
    {.id = QStringLiteral("role-cashier"), .name = QStringLiteral("Cashier")}};

AppUser storedUser() {
    return {.id = QStringLiteral("user-1"),
            .name = QStringLiteral("Sara"),
            .email = QStringLiteral("sara@alnoor.test"),
            .roleId = QStringLiteral("role-cashier"),
            .phone = QStringLiteral("0501234567")};
}

// The refused fields as "field=why", space separated.
QString refusals(const user_form::Check& check) {
    // Names come out in the fixed order name, email, role, password, whatever was typed first, so
    // the expected texts in the rows must follow it. A reason other than required reads as
    // invalid, and a check that refuses nothing gives an empty string.
    QStringList named;
    for (const auto& [field, error] :
         {std::pair{"name", check.name}, std::pair{"email", check.email},
          std::pair{"role", check.role}, std::pair{"password", check.password}})
        if (error)
            named.append(QLatin1String(field) + (*error == user_form::FieldError::required
                                                     ? QStringLiteral("=required")
                                                     : QStringLiteral("=invalid")));
    return named.join(QLatin1Char(' '));
}

} // namespace

// Lets an edit function travel as a test column and come back through QFETCH. It stands outside
// the anonymous namespace because the macro specialises a Qt template and has to be used at global
// scope.
Q_DECLARE_METATYPE(UserEdit)

class TestUserForms : public QObject {
    Q_OBJECT

private slots:
    void userRefusals_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<UserEdit>("edit");
        QTest::addColumn<QString>("refused");
        // Fills a new user's sheet with values that pass, then runs the row's own edit last, so
        // the row spoils just one field. The role is not set here, as the sheet already opens on
        // the first one. `more` is captured by value because the returned function outlives the
        // argument.
        const auto filled = [](const UserEdit& more) {
            return UserEdit([more](user_form::Fields& f) {
                f.name = "Omar";
                f.email = "omar@alnoor.test";
                f.password = "secret";
                more(f);
            });
        };
        // The role is absent from the refusals because the sheet preselects one. The password
        // reads as invalid and not as required: a new sheet holds an empty text, which is simply
        // too short.
        QTest::newRow("new, left empty")
            << false << UserEdit([](auto&) {}) << "name=required email=required password=invalid";
        // Spaces alone count as nothing typed, so the reason is required.
        QTest::newRow("blank name")
            << false << filled([](auto& f) { f.name = "  "; }) << "name=required";
        QTest::newRow("email without @")
            << false << filled([](auto& f) { f.email = "omar.alnoor.test"; }) << "email=invalid";
        // The preselected role has to be cleared by hand to reach this refusal.
        QTest::newRow("no role") << false << filled([](auto& f) { f.roleId.reset(); })
                                 << "role=required";
        // This row and the next stand on either side of the shortest password taken: five
        // characters are refused, six pass.
        QTest::newRow("password of five")
            << false << filled([](auto& f) { f.password = "12345"; }) << "password=invalid";
        QTest::newRow("password of six")
            << false << filled([](auto& f) { f.password = "123456"; }) << "";
        // A stored user's sheet holds no password at all, unlike the empty text of a new one, so
        // there is nothing to check and the record passes.
        QTest::newRow("stored, no password") << true << UserEdit([](auto&) {}) << "";
        // A single space is trimmed away before the form is judged, giving required where a text
        // without @ gives invalid.
        QTest::newRow("stored, email cleared")
            << true << UserEdit([](auto& f) { f.email = " "; }) << "email=required";
    }

    void userRefusals() {
        QFETCH(bool, stored);
        QFETCH(UserEdit, edit);
        QFETCH(QString, refused);
        user_form::Fields typed =
            user_form::shown(stored ? std::optional(storedUser()) : std::nullopt, roles);
        edit(typed);
        const user_form::Check check = user_form::check(typed);
        QCOMPARE(refusals(check), refused);
        // A record is there exactly when no field is refused, so a caller can save on the record
        // alone.
        QCOMPARE(check.record.has_value(), refused.isEmpty());
    }

    void userRecords() {
        // A new user's sheet opens on the first role, with a password to check.
        user_form::Fields fresh = user_form::shown(std::nullopt, roles);
        QCOMPARE(fresh.roleId, std::optional<QString>("role-admin"));
        QCOMPARE(fresh.password, std::optional<QString>(QString()));
        // With no roles to choose from, the sheet opens with none selected instead of failing on
        // an empty list.
        QCOMPARE(user_form::shown(std::nullopt, {}).roleId, std::optional<QString>());
        // The spaces around the name and the email must be gone from the record, and a phone of
        // spaces alone must become no phone, not an empty text.
        fresh.name = QStringLiteral(" Omar ");
        fresh.email = QStringLiteral(" omar@alnoor.test ");
        fresh.phone = QStringLiteral("   ");
        fresh.password = QStringLiteral("secret");
        const auto added = user_form::check(fresh).record;
        // A failed QVERIFY leaves the test here, so the lines below never read through an empty
        // record.
        QVERIFY(added);
        QCOMPARE(added->name, QStringLiteral("Omar"));
        QCOMPARE(added->email, QStringLiteral("omar@alnoor.test"));
        QCOMPARE(added->phone, std::optional<QString>());
        QCOMPARE(added->roleId, QStringLiteral("role-admin"));

        // A stored user's sheet shows the user's values and role, no password.
        const user_form::Fields opened = user_form::shown(storedUser(), roles);
        QCOMPARE(opened.roleId, std::optional<QString>("role-cashier"));
        QCOMPARE(opened.password, std::optional<QString>());
        // Saved untouched, the sheet must hand back the phone and the role it was opened with.
        const auto edited = user_form::check(opened).record;
        QCOMPARE(edited->phone, std::optional<QString>("0501234567"));
        QCOMPARE(edited->roleId, QStringLiteral("role-cashier"));
    }

    void roleChecks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<ModulePermission>>("permissions");
        QTest::addColumn<int>("refusal"); // -1 none
        const QList<ModulePermission> some{ModulePermission::pos};
        // Both fields are wrong but a role check carries a single refusal, and the name is judged
        // first.
        QTest::newRow("blank name and no module")
            << "  " << QList<ModulePermission>{} << int(role_form::Refusal::nameRequired);
        QTest::newRow("blank name") << "" << some << int(role_form::Refusal::nameRequired);
        QTest::newRow("no module")
            << "Cashier" << QList<ModulePermission>{} << int(role_form::Refusal::noPermission);
        QTest::newRow("passes") << " Cashier " << some << -1;
    }

    void roleChecks() {
        QFETCH(QString, name);
        QFETCH(QList<ModulePermission>, permissions);
        QFETCH(int, refusal);
        const role_form::Check check = role_form::check({.name = name, .permissions = permissions});
        QCOMPARE(check.refusal ? int(*check.refusal) : -1, refusal);
        QCOMPARE(check.record.has_value(), refusal < 0);
        if (check.record) {
            // The name is stored trimmed: " Cashier " is saved as "Cashier".
            QCOMPARE(check.record->name, name.trimmed());
            QCOMPARE(check.record->permissions, permissions);
        }
    }

    void roleModulesKeepTheirOrder() {
        // Ticks append once, unticks remove: the record keeps the order chosen.
        role_form::Fields fields = role_form::shown(UserRole{
            .id = "r", .name = "Store manager", .permissions = {ModulePermission::report}});
        // From [report] the ticks give [report, order], then [report, order, dashboard]. The
        // second tick of order changes nothing, unticking report leaves [order, dashboard], and
        // unticking pos, which was not chosen, has no effect.
        role_form::tick(fields.permissions, ModulePermission::order, true);
        role_form::tick(fields.permissions, ModulePermission::dashboard, true);
        role_form::tick(fields.permissions, ModulePermission::order, true);
        role_form::tick(fields.permissions, ModulePermission::report, false);
        role_form::tick(fields.permissions, ModulePermission::pos, false);
        const QList<ModulePermission> chosen{ModulePermission::order, ModulePermission::dashboard};
        QCOMPARE(fields.permissions, chosen);
        QCOMPARE(role_form::check(fields).record->permissions, chosen);
        // The sheet offers as many modules as the permission list has, beginning with the same
        // one.
        QCOMPARE(role_form::everyModule().size(), qsizetype(allModulePermissions().size()));
        QCOMPARE(role_form::everyModule().first(), *allModulePermissions().begin());
        QCOMPARE(role_form::shown(std::nullopt).permissions, QList<ModulePermission>());
    }
};

LUMORA_TEST_GUILESS_MAIN(TestUserForms)
#include "tst_user_forms.moc"
