/*
 * Registers the splash route and builds its screen from the services of the AppContext.
 */
#include "features/splash/ui/splash_feature.h"

#include "shared/app/app_context.h"
#include "shared/router/router.h"

SplashFeature::SplashFeature(AppContext& core, std::chrono::milliseconds minimumTime)
    : m_core(core)
    , m_minimumTime(minimumTime) {}

void SplashFeature::registerScreens(Router& router) {
    router.registerScreen("splash",
                          [this](const RouteMatch&) { return makeScreen(m_minimumTime); });
}

SplashScreen* SplashFeature::makeScreen(std::chrono::milliseconds minimumTime) const {
    // The callback below captures the AppContext itself through this reference, so it outlives
    // this call but must not outlive the AppContext.
    AppContext& core = m_core;
    return new SplashScreen(
        {
            .auth = core.auth(),
            .locale = core.locale(),
            .profile = core.profile(),
            .router = core.router(),
            .startInitialSync = [&core] { core.startInitialSync(); },
        },
        minimumTime);
}
