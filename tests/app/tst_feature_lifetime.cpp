#include "core/db/app_database.h"
#include "core/db/tables/admin_roles_table.h"
#include "core/db/tables/currencies_table.h"
#include "features/finance/data/currency_repository.h"
#include "features/finance/ui/finance_feature.h"
#include "features/users/data/user_repository.h"
#include "features/users/ui/users_feature.h"
#include "support/app_fixture.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <functional>

// Starts a write through a feature and says how to find what it stored.
struct WriteThroughFeature {
    std::function<void(AppFixture&)> start;
    std::function<qint64(Session&)> stored;
};
Q_DECLARE_METATYPE(WriteThroughFeature)

// A feature starts reading the data file when it is built. The features of a
// run may go before those reads answer (a sign-out rebuilds them, a program
// ends): what answers later must find nothing of theirs to resume on.
class TestFeatureLifetime : public QObject {
    Q_OBJECT
private slots:
    void featuresGoneBeforeTheirFirstReadsAnswer() {
        AppFixture fixture;
        for (int round = 0; round < 3; ++round) {
            fixture.addFeatures();
            fixture.features.clear();
            settleDatabase(fixture.ctx().database());
        }
        // The features built last read their data as usual.
        fixture.addFeatures();
        settleDatabase(fixture.ctx().database());
        QVERIFY(!fixture.features.empty());
    }

    // A write a feature started is stored even when the feature goes before
    // it commits, and what the feature does after it (reading its list again,
    // adding the row to it) is not done on the freed feature.
    void featuresGoneWhileAWriteIsOut_data() {
        QTest::addColumn<WriteThroughFeature>("write");
        QTest::newRow("a role added, then the roles read again") << WriteThroughFeature{
            [](AppFixture& fixture) {
                auto adding = fixture.feature<UsersFeature>().repository().addRole(
                    QStringLiteral("Night shift"), {});
            },
            [](Session& s) {
                return s.count(AdminRole::table(), QStringLiteral("name = ?"),
                               {QStringLiteral("Night shift")});
            }};
        QTest::newRow("a currency added, then put on the list") << WriteThroughFeature{
            [](AppFixture& fixture) {
                auto adding = fixture.feature<FinanceFeature>().currencies().add(
                    QStringLiteral("XAU"), QStringLiteral("Gold"), std::nullopt,
                    QStringLiteral("g"), 2.5, 2);
            },
            [](Session& s) {
                return s.count(Currency::table(), QStringLiteral("currency_code = ?"),
                               {QStringLiteral("XAU")});
            }};
    }
    void featuresGoneWhileAWriteIsOut() {
        QFETCH(WriteThroughFeature, write);
        AppFixture fixture;
        fixture.addFeatures();
        settleDatabase(fixture.ctx().database());
        write.start(fixture);
        fixture.features.clear();
        settleDatabase(fixture.ctx().database());
        QCOMPARE(await(fixture.ctx().database().run(write.stored)), qint64(1));
    }
};

LUMORA_TEST_MAIN(TestFeatureLifetime)
#include "tst_feature_lifetime.moc"
