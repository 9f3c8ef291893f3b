#pragma once

#include "core/auth/secure_store.h"

#include <QObject>
#include <QString>

#include <memory>

class AppDatabase;
class AuthNotifier;
class CurrentUserProfileNotifier;
class LanguageSetting;
class LoginFormState;
class QSettings;
class Router;

class ThemeModeSetting;

struct AppContextOptions {
    // The preferences file (INI); empty means the platform's usual place.
    QString settingsFile;
    // The database file; empty means "lumora_pos.db" in the documents folder.
    QString databasePath;
    // Null means the system keyring.
    std::unique_ptr<SecureStore> secureStore;
};

// The one instance of each service of the application, built in dependency
// order when the context is made and torn down in reverse. main() owns one;
// tests make their own over temporary files.
class AppContext : public QObject {
    Q_OBJECT
public:
    explicit AppContext(AppContextOptions options = {}, QObject* parent = nullptr);
    ~AppContext() override;

    QSettings& settings() const { return *m_settings; }
    // The installation's identifier, stored under "lumora_device_id".
    const QString& deviceId() const { return m_deviceId; }
    SecureStore& secureStore() const { return *m_secureStore; }
    AuthNotifier& auth() const { return *m_auth; }
    CurrentUserProfileNotifier& profile() const { return *m_profile; }
    LanguageSetting& language() const { return *m_language; }
    ThemeModeSetting& themeMode() const { return *m_themeMode; }
    AppDatabase& database() const { return *m_database; }
    LoginFormState& loginForm() const { return *m_loginForm; }
    Router& router() const { return *m_router; }

    // The host (with port) of the central server and the parent domain of
    // tenants typed as a bare name.
    QString serviceDomain() const;

    // After a sign-in (saved or new): one full sync, not awaited, and change
    // polling. The sync engine attaches here when it exists.
    void startInitialSync();
    // The application came back to the foreground.
    void startFullSync();
    // Sign-out from the navigation shell or the More screen: the profile,
    // the token and the tenant domain are cleared (not awaited) and the login
    // screen opens at once.
    void signOutToLogin();

    static QString loadOrCreateDeviceId(QSettings& settings);

signals:
    // The number of queued changes waiting to be pushed.
    void pendingSyncCountChanged(int count);

private:
    std::unique_ptr<QSettings> m_settings;
    QString m_deviceId;
    std::unique_ptr<SecureStore> m_secureStore;
    std::unique_ptr<AuthNotifier> m_auth;
    std::unique_ptr<CurrentUserProfileNotifier> m_profile;
    std::unique_ptr<LanguageSetting> m_language;
    std::unique_ptr<ThemeModeSetting> m_themeMode;
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<LoginFormState> m_loginForm;
    std::unique_ptr<Router> m_router;
};
