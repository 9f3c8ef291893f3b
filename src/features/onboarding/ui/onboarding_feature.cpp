/*
 * Registers the builders of the two first-start screens, each of which makes a new screen per call
 * from the services of the context, which must therefore outlive this feature and its screens.
 */
#include "features/onboarding/ui/onboarding_feature.h"

#include "features/onboarding/ui/language_picker_screen.h"
#include "features/onboarding/ui/onboarding_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

OnboardingFeature::OnboardingFeature(AppContext& core)
    : m_core(core) {}

void OnboardingFeature::registerScreens(Router& router) {
    router.registerScreen("language-picker", [this](const RouteMatch&) {
        return new LanguagePickerScreen(m_core.locale(), m_core.router());
    });
    router.registerScreen(
        "onboarding", [this](const RouteMatch&) { return new OnboardingScreen(m_core.router()); });
}
