#pragma once

#include "features/auth/ui/register_screen.h"
#include "shared/app/feature.h"

#include <chrono>
#include <memory>

class AppContext;
class AuthRepository;
class CentralHttpClient;
class LoginFormState;
class LoginScreen;
class RegisterRepository;
class TenantResolver;

// Sign-in and registration: the tenant resolver and the two repositories
// that speak to the servers, the login form's state (kept while the user
// leaves the login screen), and the "login" and "register" screens.
class AuthFeature : public Feature {
public:
    explicit AuthFeature(AppContext& core);
    ~AuthFeature() override;

    void registerScreens(Router& router) override;

    AuthRepository& authRepository() const { return *m_authRepository; }
    RegisterRepository& registerRepository() const { return *m_registerRepository; }
    LoginFormState& loginForm() const { return *m_loginForm; }

    LoginScreen* makeLoginScreen() const;
    RegisterScreen* makeRegisterScreen(
        std::chrono::milliseconds checkDelay = RegisterScreen::defaultCheckDelay) const;

private:
    AppContext& m_core;
    std::shared_ptr<CentralHttpClient> m_centralClient;
    std::unique_ptr<TenantResolver> m_tenantResolver;
    std::unique_ptr<AuthRepository> m_authRepository;
    std::unique_ptr<RegisterRepository> m_registerRepository;
    std::unique_ptr<LoginFormState> m_loginForm;
};
