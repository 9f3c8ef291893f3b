#include "support/app_fixture.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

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
};

LUMORA_TEST_MAIN(TestFeatureLifetime)
#include "tst_feature_lifetime.moc"
