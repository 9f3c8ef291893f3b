/*
 * Keeps the sign-in state in step with two entries of the secure store. The constructor starts
 * loadSaved(), which ends the loading state; later changes go to the store first and then through
 * publish(), which notifies listeners.
 */
#include "core/auth/auth_notifier.h"

#include "core/auth/secure_store.h"
#include "core/utils/log_categories.h"

#include <QDebug>
#include <QPointer>

AuthNotifier::AuthNotifier(SecureStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store) {
    loadSaved();
}

QCoro::Task<void> AuthNotifier::loadSaved() {
    // The notifier may be destroyed while the store answers, so it is checked after the waits
    // before members are used.
    const QPointer<AuthNotifier> self(this);
    AuthState loaded = AuthState::signedOut();
    try {
        // Both asked at once: the keyring answers them in turn without
        // waiting for this thread in between.
        auto token = m_store.read(tokenKey);
        auto tenantDomain = m_store.read(tenantDomainKey);
        loaded.token = co_await token;
        if (!self)
            co_return;
        loaded.tenantDomain = co_await tenantDomain;
    } catch (const SecureStoreError& error) {
        // Signed out rather than loading forever: the start-up screen waits
        // for the end of loading.
        qCWarning(lcAuth).noquote()
            << "AuthNotifier: saved sign-in unreadable, starting signed out:" << error.what();
        // Drops a token already read when the tenant domain then fails, so no half state is
        // published.
        loaded = AuthState::signedOut();
    }
    if (self)
        publish(loaded);
}

QCoro::Task<void> AuthNotifier::setAuth(QString tenantDomain, QString token) {
    co_await m_store.write(tokenKey, token);
    co_await m_store.write(tenantDomainKey, tenantDomain);
    publish(AuthState{token, tenantDomain, false});
}

QCoro::Task<void> AuthNotifier::updateToken(QString token) {
    co_await m_store.write(tokenKey, token);
    // Copied from the state held once the write has ended, which keeps its tenant domain.
    publish(m_state.copyWith(token));
}

QCoro::Task<void> AuthNotifier::logout() {
    co_await m_store.remove(tokenKey);
    co_await m_store.remove(tenantDomainKey);
    publish(AuthState::signedOut());
}

void AuthNotifier::publish(AuthState state) {
    // Stored before the signal, so a slot calling state() sees the new value.
    m_state = std::move(state);
    emit changed(m_state);
}
