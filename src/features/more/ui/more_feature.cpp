#include "features/more/ui/more_feature.h"

#include "features/more/ui/more_screen.h"
#include "features/printing/ui/printing_feature.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

MoreFeature::MoreFeature(AppContext& core, PrintingFeature& printing)
    : m_core(core)
    , m_printing(printing) {}

void MoreFeature::registerScreens(Router& router) {
    router.registerScreen("more", [this](const RouteMatch&) {
        AppContext& core = m_core;
        return new MoreScreen({
            .profile = core.profile(),
            .router = core.router(),
            .signOutToLogin = [&core] { core.signOutToLogin(); },
            .openPrintSettings = [this](QWidget* from) { m_printing.openSettingsWindow(from); },
        });
    });
}
