#pragma once

#include "core/api/api_environment.h"
#include "core/utils/lifetime.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class HttpClient;

// The outcome of a registration: success, or the English message to show.
struct RegisterResult {
    bool isSuccess = false;
    std::optional<QString> errorMessage;

    static RegisterResult success() { return RegisterResult{true, std::nullopt}; }
    static RegisterResult error(QString message) {
        return RegisterResult{false, std::move(message)};
    }

    bool operator==(const RegisterResult&) const = default;
};

// Registers a new business on the central server and tells whether a
// subdomain is still free. Keeps no state and signs nobody in.
class RegisterRepository {
public:
    static inline const QString registrationFailedMessage = QStringLiteral("Registration failed");

    // The central client is read at the start of every call.
    RegisterRepository(ApiEnvironment environment,
                       std::function<std::shared_ptr<HttpClient>()> centralClient);

    // Never fails: every failure becomes a RegisterResult::error.
    QCoro::Task<RegisterResult> registerBusiness(QString companyName, QString subdomain,
                                                 QString name, QString email, QString password);
    // True when free, false when taken, nothing when it cannot be told.
    QCoro::Task<std::optional<bool>> checkSubdomain(QString subdomain);

private:
    QCoro::Task<std::optional<bool>> checkSubdomainFallback(QString subdomain);

    ApiEnvironment m_environment;
    std::function<std::shared_ptr<HttpClient>()> m_centralClient;
    Lifetime m_lifetime;
};
