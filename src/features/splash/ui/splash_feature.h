#pragma once

#include "features/splash/ui/splash_screen.h"
#include "shared/app/feature.h"

#include <chrono>

class AppContext;

// The first screen of every start, shown at least the minimum time.
class SplashFeature : public Feature {
public:
    explicit SplashFeature(
        AppContext& core, std::chrono::milliseconds minimumTime = SplashScreen::defaultMinimumTime);

    void registerScreens(Router& router) override;

    SplashScreen* makeScreen(std::chrono::milliseconds minimumTime) const;

private:
    AppContext& m_core;
    std::chrono::milliseconds m_minimumTime;
};
