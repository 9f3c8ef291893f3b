#include "features/pos/providers/cart_notifier.h"
#include "features/pos/providers/checkout_state.h"
#include "features/pos/providers/pos_product_filter.h"
#include "features/pos/ui/pos_feature.h"
#include "features/products/data/product_lookup.h"
#include "features/products/ui/products_feature.h"
#include "support/app_fixture.h"
#include "support/catalogue_records.h"
#include "support/test_main.h"

#include <QSignalSpy>

using namespace catalogue_records;

// The search and category choice of the point of sale, as the feature gives
// them to its screens: the query follows the live category list.
class TestPosFilter : public QObject {
    Q_OBJECT

private slots:
    void queryFollowsTheChoiceAndTheCategories() {
        AppFixture app;
        app.addFeatures();
        auto& pos = app.feature<PosFeature>();
        AppDatabase& db = app.ctx().database();
        const QString drinks = category(db, "Drinks");
        const QString soft = category(db, "Soft", drinks);
        PosProductFilter& filter = pos.productFilter();
        QSignalSpy queries(&filter, &PosProductFilter::queryChanged);

        filter.setSelectedCategory(drinks);
        QTRY_COMPARE(filter.query().categoryIds, (QStringList{drinks, soft}));

        // A grandchild made later joins the chosen category's products.
        const QString cola = category(db, "Cola", soft);
        QTRY_COMPARE(filter.query().categoryIds, (QStringList{drinks, soft, cola}));

        filter.setSelectedSubcategory(soft);
        QCOMPARE(filter.query(), (ProductLookupQuery{.categoryIds = QStringList{soft}}));

        // A search wins over both choices, which stay.
        filter.setSearchQuery(" cola");
        QCOMPARE(filter.query(), ProductLookupQuery{.search = " cola"});
        QCOMPARE(filter.selectedSubcategory(), soft);

        filter.setSearchQuery("");
        filter.setSelectedSubcategory(std::nullopt);
        filter.setSelectedCategory(std::nullopt);
        QCOMPARE(filter.query(), ProductLookupQuery{});
        const int announced = int(queries.count());
        filter.setSelectedCategory(std::nullopt);
        QCOMPARE(int(queries.count()), announced);

        // The rest of what the feature holds starts empty.
        QVERIFY(pos.cart().state().isEmpty());
        QCOMPARE(pos.checkout().paymentMethod(), PaymentMethod::cash);
        QCOMPARE(await(app.feature<ProductsFeature>().lookup().count({})), qint64(0));
    }
};

LUMORA_TEST_MAIN(TestPosFilter)
#include "tst_pos_filter.moc"
