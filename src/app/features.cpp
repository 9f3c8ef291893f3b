/*
 * Constructs the application's features one by one and returns them as a single owning list. Some
 * features take references to ones built earlier, so the sequence of construction follows those
 * dependencies and a feature can move up only as far as the last one it is given. Accounting is
 * handed a function that opens the contact picker. Screens are registered with the context's
 * router in a separate pass once the list is complete.
 */
#include "app/features.h"

#include "features/accounting/data/accounting_texts.h"
#include "features/accounting/ui/accounting_feature.h"
#include "features/auth/ui/auth_feature.h"
#include "features/catalogue/ui/catalogue_feature.h"
#include "features/contacts/ui/contacts_feature.h"
#include "features/contacts/ui/widgets/contact_picker_sheet.h"
#include "features/dashboard/ui/dashboard_feature.h"
#include "features/finance/ui/finance_feature.h"
#include "features/hr/ui/hr_feature.h"
#include "features/more/ui/more_feature.h"
#include "features/onboarding/ui/onboarding_feature.h"
#include "features/orders/ui/orders_feature.h"
#include "features/pos/ui/pos_feature.h"
#include "features/printing/ui/printing_feature.h"
#include "features/products/ui/products_feature.h"
#include "features/purchasing/ui/purchasing_feature.h"
#include "features/reports/ui/reports_feature.h"
#include "features/returns/ui/returns_feature.h"
#include "features/scanner/ui/scanner_feature.h"
#include "features/settings/ui/settings_feature.h"
#include "features/splash/ui/splash_feature.h"
#include "features/stock/ui/stock_feature.h"
#include "features/stock_take/ui/stock_take_feature.h"
#include "features/users/ui/users_feature.h"
#include "shared/app/app_context.h"

namespace {

// Appends a feature and hands it back, so a later feature can take it by reference.
template <typename F, typename... Args>
F& add(std::vector<std::unique_ptr<Feature>>& features, Args&&... args) {
    auto feature = std::make_unique<F>(std::forward<Args>(args)...);
    // Taken before the move below empties `feature`. It refers to the heap object, so it stays
    // valid when the vector reallocates and when the list is returned.
    F& added = *feature;
    features.push_back(std::move(feature));
    return added;
}

} // namespace

std::vector<std::unique_ptr<Feature>> makeFeatures(AppContext& core, FeatureOptions options) {
    std::vector<std::unique_ptr<Feature>> features;
    add<SplashFeature>(features, core, options.splashMinimumTime);
    add<OnboardingFeature>(features, core);
    add<AuthFeature>(features, core);
    auto& printing = add<PrintingFeature>(features, core);
    add<MoreFeature>(features, core);
    auto& contacts = add<ContactsFeature>(features, core);
    auto& catalogue = add<CatalogueFeature>(features, core);
    auto& products = add<ProductsFeature>(features, core, contacts, catalogue);
    add<SettingsFeature>(features, core, printing, products);
    add<ScannerFeature>(features, core);
    ContactsFeature& contactArea = contacts;
    // The function keeps a reference to the contacts feature, which the returned list owns, so it
    // must not be called once that list is gone.
    auto& accounting = add<AccountingFeature>(
        features, core,
        [&contactArea](QWidget* host, bool suppliers,
                       std::function<void(const Contact&)> onPicked) {
            // Looked up on each call, so a picker opened later uses the texts current at that
            // moment.
            const AccountingTexts& texts = AccountingTexts::current();
            return openContactPicker(
                host, contactArea.repository(),
                suppliers ? ContactPicker::Kind::supplier : ContactPicker::Kind::customer,
                {suppliers ? texts.selectSupplier : texts.selectCustomer, texts.search,
                 suppliers ? texts.noSuppliers : texts.noCustomers},
                std::move(onPicked));
        });
    add<FinanceFeature>(features, core);
    // Takes four features built above, so it has to stay below accounting, the last of them.
    add<PosFeature>(features, core, products, contacts, accounting, printing);
    auto& orders = add<OrdersFeature>(features, core, printing);
    add<DashboardFeature>(features, core, orders);
    add<ReturnsFeature>(features, core, orders, contacts, products);
    add<StockFeature>(features, core, products);
    add<StockTakeFeature>(features, core, catalogue);
    add<PurchasingFeature>(features, core, products, catalogue, contacts, accounting);
    add<HrFeature>(features, core, contacts);
    add<ReportsFeature>(features, core);
    add<UsersFeature>(features, core);
    // Runs in list order, splash first. A constructor that throws leaves before this loop, with no
    // screen registered by it.
    for (const auto& feature : features)
        feature->registerScreens(core.router());
    return features;
}
