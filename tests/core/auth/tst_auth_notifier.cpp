/*
 * Checks that the sign-in state published by the notifier and the secrets in the secure store stay
 * in step. A notifier loads from the store once constructed, so tests prepare the store first and
 * then wait for isLoading to clear. Changes go through setAuth, updateToken and logout, and a
 * second notifier on the same store stands for a restart. The last test exercises the keychain
 * store by itself.
 */
#include "core/auth/auth_notifier.h"
#include "core/auth/keychain_secure_store.h"
#include "support/await.h"
#include "support/scripted_secure_store.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

class TestAuthNotifier : public QObject {
    Q_OBJECT
private slots:
    void emptyStoreLoadsSignedOut() {
        ScriptedSecureStore store;
        AuthNotifier notifier(store);
        QTRY_VERIFY(!notifier.state().isLoading);
        QCOMPARE(notifier.state(), AuthState::signedOut());
    }

    void tokenWithoutDomainIsNotAuthenticated() {
        ScriptedSecureStore store;
        awaitTask(store.write(AuthNotifier::tokenKey, "t1"));
        AuthNotifier notifier(store);
        QTRY_VERIFY(!notifier.state().isLoading);
        QCOMPARE(notifier.state().token, QString("t1"));
        QVERIFY(!notifier.state().isAuthenticated());
        // Being present is what counts: a token and a domain that are there but empty still pass,
        // while the missing domain above does not.
        QVERIFY((AuthState{QString(), QString(), false}.isAuthenticated()));
    }

    // A store that cannot be read is treated like an empty one. Loading still ends, and the token
    // that is in the store does not show in the state.
    void unreadableStoreLoadsSignedOut() {
        ScriptedSecureStore store;
        awaitTask(store.write(AuthNotifier::tokenKey, "t1"));
        store.failReads = true;
        AuthNotifier notifier(store);
        QTRY_VERIFY(!notifier.state().isLoading);
        QCOMPARE(notifier.state(), AuthState::signedOut());
    }

    void setAuthStoresAndSurvivesRestart() {
        ScriptedSecureStore store;
        {
            // The first notifier is gone before the second is made, so the second can know the
            // state only from the store.
            AuthNotifier notifier(store);
            QSignalSpy spy(&notifier, &AuthNotifier::changed);
            awaitTask(notifier.setAuth("shop.example.com", "t1"));
            QCOMPARE(store.peek(AuthNotifier::tokenKey), QString("t1"));
            QCOMPARE(store.peek(AuthNotifier::tenantDomainKey), QString("shop.example.com"));
            QVERIFY(notifier.state().isAuthenticated());
            QCOMPARE(spy.last().first().value<AuthState>(), notifier.state());

            // Only the token is replaced; the domain set before stays.
            awaitTask(notifier.updateToken("t2"));
            QCOMPARE(notifier.state(), (AuthState{"t2", "shop.example.com", false}));
        }
        AuthNotifier restarted(store);
        QTRY_VERIFY(!restarted.state().isLoading);
        QCOMPARE(restarted.state(), (AuthState{"t2", "shop.example.com", false}));

        awaitTask(restarted.logout());
        QCOMPARE(restarted.state(), AuthState::signedOut());
        QVERIFY(!store.contains(AuthNotifier::tokenKey));
        QVERIFY(!store.contains(AuthNotifier::tenantDomainKey));
    }

    void storeFailureKeepsThePublishedState() {
        ScriptedSecureStore store;
        AuthNotifier notifier(store);
        awaitTask(notifier.setAuth("a.example.com", "t1"));
        // Failures are switched on only after the sign-in, so there is a good state to keep.
        // Neither the new token nor the sign-out may be published when the store refuses it.
        store.failWrites = store.failRemoves = true;
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, awaitTask(notifier.updateToken("t2")));
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, awaitTask(notifier.logout()));
        QCOMPARE(notifier.state(), (AuthState{"t1", "a.example.com", false}));
    }

    // Without a session bus (as on a headless build machine) no keyring
    // answers and the secrets live in memory for the session. Under
    // dbus-run-session with an unlocked keyring the same test runs against it.
    void keychainStoreRoundTrips() {
        KeychainSecureStore store(QStringLiteral("lumora-test"));
        awaitTask(store.write("k", "secret"));
        QCOMPARE(awaitTask(store.read("k")), QString("secret"));
        awaitTask(store.remove("k"));
        // A removed key reads as no value, which is different from an empty string.
        QCOMPARE(awaitTask(store.read("k")), std::nullopt);
        if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
            QVERIFY(store.usesSessionMemory());
    }
};

LUMORA_TEST_GUILESS_MAIN(TestAuthNotifier)
#include "tst_auth_notifier.moc"
