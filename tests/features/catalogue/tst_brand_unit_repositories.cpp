/*
 * Checks the brand, unit and unit conversion repositories against a temporary database file,
 * together with the function that turns stored conversions into the unit choices for one base
 * unit. The repository tests build a fresh CatalogueFixture, write through a repository, then read
 * back the stored row and the sync queue, because a local change and its queued request have to
 * agree. Queue checks rely on the order of writes, so an extra write early in a test shifts the
 * indexes used later. Live lists are awaited, since they answer after the write has returned.
 */
#include "catalogue_fixture.h"
#include "features/catalogue/providers/unit_choices.h"
#include "support/test_main.h"

#include <QUuid>

// QTest carries the data columns of unitChoices by meta type. The declarations stand outside the
// unnamed namespace because the macro specialises a template of the global namespace.
Q_DECLARE_METATYPE(QList<UnitChoice>)
Q_DECLARE_METATYPE(QList<UnitConversion>)

namespace {

// Builds a row in memory without touching the database. The id is a parameter because it decides
// which of two rows for the same pair of units counts.
UnitConversion conversion(qint64 id, const QString& from, const QString& to, double factor) {
    UnitConversion row;
    row.id = id;
    row.fromUnitId = from;
    row.toUnitId = to;
    row.conversionFactor = factor;
    return row;
}

} // namespace

