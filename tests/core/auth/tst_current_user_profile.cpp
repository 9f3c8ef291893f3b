/*
 * Follows a signed-in user's profile from the server's JSON answer to the copy kept between runs.
 * fromApiResponse turns an answer into a CurrentUserProfile, hasPermission decides from it which
 * modules open, and toJson and fromJson carry it in and out of the cache. The last three tests go
 * through CurrentUserProfileNotifier, which holds the current profile as its state and saves it in
 * a secure store. That store outlives the notifier in these tests, and a new notifier loads from
 * it some time after construction, which is why they wait before comparing.
 */
#include "core/auth/current_user_profile.h"
#include "core/auth/current_user_profile_notifier.h"
#include "support/await.h"
#include "support/scripted_secure_store.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

namespace {

// The literals passed in must each hold a JSON object at the top level, since the result goes
// straight to code that looks up fields.
JsonObject object(const char* text) {
    return parseJson(QByteArray(text)).toObject();
}

using Modules = QList<ModulePermission>;

} // namespace

class TestCurrentUserProfile : public QObject {
    Q_OBJECT
private slots:
    // A module has two spellings, a name and a key, and neither lookup accepts the other's. The
    // keys checked here are the name in snake case plus "_section", except that returns has
    // "return_section". A key therefore cannot be worked out from the name.
    void modulePermissionNamesAndKeys() {
        const auto& all = allModulePermissions();
        // The size and three positions pin the list's order; adding or moving a module means
        // changing these lines too.
        QCOMPARE(all.size(), std::size_t(30));
        QCOMPARE(all.front(), ModulePermission::dashboard);
        QCOMPARE(all[10], ModulePermission::stockTake);
        QCOMPARE(all.back(), ModulePermission::counter);
        QCOMPARE(modulePermissionName(ModulePermission::stockTake), QString("stockTake"));
        QCOMPARE(modulePermissionKey(ModulePermission::stockTake), QString("stock_take_section"));
        QCOMPARE(modulePermissionKey(ModulePermission::salesDashboard),
                 QString("sales_dashboard_section"));
        QCOMPARE(modulePermissionKey(ModulePermission::employeeRole),
                 QString("employee_role_section"));
        QCOMPARE(modulePermissionKey(ModulePermission::returns), QString("return_section"));
        QCOMPARE(modulePermissionFromKey("return_section"), ModulePermission::returns);
        QCOMPARE(modulePermissionFromKey("returns_section"), std::nullopt);
        QCOMPARE(modulePermissionFromName("pos_section"), std::nullopt);
        // Going there and back for the whole list also shows that no two modules share a name or a
        // key, as a lookup could return just one of them.
        for (const ModulePermission module : all) {
            QCOMPARE(modulePermissionFromName(modulePermissionName(module)), module);
            QCOMPARE(modulePermissionFromKey(modulePermissionKey(module)), module);
        }
        QString text;
        // The temporary QDebug ends with the statement, which puts its text in the string before
        // the comparison. trimmed() drops a blank that QDebug may add after a value.
        QDebug(&text) << ModulePermission::onlineStore;
        QCOMPARE(text.trimmed(), QString("ModulePermission.onlineStore"));
    }

