// The fixed-asset register: depreciation month by month on a set clock, the
// figures the model derives, writes stored and queued as one (and refused
// for an unknown id), the live list and summary.

#include "core/data/repository_support.h"
#include "core/sync/sync_queue_dao.h"
#include "features/finance/data/fixed_asset_repository.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <QSignalSpy>

namespace {

// Tests a repository of fixed assets against a temporary database, with time pinned to one
// constant so that expected amounts can be written as literals. Each test builds its own Fixture,
// writes through the repository, then reads back the stored model, the rows of the sync queue or a
// live watch. Ages are given as days before the pinned instant, and both the stored figures and
// the queued payloads follow from them. Watches answer asynchronously, so a test waits for a value
// or a change before comparing.
const QDateTime now(QDate(2026, 6, 15), QTime(10, 0));

// Members are built in declaration order and destroyed in reverse: the database needs the file's
// path, and the repository needs the database and the clock, so keep this order.
struct Fixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    SyncQueueDao queue{db};
    // Returns the same instant on each call, so the depreciation stored by a write and the age a
    // test computes agree.
    Clock clock{[] { return now; }};
    FixedAssetRepository assets{db, clock};

    // The defaults leave 12,000 - 2,000 = 10,000 to write off over 60 months, about 166.67 a
    // month. A negative daysAgo puts the purchase in the future.
    QString add(const QString& name, qint64 daysAgo = 0, double price = 12000,
                double salvage = 2000, qint64 months = 60,
                DepreciationMethod method = DepreciationMethod::straightLine) {
        return await(assets.create({.name = name,
                                    .purchaseDate = now.addDays(-daysAgo),
                                    .purchasePrice = price,
                                    .depreciationMethod = method,
                                    .salvageValue = salvage,
                                    .usefulLifeMonths = months}));
    }
    // Dereferences the result unchecked, so the id must exist; to test for absence, call getById
    // directly.
    FixedAssetModel get(const QString& id) { return *await(assets.getById(id)); }
    // Ordered by id so that tests can index the rows in the order the writes were made.
    QList<SyncQueueData> queued() {
        return await(db.select(db.syncQueue(), {.orderBy = QStringLiteral("id ASC")}));
    }
    // Waits until the watch holds a value and returns a copy, so a temporary watch may be passed.
    // There is no T to return on a timeout, hence the abort.
    template <class T> T first(const std::unique_ptr<Watch<T>>& watch) {
        if (!waitUntil([&] { return watch->value().has_value(); }))
            qFatal("the watch did not answer");
        return *watch->value();
    }
};

// Keeps the order of the list, so comparing names checks the sorting as well as the content.
QStringList names(const QList<FixedAssetModel>& assets) {
    QStringList list;
    for (const FixedAssetModel& a : assets)
        list << a.name;
    return list;
}

} // namespace

