/*
 * Registers the "more" route with a builder that makes a new MoreScreen from the context's
 * profile, router and sign-out, so the context must outlive the screens.
 */
#include "features/more/ui/more_feature.h"

#include "features/more/ui/more_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

MoreFeature::MoreFeature(AppContext& core)
    : m_core(core) {}

void MoreFeature::registerScreens(Router& router) {
    router.registerScreen("more", [this](const RouteMatch&) {
        AppContext& core = m_core;
        return new MoreScreen({
            .profile = core.profile(),
            .router = core.router(),
            .signOutToLogin = [&core] { core.signOutToLogin(); },
        });
    });
}
