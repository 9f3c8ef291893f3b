// The users and roles store over a real database file: how a role's modules
// are read and written, what a system role refuses, the in-memory users with
// their search and counts, and the roles read again when a full sync hands
// over the profile (against the fake server on loopback), never on a poll.

#include "core/sync/sync_clock.h"
#include "core/sync/sync_engine.h"
#include "features/users/data/user_repository.h"
#include "features/users/ui/users_feature.h"
#include "support/app_fixture.h"
#include "support/db_test_support.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QSignalSpy>

using M = ModulePermission;

namespace {

// Reads the row from the file and not from the repository's state, so a test sees what was really
// written. The id must exist, since the result is dereferenced unchecked.
AdminRole storedRole(AppDatabase& db, const QString& id) {
    return *await(db.run([id](Session& s) {
        return s.selectSingle(AdminRole::table(),
                              {.where = QStringLiteral("id = ?"), .args = {id}});
    }));
}

// Writes a role straight into the table, past the repository, the way a pulled one would lie
// there. The row is marked synced, so a later false can only come from an edit made through the
// repository.
void insertRole(AppDatabase& db, const QString& id, const QString& name, const QString& modules,
                bool system = false, const std::optional<QString>& serverId = std::nullopt) {
    await(db.transaction([=](Session& s) {
        auto row = AdminRolesCompanion::insert(id, name);
        row.modules = modules;
        row.isSystem = system;
        row.synced = true;
        if (serverId)
            row.serverId = *serverId;
        row.createdAt = QDateTime::currentDateTime();
        s.insert(AdminRole::table(), row);
    }));
}

// Names as the repository lists them in memory, in its order; a row written behind its back does
// not show here until the roles are read again.
QStringList roleNames(const UserRepository& repository) {
    QStringList names;
    for (const UserRole& role : repository.state().roles)
        names.append(role.name);
    return names;
}

QStringList userNames(const QList<AppUser>& users) {
    QStringList names;
    for (const AppUser& user : users)
        names.append(user.name);
    return names;
}

// A store over its own database file, its first read of the roles done.
struct StoreFixture {
    // The order of these members counts: the file's path is needed to open the database, and the
    // repository, declared last, is destroyed before the database it works on.
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    std::unique_ptr<UserRepository> repository;

    // The seed runs before the repository exists, so its first read already finds the seeded
    // roles.
    explicit StoreFixture(const std::function<void(AppDatabase&)>& seed = {}) {
        if (seed)
            seed(db);
        open();
    }
    // Called again within a test it acts as a restart: the database stays, while a new repository
    // replaces the old one and loses what was held only in memory. References into the old
    // repository are dead afterwards.
    void open() {
        repository = std::make_unique<UserRepository>(db);
        // The spy can be attached after construction because the first read reports through the
        // event loop, which runs only in the wait below.
        QSignalSpy read(repository.get(), &UserRepository::changed);
        QVERIFY(read.wait(kTestWaitMs));
    }
};

const QString api = FakeSyncServer::apiPrefix;

} // namespace

