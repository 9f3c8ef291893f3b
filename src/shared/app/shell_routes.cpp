/*
 * Gives the router one factory per shell route, each building its screen from the context when it
 * is called; no screen is built during registration.
 */
#include "shared/app/shell_routes.h"

#include "features/auth/ui/login_screen.h"
#include "features/auth/ui/register_screen.h"
#include "features/dashboard/ui/interim_dashboard_screen.h"
#include "features/more/ui/more_screen.h"
#include "features/onboarding/ui/language_picker_screen.h"
#include "features/onboarding/ui/onboarding_screen.h"
#include "features/splash/ui/splash_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

// The factories keep a reference to `context`, so it must outlive their last call.
void registerShellScreens(AppContext& context, std::chrono::milliseconds splashMinimumTime) {
    Router& router = context.router();
    // The time is copied into the factory because the parameter is gone once this function
    // returns. A factory hands out a new screen through a raw pointer, so its caller has to take
    // the screen over.
    router.registerScreen("splash", [&context, splashMinimumTime](const RouteMatch&) {
        return new SplashScreen(context, splashMinimumTime);
    });
    router.registerScreen("language-picker", [&context](const RouteMatch&) {
        return new LanguagePickerScreen(context);
    });
    router.registerScreen("onboarding",
                          [&context](const RouteMatch&) { return new OnboardingScreen(context); });
    router.registerScreen("login",
                          [&context](const RouteMatch&) { return new LoginScreen(context); });
    router.registerScreen(
        "dashboard", [&context](const RouteMatch&) { return new InterimDashboardScreen(context); });
    router.registerScreen("register",
                          [&context](const RouteMatch&) { return new RegisterScreen(context); });
    router.registerScreen("more",
                          [&context](const RouteMatch&) { return new MoreScreen(context); });
}
