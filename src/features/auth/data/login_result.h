#pragma once

#include <QString>

#include <optional>

// The outcome of a sign-in: success, or the English message to show.
struct LoginResult {
    bool isSuccess = false;
    std::optional<QString> errorMessage;

    static LoginResult success() { return LoginResult{true, std::nullopt}; }
    static LoginResult error(QString message) { return LoginResult{false, std::move(message)}; }

    bool operator==(const LoginResult&) const = default;
};
