#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// Which tenant this installation is signed in to and with which bearer token.
struct AuthState {
    std::optional<QString> token;
    std::optional<QString> tenantDomain;
    // True until the saved values have been read at start.
    bool isLoading = true;

    // Both present; an empty text counts as present.
    bool isAuthenticated() const { return token.has_value() && tenantDomain.has_value(); }

    AuthState copyWith(std::optional<QString> newToken) const {
        return AuthState{std::move(newToken), tenantDomain, isLoading};
    }

    static AuthState signedOut() { return AuthState{std::nullopt, std::nullopt, false}; }

    bool operator==(const AuthState&) const = default;
};
Q_DECLARE_METATYPE(AuthState)
