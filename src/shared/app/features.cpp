/*
 * Builds the features in a fixed order, has them register their screens in a second pass, and
 * hands the owning vector to the caller. Registration starts only once the last feature exists, so
 * no screen is registered while the list is half built. A feature that a later one needs is kept
 * as a reference while the vector takes ownership of it.
 */
#include "shared/app/features.h"

#include "features/accounting/ui/accounting_feature.h"
#include "features/auth/ui/auth_feature.h"
#include "features/catalogue/ui/catalogue_feature.h"
#include "features/contacts/ui/contacts_feature.h"
#include "features/dashboard/ui/dashboard_feature.h"
#include "features/more/ui/more_feature.h"
#include "features/onboarding/ui/onboarding_feature.h"
#include "features/pos/ui/pos_feature.h"
#include "features/products/ui/products_feature.h"
#include "features/settings/ui/settings_feature.h"
#include "features/splash/ui/splash_feature.h"
#include "shared/app/app_context.h"

std::vector<std::unique_ptr<Feature>> makeFeatures(AppContext& core, FeatureOptions options) {
    std::vector<std::unique_ptr<Feature>> features;
    features.push_back(std::make_unique<SplashFeature>(core, options.splashMinimumTime));
    features.push_back(std::make_unique<OnboardingFeature>(core));
    features.push_back(std::make_unique<AuthFeature>(core));
    features.push_back(std::make_unique<DashboardFeature>(core));
    features.push_back(std::make_unique<MoreFeature>(core));
    auto products = std::make_unique<ProductsFeature>(core);
    // Taken before the move, which leaves `products` null. Moving the pointer, or the vector
    // growing, does not move the feature itself, so the reference stays good for PosFeature below.
    ProductsFeature& productsFeature = *products;
    features.push_back(std::move(products));
    features.push_back(std::make_unique<SettingsFeature>(core));
    auto contacts = std::make_unique<ContactsFeature>(core);
    ContactsFeature& contactsFeature = *contacts;
    features.push_back(std::move(contacts));
    features.push_back(std::make_unique<CatalogueFeature>(core));
    features.push_back(std::make_unique<AccountingFeature>(core));
    features.push_back(std::make_unique<PosFeature>(core, productsFeature, contactsFeature));
    for (const auto& feature : features)
        feature->registerScreens(core.router());
    return features;
}
