/*
 * Checks the account repository against a database in a temporary file: lookups, writes and the
 * sync entry each one queues, refusals, watched lists and the push to a server. Fixture seeds rows
 * straight into the table, so the queue stays empty until a test calls the repository, and its
 * length counts repository writes alone. After a refusal the tests look at the rows and the queue,
 * since neither may change. The test of the push uses SyncTestContext instead, whose engine sends
 * the queued payloads with server ids in place of local ones.
 */
#include "core/data/repository_support.h"
#include "core/db/sql_value.h"
#include "core/sync/sync_queue_dao.h"
#include "features/accounting/data/account_repository.h"
#include "support/db_test_support.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include "account_records.h"

#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

namespace {

// Designated initialisers have to follow the order of the fields, so moving a field here breaks
// the calls that name it. This Seed stands apart from the one in account_records, whose helpers
// are therefore called by their qualified names.
struct Seed {
    QString code;
    QString type = "asset";
    std::optional<QString> role{};
    bool active = true;
    std::optional<QString> parentId{};
    bool isSystem = false;
    QString name{};
};

// A database with its queue and repository, in a temporary folder.
struct Fixture {
    // The order of these members matters: db opens the path that file gives, and queue and
    // repository work on db. They are destroyed in reverse, so the database goes before its
    // temporary file.
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    SyncQueueDao queue{db};
    AccountRepository repository{db};

    QString seed(const Seed& a) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto row = AccountsCompanion::insert(
            id, a.code, a.name.isEmpty() ? "Account " + a.code : a.name, a.type, "debit");
        row.defaultFor = a.role;
        row.active = a.active;
        row.parentId = a.parentId;
        row.isSystem = a.isSystem;
        // Different from zero, so that the delete test can tell a balance left alone from one that
        // was cleared.
        row.currentBalance = 40.0;
        await(db.insert(db.accounts(), row));
        return id;
    }
    // The id has to be that of an existing row; an inactive one is found too, which the delete
    // tests rely on.
    Account stored(const QString& id) { return *await(repository.getById(id)); }
    // The queue's rows in the order they were queued.
    QList<SyncQueueData> queued() {
        QList<SyncQueueData> rows = await(queue.getAll());
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return a.id < b.id; });
        return rows;
    }
    // Waits for the watch's first list and gives its codes in the order they came. If none comes
    // in time, "<no answer>" takes their place, which matches no expected list and names the cause
    // in the failure.
    QStringList codes(const std::unique_ptr<Watch<QList<Account>>>& watch) {
        if (!waitUntil([&] { return watch->value().has_value(); }))
            return {"<no answer>"};
        QStringList list;
        for (const Account& a : *watch->value())
            list << a.code;
        return list;
    }
};

AccountInput cashInput() {
    return AccountInput{.code = "1110",
                        .name = "Cash",
                        .nameAr = QString("النقدية"),
                        .type = "asset",
                        .nature = "debit",
                        .isParent = false,
                        .defaultFor = QString("main_cash"),
                        .openingBalance = 250};
}

} // namespace

class TestAccountRepository : public QObject {
    Q_OBJECT

private slots:
    void roleAndCodeLookupsSeeActiveAccountsOnly() {
        Fixture f;
        f.seed({.code = "1110", .role = QString("main_cash"), .active = false});
        const QString bankA = f.seed({.code = "1120", .role = QString("main_bank")});
        // "16" beside "160" shows that a code is matched whole. "1", with which all five codes
        // here begin, finds nothing.
        const QString vat = f.seed({.code = "16"});
        f.seed({.code = "160"});
        f.seed({.code = "17", .active = false});

        QVERIFY(!await(f.repository.getDefaultAccount("main_cash")));
        QCOMPARE(await(f.repository.getDefaultAccount("main_bank"))->id, bankA);
        QCOMPARE(await(f.repository.getByCode("16"))->id, vat);
        QVERIFY(!await(f.repository.getByCode("17")));
        QVERIFY(!await(f.repository.getByCode("1")));
    }

