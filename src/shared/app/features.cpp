#include "shared/app/features.h"

#include "features/contacts/ui/contacts_feature.h"
#include "features/products/ui/products_feature.h"
#include "features/settings/ui/settings_feature.h"
#include "shared/app/shell_routes.h"

namespace {

// The shell's screens: splash, language picker, onboarding, login,
// registration, the dashboard route's page and the More screen.
class ShellFeature : public Feature {
public:
    ShellFeature(AppContext& core, std::chrono::milliseconds splashMinimumTime)
        : m_core(core)
        , m_splashMinimumTime(splashMinimumTime) {}

    void registerScreens(Router&) override { registerShellScreens(m_core, m_splashMinimumTime); }

private:
    AppContext& m_core;
    std::chrono::milliseconds m_splashMinimumTime;
};

} // namespace

std::vector<std::unique_ptr<Feature>> makeFeatures(AppContext& core,
                                                   std::chrono::milliseconds splashMinimumTime) {
    std::vector<std::unique_ptr<Feature>> features;
    features.push_back(std::make_unique<ShellFeature>(core, splashMinimumTime));
    features.push_back(std::make_unique<ProductsFeature>(core));
    features.push_back(std::make_unique<SettingsFeature>(core));
    features.push_back(std::make_unique<ContactsFeature>(core));
    return features;
}

void registerFeatureScreens(const std::vector<std::unique_ptr<Feature>>& features, Router& router) {
    for (const auto& feature : features)
        feature->registerScreens(router);
}
