#pragma once

#include <QObject>
#include <QString>

#include <optional>

// Whether a sign-in is in flight and the message of the last failed one. It
// lives as long as the application, so the message is still there when the
// user leaves the login screen and comes back.
class LoginFormState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isLoading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }

    void setLoading(bool loading);
    void setError(std::optional<QString> error);

signals:
    void changed();

private:
    bool m_loading = false;
    std::optional<QString> m_error;
};