class TestUserRepository : public QObject {
    Q_OBJECT

private slots:
    void modulesDecode_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<M>>("modules");
        QTest::newRow("empty list") << "[]" << QList<M>{};
        // A stored text that is no JSON array gives no modules and raises no error, so a damaged
        // row still loads as a role without permissions.
        QTest::newRow("not JSON") << "dashboard,pos" << QList<M>{};
        QTest::newRow("an object") << R"({"dashboard":true})" << QList<M>{};
        QTest::newRow("a JSON text holding a name") << R"("pos")" << QList<M>{};
        // "Dashboard" is dropped for its capital, 5 for not being a text and the second "pos" as a
        // repeat, which leaves dashboard and pos in the order stored.
        QTest::newRow("exact names, each once, in order")
            << R"(["dashboard","Dashboard","pos",5,"pos"])" << QList<M>{M::dashboard, M::pos};
        // Only "stockTake" matches a module's name; the two spellings with "_section" are passed
        // over without spoiling the rest of the list.
        QTest::newRow("the stored keys are not names")
            << R"(["pos_section","stockTake","stock_take_section"])" << QList<M>{M::stockTake};
    }
    void modulesDecode() {
        QFETCH(QString, stored);
        QFETCH(QList<M>, modules);
        StoreFixture f([&stored](AppDatabase& db) { insertRole(db, "r1", "Role", stored); });
        // The role is listed whatever its modules text holds; a bad text costs it the permissions,
        // not its place.
        QCOMPARE(f.repository->state().roles.size(), 1);
        QCOMPARE(f.repository->state().roles.first().permissions, modules);
    }

    void addedRoleIsStoredCompactAndListed() {
        StoreFixture f;
        const QString id = await(f.repository->addRole("Cashier", {M::pos, M::dashboard}));
        // Listed as soon as the addition is done.
        QCOMPARE(roleNames(*f.repository), QStringList{"Cashier"});
        const AdminRole row = storedRole(f.db, id);
        // Modules are kept in the order they were given, not sorted, and written without spaces.
        QCOMPARE(row.modules, QString(R"(["pos","dashboard"])"));
        QVERIFY(!row.isSystem);
        // A role made here starts unsynced and without a server id, though nothing is queued for
        // it.
        QVERIFY(!row.synced);
        QVERIFY(row.active);
        QVERIFY(!row.serverId);
        // Encoding and decoding must undo each other, order included.
        QCOMPARE(decodeRoleModules(encodeRoleModules({M::pos, M::dashboard})),
                 (QList<M>{M::pos, M::dashboard}));
        // Roles are never sent.
        QCOMPARE(await(f.db.run([](Session& s) { return s.count(SyncQueueData::table()); })), 0);
    }

    void updatedRoleKeepsWhatThePullOwns() {
        StoreFixture f([](AppDatabase& db) {
            // Seeded as synced and with a server id, so the checks below can tell what the edit
            // changes from what it leaves alone.
            insertRole(db, "r1", "Sales", R"(["pos"])", false, QString("7"));
        });
        await(f.repository->updateRole("r1", "Sales team", {M::order, M::pos}));
        const AdminRole row = storedRole(f.db, "r1");
        QCOMPARE(row.name, QString("Sales team"));
        QCOMPARE(row.modules, QString(R"(["order","pos"])"));
        // The edit clears the synced mark but keeps the server id, which ties the row to its role
        // on the server.
        QVERIFY(!row.synced);
        QCOMPARE(row.serverId, std::optional<QString>("7"));
        // The list in memory already shows the new modules once the update is done, with no
        // further wait.
        QCOMPARE(f.repository->roleById("r1")->permissions, (QList<M>{M::order, M::pos}));
    }

    void systemRolesAndUnknownIdsChangeNothing_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("remove");
        QTest::newRow("system role updated") << "admin" << false;
        QTest::newRow("system role removed") << "admin" << true;
        QTest::newRow("unknown role updated") << "missing" << false;
        QTest::newRow("unknown role removed") << "missing" << true;
    }
    void systemRolesAndUnknownIdsChangeNothing() {
        QFETCH(QString, id);
        QFETCH(bool, remove);
        // One system role and one ordinary role, so each row can show that neither its target nor
        // a bystander was touched.
        StoreFixture f([](AppDatabase& db) {
            insertRole(db, "admin", "Admin", R"(["dashboard"])", true, QString("1"));
            insertRole(db, "r2", "Cashier", R"(["pos"])");
        });
        // The whole row is compared later, so even a changed synced mark or time would be caught.
        const AdminRole before = storedRole(f.db, "admin");
        // Neither call throws for a system role or an unknown id; the request is passed over, and
        // the unchanged rows are the only sign of it.
        if (remove)
            await(f.repository->removeRole(id));
        else
            await(f.repository->updateRole(id, "Renamed", {M::pos}));
        QCOMPARE(storedRole(f.db, "admin"), before);
        QCOMPARE(storedRole(f.db, "r2").name, QString("Cashier"));
        QCOMPARE(roleNames(*f.repository), (QStringList{"Admin", "Cashier"}));
    }

    void removedRoleLeavesItsUsersUnknown() {
        StoreFixture f([](AppDatabase& db) { insertRole(db, "r2", "Cashier", R"(["pos"])"); });
        const QString sara = f.repository->addUser("Sara", "sara@shop.test", "r2", std::nullopt);
        QCOMPARE(f.repository->roleName("r2"), QString("Cashier"));
        // Users holding the role do not stop its removal. Sara keeps the id "r2", which now leads
        // to no role, and the name shown for it falls back to "Unknown".
        await(f.repository->removeRole("r2"));
        QVERIFY(roleNames(*f.repository).isEmpty());
        QVERIFY(!f.repository->roleById("r2"));
        QCOMPARE(f.repository->roleName(f.repository->state().users.first().roleId),
                 QString("Unknown"));
        QCOMPARE(f.repository->state().users.first().id, sara);
    }

    void aFailedRoleWriteReachesItsCallerAndKeepsTheList() {
        StoreFixture f([](AppDatabase& db) { insertRole(db, "r2", "Cashier", R"(["pos"])"); });
        // The trigger makes SQLite abort inserts into the roles table, giving a real write
        // failure. It is created after the seed, which would otherwise be refused too.
        await(f.db.run([](Session& s) {
            s.customStatement(QStringLiteral(
                "CREATE TRIGGER refuse_roles BEFORE INSERT ON admin_roles BEGIN SELECT "
                "RAISE(ABORT, 'roles refused'); END"));
        }));
        // Attached after the first read was reported, so the count starts at zero and a single
        // signal from the failed write would show.
        QSignalSpy changed(f.repository.get(), &UserRepository::changed);
        bool failed = false;
        try {
            await(f.repository->addRole("Manager", {M::report}));
        } catch (const std::exception& error) {
            // The database's own message must reach the caller, which proves that the failure is
            // the trigger's and not some other one.
            failed = QString::fromUtf8(error.what()).contains("roles refused");
        }
        QVERIFY(failed);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(roleNames(*f.repository), QStringList{"Cashier"});
    }

    void usersChangeInMemory() {
        StoreFixture f;
        // Valid only until open() is called near the end of this test, which replaces the
        // repository; the checks after it go through the fixture again.
        UserRepository& users = *f.repository;
        const QString ali = users.addUser("Ali", "ali@shop.test", "a", QString("0501"));
        const QString mona = users.addUser("Mona", "mona@shop.test", "b", std::nullopt);
        // A copy, so its creation time can still be compared after the user has been edited twice.
        const AppUser added = users.state().users.first();
        QVERIFY(added.isActive);
        QVERIFY(added.createdAt.isValid());
        // Ids are made on the device as random UUIDs, version 4.
        QCOMPARE(QUuid(added.id).version(), QUuid::Random);

        // Left out, the phone and the role keep their values.
        users.updateUser(ali, "Ali Hassan", "ali.h@shop.test", std::nullopt, std::nullopt);
        AppUser edited = users.state().users.first();
        QCOMPARE(edited.name, QString("Ali Hassan"));
        QCOMPARE(edited.email, QString("ali.h@shop.test"));
        QCOMPARE(edited.phone, std::optional<QString>("0501"));
        QCOMPARE(edited.roleId, QString("a"));
        users.updateUser(ali, "Ali Hassan", "ali.h@shop.test", QString("0599"), QString("b"));
        edited = users.state().users.first();
        QCOMPARE(edited.phone, std::optional<QString>("0599"));
        QCOMPARE(edited.roleId, QString("b"));
        QCOMPARE(edited.createdAt, added.createdAt);

        users.toggleUserActive(mona);
        QVERIFY(!users.state().users.at(1).isActive);
        // Ali has moved to "b" and Mona, now disabled, was there already, so "b" counts two. A
        // role without users has no entry, not a zero.
        QCOMPARE(userCountByRole(users.state().users), (QHash<QString, int>{{"b", 2}}));
        // An unknown id removes nobody and is no error.
        users.removeUser("nobody");
        QCOMPARE(users.state().users.size(), 2);
        users.removeUser(ali);
        QCOMPARE(userNames(users.state().users), QStringList{"Mona"});

        // A restart keeps the roles and forgets the users.
        await(f.repository->addRole("Cashier", {M::pos}));
        // The same database is read by a new repository: the role comes back from the file, the
        // users were never written to it.
        f.open();
        QVERIFY(f.repository->state().users.isEmpty());
        QCOMPARE(roleNames(*f.repository), QStringList{"Cashier"});
    }

    void usersSearch_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("nothing typed") << "" << QStringList{"Ali", "Basma", "Omar"};
        QTest::newRow("capitals find name and e-mail") << "ALI" << QStringList{"Ali", "Basma"};
        QTest::newRow("part of a phone") << "5566" << QStringList{"Omar"};
        // The plus and the spaces stay part of the stored phone "+966 5566 1", so the search text
        // has to match them as they are.
        QTest::newRow("a phone is matched as stored") << "+966" << QStringList{"Omar"};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }
    void usersSearch() {
        QFETCH(QString, search);
        QFETCH(QStringList, found);
        const QList<AppUser> users{
            {.id = "1", .name = "Ali", .email = "a1@shop.test", .roleId = "A"},
            {.id = "2", .name = "Basma", .email = "basma.ali@shop.test", .roleId = "A"},
            {.id = "3",
             .name = "Omar",
             .email = "o@shop.test",
             .roleId = "B",
             .phone = QString("+966 5566 1")},
        };
        QCOMPARE(userNames(filterUsers(users, search)), found);
    }

    void countsIncludeDisabledUsers() {
        const QList<AppUser> users{
            {.id = "1", .name = "Ali", .roleId = "A"},
            {.id = "2", .name = "Basma", .roleId = "A", .isActive = false},
            {.id = "3", .name = "Omar", .roleId = "B"},
        };
        // Basma is disabled and still counted, which makes two for "A".
        QCOMPARE(userCountByRole(users), (QHash<QString, int>{{"A", 2}, {"B", 1}}));
    }

    // The full sync's profile step reads the roles again without waiting;
    // a poll, even one that pulls, never does.
    void rolesReloadAfterTheFullSyncsProfileOnly() {
        ApiTestEnvironment env;
        FakeSyncServer sync(env.server);
        // Reads that come to this handler get a 404, so the test rests on the profile's answer
        // below and not on data pulled for the tables.
        sync.setReadHandler([](const RecordedRequest&) {
            return FakeResponse::json(404, JsonObject{{"message", "Not found"}});
        });
        env.server.on(
            "GET", api + "/profile",
            FakeResponse::json(
                200, JsonObject{{"id", 9}, {"email", "sara@example.com"}, {"role_id", 1}}));
        const QString domain = env.tenantDomain();
        AppFixture fixture(
            "en",
            [domain](MemorySecureStore& secrets) {
                // A saved token and tenant domain take the place of a sign-in, and the domain
                // leads to the fake server.
                awaitTask(secrets.write(AuthNotifier::tokenKey, "saved-token"));
                awaitTask(secrets.write(AuthNotifier::tenantDomainKey, domain));
            },
            env.environment,
            [](AppContextOptions& options) {
                options.syncClock = std::make_shared<SyncClock>(0.01);
            });
        fixture.addFeatures();
        UserRepository& repository = fixture.feature<UsersFeature>().repository();
        // Stored behind the store's back, as a pull of another run would.
        insertRole(fixture.ctx().database(), "r1", "Pulled", R"(["pos"])", false, QString("5"));
        // Confirms that the repository has not noticed the new row, without which finding it after
        // the sync would prove nothing.
        QVERIFY(!roleNames(repository).contains("Pulled"));

        SyncEngine& engine = fixture.ctx().syncEngine();
        await(engine.fullSync());
        // The sync does not wait for the roles to be read again, so the list may change a little
        // after fullSync is done.
        QTRY_VERIFY(roleNames(repository).contains("Pulled"));
        // Taken as the baseline after the full sync; the poll below must leave this number as it
        // is.
        const qsizetype profiles = env.server.requestsTo(api + "/profile").size();
        QVERIFY(profiles >= 1);

        // A second unseen row, together with a newer change time for the roles, gives the poll
        // every reason to act, so that the list staying as it was means something.
        insertRole(fixture.ctx().database(), "r2", "Later", R"(["order"])", false, QString("6"));
        sync.setLastChange("m2", JsonObject{{"roles", "2025-01-01T00:00:00Z"}}, "\"e2\"");
        // Attached before the periodic sync starts, so a poll that finishes at once is not missed.
        QSignalSpy polled(&engine, &SyncEngine::pollFinished);
        engine.startPeriodicSync(30);
        QTRY_VERIFY_WITH_TIMEOUT(polled.count() >= 1, kTestWaitMs);
        // Stopped before the checks, so no further poll starts while they run.
        engine.stopPeriodicSync();
        QCOMPARE(env.server.requestsTo(api + "/profile").size(), profiles);
        // The row is in the file but must stay out of the list, since the roles are read again on
        // the full sync's profile step and not on a poll.
        QVERIFY(!roleNames(repository).contains("Later"));
    }
};

LUMORA_TEST_MAIN(TestUserRepository)
#include "tst_user_repository.moc"
