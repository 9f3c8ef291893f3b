#pragma once

#include "core/api/api_environment.h"
#include "core/auth/secure_store.h"
#include "core/sync/connectivity_source.h"
#include "core/utils/ordered_json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AppDatabase;
class AuthNotifier;
class AutoSyncNotifier;
class ConnectivityMonitor;
class CurrentUserProfileNotifier;
class LocaleNotifier;
class NetworkImageLoader;
class PendingOrdersCount;
class Preferences;
class QNetworkAccessManager;
class Router;
class SyncActivityNotifier;
class SyncClock;
class SyncEngine;
class SyncQueueDao;
class SyncStateHolder;
class SyncTimestamps;
class DataSyncService;
class KnownServerClock;
template <class T> class Watch;
class TenantClientProvider;
class ThemeModeNotifier;

struct AppContextOptions {
    // The preferences file (INI); empty means the platform's usual place.
    QString settingsFile;
    // The database file; empty means "lumora_pos.db" in the documents folder.
    QString databasePath;
    // Null means the system keyring.
    std::unique_ptr<SecureStore> secureStore;
    // Null means the platform's connectivity watcher.
    std::unique_ptr<ConnectivitySource> connectivitySource;
    // Replaces what the preferences say about the servers (tests point it at a
    // fake server); the device identifier is always the context's own.
    std::optional<ApiEnvironment> apiEnvironment;
    // For this run only, over what the preferences say and never stored: the
    // service domain, and CA certificate files (PEM) trusted besides the
    // system's.
    std::optional<QString> serviceDomain;
    QStringList caCertificateFiles;
    // The sync's sense of time (its delays, cooldown, pauses and poll
    // intervals, and the pauses between pulls); null means the wall clock.
    std::shared_ptr<SyncClock> syncClock;
};

// The one instance of each core service of the application, built in
// dependency order when the context is made and torn down in reverse. The
// features (makeFeatures) own their repositories and state and are built
// from these services. main() owns one context; tests make their own over
// temporary files.
class AppContext : public QObject {
    Q_OBJECT
public:
    explicit AppContext(AppContextOptions options = {}, QObject* parent = nullptr);
    ~AppContext() override;

    Preferences& preferences() const { return *m_preferences; }
    // The installation's identifier, stored under "lumora_device_id".
    const QString& deviceId() const { return m_deviceId; }
    const ApiEnvironment& apiEnvironment() const { return m_apiEnvironment; }
    SecureStore& secureStore() const { return *m_secureStore; }
    AuthNotifier& auth() const { return *m_auth; }
    CurrentUserProfileNotifier& profile() const { return *m_profile; }
    LocaleNotifier& locale() const { return *m_locale; }
    ThemeModeNotifier& themeMode() const { return *m_themeMode; }
    ConnectivityMonitor& connectivity() const { return *m_connectivity; }
    // The tenant client of the current sign-in; rebuilt when it changes.
    TenantClientProvider& tenantClients() const { return *m_tenantClients; }
    AppDatabase& database() const { return *m_database; }
    // The orders waiting to be handled, for the shell's badge.
    PendingOrdersCount& pendingOrders() const { return *m_pendingOrders; }
    SyncQueueDao& syncQueue() const { return *m_syncQueue; }
    Router& router() const { return *m_router; }
    // Pictures from web addresses, with their memory cache.
    NetworkImageLoader& images() const { return *m_images; }
    SyncStateHolder& syncState() const { return *m_syncState; }
    SyncActivityNotifier& syncActivity() const { return *m_syncActivity; }
    // The server's clock as the server's answers showed it to this till
    // (sales are dated by it); the offset learnt is kept for the next run.
    KnownServerClock& serverClock() const { return *m_serverClock; }
    // The sync engine, built on first use (after the first sign-in).
    SyncEngine& syncEngine();
    // The number of queued changes waiting to be pushed, as last counted.
    int pendingSyncCount() const;
    // True while the last count failed (the queue cannot be read): the
    // count above is then not to be shown as "nothing waiting".
    bool pendingSyncCountUnreadable() const;
    // The number of queued changes that failed for good (never sent again
    // until the shop retries them), as last counted.
    int failedSyncCount() const;

