/*
 * Checks how contact edits are stored in the local database and which sync queue rows they leave
 * behind. Most tests build a fresh Fixture, call the repository, then read back both the contact
 * row and the queue, since a change counts as right only when the two agree. Server replies are
 * imitated by writing a server id or a queue status straight into the tables. The last test
 * instead runs a real push through the sync engine and looks at what arrived.
 */
#include "core/sync/sync_queue_dao.h"
#include "features/contacts/data/contact_repository.h"
#include "support/db_test_support.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

// Lets ContactInput travel through QVariant, which addColumn and QFETCH rely on. The macro has to
// stand at global scope, so it cannot move into the namespace below.
Q_DECLARE_METATYPE(ContactInput)

namespace {

// A database with its queue and repository, in a temporary folder.
struct Fixture {
    // Members are built in this order and destroyed in reverse: the database needs the file's
    // path, and the queue and repository need the open database. Reordering them would use a
    // member before it exists.
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    SyncQueueDao queue{db};
    ContactRepository repository{db, queue};

    // The id must belong to an existing contact, because the optional is dereferenced unchecked.
    // Tests that expect no contact call getById themselves.
    Contact stored(const QString& id) { return *await(repository.getById(id)); }
    QList<SyncQueueData> queued() { return await(queue.getAll()); }
    // The queue row of one operation (rows queued in one second tie on time).
    SyncQueueData queuedOf(const QString& operation) {
        // The first match wins, so this suits tests with one row per operation. With no match a
        // default row comes back, whose empty operation fails the caller's first comparison.
        for (const auto& row : queued())
            if (row.operation == operation)
                return row;
        return {};
    }
    // Writes to the table directly and not through the repository, so it adds no queue row that
    // would upset the counts. Only these two columns are set; the name, phone and other values
    // stay as they were.
    void setServerId(const QString& id, const QString& serverId, qint64 version = 1) {
        ContactsCompanion row;
        row.serverId = serverId;
        row.version = version;
        await(db.update(db.contacts(), row, "id = ?", {id}));
    }
    void setQueueStatus(const QString& status) {
        SyncQueueCompanion row;
        row.status = status;
        // The condition matches every row, so this marks the whole queue as it stands. Call it
        // before queueing a change that must remain unsent.
        await(db.update(db.syncQueue(), row, "1 = 1", {}));
    }
    QStringList names(const std::unique_ptr<Watch<QList<Contact>>>& watch) {
        // A marker is returned if no value arrives, so that a watch that never answered is not
        // mistaken for one that answered with an empty list.
        if (!waitUntil([&] { return watch->value().has_value(); }))
            return {"<no answer>"};
        QStringList list;
        for (const Contact& c : *watch->value())
            list << c.name;
        return list;
    }
};

ContactInput fullInput() {
    return ContactInput{.name = "Ali Hassan",
                        .phone = QString("0551"),
                        .email = QString("ali@shop.test"),
                        .address = QString("Main St"),
                        .taxNumber = QString("300-1"),
                        .isCustomer = true,
                        .isSupplier = false,
                        .isEmployee = true,
                        .balance = 150.5};
}

} // namespace

