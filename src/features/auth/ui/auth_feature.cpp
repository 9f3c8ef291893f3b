/*
 * Builds the objects behind sign-in and registration once and hands references to them to each
 * screen it creates. The router calls back into this feature to make a screen, so the feature must
 * outlive those callbacks, and the repositories and form state must outlive the screens.
 */
#include "features/auth/ui/auth_feature.h"

#include "core/api/central_http_client.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/data/register_repository.h"
#include "features/auth/data/tenant_resolver.h"
#include "features/auth/providers/login_form_state.h"
#include "features/auth/ui/login_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

// The members are initialised in their declared order, which matters here: the auth repository
// takes a reference to the resolver, and the lambda copies the central client's shared pointer.
// Destruction runs in reverse, so the repository goes before its resolver.
AuthFeature::AuthFeature(AppContext& core)
    : m_core(core)
    , m_centralClient(std::make_shared<CentralHttpClient>(core.apiEnvironment()))
    , m_tenantResolver(std::make_unique<TenantResolver>(core.apiEnvironment()))
    , m_authRepository(std::make_unique<AuthRepository>(core.apiEnvironment(), *m_tenantResolver,
                                                        core.auth(), core.profile()))
    , m_registerRepository(std::make_unique<RegisterRepository>(
          core.apiEnvironment(),
          [central = m_centralClient]() -> std::shared_ptr<HttpClient> { return central; }))
    , m_loginForm(std::make_unique<LoginFormState>()) {}

// Defined here, where the types held by unique_ptr are complete; the header only declares them.
AuthFeature::~AuthFeature() = default;

void AuthFeature::registerScreens(Router& router) {
    router.registerScreen("login", [this](const RouteMatch&) { return makeLoginScreen(); });
    router.registerScreen("register", [this](const RouteMatch&) { return makeRegisterScreen(); });
}

// The screen has no parent yet, so the caller must take ownership. The sync callback refers to the
// AppContext itself, not to this feature.
LoginScreen* AuthFeature::makeLoginScreen() const {
    AppContext& core = m_core;
    return new LoginScreen({
        .repository = *m_authRepository,
        .form = *m_loginForm,
        .locale = core.locale(),
        .router = core.router(),
        .serviceDomain = core.serviceDomain(),
        .startInitialSync = [&core] { core.startInitialSync(); },
    });
}

RegisterScreen* AuthFeature::makeRegisterScreen(std::chrono::milliseconds checkDelay) const {
    return new RegisterScreen(
        {
            .repository = *m_registerRepository,
            .locale = m_core.locale(),
            .router = m_core.router(),
            .serviceDomain = m_core.serviceDomain(),
        },
        checkDelay);
}
