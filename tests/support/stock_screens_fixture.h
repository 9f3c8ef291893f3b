#pragma once

// Header-only, as app_fixture.h: the screens live in the ui libraries.

#include "features/stock/ui/stock_feature.h"
#include "features/stock_take/ui/stock_take_feature.h"
#include "support/app_fixture.h"
#include "support/catalogue_records.h"

// An application with every feature added, for the tests of the stock and
// stock take screens, which are made through their features.
struct StockScreensFixture {
    AppFixture app;
    StockFeature* stock = nullptr;
    StockTakeFeature* stockTake = nullptr;

    StockScreensFixture() {
        app.holdAdministratorProfile();
        app.addFeatures();
        stock = &app.feature<StockFeature>();
        stockTake = &app.feature<StockTakeFeature>();
    }
    AppDatabase& db() { return app.ctx().database(); }
    // A product of this name and quantity; `more` gives its other fields.
    QString add(const QString& name, double quantity,
                const catalogue_records::ProductRecord& more = {}) {
        catalogue_records::ProductRecord record = more;
        record.name = name;
        record.quantity = quantity;
        return catalogue_records::product(db(), record);
    }
};
