#pragma once

#include "core/api/api_environment.h"
#include "core/utils/ordered_json.h"

#include <QCoroTask>

#include <optional>
#include <stdexcept>

// An answer that lacks what the caller needs (a login answer without a text
// token).
class UnexpectedAnswerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Speaks to one tenant server during sign-in, before any tenant client exists
// for it. Each request uses a one-off client with only the headers it needs.
class TenantResolver {
public:
    explicit TenantResolver(ApiEnvironment environment);

    // The bearer token; fails with HttpFailure or UnexpectedAnswerError.
    QCoro::Task<QString> tenantLogin(QString tenantDomain, QString email, QString password) const;
    // The profile object, or nothing; failures are only logged.
    QCoro::Task<std::optional<JsonObject>> fetchProfile(QString tenantDomain, QString token) const;

private:
    ApiEnvironment m_environment;
};