    // The chosen language (the saved one while the notifier is still reading
    // it), else the system's when it is Arabic or English, else Arabic.
    bool isArabic() const;
    // The host (with port) of the central server and the parent domain of
    // tenants typed as a bare name.
    QString serviceDomain() const { return m_apiEnvironment.serviceDomain; }

    // After a sign-in (saved or new): one full sync, not awaited, whatever
    // ran before it, and change polling with its default interval.
    void startInitialSync();
    // The application came back to the foreground.
    void startFullSync();
    // Sign-out from the navigation shell or the More screen: the profile,
    // the token and the tenant domain are cleared (not awaited) and the login
    // screen opens at once.
    void signOutToLogin();
    // Asks the tenant server for the signed-in user's profile again and
    // publishes it; a failure is logged and leaves the profile held.
    QCoro::Task<void> reloadProfile();
    // Online and signed in, reads the sales returns and refunds of one sale
    // (its server id, made at `madeAt`) from the server into the database,
    // through the inbound sync of the sign-in; true when they were read
    // whole. Never throws.
    QCoro::Task<bool> pullSaleTakeBacks(QString saleServerId, std::optional<QDateTime> madeAt);
    // Once the event loop has ended, before the features and screens go:
    // the keyring's requests still out fail, the database finishes what was
    // queued on it and closes, and those answers are delivered while the
    // features that wait for them still exist, so no task of theirs is left
    // suspended when the program ends. Later database calls and keyring
    // requests fail at once.
    void finishRun();

signals:
    // The number of queued changes waiting to be pushed.
    void pendingSyncCountChanged(int count);
    // The number of queued changes that failed for good.
    void failedSyncCountChanged(int count);
    // A non-empty currency list the inbound sync pulled, before it is written;
    // the owner of the currencies replaces its list with it.
    void currenciesPulled(const JsonArray& currencies);
    // A full sync's first step has handed over the signed-in user's profile
    // (never a poll); the owners of what it refreshes read it again.
    void profileHandedOver();

private:
    // A new tenant client (the sign-in state changed): a new inbound sync
    // over it. When the sign-in ended or moved to another tenant, the old
    // service's run is cancelled and the sync engine reset.
    void followSignIn();
    void rebuildInboundSync();

    std::unique_ptr<Preferences> m_preferences;
    QString m_deviceId;
    std::unique_ptr<QNetworkAccessManager> m_network;
    ApiEnvironment m_apiEnvironment;
    std::unique_ptr<SecureStore> m_secureStore;
    std::unique_ptr<AuthNotifier> m_auth;
    std::unique_ptr<CurrentUserProfileNotifier> m_profile;
    std::unique_ptr<LocaleNotifier> m_locale;
    std::unique_ptr<ThemeModeNotifier> m_themeMode;
    std::unique_ptr<ConnectivityMonitor> m_connectivity;
    std::unique_ptr<TenantClientProvider> m_tenantClients;
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<PendingOrdersCount> m_pendingOrders;
    std::unique_ptr<SyncTimestamps> m_syncTimestamps;
    std::unique_ptr<SyncQueueDao> m_syncQueue;
    std::unique_ptr<SyncStateHolder> m_syncState;
    std::unique_ptr<SyncActivityNotifier> m_syncActivity;
    std::shared_ptr<SyncClock> m_syncClock;
    std::unique_ptr<KnownServerClock> m_serverClock;
    // Rebuilt with every new tenant client, as its pulls go through it;
    // shared with a run under way, which keeps its own until it ends.
    std::shared_ptr<DataSyncService> m_inboundSync;
    // The tenant the inbound sync pulls from; none while signed out.
    std::optional<QString> m_inboundTenant;
    std::unique_ptr<SyncEngine> m_syncEngine;
    std::unique_ptr<Watch<qint64>> m_pendingSyncCount;
    std::unique_ptr<Watch<qint64>> m_failedSyncCount;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<NetworkImageLoader> m_images;
};