    void readsModulesFromTheProfileAnswer_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<Modules>("expected");
        // Five entries go in and two come out: "Product", "unknown" and "pos_section" are dropped
        // without an error, and order stays ahead of pos as in the answer.
        QTest::newRow("names matched exactly, duplicates once, order kept")
            << QByteArray(
                   R"({"role_id":5,"role":{"modules":["order","pos","Product","unknown","pos_section"]}})")
            << Modules{ModulePermission::order, ModulePermission::pos};
        QTest::newRow("list as JSON text")
            << QByteArray(R"({"role":{"modules":"[\u0022stockTake\u0022,\u0022hr\u0022]"}})")
            << Modules{ModulePermission::stockTake, ModulePermission::hr};
        // The inner text is valid JSON but no list, and gives an empty list.
        QTest::newRow("text null") << QByteArray(R"({"role":{"modules":"null"}})") << Modules{};
        QTest::newRow("no role") << QByteArray(R"({"id":3})") << Modules{};
        QTest::newRow("modules a number") << QByteArray(R"({"role":{"modules":4}})") << Modules{};
        // A module list that cannot be read opens nothing.
        QTest::newRow("modules text not JSON")
            << QByteArray(R"({"role_id":5,"role":{"modules":"pos,order"}})") << Modules{};
        // The inner text reads {"pos":1}. An object's keys do not count as modules, even when one
        // is a valid name.
        QTest::newRow("modules text of object")
            << QByteArray(R"({"role_id":5,"role":{"modules":"{\u0022pos\u0022:1}"}})") << Modules{};
    }
    void readsModulesFromTheProfileAnswer() {
        QFETCH(QByteArray, answer);
        QFETCH(Modules, expected);
        QCOMPARE(CurrentUserProfile::fromApiResponse(parseJson(answer).toObject()).permissions,
                 expected);
    }

    // Unlike an unreadable module list, which only comes out empty, a wrong type in one of these
    // fields rejects the whole answer.
    void refusesMistypedAnswers_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("id as text") << QByteArray(R"({"id":"12"})");
        QTest::newRow("role_id as real") << QByteArray(R"({"role_id":1.5})");
        QTest::newRow("email as number") << QByteArray(R"({"email":7})");
        // A missing role is accepted above; a role that is there but is no object is not.
        QTest::newRow("role as list") << QByteArray(R"({"role":[]})");
    }
    void refusesMistypedAnswers() {
        QFETCH(QByteArray, answer);
        QVERIFY_THROWS_EXCEPTION(ProfileFormatError,
                                 CurrentUserProfile::fromApiResponse(parseJson(answer).toObject()));
    }

    // The administrator's module list is empty, so the access can come only from role_id 1. The
    // clerk, with role_id 5, opens exactly what the list names.
    void administratorOpensEveryModule() {
        const auto admin =
            CurrentUserProfile::fromApiResponse(object(R"({"role_id":1,"role":{"modules":[]}})"));
        const auto clerk = CurrentUserProfile::fromApiResponse(
            object(R"({"role_id":5,"role":{"modules":["pos"]}})"));
        for (const ModulePermission module : allModulePermissions()) {
            QVERIFY(admin.hasPermission(module));
            // A default profile, which is also what the notifier holds after clear(), opens
            // nothing.
            QVERIFY(!CurrentUserProfile{}.hasPermission(module));
            QCOMPARE(clerk.hasPermission(module), module == ModulePermission::pos);
        }
    }

    void buildsNameAndOptionalFields() {
        const auto profile = CurrentUserProfile::fromApiResponse(
            object(R"({"id":7,"l_name":"Haddad","phone":null,"image":"a.png","role_id":2})"));
        QCOMPARE(profile.name, QString("Haddad"));
        // A missing email reads as empty text, while a null phone reads as no value at all.
        QCOMPARE(profile.email, QString());
        QCOMPARE(profile.serverId, 7);
        QCOMPARE(profile.phone, std::nullopt);
        QCOMPARE(profile.image, QString("a.png"));
        const auto both =
            CurrentUserProfile::fromApiResponse(object(R"({"f_name":" Sara ","l_name":"Nasser"})"));
        // Only the outer blanks go. The one after "Sara" stays beside the one that joins the two
        // names, which gives two spaces.
        QCOMPARE(both.name, QString("Sara  Nasser"));
    }

    // The cached form differs from the server's answer: "server_id" instead of "id", one joined
    // name, and the permissions as a flat list. It must be read with fromJson, not
    // fromApiResponse.
    void cacheFormKeepsKeyOrderAndRoundTrips() {
        const auto profile = CurrentUserProfile::fromApiResponse(object(
            R"({"id":7,"f_name":"Sara","email":"s@x.io","role_id":5,"role":{"modules":["pos","hr"]}})"));
        const QByteArray json = JsonValue(profile.toJson()).serialize();
        // Comparing the bytes pins the key order, and shows that fields without a value are
        // written as null instead of being left out.
        QCOMPARE(json, QByteArray(R"({"server_id":7,"name":"Sara","email":"s@x.io","phone":null,)"
                                  R"("image":null,"role_id":5,"permissions":["pos","hr"]})"));
        QCOMPARE(CurrentUserProfile::fromJson(parseJson(json).toObject()), profile);
    }

    void notifierPublishesCachesAndReloads() {
        ScriptedSecureStore store;
        {
            // This notifier is destroyed before the next one is made, so the second can know the
            // profile only through the store.
            CurrentUserProfileNotifier notifier(store);
            awaitTask(notifier.setFromApiResponse(
                object(R"({"id":7,"f_name":"Sara","role_id":5,"role":{"modules":["pos"]}})")));
            QVERIFY(store.peek(CurrentUserProfileNotifier::cacheKey).has_value());
        }
        CurrentUserProfileNotifier restarted(store);
        // Loading is not finished when the constructor returns. Once the name is there the
        // permissions are compared without another wait, as both arrive in one state.
        QTRY_COMPARE(restarted.state().name, QString("Sara"));
        QCOMPARE(restarted.state().permissions, Modules{ModulePermission::pos});

        awaitTask(restarted.clear());
        QCOMPARE(restarted.state(), CurrentUserProfile{});
        QVERIFY(!store.peek(CurrentUserProfileNotifier::cacheKey).has_value());
    }

    void mistypedAnswerLeavesTheHeldProfile() {
        ScriptedSecureStore store;
        CurrentUserProfileNotifier notifier(store);
        awaitTask(notifier.setFromApiResponse(object(R"({"id":7,"f_name":"Sara"})")));
        // The error passes through the awaited task to the caller, and the profile accepted before
        // it stays in place.
        QVERIFY_THROWS_EXCEPTION(ProfileFormatError,
                                 awaitTask(notifier.setFromApiResponse(object(R"({"id":"12"})"))));
        QCOMPARE(notifier.state().name, QString("Sara"));
    }

    void storeFailuresNeverReachTheCaller() {
        ScriptedSecureStore store;
        // The unreadable cache entry has to be there before the notifier is made, since the
        // notifier loads it on its own.
        awaitTask(store.write(CurrentUserProfileNotifier::cacheKey, "not json"));
        CurrentUserProfileNotifier notifier(store);
        // The state is the default both before and after this load, so comparing it without
        // waiting for isLoaded would prove nothing.
        QTRY_VERIFY(notifier.isLoaded());
        QCOMPARE(notifier.state(), CurrentUserProfile{});
        // Set only now, because the write that planted the bad entry needed a working store. From
        // here on neither saving nor removing succeeds, yet the state must still follow both
        // calls.
        store.failWrites = store.failRemoves = true;
        awaitTask(notifier.setFromApiResponse(object(R"({"id":7})")));
        QCOMPARE(notifier.state().serverId, 7);
        awaitTask(notifier.clear());
        QCOMPARE(notifier.state(), CurrentUserProfile{});
    }
};

LUMORA_TEST_GUILESS_MAIN(TestCurrentUserProfile)
#include "tst_current_user_profile.moc"
