#pragma once

#include "core/auth/auth_state.h"

#include <QCoroTask>
#include <QObject>

class SecureStore;

// Holds the sign-in state and mirrors it into the secure store. The published
// state changes only after the store has completed the write or delete.
class AuthNotifier : public QObject {
    Q_OBJECT
public:
    static inline const QString tokenKey = QStringLiteral("auth_token");
    static inline const QString tenantDomainKey = QStringLiteral("tenant_domain");

    // Starts reading the saved state; state() is loading until it ends.
    explicit AuthNotifier(SecureStore& store, QObject* parent = nullptr);

    const AuthState& state() const { return m_state; }

    // Store errors reach the caller and leave the state as it was.
    QCoro::Task<void> setAuth(QString tenantDomain, QString token);
    QCoro::Task<void> updateToken(QString token);
    QCoro::Task<void> logout();

signals:
    void changed(const AuthState& state);

private:
    QCoro::Task<void> loadSaved();
    void publish(AuthState state);

    SecureStore& m_store;
    AuthState m_state;
};