    // Of two active accounts holding one role the lowest code is taken, and
    // the choice is logged; two accounts of one code still fail the lookup.
    void twoAccountsOfOneRoleTakeTheLowestCode() {
        Fixture f;
        f.seed({.code = "1122", .role = QString("bank")});
        const QString first = f.seed({.code = "1121", .role = QString("bank")});
        f.seed({.code = "1120", .role = QString("bank"), .active = false});
        // Has to be set before the lookup that logs, and fails the test if the warning does not
        // come. The count is 2 and the choice 1121, although 1120 is lower, because the inactive
        // account is left out before the lowest code is sought.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^2 accounts hold the role bank .*taking 1121 "));
        QCOMPARE(await(f.repository.getDefaultAccount("bank"))->id, first);
        f.seed({.code = "18"});
        f.seed({.code = "18"});
        QVERIFY_THROWS_EXCEPTION(DatabaseException, await(f.repository.getByCode("18")));
    }

    void createStoresTheOpeningBalanceAndQueuesItsCreation() {
        Fixture f;
        const QString parent = f.seed({.code = "11"});
        AccountInput input = cashInput();
        input.parentId = parent;
        const QString id = await(f.repository.create(input));

        const Account a = f.stored(id);
        // Creation copies the opening balance to the current one; a later update changes the
        // opening balance alone.
        QCOMPARE(a.currentBalance, 250.0);
        QCOMPARE(a.openingBalance, 250.0);
        QCOMPARE(a.parentId, std::optional<QString>(parent));
        QVERIFY(a.active && !a.synced && !a.isSystem && !a.serverId);

        const auto rows = f.queued();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].entityType, QString("account"));
        QCOMPARE(rows[0].entityId, id);
        QCOMPARE(rows[0].operation, QString("create"));
        QCOMPARE(rows[0].endpoint, QString("/accounts"));
        QCOMPARE(rows[0].method, QString("POST"));
        QCOMPARE(rows[0].priority, 1);
        // Compared as exact text, so the order of the keys counts, a value not given has to appear
        // as null, and the balance has to be written as 250.0. A key added to the payload needs
        // its place here too.
        QCOMPARE(rows[0].payload,
                 R"({"local_id":")" + id +
                     R"(","code":"1110","name":"Cash","name_ar":"النقدية","type":"asset",)"
                     R"("nature":"debit","parent_id":")" +
                     parent +
                     R"(","is_parent":false,"default_for":"main_cash","sub_type":null,)"
                     R"("reconcile":false,"deprecated":false,"opening_balance":250.0})");
    }

    // An update stores what it is given, none included, as its payload says.
    void updateKeepsTheCurrentBalanceAndClearsAbsentTexts() {
        Fixture f;
        const QString id = await(f.repository.create(cashInput()));
        // Leaves out nameAr and defaultFor, which the created account has, so an update that
        // skipped absent values would keep them and fail below.
        AccountInput changed{.code = "1111",
                             .name = "Main cash",
                             .type = "asset",
                             .nature = "debit",
                             .openingBalance = 300};
        await(f.repository.update(id, changed));

        const Account a = f.stored(id);
        QCOMPARE(a.openingBalance, 300.0);
        // The opening balance goes from 250 to 300 and the current one stays at 250: the
        // difference of 50 is not carried over.
        QCOMPARE(a.currentBalance, 250.0);
        QCOMPARE(a.nameAr, std::optional<QString>());
        QCOMPARE(a.defaultFor, std::optional<QString>());
        QCOMPARE(a.parentId, std::optional<QString>());
        QCOMPARE(a.code, QString("1111"));

        const auto rows = f.queued();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].operation, QString("update"));
        QCOMPARE(rows[1].method, QString("PUT"));
        // The address holds no id. The payload names the account instead, under "id" where the
        // creation used "local_id".
        QCOMPARE(rows[1].endpoint, QString("/accounts"));
        QCOMPARE(rows[1].payload,
                 R"({"id":")" + id +
                     R"(","code":"1111","name":"Main cash","name_ar":null,"type":"asset",)"
                     R"("nature":"debit","parent_id":null,"is_parent":false,"default_for":null,)"
                     R"("sub_type":null,"reconcile":false,"deprecated":false,)"
                     R"("opening_balance":300.0})");

        QVERIFY_THROWS_EXCEPTION(NotFoundError, await(f.repository.update("missing", changed)));
        QCOMPARE(f.queued().size(), 2);
    }

    void deleteRefusesSystemAccountsAndParentsOfActiveChildren() {
        Fixture f;
        const QString system = f.seed({.code = "1", .isSystem = true});
        const QString parent = f.seed({.code = "12"});
        const QString child = f.seed({.code = "121", .parentId = parent});
        const QString lone = f.seed({.code = "13"});
        f.seed({.code = "131", .active = false, .parentId = lone});

        QVERIFY_THROWS_EXCEPTION(AccountIsSystemException, await(f.repository.remove(system)));
        QVERIFY_THROWS_EXCEPTION(AccountHasChildrenException, await(f.repository.remove(parent)));
        QVERIFY(f.stored(system).active && f.stored(parent).active);
        QVERIFY(f.queued().isEmpty());

        // Removing an unknown id is not an error, unlike updating one, but it queues nothing
        // either.
        await(f.repository.remove("missing"));
        QVERIFY(f.queued().isEmpty());

        // Only an inactive child: the parent goes, and stays readable by id.
        await(f.repository.remove(lone));
        // Removal keeps the row: it is marked inactive and unsynced, and its balance stays at the
        // seeded 40.0.
        const Account gone = f.stored(lone);
        QVERIFY(!gone.active && !gone.synced);
        QCOMPARE(gone.currentBalance, 40.0);
        QCOMPARE(await(f.repository.countChildren(parent)), 1);
        const auto rows = f.queued();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].operation, QString("delete"));
        QCOMPARE(rows[0].method, QString("DELETE"));
        QCOMPARE(rows[0].payload, R"({"id":")" + lone + R"("})");
        Q_UNUSED(child);
    }

    // An account that voucher lines name, approved or draft, is refused with
    // nothing written or queued; it can still be marked deprecated.
    void deleteRefusesAnAccountWithLines() {
        Fixture f;
        const QString posted = f.seed({.code = "11"});
        const QString drafted = f.seed({.code = "12"});
        // The one account without voucher lines, to show that the refusal goes by account and not
        // by whether any lines exist.
        const QString clear = f.seed({.code = "13"});
        account_records::addVoucherLine(f.db, posted, "approved");
        account_records::addVoucherLine(f.db, drafted, "draft");
        // A line of another account names nothing here.
        account_records::addVoucherLine(f.db, "elsewhere", "approved");

        for (const QString& id : {posted, drafted}) {
            QVERIFY_THROWS_EXCEPTION(AccountHasLinesException, await(f.repository.remove(id)));
            QVERIFY(f.stored(id).active);
        }
        QVERIFY(f.queued().isEmpty());

        // An update stores the whole input and not just what changed, so code, name, type and
        // nature repeat the seeded values and deprecated is the change meant here.
        AccountInput deprecated{.code = "11",
                                .name = "Account 11",
                                .type = "asset",
                                .nature = "debit",
                                .deprecated = true};
        await(f.repository.update(posted, deprecated));
        QVERIFY(f.stored(posted).deprecated && f.stored(posted).active);
        await(f.repository.remove(clear));
        QVERIFY(!f.stored(clear).active);
        // Four calls leave two entries, since the two refused removals queue nothing.
        const auto rows = f.queued();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].operation, QString("update"));
        QCOMPARE(rows[0].entityId, posted);
        QCOMPARE(rows[1].operation, QString("delete"));
        QCOMPARE(rows[1].entityId, clear);
    }

    // The payloads name accounts by local id; the push sends the parent's
    // and the account's server ids once they have them.
    void localIdsAreTranslatedOnTheWire() {
        SyncTestContext ctx;
        ctx.signIn();
        AccountRepository repository(*ctx.db);
        const QString parent = await(repository.create(cashInput()));
        AccountInput child = cashInput();
        child.code = "1111";
        // Leaves main_cash to the parent, made from the same input; otherwise two active accounts
        // would hold one role.
        child.defaultFor.reset();
        child.parentId = parent;
        const QString id = await(repository.create(child));
        // All four changes are queued before the first push, so the update and the delete are
        // written while the child has no server id yet.
        await(repository.update(id, child));
        await(repository.remove(id));
        // The child waits for its parent's server id: a pass each.
        for (int pass = 0; pass < 4 && !await(ctx.queue->getPending()).isEmpty(); ++pass)
            await(ctx.engine().pushPending());

        const auto& applied = ctx.sync.applied();
        // Applied in the order they were queued: parent created, child created, child updated,
        // child deleted. The child's id in the last two has to be the one the server gave in the
        // second, put in when the entry is sent and not when it is queued.
        QCOMPARE(applied.size(), 4);
        const qint64 parentServerId = applied[0].serverId;
        QCOMPARE(applied[1].body["parent_id"].toInteger(), parentServerId);
        const qint64 childServerId = applied[1].serverId;
        QCOMPARE(applied[2].body["id"].toInteger(), childServerId);
        QCOMPARE(applied[2].body["parent_id"].toInteger(), parentServerId);
        QCOMPARE(applied[3].body["id"].toInteger(), childServerId);
        // The server id is kept on the local row as text, and the removed child can still be read
        // by its local id.
        QCOMPARE(await(repository.getById(id))->serverId, QString::number(childServerId));
    }

    void listsFollowTheirOrderAndSearch() {
        Fixture f;
        const QString liabilities = f.seed({.code = "2", .type = "liability"});
        f.seed({.code = "4", .type = "revenue"});
        f.seed({.code = "3", .type = "equity"});
        f.seed({.code = "5", .type = "expense"});
        const QString assets = f.seed({.code = "1", .type = "asset"});
        f.seed({.code = "0", .type = "asset", .active = false});
        f.seed({.code = "111", .type = "asset", .parentId = assets});
        f.seed({.code = "1120", .type = "asset", .parentId = assets, .name = "Bank 11 branch"});
        f.seed({.code = "21", .type = "liability", .parentId = liabilities, .name = "Payables"});

        // Roots are sorted by the name of their type before their code: asset 1, equity 3, expense
        // 5, liability 2, revenue 4. The inactive "0" is left out, and the accounts with a parent
        // are no roots.
        QCOMPARE(f.codes(f.repository.watchRoots()), (QStringList{"1", "3", "5", "2", "4"}));
        QCOMPARE(f.codes(f.repository.watchRootsByType("asset")), QStringList{"1"});
        QCOMPARE(f.codes(f.repository.watchAll(QString("11"))), (QStringList{"111", "1120"}));
        QCOMPARE(f.codes(f.repository.watchByType("liability")), (QStringList{"2", "21"}));
        // Lower-case "bank" finds "Bank 11 branch", so the search covers names and ignores case.
        QCOMPARE(f.codes(f.repository.watchByType("asset", QString("bank"))), QStringList{"1120"});
        QCOMPARE(f.codes(f.repository.watchChildren(assets)), (QStringList{"111", "1120"}));

        // The list follows the table.
        auto all = f.repository.watchAll();
        // Nine accounts were seeded and one of them is inactive, which leaves eight.
        QCOMPARE(f.codes(all).size(), 8);
        f.seed({.code = "6", .type = "expense"});
        // The same watch has to bring the ninth account without being asked again. codes() has
        // already waited for its first list, so there is a value to read here.
        QVERIFY(waitUntil([&] { return all->value()->size() == 9; }));
    }
};

LUMORA_TEST_GUILESS_MAIN(TestAccountRepository)
#include "tst_account_repository.moc"
