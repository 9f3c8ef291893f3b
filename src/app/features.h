#pragma once

#include "features/splash/ui/splash_screen.h"
#include "shared/app/feature.h"

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

class AppContext;

struct FeatureOptions {
    // How long the splash screen shows at least (tests shorten it).
    std::chrono::milliseconds splashMinimumTime = SplashScreen::defaultMinimumTime;
};

// The one list of the application's features, each built from the core
// services and with its screens registered with the context's router. The
// features refer to the context: destroy them before it.
std::vector<std::unique_ptr<Feature>> makeFeatures(AppContext& core, FeatureOptions options = {});

// The feature of a type in the list (tests reach a feature's state this way).
template <class F> F& featureOf(const std::vector<std::unique_ptr<Feature>>& features) {
    for (const auto& feature : features) {
        if (auto* found = dynamic_cast<F*>(feature.get()))
            return *found;
    }
    throw std::logic_error("no such feature in the list");
}
