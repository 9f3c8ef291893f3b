/*
 * Checks how categories are created, changed, deleted and listed, together with the queue row that
 * each accepted write leaves for the push. Every test starts with a fresh fixture holding the
 * database, the repository and the queue. Writes go through the repository, then the stored row
 * and the queued payload are compared separately, because the two can differ after a partial
 * update. Refused writes must leave both as they were, and the last test follows live lists while
 * the table changes under them.
 */
#include "catalogue_fixture.h"
#include "support/test_main.h"

namespace {

// Reads the literal as UTF-8 explicitly, for the Arabic names used here.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

class TestCategoryRepository : public QObject {
    Q_OBJECT

private slots:
    void createStoresTheRowAndQueuesItsCreation() {
        CatalogueFixture f;
        const QString parent = await(f.categories.create({.name = "Drinks"}));
        const QString id = await(f.categories.create(
            {.name = "Tea", .nameAr = text("شاي"), .parentId = parent, .sortOrder = 3}));

        const Category row = *await(f.categories.getById(id));
        QCOMPARE(row.parentId, parent);
        QCOMPARE(row.sortOrder, 3);
        // A new row is active at once but has no server id and counts as unsynced until a push has
        // gone through.
        QVERIFY(row.active && !row.synced && !row.serverId && !row.image);
        const auto queued = f.queued();
        QCOMPARE(queued.size(), 2);
        QCOMPARE(routeOf(queued[0]), QString("category create /category/store POST 1"));
        QCOMPARE(queued[0].entityId, parent);
        // The payload is compared as exact text, so the order of the keys counts. Values not given
        // are written as null rather than left out, and a sort order not given is 0.
        QCOMPARE(queued[0].payload, R"({"local_id":")" + parent +
                                        R"(","name":"Drinks","name_ar":null,"parent_id":null,)"
                                        R"("image":null,"sort_order":0})");
        QCOMPARE(queued[1].entityId, id);
        // The parent goes by its local id; the push translates it.
        QCOMPARE(queued[1].payload, R"({"local_id":")" + id + R"(","name":"Tea","name_ar":")" +
                                        text("شاي") + R"(","parent_id":")" + parent +
                                        R"(","image":null,"sort_order":3})");
    }

    // The stored row and the payload part ways here: the row keeps its Arabic name and parent,
    // while the payload has null for both because the call did not pass them.
    void updateKeepsWhatIsNotGivenAndQueuesTheValuesPassed() {
        CatalogueFixture f;
        const QString parent = await(f.categories.create({.name = "Drinks"}));
        const QString id = await(
            f.categories.create({.name = "Tea", .nameAr = QString("AR"), .parentId = parent}));
        await(f.categories.update(id, {.name = "Green tea", .sortOrder = 5}));

        const Category row = *await(f.categories.getById(id));
        QCOMPARE(row.name, QString("Green tea"));
        QCOMPARE(row.nameAr, QString("AR"));
        QCOMPARE(row.parentId, parent);
        QCOMPARE(row.sortOrder, 5);
        // Two creations are queued before it, so the update is the last row.
        const SyncQueueData update = f.queued().last();
        QCOMPARE(routeOf(update), QString("category update /category/update POST 1"));
        QCOMPARE(update.entityId, id);
        QCOMPARE(update.payload, R"({"id":")" + id +
                                     R"(","name":"Green tea","name_ar":null,"parent_id":null,)"
                                     R"("image":null,"sort_order":5})");
    }

    void deleteMarksTheRowAndQueuesItsLocalId() {
        CatalogueFixture f;
        const QString id = await(f.categories.create({.name = "Tea"}));
        await(f.categories.remove(id));
        const Category row = *await(f.categories.getById(id));
        // Deleting keeps the row and clears two flags: inactive hides nothing by itself, and
        // unsynced marks the change as not yet sent.
        QVERIFY(!row.active && !row.synced);
        const SyncQueueData removal = f.queued().last();
        QCOMPARE(routeOf(removal), QString("category delete /category/delete DELETE 1"));
        QCOMPARE(removal.payload, R"({"id":")" + id + R"("})");
        // The deleted row stays in the live lists until a pull removes it.
        QCOMPARE(namesOf(f.categories.watchRoots()), QStringList{"Tea"});
    }

    void unknownIdsThrowAndQueueNothing() {
        CatalogueFixture f;
        QVERIFY_THROWS_EXCEPTION(NotFoundError, await(f.categories.update("nope", {.name = "X"})));
        QVERIFY_THROWS_EXCEPTION(NotFoundError, await(f.categories.remove("nope")));
        // The id is looked up before anything is queued, so a failed call leaves no row that a
        // later push would send.
        QVERIFY(f.queued().isEmpty());
    }

    void childrenRefuseTheDeleteUntilTheyAreDeleted() {
        CatalogueFixture f;
        const QString parent = await(f.categories.create({.name = "Drinks"}));
        const QString child = await(f.categories.create({.name = "Tea", .parentId = parent}));
        QCOMPARE(await(f.categories.countChildren(parent)), 1);
        QVERIFY_THROWS_EXCEPTION(CategoryHasChildrenError, await(f.categories.remove(parent)));
        // Still the two creations: the refused delete added nothing to the queue.
        QCOMPARE(f.queued().size(), 2);
        QVERIFY(await(f.categories.getById(parent))->active);

        await(f.categories.remove(child));
        // The child's row is still in the table, marked inactive, so the count must leave inactive
        // children out. Otherwise a parent could not be deleted before a pull had removed its
        // children.
        QCOMPARE(await(f.categories.countChildren(parent)), 0);
        await(f.categories.remove(parent));
        QVERIFY(!await(f.categories.getById(parent))->active);
    }

    // The number is an index into the targets array of the test: 0 is the category itself, 1 its
    // child and 2 its grandchild. The last one shows that the check has to follow the chain of
    // parents and not just compare the direct parent.
    void aMoveIntoItsOwnBranchIsRefused_data() {
        QTest::addColumn<int>("target");
        QTest::newRow("itself") << 0;
        QTest::newRow("child") << 1;
        QTest::newRow("grandchild") << 2;
    }
    void aMoveIntoItsOwnBranchIsRefused() {
        QFETCH(int, target);
        CatalogueFixture f;
        const QString root = await(f.categories.create({.name = "A"}));
        const QString child = await(f.categories.create({.name = "B", .parentId = root}));
        const QString grandchild = await(f.categories.create({.name = "C", .parentId = child}));
        const QString targets[] = {root, child, grandchild};
        QVERIFY_THROWS_EXCEPTION(
            CategoryCycleError,
            await(f.categories.update(root, {.name = "A", .parentId = targets[target]})));
        // Three creations and no update, so the refusal came before the queue was written.
        QCOMPARE(f.queued().size(), 3);
        QCOMPARE(await(f.categories.getById(root))->parentId, std::nullopt);
        // A move to a category of another branch is fine.
        const QString other = await(f.categories.create({.name = "D"}));
        await(f.categories.update(child, {.name = "B", .parentId = other}));
        QCOMPARE(await(f.categories.getById(child))->parentId, other);
    }

    void aFailingQueueWriteLeavesNoRow() {
        CatalogueFixture f;
        const QString id = await(f.categories.create({.name = "Tea"}));
        // Broken after the first creation, so there is a stored row against which the failing
        // update can be checked.
        f.breakQueue();
        QVERIFY_THROWS_EXCEPTION(std::exception, await(f.categories.create({.name = "Coffee"})));
        QVERIFY_THROWS_EXCEPTION(std::exception, await(f.categories.update(id, {.name = "Green"})));
        // The row and its queue entry stand or fall together: Coffee must be gone again once its
        // queue write fails, or it would stay on this device with nothing to send it.
        QCOMPARE(f.rows(f.db.categories()), 1);
        QCOMPARE(await(f.categories.getById(id))->name, QString("Tea"));
    }

    void liveListsFollowLocalAndPulledWrites() {
        CatalogueFixture f;
        const QString drinks = await(f.categories.create({.name = "Drinks", .sortOrder = 2}));
        await(f.categories.create({.name = "Bakery", .sortOrder = 2}));
        await(f.categories.create({.name = "tea leaves", .parentId = drinks}));
        auto roots = f.categories.watchRoots();
        auto children = f.categories.watchChildren(drinks);
        auto search = f.categories.watchAll(QString("TEA"));
        // Roots go by sort order first and then by name: both have 2, so Bakery comes before
        // Drinks although it was created later.
        QCOMPARE(namesOf(roots), (QStringList{"Bakery", "Drinks"}));
        QCOMPARE(namesOf(children), QStringList{"tea leaves"});
        // The search ignores case and reaches below the roots, since the match is a child of
        // Drinks.
        QCOMPARE(namesOf(search), QStringList{"tea leaves"});

        await(f.categories.create({.name = "Fruit", .sortOrder = 1}));
        // Fruit has the lower sort order, 1, and so goes first. The list opened earlier catches up
        // by itself, which may take a moment, hence the retrying comparison.
        QTRY_COMPARE(namesOf(roots), (QStringList{"Fruit", "Bakery", "Drinks"}));

        // A pull writes the table directly.
        auto pulled = CategoriesCompanion::insert("pulled", "Iced Tea");
        pulled.nameAr = text("شاي مثلج");
        pulled.parentId = drinks;
        // No repository call is involved, so the lists have to notice the change in the table
        // itself.
        await(f.db.insert(f.db.categories(), pulled));
        QTRY_COMPARE(namesOf(search), (QStringList{"Iced Tea", "tea leaves"}));
        // The word occurs in the Arabic name alone, which shows that the search reads that column
        // as well.
        QCOMPARE(namesOf(f.categories.watchAll(text("مثلج"))), QStringList{"Iced Tea"});
    }
};

LUMORA_TEST_GUILESS_MAIN(TestCategoryRepository)
#include "tst_category_repository.moc"