class TestContactRepository : public QObject {
    Q_OBJECT

private slots:
    // Payloads are compared as exact text, so the order of the JSON keys counts as well as their
    // values.
    void createStoresTheRowAndQueuesItsCreation_data() {
        QTest::addColumn<ContactInput>("input");
        QTest::addColumn<QString>("payload");
        QTest::newRow("every value")
            << fullInput()
            << R"({"name_ar":"Ali Hassan","name_en":"Ali Hassan",)"
               R"("phone":"0551","email":"ali@shop.test","address":"Main St",)"
               R"("is_customer":true,"is_supplier":false,"is_employee":true,)"
               R"("tax_number":"300-1","contact_type":"individual"})";
        // Texts left out are not sent; the opening balance never is.
        QTest::newRow("name only") << ContactInput{.name = "", .isSupplier = true}
                                   << R"({"name_ar":"","name_en":"","is_customer":false,)"
                                      R"("is_supplier":true,"is_employee":false,)"
                                      R"("contact_type":"individual"})";
    }
    void createStoresTheRowAndQueuesItsCreation() {
        QFETCH(ContactInput, input);
        QFETCH(QString, payload);
        Fixture f;
        const QString id = await(f.repository.create(input));

        const Contact c = f.stored(id);
        QCOMPARE(id.size(), 36);
        QCOMPARE(c.name, input.name);
        QCOMPARE(c.phone, input.phone);
        QCOMPARE(c.email, input.email);
        QCOMPARE(c.address, input.address);
        QCOMPARE(c.taxNumber, input.taxNumber);
        QCOMPARE(c.isCustomer, input.isCustomer);
        QCOMPARE(c.isSupplier, input.isSupplier);
        QCOMPARE(c.isEmployee, input.isEmployee);
        QCOMPARE(c.balance, input.balance);
        QVERIFY(!c.serverId);
        QVERIFY(!c.synced);
        QCOMPARE(c.version, 1);
        QCOMPARE(c.createdAt, c.updatedAt);

        const auto rows = f.queued();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].entityType, QString("contact"));
        QCOMPARE(rows[0].entityId, id);
        QCOMPARE(rows[0].operation, QString("create"));
        QCOMPARE(rows[0].method, QString("POST"));
        QCOMPARE(rows[0].endpoint, QString("/contacts"));
        QCOMPARE(rows[0].priority, 1);
        QCOMPARE(rows[0].payload, payload);
    }

    // The double nearest to 1.005 lies slightly below it, and multiplying by 100 gives just under
    // 100.5. Plain rounding of that product would store 1.00, so the expected 1.01 holds the
    // repository to rounding by the decimal value.
    void createStoresTheBalanceInWholeCents() {
        Fixture f;
        const QString id = await(f.repository.create({.name = "A", .balance = 1.005}));
        QCOMPARE(f.stored(id).balance, 1.01);
    }

    void updateWritesTheRowAndQueuesItUnderTheServerId() {
        Fixture f;
        const QString id = await(f.repository.create(fullInput()));
        // Version 3 differs from the 1 a new contact gets, so the test can tell that the payload
        // carries the stored version and that a local edit does not raise it.
        f.setServerId(id, "42", 3);
        // Texts left out keep their stored values and go out as null.
        await(f.repository.update(id, {.name = "Ali H", .isSupplier = true, .balance = -20}));

        const Contact c = f.stored(id);
        QCOMPARE(c.name, QString("Ali H"));
        QCOMPARE(c.phone, QString("0551"));
        QCOMPARE(c.taxNumber, QString("300-1"));
        // Flags behave unlike texts: isCustomer and isEmployee were true, were left out of the
        // update, and are now false. A caller must pass every flag that should stay set.
        QVERIFY(!c.isCustomer && c.isSupplier && !c.isEmployee);
        QCOMPARE(c.balance, -20.0);
        QCOMPARE(c.version, 3);
        // Not a strict comparison, since both writes can fall on the same clock reading.
        QVERIFY(c.updatedAt >= c.createdAt);

        const auto rows = f.queued();
        QCOMPARE(rows.size(), 2);
        // Checked first because queuedOf gives a default row when nothing matches.
        QCOMPARE(f.queuedOf("update").operation, QString("update"));
        QCOMPARE(f.queuedOf("update").method, QString("PUT"));
        QCOMPARE(f.queuedOf("update").endpoint, QString("/contacts/42"));
        QCOMPARE(f.queuedOf("update").payload,
                 QString(R"({"name_ar":"Ali H","name_en":"Ali H","phone":null,"email":null,)"
                         R"("address":null,"is_customer":false,"is_supplier":true,)"
                         R"("is_employee":false,"tax_number":null,"version":3})"));
    }

    // With no server id yet, the endpoint holds the local id as a placeholder. The create and the
    // update stay two separate rows and are not merged.
    void updateBeforeTheServerIdIsKnownNamesTheLocalId() {
        Fixture f;
        const QString id = await(f.repository.create({.name = "A"}));
        await(f.repository.update(id, {.name = "B", .phone = QString("1")}));
        const auto rows = f.queued();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(f.queuedOf("update").endpoint, "/contacts/" + id);
        QCOMPARE(f.queuedOf("update").payload,
                 QString(R"({"name_ar":"B","name_en":"B","phone":"1","email":null,)"
                         R"("address":null,"is_customer":false,"is_supplier":false,)"
                         R"("is_employee":false,"tax_number":null,"version":1})"));
    }

    void updateOfAMissingContactDoesNothing() {
        Fixture f;
        await(f.repository.update("gone", {.name = "B"}));
        QVERIFY(f.queued().isEmpty());
    }

    void deleteOfASyncedContactDropsItsUnsentChangesAndQueuesTheDeletion() {
        Fixture f;
        const QString id = await(f.repository.create({.name = "A"}));
        // Must come before the update, which would otherwise be marked as sent too and so not be
        // withdrawn by the delete.
        f.setQueueStatus(SyncQueueDao::statusCompleted);
        f.setServerId(id, "42");
        await(f.repository.update(id, {.name = "B"}));
        await(f.repository.remove(id));

        QVERIFY(!await(f.repository.getById(id)));
        // The create, already sent, stays; the unsent update is withdrawn.
        QHash<QString, SyncQueueData> byOperation;
        for (const auto& row : f.queued())
            byOperation.insert(row.operation, row);
        // The hash keeps one row per operation. With two keys, one being create and the other
        // proved to be delete by its method, no update can be left.
        QCOMPARE(byOperation.keys().size(), 2);
        QVERIFY(byOperation.contains("create"));
        const SyncQueueData deletion = byOperation.value("delete");
        QCOMPARE(deletion.method, QString("DELETE"));
        QCOMPARE(deletion.endpoint, QString("/contacts/42"));
        QCOMPARE(deletion.payload, QString(R"({"server_id":"42"})"));
    }

    // The server has not heard of this contact, so there is nothing to delete there: the create
    // and the update both leave the queue and no delete is added.
    void deleteBeforeTheCreationWasSentWithdrawsIt() {
        Fixture f;
        const QString id = await(f.repository.create({.name = "A"}));
        await(f.repository.update(id, {.name = "B"}));
        await(f.repository.remove(id));
        QVERIFY(!await(f.repository.getById(id)));
        QVERIFY(f.queued().isEmpty());
    }

    void deleteWhileTheCreationIsBeingSentIsRefused() {
        Fixture f;
        const QString id = await(f.repository.create({.name = "A"}));
        f.setQueueStatus(SyncQueueDao::statusInProgress);
        // The await stays inside the macro because the error surfaces there. A refused delete must
        // change nothing, so the contact and its queue row are checked afterwards.
        QVERIFY_THROWS_EXCEPTION(ContactBeingSyncedError, await(f.repository.remove(id)));
        QVERIFY(await(f.repository.getById(id)));
        QCOMPARE(f.queued().size(), 1);
        // Once the server holds it, the delete goes through.
        f.setQueueStatus(SyncQueueDao::statusCompleted);
        f.setServerId(id, "9");
        await(f.repository.remove(id));
        QVERIFY(!await(f.repository.getById(id)));
    }

    void deleteOfAMissingContactDoesNothing() {
        Fixture f;
        await(f.repository.remove("gone"));
        QVERIFY(f.queued().isEmpty());
    }

    void watchAllFilters_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("names");
        // Sorted by name with capitals first, so ALI precedes Ali although Ali is created earlier.
        const QStringList all{"ALI", "Ali", "Khalid", "Mona", "Nobody", "Sara"};
        QTest::newRow("everything") << ""
                                    << "" << all;
        QTest::newRow("name any case and email")
            << "ali"
            << "" << QStringList{"ALI", "Ali", "Khalid", "Mona"};
        QTest::newRow("phone") << "0555"
                               << "" << QStringList{"Sara"};
        QTest::newRow("customers") << ""
                                   << "customer" << QStringList{"ALI", "Sara"};
        QTest::newRow("suppliers") << ""
                                   << "supplier" << QStringList{"Khalid", "Sara"};
        QTest::newRow("employees") << ""
                                   << "employee" << QStringList{"Mona"};
        // The kind is matched with its case, and this unmatched one gives the full list, not an
        // empty one.
        QTest::newRow("capitalised kind filters nothing") << ""
                                                          << "Customer" << all;
        QTest::newRow("both filters") << "a"
                                      << "supplier" << QStringList{"Khalid", "Sara"};
        QTest::newRow("percent is a wildcard") << "A%i"
                                               << "" << QStringList{"ALI", "Ali", "Khalid", "Mona"};
        // The underscore stands for the h: K, any character, then alid.
        QTest::newRow("underscore is one character") << "K_alid"
                                                     << "" << QStringList{"Khalid"};
        // Pasted into the SQL text, a quote would end the string early. Here the query must still
        // answer, with no matches.
        QTest::newRow("quote is plain text") << "'"
                                             << "" << QStringList{};
    }
    void watchAllFilters() {
        QFETCH(QString, search);
        QFETCH(QString, kind);
        QFETCH(QStringList, names);
        Fixture f;
        await(f.repository.create({.name = "Ali", .phone = QString("0100")}));
        await(f.repository.create({.name = "ALI", .isCustomer = true}));
        await(f.repository.create({.name = "Khalid", .isSupplier = true}));
        await(f.repository.create(
            {.name = "Mona", .email = QString("mona.ali@x.test"), .isEmployee = true}));
        await(f.repository.create(
            {.name = "Sara", .phone = QString("0555"), .isCustomer = true, .isSupplier = true}));
        await(f.repository.create({.name = "Nobody"}));
        // An empty column means the filter is left out, so watchAll receives nullopt for it.
        auto watch = f.repository.watchAll(search.isEmpty() ? std::nullopt : std::optional(search),
                                           kind.isEmpty() ? std::nullopt : std::optional(kind));
        QCOMPARE(f.names(watch), names);
    }

    void watchAllFollowsTheTable() {
        Fixture f;
        auto watch = f.repository.watchAll();
        QCOMPARE(f.names(watch), QStringList{});
        await(f.repository.create({.name = "B"}));
        await(f.repository.create({.name = "A"}));
        // Retried because names returns as soon as the watch holds a value, which may still be the
        // earlier empty list. The extra parentheses keep the comma in the braces from splitting
        // the macro's arguments.
        QTRY_COMPARE(f.names(watch), (QStringList{"A", "B"}));
        auto employees = f.repository.watchEmployees();
        QCOMPARE(f.names(employees), QStringList{});
    }

    // An edit made offline reaches the server under the server id of the
    // creation that went before it.
    void editBeforeTheFirstPushIsSentUnderTheServerId() {
        SyncTestContext ctx;
        ctx.signIn();
        ContactRepository repository(*ctx.db, *ctx.queue);
        const QString id = await(repository.create({.name = "A"}));
        await(repository.update(id, {.name = "B", .isCustomer = true}));
        // The creation has to go first, since its reply supplies the id that replaces the local
        // one in the queued update's path.
        await(ctx.engine().pushPending());

        const auto& applied = ctx.sync.applied();
        QCOMPARE(applied.size(), 2);
        QCOMPARE(applied[0].path, QString("/contacts"));
        const QString serverId = QString::number(applied[0].serverId);
        QCOMPARE(applied[1].path, "/contacts/" + serverId);
        QCOMPARE(applied[1].body["name_en"].toString(), QString("B"));
        QCOMPARE(await(repository.getById(id))->serverId, serverId);
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
LUMORA_TEST_GUILESS_MAIN(TestContactRepository)
#include "tst_contact_repository.moc"