// The repository tests create their fixture as a local, so rows, queue entries and a broken queue
// from one test cannot reach the next.
class TestBrandUnitRepositories : public QObject {
    Q_OBJECT

private slots:
    // Follows one brand through create, update and delete. The payloads are compared as text, so
    // the order of the JSON keys and an explicit null are part of what is checked.
    void brandWritesAndTheirPayloads() {
        CatalogueFixture f;
        const QString id = await(f.brands.create("Acme", QString::fromUtf8("أكمي")));
        await(f.brands.update(id, "Acme Foods", std::nullopt));
        const Brand stored = *await(f.brands.getById(id));
        QCOMPARE(stored.name, QString("Acme Foods"));
        // Left out, the Arabic name stays while the change says null.
        QCOMPARE(stored.nameAr, QString::fromUtf8("أكمي"));
        // Removing a brand clears its active flag and keeps the row, which is why getById can
        // still be dereferenced on the next line.
        await(f.brands.remove(id));
        QVERIFY(!await(f.brands.getById(id))->active);

        const auto queued = f.queued();
        QCOMPARE(queued.size(), 3);
        QCOMPARE(routeOf(queued[0]), QString("brand create /brand/store POST 1"));
        QCOMPARE(queued[0].payload, R"({"local_id":")" + id + R"(","name":"Acme","name_ar":")" +
                                        QString::fromUtf8("أكمي") + R"("})");
        // A brand update is sent as POST, while a unit update goes out as PUT; the two routes are
        // not interchangeable.
        QCOMPARE(routeOf(queued[1]), QString("brand update /brand/update POST 1"));
        QCOMPARE(queued[1].payload, R"({"id":")" + id + R"(","name":"Acme Foods","name_ar":null})");
        QCOMPARE(routeOf(queued[2]), QString("brand delete /brand/delete DELETE 1"));
        QCOMPARE(queued[2].payload, R"({"id":")" + id + R"("})");
        for (const auto& row : queued)
            QCOMPARE(row.entityId, id);
    }

    // The same path for units, whose fields travel in a struct. Fields left out of it are unset:
    // they appear as null in the payload.
    void unitWritesAndTheirPayloads() {
        CatalogueFixture f;
        const QString id = await(f.units.create({.name = "Box", .shortName = QString("bx")}));
        await(f.units.update(id, {.name = "Carton", .nameAr = QString::fromUtf8("كرتون")}));
        const Unit stored = *await(f.units.getById(id));
        QCOMPARE(stored.nameAr, QString::fromUtf8("كرتون"));
        // The update gave no short name, so the stored "bx" survives although the queued update
        // carries "short_name":null.
        QCOMPARE(stored.shortName, QString("bx"));
        await(f.units.remove(id));
        QVERIFY(!await(f.units.getById(id))->active);

        const auto queued = f.queued();
        QCOMPARE(queued.size(), 3);
        QCOMPARE(routeOf(queued[0]), QString("unit create /unit/store POST 1"));
        QCOMPARE(queued[0].payload,
                 R"({"local_id":")" + id + R"(","name":"Box","name_ar":null,"short_name":"bx"})");
        QCOMPARE(routeOf(queued[1]), QString("unit update /unit/update PUT 1"));
        QCOMPARE(queued[1].payload, R"({"id":")" + id + R"(","name":"Carton","name_ar":")" +
                                        QString::fromUtf8("كرتون") + R"(","short_name":null})");
        QCOMPARE(routeOf(queued[2]), QString("unit delete /unit/delete DELETE 1"));
        QCOMPARE(queued[2].payload, R"({"id":")" + id + R"("})");
    }

    // Brands and units throw for an id they do not hold, whereas removing an unknown conversion
    // returns quietly. In both cases the queue must stay empty, or the server would be asked to
    // change something that has no local row.
    void unknownIdsThrowAndQueueNothing() {
        CatalogueFixture f;
        QVERIFY_THROWS_EXCEPTION(NotFoundError, await(f.brands.update("nope", "X", {})));
        QVERIFY_THROWS_EXCEPTION(NotFoundError, await(f.brands.remove("nope")));
        QVERIFY_THROWS_EXCEPTION(NotFoundError, await(f.units.update("nope", {.name = "X"})));
        QVERIFY_THROWS_EXCEPTION(NotFoundError, await(f.units.remove("nope")));
        await(f.conversions.remove(42));
        QVERIFY(f.queued().isEmpty());
    }

    // A row and its queue entry must be saved together or not at all. With queue inserts refused,
    // the creations throw and the row counts show that nothing was left behind.
    void aFailingQueueWriteLeavesNoRow() {
        CatalogueFixture f;
        // Created before the queue is broken, so it is the one unit still counted at the end.
        const QString piece = await(f.units.create({.name = "Piece"}));
        f.breakQueue();
        QVERIFY_THROWS_EXCEPTION(std::exception, await(f.brands.create("Acme")));
        QVERIFY_THROWS_EXCEPTION(std::exception, await(f.units.create({.name = "Box"})));
        QVERIFY_THROWS_EXCEPTION(std::exception, await(f.conversions.create(piece, piece, 2)));
        QCOMPARE(f.rows(f.db.brands()), 0);
        QCOMPARE(f.rows(f.db.units()), 1);
        QCOMPARE(f.rows(f.db.unitConversions()), 0);
    }

    void conversionCreateNamesUnitsByServerIdWhenKnown() {
        CatalogueFixture f;
        const QString piece = await(f.units.create({.name = "Piece"}));
        const QString box = await(f.units.create({.name = "Box"}));
        // Written straight to the table, so it adds nothing to the queue: the four entries
        // expected below are two units and two conversions.
        f.setServerId(f.db.units(), box, "77");
        const qint64 first = await(f.conversions.create(piece, box, 12));
        // The same pair may be stored twice; the second call makes a new row with a higher id.
        const qint64 second = await(f.conversions.create(piece, box, 12));
        QVERIFY(second > first);

        const auto queued = f.queued();
        QCOMPARE(queued.size(), 4);
        QCOMPARE(routeOf(queued[2]),
                 QString("unit_conversion create /unit/conversions/store POST 1"));
        // Conversions have integer ids, and the queue holds them as decimal text.
        QCOMPARE(queued[2].entityId, QString::number(first));
        QCOMPARE(queued[3].entityId, QString::number(second));
        // Each goes out under a UUID of its own; the factor keeps its
        // decimal point; the unsynced unit goes by its local id.
        const auto made = await(f.db.select(f.db.unitConversions(), {.orderBy = "id"}));
        QCOMPARE(made.size(), 2);
        QVERIFY(made[0].localId && made[1].localId && *made[0].localId != *made[1].localId);
        QCOMPARE(QUuid::fromString(*made[0].localId).version(), QUuid::Random);
        QCOMPARE(queued[2].payload, R"({"local_id":")" + *made[0].localId +
                                        R"(","from_unit_id":")" + piece +
                                        R"(","to_unit_id":"77","conversion_factor":12.0})");
    }

    // What a delete does depends on whether the server knows the row. Without a server id the
    // waiting creation is taken back and no delete is queued; with one, a delete request is added.
    void conversionDeleteWithdrawsAnUnsentCreation() {
        CatalogueFixture f;
        const QString piece = await(f.units.create({.name = "Piece"}));
        const QString box = await(f.units.create({.name = "Box"}));
        const qint64 local = await(f.conversions.create(piece, box, 6));
        const qint64 synced = await(f.conversions.create(box, piece, 0.5));
        f.setServerId(f.db.unitConversions(), synced, "900");

        await(f.conversions.remove(local));
        // Four entries were queued: two units and two conversions. Withdrawing one creation leaves
        // three.
        QCOMPARE(f.queued().size(), 3);
        for (const auto& row : f.queued())
            QVERIFY(row.entityId != QString::number(local));

        await(f.conversions.remove(synced));
        // Unlike brands and units, a removed conversion is really gone from its table.
        QCOMPARE(f.rows(f.db.unitConversions()), 0);
        const SyncQueueData removal = f.queued().last();
        QCOMPARE(routeOf(removal),
                 QString("unit_conversion delete /unit/conversions/delete DELETE 1"));
        // The queue entry is tied to the local id, while the payload names the row by its server
        // id, "900".
        QCOMPARE(removal.entityId, QString::number(synced));
        QCOMPARE(removal.payload, QString(R"({"id":"900"})"));
    }

    void aConversionBeingSentCannotBeDeleted() {
        CatalogueFixture f;
        const QString piece = await(f.units.create({.name = "Piece"}));
        const QString box = await(f.units.create({.name = "Box"}));
        const qint64 id = await(f.conversions.create(piece, box, 6));
        // Puts the creation in the state it has while being sent. Only the status is set in the
        // companion, so the other columns keep their values.
        SyncQueueCompanion claimed;
        claimed.status = SyncQueueDao::statusInProgress;
        await(f.db.update(f.db.syncQueue(), claimed, "entity_id = ?", {QString::number(id)}));
        // Withdrawn now, it would reach the server anyway and come back with the next pull.
        QVERIFY_THROWS_EXCEPTION(ConversionBeingSyncedError, await(f.conversions.remove(id)));
        QCOMPARE(f.rows(f.db.unitConversions()), 1);
        // Two units and the claimed creation: the refused delete neither withdrew an entry nor
        // added one.
        QCOMPARE(f.queued().size(), 3);
    }

    // A unit's conversions are those that name it on either side: piece is the source of one and
    // the target of the other, so it has two, while box has one.
    void conversionsOfAUnitBothWays() {
        CatalogueFixture f;
        const QString piece = await(f.units.create({.name = "Piece"}));
        const QString box = await(f.units.create({.name = "Box"}));
        const QString kilo = await(f.units.create({.name = "Kilo"}));
        await(f.conversions.create(piece, box, 12));
        await(f.conversions.create(kilo, piece, 3));
        QCOMPARE(await(f.conversions.getForUnit(piece)).size(), 2);
        QCOMPARE(await(f.conversions.getForUnit(box)).size(), 1);
        QCOMPARE(await(f.conversions.getForUnit(box)).front().fromUnitId, piece);
        QVERIFY(await(f.conversions.getForUnit("other")).isEmpty());
        // A deleted unit keeps its conversions.
        await(f.units.remove(box));
        QCOMPARE(await(f.conversions.getForUnit(box)).size(), 1);
    }

    void liveListsFollowLocalAndPulledWrites() {
        CatalogueFixture f;
        await(f.brands.create("acme"));
        await(f.brands.create("Zed", QString::fromUtf8("زد")));
        const QString box = await(f.units.create({.name = "box"}));
        // The filter ignores case, so "A" finds "acme", and it also looks at the Arabic name, as
        // the search for "ز" shows.
        auto brands = f.brands.watchAll(QString("A"));
        auto units = f.units.watchAll();
        auto every = f.units.watchEveryUnit();
        auto conversions = f.conversions.watchAll();
        QCOMPARE(namesOf(brands), QStringList{"acme"});
        QCOMPARE(namesOf(f.brands.watchAll(QString::fromUtf8("ز"))), QStringList{"Zed"});
        QCOMPARE(namesOf(units), QStringList{"box"});
        // Wait for the first answer here, because the last check reads the value without testing
        // that there is one.
        QVERIFY(waitUntil([&] { return conversions->value().has_value(); }));

        // Inserted past the repository, as a pull would do. Capitals sort before small letters, so
        // "Alpha" precedes "acme", although ignoring case would put "acme" first.
        await(f.db.insert(f.db.brands(), BrandsCompanion::insert("pulled", "Alpha")));
        QTRY_COMPARE(namesOf(brands), (QStringList{"Alpha", "acme"}));

        // A deleted unit leaves the active list, not the list of every unit.
        await(f.units.remove(box));
        QTRY_VERIFY(namesOf(units).isEmpty());
        QVERIFY(waitUntil([&] { return every->value() && every->value()->size() == 1; }));

        await(f.db.insert(f.db.unitConversions(), UnitConversionsCompanion::insert("a", "b", 2)));
        QTRY_COMPARE(conversions->value()->size(), 1);
    }

    // The base unit is "piece" in each case and comes first with factor 1.
    void unitChoices_data() {
        QTest::addColumn<QList<UnitConversion>>("rows");
        QTest::addColumn<QList<UnitChoice>>("expected");
        QTest::newRow("none") << QList<UnitConversion>{} << QList<UnitChoice>{{"piece", 1}};
        QTest::newRow("out of base") << QList<UnitConversion>{conversion(1, "piece", "box", 12)}
                                     << QList<UnitChoice>{{"piece", 1}, {"box", 12}};
        // A conversion into the base is inverted: 1 / 0.25 = 4.
        QTest::newRow("into base") << QList<UnitConversion>{conversion(1, "dozen", "piece", 0.25)}
                                   << QList<UnitChoice>{{"piece", 1}, {"dozen", 4}};
        // Such factors are dropped, which also keeps a zero from being inverted. Only "pack"
        // remains.
        QTest::newRow("factor zero or below")
            << QList<UnitConversion>{conversion(1, "piece", "box", 0),
                                     conversion(2, "crate", "piece", -3),
                                     conversion(3, "piece", "pack", 6)}
            << QList<UnitChoice>{{"piece", 1}, {"pack", 6}};
        // Row 4 beats row 9 though it is listed later, so box gets 1 / 0.125 = 8 and not 10.
        QTest::newRow("pair stored twice, lowest id wins")
            << QList<UnitConversion>{conversion(9, "piece", "box", 10),
                                     conversion(4, "box", "piece", 0.125)}
            << QList<UnitChoice>{{"piece", 1}, {"box", 8}};
        // A conversion of piece to itself must not list the base a second time.
        QTest::newRow("other units ignored")
            << QList<UnitConversion>{conversion(1, "kilo", "gram", 1000),
                                     conversion(2, "piece", "piece", 5)}
            << QList<UnitChoice>{{"piece", 1}};
    }
    // The inverted factors are powers of two, so their reciprocals are exact in a double and no
    // rounding enters the comparison.
    void unitChoices() {
        QFETCH(QList<UnitConversion>, rows);
        QFETCH(QList<UnitChoice>, expected);
        QCOMPARE(unitChoicesFor("piece", rows), expected);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included after it.
LUMORA_TEST_GUILESS_MAIN(TestBrandUnitRepositories)
#include "tst_brand_unit_repositories.moc"