class TestFixedAssetRepository : public QObject {
    Q_OBJECT

private slots:
    // Price 12,000, salvage 2,000, 60 months.
    void depreciationByDaysHeld_data() {
        // Qt Test matches columns by name and exact type, which is why the rows below wrap whole
        // numbers in qint64: a plain int would not fit this column.
        QTest::addColumn<qint64>("days");
        QTest::addColumn<bool>("declining");
        QTest::addColumn<double>("accumulated");
        QTest::addColumn<double>("current");
        QTest::addColumn<bool>("active");
        QTest::addColumn<double>("percentage");
        QTest::addColumn<double>("annual");
        QTest::addColumn<qint64>("yearsLeft");
        QTest::newRow("bought today")
            << qint64(0) << false << 0.0 << 12000.0 << true << 0.0 << 2000.0 << qint64(5);
        // A month counts as 30 days and part months count: 29 / 30 × 166.67 = 161.11.
        QTest::newRow("29 days") << qint64(29) << false << 161.11 << 11838.89 << true << 1.3425
                                 << 2000.0 << qint64(5);
        // 300 days are 10 months, so 1,666.67 is written off. The 50 months left are 4.17 years,
        // which are reported as 5.
        QTest::newRow("300 days") << qint64(300) << false << 1666.67 << 10333.33 << true << 13.8889
                                  << 2000.0 << qint64(5);
        // The declining rows fit 20% of the price a year: 12,000 × 0.2 × 10 / 12 = 2,000. The
        // annual figure uses the current value instead: 10,000 × 0.2 = 2,000.
        QTest::newRow("300 days declining")
            << qint64(300) << true << 2000.0 << 10000.0 << true << 16.6667 << 2000.0 << qint64(5);
        // 30 months give 12,000 × 0.2 × 2.5 = 6,000, and the annual figure falls to 6,000 × 0.2 =
        // 1,200. The 2.5 years left count as 3.
        QTest::newRow("900 days declining")
            << qint64(900) << true << 6000.0 << 6000.0 << true << 50.0 << 1200.0 << qint64(3);
        // 100 months would come to 16,666.67, but the write-off stops at 10,000 so the value never
        // drops below the salvage of 2,000.
        QTest::newRow("3000 days, capped") << qint64(3000) << false << 10000.0 << 2000.0 << false
                                           << 83.3333 << 2000.0 << qint64(0);
        // A future purchase date must not yield negative depreciation or more than the full five
        // years of life.
        QTest::newRow("45 days ahead")
            << qint64(-45) << false << 0.0 << 12000.0 << true << 0.0 << 2000.0 << qint64(5);
        QTest::newRow("45 days ahead, declining")
            << qint64(-45) << true << 0.0 << 12000.0 << true << 0.0 << 2400.0 << qint64(5);
    }
    void depreciationByDaysHeld() {
        QFETCH(qint64, days);
        QFETCH(bool, declining);
        QFETCH(double, accumulated);
        QFETCH(double, current);
        QFETCH(bool, active);
        QFETCH(double, percentage);
        QFETCH(double, annual);
        QFETCH(qint64, yearsLeft);
        Fixture f;
        const FixedAssetModel a = f.get(f.add("Van", days, 12000, 2000, 60,
                                              declining ? DepreciationMethod::decliningBalance
                                                        : DepreciationMethod::straightLine));
        // Stored rounded to the base currency's two digits.
        QCOMPARE(a.accumulatedDepreciation, accumulated);
        QCOMPARE(a.currentValue, current);
        QCOMPARE(a.status, active ? AssetStatus::active : AssetStatus::fullyDepreciated);
        // The percentage comes from the rounded amount, so it differs slightly from the table:
        // 161.11 / 12,000 is 1.34258%, not 1.3425%. QCOMPARE would be too strict here.
        QVERIFY2(qAbs(a.depreciationPercentage() - percentage) < 0.001,
                 qPrintable(QString::number(a.depreciationPercentage())));
        QCOMPARE(a.annualDepreciation(), annual);
        QCOMPARE(a.remainingUsefulLifeYears(now), yearsLeft);
        QCOMPARE(a.bookValue(), 12000 - accumulated);
    }

    void edgesOfTheFigures() {
        Fixture f;
        // A salvage value equal to the price: nothing to depreciate, fully depreciated.
        const FixedAssetModel even = f.get(f.add("Art", 400, 5000, 5000));
        QCOMPARE(even.accumulatedDepreciation, 0.0);
        QCOMPARE(even.currentValue, 5000.0);
        QCOMPARE(even.status, AssetStatus::fullyDepreciated);

        // Figures only a server gives: no price, no life, depreciation above the price.
        FixedAssetModel odd;
        // Built by hand, because create refuses a life of zero. The zero price and life would be
        // divisors in the derived figures, which must come out as 0 instead.
        odd.purchasePrice = 0;
        odd.accumulatedDepreciation = 50;
        odd.usefulLifeMonths = 0;
        odd.purchaseDate = now;
        QCOMPARE(odd.depreciationPercentage(), 0.0);
        QCOMPARE(odd.annualDepreciation(), 0.0);
        QCOMPARE(odd.remainingUsefulLifeYears(now), qint64(0));
        QCOMPARE(odd.depreciationRate(), 0.0);
        // 0 - 50 is held at 0.
        QCOMPARE(odd.bookValue(), 0.0);
        odd.purchasePrice = 100;
        odd.accumulatedDepreciation = -30;
        // The upper bound: 100 + 30 would be 130, but the book value stays at the price.
        QCOMPARE(odd.bookValue(), 100.0);
        QCOMPARE(odd.depreciationPercentage(), 0.0);

        // Refused before anything is stored.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f.add("Zero life", 0, 100, 0, 0));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f.add("Salvage above", 0, 100, 150));
        // The one row belongs to "Art"; neither refused asset left a queue entry.
        QCOMPARE(f.queued().size(), 1);
    }

