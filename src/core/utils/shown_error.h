#pragma once

#include <QString>

#include <stdexcept>

// An error whose message alone is shown to the user, in place of what(),
// which may begin with the error's kind for the logs.
class ShownError : public std::runtime_error {
public:
    ShownError(const std::string& whole, const QString& message)
        : std::runtime_error(whole)
        , m_message(message) {}

    const QString& message() const { return m_message; }

private:
    QString m_message;
};