    void writesAreStoredAndQueuedAsOne() {
        Fixture f;
        // The purchase date has no time part, and the payload below carries the date alone.
        const QString id = await(f.assets.create({.name = "Oven",
                                                  .nameAr = QString::fromUtf8("فرن"),
                                                  .purchaseDate = QDateTime(QDate(2026, 3, 9), {}),
                                                  .purchasePrice = 900.5,
                                                  .salvageValue = 100,
                                                  .usefulLifeMonths = 24,
                                                  .location = QString("Kitchen")}));
        // Location and the Arabic name are left out on purpose, to check what happens to them in
        // the stored row and in the payload.
        await(f.assets.update({.id = id,
                               .name = "Big oven",
                               .depreciationMethod = DepreciationMethod::decliningBalance,
                               .salvageValue = 50,
                               .usefulLifeMonths = 36}));
        FixedAssetModel edited = f.get(id);
        // The edit leaves the stored depreciation, and keeps what it left out.
        QCOMPARE(edited.name, QString("Big oven"));
        QCOMPARE(edited.location, std::optional<QString>("Kitchen"));
        QCOMPARE(edited.nameAr, std::optional(QString::fromUtf8("فرن")));
        QCOMPARE(edited.usefulLifeMonths, qint64(36));
        QCOMPARE(edited.status, AssetStatus::active);
        await(f.assets.disposeAsset(id));
        QCOMPARE(f.get(id).status, AssetStatus::disposed);

        const auto queued = f.queued();
        QCOMPARE(queued.size(), 3);
        QCOMPARE(queued[0].endpoint, QString("/asset/store"));
        // Compared as exact text, so key order, explicit nulls and number format all matter:
        // amounts are written as 100.0, the life as a plain 24.
        QCOMPARE(queued[0].payload,
                 R"({"local_id":")" + id + R"(","name":"Oven","name_ar":")" +
                     QString::fromUtf8("فرن") +
                     R"(","asset_code":null,"category":null,"purchase_date":"2026-03-09",)"
                     R"("purchase_price":900.5,"salvage_value":100.0,"useful_life_months":24,)"
                     R"("depreciation_method":"straight_line","location":"Kitchen","notes":null})");
        QCOMPARE(queued[1].endpoint, QString("/asset/update"));
        // Fields left out of the edit are sent as null, although the local row keeps its values.
        // Purchase date and price are not part of an update.
        QCOMPARE(queued[1].payload,
                 R"({"id":")" + id + R"(","local_id":")" + id +
                     R"(","name":"Big oven","name_ar":null,"asset_code":null,"category":null,)"
                     R"("salvage_value":50.0,"useful_life_months":36,)"
                     R"("depreciation_method":"declining_balance","location":null,"notes":null})");
        QCOMPARE(queued[2].operation, QString("dispose"));
        QCOMPARE(queued[2].payload, R"({"id":")" + id + R"(","local_id":")" + id + R"("})");
        for (const SyncQueueData& row : queued)
            QCOMPARE(row.entityType, QString("fixed_asset"));

        // An unknown id queues nothing; a delete withdraws the unsent changes.
        QVERIFY_THROWS_EXCEPTION(
            NotFoundError,
            await(f.assets.update({.id = "gone", .name = "x", .usefulLifeMonths = 12})));
        QVERIFY_THROWS_EXCEPTION(NotFoundError, await(f.assets.disposeAsset("gone")));
        QCOMPARE(f.queued().size(), 3);
        // All three queued rows concern this asset and none has been sent, so the queue ends up
        // empty, with no row for the delete either.
        await(f.assets.remove(id));
        QVERIFY(!await(f.assets.getById(id)));
        QVERIFY(f.queued().isEmpty());
    }

    void theListFiltersSearchesAndFollows() {
        Fixture f;
        // 3,000 days exceed the 60-month life, which gives the status filter below a fully
        // depreciated asset.
        f.add("Van", 3000);
        const QString desk = f.add("Desk");
        f.add("Drill_2");
        f.add("Drill-3");
        await(f.assets.disposeAsset(desk));
        auto all = f.assets.watchAll({}, {}, 50);
        // Without a status filter the disposed desk is still listed. Names sort by character, and
        // the hyphen comes before the underscore.
        QCOMPARE(names(f.first(all)), (QStringList{"Desk", "Drill-3", "Drill_2", "Van"}));
        QCOMPARE(names(f.first(f.assets.watchAll({}, AssetStatus::disposed, 50))),
                 QStringList{"Desk"});
        QCOMPARE(names(f.first(f.assets.watchAll({}, AssetStatus::fullyDepreciated, 50))),
                 QStringList{"Van"});
        // LIKE's wildcards keep their meaning; letters match without regard to case.
        QCOMPARE(names(f.first(f.assets.watchAll(QString("drill_"), {}, 50))),
                 (QStringList{"Drill-3", "Drill_2"}));
        QCOMPARE(names(f.first(f.assets.watchAll(QString("nothing"), {}, 50))), QStringList{});
        // The limit applies after sorting, so the first two names remain.
        QCOMPARE(names(f.first(f.assets.watchAll({}, {}, 2))), (QStringList{"Desk", "Drill-3"}));

        // The write is awaited, so the list may have followed it before add
        // returns: wait for the change, not for one more after it.
        QSignalSpy changed(all.get(), &WatchBase::changed);
        f.add("Anvil");
        QTRY_VERIFY(!changed.isEmpty());
        // "Anvil" sorts ahead of "Desk", so it must arrive at the front. The comparison is retried
        // until the list has caught up.
        QTRY_COMPARE(names(*all->value()).first(), QString("Anvil"));
    }

    void theSummaryLeavesDisposedAssetsOutOfTheSums() {
        Fixture f;
        auto summary = f.assets.watchSummary();
        // An empty register still answers, with a default summary rather than no value.
        QCOMPARE(f.first(summary), FixedAssetSummary{});
        const QString van = f.add("Van", 300);   // 1,666.67 written off
        const QString old = f.add("Old", 3000);  // fully depreciated
        const QString gone = f.add("Gone", 300); // disposed below
        await(f.assets.disposeAsset(gone));
        // Settled once the disposal is in.
        QTRY_COMPARE(summary->value()->activeAssets, qint64(1));
        const FixedAssetSummary s = *summary->value();
        // The disposed asset still counts here, though its own 1,666.67 is missing from the sum
        // below.
        QCOMPARE(s.totalAssets, qint64(3));
        QCOMPARE(s.totalDepreciation, 1666.67 + 10000);
        // 10,333.33 + 2,000 = 12,333.33; a fully depreciated asset still contributes its salvage
        // value.
        QCOMPARE(s.totalBookValue, f.get(van).bookValue() + f.get(old).bookValue());
    }
};

// The .moc include that follows is needed because a Q_OBJECT class is defined in a .cpp file;
// without it the meta-object code would be missing at link time.
LUMORA_TEST_MAIN(TestFixedAssetRepository)
#include "tst_fixed_asset_repository.moc"
