/*
 * Builds the core services, joins them with signals and callbacks, and keeps the sync tied to the
 * current sign-in. When the tenant client changes, followSignIn replaces the inbound sync; the
 * engine looks up client, sign-in and inbound sync through callbacks, so it can stay the same
 * object. What a pull brings comes back through the callbacks set in rebuildInboundSync and goes
 * on to the profile, the activity log, the server clock or the context's signals. Work that nobody
 * awaits goes through runDetached. At the end finishRun closes the keyring and the database before
 * the context is destroyed.
 */
#include "shared/app/app_context.h"

#include "core/api/endpoints.h"
#include "core/api/tenant_client_provider.h"
#include "core/api/tenant_http_client.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/auth/keychain_secure_store.h"
#include "core/data/pending_orders_count.h"
#include "core/db/app_database.h"
#include "core/platform/notification_service.h"
#include "core/sync/connectivity_monitor.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/known_server_clock.h"
#include "core/sync/sync_activity_log.h"
#include "core/sync/sync_clock.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/sync/sync_state.h"
#include "core/sync/sync_timestamps.h"
#include "core/theme/locale_notifier.h"
#include "core/theme/theme_mode_notifier.h"
#include "core/utils/device_info.h"
#include "core/utils/log_categories.h"
#include "core/utils/preferences.h"
#include "shared/layouts/module_menus.h"
#include "shared/router/router.h"
#include "shared/widgets/network_image_loader.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QEvent>
#include <QLocale>
#include <QNetworkAccessManager>

#include <cstdlib>

namespace {

// Runs a task that nobody awaits; its failure is logged, never thrown into
// the event loop.
QCoro::Task<void> runDetached(QCoro::Task<void> task, const char* what,
                              const QLoggingCategory& (*category)()) {
    // The task is a parameter by value, so it lives in this coroutine's frame and runs on after
    // the caller drops the returned task. `what` is kept as a bare pointer and must outlive the
    // work; the callers pass string literals.
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        qCWarning(category).noquote() << what << "failed:" << error.what();
    }
}

std::unique_ptr<Preferences> openPreferences(const QString& file) {
    return file.isEmpty() ? std::make_unique<Preferences>() : std::make_unique<Preferences>(file);
}

// Settles the server settings in order of weight: an environment given in the options replaces the
// one from the preferences as a whole, then the single overrides are laid over either of them.
ApiEnvironment environmentFor(const AppContextOptions& options, const Preferences& preferences,
                              const QString& deviceId, QNetworkAccessManager* network) {
    ApiEnvironment environment =
        options.apiEnvironment ? *options.apiEnvironment
                               : ApiEnvironment::fromPreferences(preferences, deviceId, network);
    // Written over a given environment too, so the requests carry the identifier stored for this
    // installation.
    environment.deviceId = deviceId;
    // A given environment may bring its own network manager, which is then kept.
    if (!environment.network)
        environment.network = network;
    // A domain of nothing but spaces counts as not given and leaves the one already set.
    if (options.serviceDomain && !options.serviceDomain->trimmed().isEmpty())
        environment.serviceDomain = options.serviceDomain->trimmed();
    // Added to the certificates the environment already holds, not put in their place.
    environment.trustedCaCertificates +=
        ApiEnvironment::readCaCertificates(options.caCertificateFiles);
    return environment;
}

// Where the server's clock was last known to be against this till's.
const QString serverClockOffsetKey = QStringLiteral("server_clock_offset_ms");

std::unique_ptr<ConnectivitySource> orSystemSource(std::unique_ptr<ConnectivitySource> source) {
    return source ? std::move(source) : makeSystemConnectivitySource();
}

} // namespace

// Members are built in the order the header declares them, not in the order of this list. The
// preferences come first because the device identifier is read from them, and the network manager
// comes before the environment that points to it. A new service must be declared after those it
// takes here.
AppContext::AppContext(AppContextOptions options, QObject* parent)
    : QObject(parent)
    , m_preferences(openPreferences(options.settingsFile))
    , m_deviceId(DeviceInfo::loadOrCreateDeviceId(*m_preferences))
    , m_network(std::make_unique<QNetworkAccessManager>())
    , m_apiEnvironment(environmentFor(options, *m_preferences, m_deviceId, m_network.get()))
    , m_secureStore(options.secureStore ? std::move(options.secureStore)
                                        : std::make_unique<KeychainSecureStore>())
    , m_auth(std::make_unique<AuthNotifier>(*m_secureStore))
    , m_profile(std::make_unique<CurrentUserProfileNotifier>(*m_secureStore))
    , m_locale(std::make_unique<LocaleNotifier>(*m_preferences))
    , m_themeMode(std::make_unique<ThemeModeNotifier>(*m_preferences))
    , m_connectivity(std::make_unique<ConnectivityMonitor>(
          orSystemSource(std::move(options.connectivitySource))))
    , m_tenantClients(std::make_unique<TenantClientProvider>(m_apiEnvironment, *m_auth))
    , m_database(std::make_unique<AppDatabase>(options.databasePath))
    , m_pendingOrders(std::make_unique<PendingOrdersCount>(*m_database))
    , m_syncTimestamps(std::make_unique<SyncTimestamps>(*m_preferences))
    , m_syncQueue(std::make_unique<SyncQueueDao>(*m_database))
    , m_syncState(std::make_unique<SyncStateHolder>())
    , m_syncActivity(std::make_unique<SyncActivityNotifier>())
    , m_syncClock(options.syncClock ? std::move(options.syncClock) : std::make_shared<SyncClock>())
    , m_serverClock(
          std::make_unique<KnownServerClock>(Clock(), m_preferences->integer(serverClockOffsetKey)))
    , m_router(std::make_unique<Router>())
    , m_images(std::make_unique<NetworkImageLoader>(m_apiEnvironment)) {
    // A role opens only the screens of its modules; without a profile only
    // the routes that need no module open.
    m_router->setAccessCheck([this](const RouteDefinition& route) {
        const std::optional<ModulePermission> module = routeModule(route.name);
        return !module || m_profile->state().hasPermission(*module);
    });
    m_router->setHome([this] { return homeLocation(m_profile->state(), *m_router); });
    // No page outlives the role that opened it.
    connect(m_profile.get(), &CurrentUserProfileNotifier::changed, m_router.get(),
            &Router::recheckAccess);
    // Called once by hand, so that an inbound sync exists before the first change of client;
    // followSignIn and the engine rely on it.
    rebuildInboundSync();
    connect(m_tenantClients.get(), &TenantClientProvider::clientChanged, this,
            &AppContext::followSignIn);
    m_pendingSyncCount = m_syncQueue->watchPendingCount();
    m_failedSyncCount = m_syncQueue->watchFailedForGoodCount();
    using CountSignal = void (AppContext::*)(int);
    const std::pair<Watch<qint64>*, CountSignal> counts[] = {
        {m_pendingSyncCount.get(), &AppContext::pendingSyncCountChanged},
        {m_failedSyncCount.get(), &AppContext::failedSyncCountChanged}};
    for (const auto& [counted, announce] : counts) {
        // The lambdas outlive the local array, so they capture copies of its pointers.
        Watch<qint64>* watch = counted;
        const CountSignal told = announce;
        // Shared by the two handlers below and empty until a count is told. Counts of 3, 3 and 4
        // are told as 3 and 4. If the reading fails after 3, the value is emptied, and a following
        // 3 is told again, which lets listeners drop their error display.
        auto announced = std::make_shared<std::optional<int>>();
        // The watch re-runs on every write to the queue; only a new count is told.
        connect(watch, &WatchBase::changed, this, [this, watch, told, announced]() {
            const int count = int(watch->value().value_or(0));
            if (*announced == count)
                return;
            *announced = count;
            emit(this->*told)(count);
        });
        // A count that fails is told too (it shows as an error, never as zero),
        // and the next good count is told whatever it is.
        connect(watch, &WatchBase::failed, this,
                [this, watch, told, announced](const QString& error) {
                    qCWarning(lcSync).noquote() << "Cannot count the queued changes:" << error;
                    announced->reset();
                    emit(this->*told)(int(watch->value().value_or(0)));
                });
    }

    // Coming back online is the one connectivity change with a notice; the
    // first report after start has no previous value and changes nothing.
    connect(m_connectivity.get(), &ConnectivityMonitor::connectivityChanged, this,
            [previous = std::optional<bool>()](bool online) mutable {
                // The lambda itself remembers the last report: offline then online gives one
                // notice, online twice gives none.
                if (previous.has_value() && online && !*previous)
                    runDetached(NotificationService::instance().notifyBackOnline(),
                                "NotificationService.notifyBackOnline", lcPlatform);
                previous = online;
            });
}

AppContext::~AppContext() {
    // A run still waiting on the network ends there when its answer comes.
    if (m_inboundSync)
        m_inboundSync->cancel();
}

// Closing comes first, so that requests still out get their ending now. The rounds then deliver
// these endings while their receivers exist. Nothing may need the database or the keyring after
// this.
void AppContext::finishRun() {
    m_secureStore->close();
    m_database->close();
    // An answer may start another step, which now fails at once: a few
    // rounds deliver every ending.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents();
    // A deleteLater called while no event loop runs is held back by the plain calls above; naming
    // the event type delivers it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool AppContext::isArabic() const {
    std::optional<QString> chosen = m_locale->state();
    // Until the notifier has read the saved choice, the choice as saved: the
    // first frame is then drawn in the language it keeps, not the system's.
    if (!chosen && !m_locale->isLoaded())
        chosen = m_preferences->text(Preferences::localeKey);
    // Any saved choice other than "en" counts as Arabic, not just "ar".
    if (chosen)
        return *chosen != QLatin1String("en");
    // With no choice at all, an English system gives English; a French one, like an Arabic one,
    // gives Arabic.
    return QLocale::system().language() != QLocale::English;
}

// Compares the tenant of the running sync with that of the new state. From one tenant to another,
// or to signed out, the old run has ended; from signed out to a tenant there is nothing to end, as
// m_inboundTenant is empty.
void AppContext::followSignIn() {
    const AuthState auth = m_auth->state();
    const std::optional<QString> tenant =
        auth.isAuthenticated() ? auth.tenantDomain : std::optional<QString>();
    // A refreshed token keeps the tenant: the run under way goes on.
    const bool ended = m_inboundTenant && tenant != m_inboundTenant;
    // Must come before the rebuild, which replaces the pointer to the old service. A set
    // m_inboundTenant means that a service was built, so the pointer is not null here.
    if (ended)
        m_inboundSync->cancel();
    // Done for the same tenant as well, because the service holds the client it was built with.
    rebuildInboundSync();
    if (ended && m_syncEngine)
        m_syncEngine->reset();
}

void AppContext::rebuildInboundSync() {
    const AuthState auth = m_auth->state();
    m_inboundTenant = auth.isAuthenticated() ? auth.tenantDomain : std::optional<QString>();
    auto service = std::make_shared<DataSyncService>(m_tenantClients->client(), *m_database,
                                                     *m_syncTimestamps);
    service->onProfile = [this](const JsonObject& profile) {
        // Not awaited, so a slot of the signal below must not count on the profile being stored
        // already.
        runDetached(m_profile->setFromApiResponse(profile),
                    "CurrentUserProfileNotifier.setFromApiResponse", lcAuth);
        emit profileHandedOver();
    };
    service->onPullLog = [this](const QString& kind, int count,
                                const std::optional<QString>& error) {
        m_syncActivity->logPull(kind, count, error);
    };
    service->onItemRefused = [this](const QString& kind, const QString& text) {
        m_syncActivity->logRefusal(kind, text);
    };
    service->onCurrencies = [this](const JsonArray& currencies) {
        emit currenciesPulled(currencies);
    };
    // Takes its own share of the clock instead of going through the context.
    service->setWait([clock = m_syncClock](std::chrono::milliseconds duration, QObject* owner) {
        return clock->sleep(duration, owner);
    });
    service->onServerTime = [this](const QDateTime& serverTime) {
        // Read before told() can change it. With 5000 ms known before, a new offset of 5400 is not
        // written and one of 6200 is. When none was known before, or the preferences hold none,
        // any offset learnt is written.
        const std::optional<qint64> before = m_serverClock->offsetMs();
        m_serverClock->told(serverTime);
        const std::optional<qint64> offset = m_serverClock->offsetMs();
        // Stored once it moves by a second, not on every answer.
        if (!offset || (before && std::abs(*offset - *before) < 1000 &&
                        m_preferences->integer(serverClockOffsetKey)))
            return;
        // A failed write is only logged, so it does not break off the sync that called back; the
        // offset in memory still applies.
        try {
            m_preferences->setInteger(serverClockOffsetKey, *offset);
        } catch (const std::exception& error) {
            qCWarning(lcSync) << "The server's clock offset could not be stored:" << error.what();
        }
    };
    // Looked up at call time, because this service may have been built before the engine.
    service->onRateLimited = [this] {
        if (m_syncEngine)
            m_syncEngine->notifyRateLimited();
    };
    // Put in place once its callbacks are set, so nobody gets a half-prepared service from the
    // context.
    m_inboundSync = std::move(service);
}

// The parameters are values because the coroutine may be suspended after the caller's own strings
// are gone. False covers being offline or signed out as well as an incomplete read.
QCoro::Task<bool> AppContext::pullSaleTakeBacks(QString saleServerId,
                                                std::optional<QDateTime> madeAt) {
    if (!m_connectivity->isOnline() || !m_auth->state().isAuthenticated())
        co_return false;
    // Kept while it reads: a new sign-in replaces the context's own.
    const std::shared_ptr<DataSyncService> inbound = m_inboundSync;
    if (!inbound)
        co_return false;
    auto reading = inbound->pullTakeBacksOf(std::move(saleServerId), std::move(madeAt));
    co_return co_await std::move(reading);
}

SyncEngine& AppContext::syncEngine() {
    // An engine that exists also tells startFullSync that there is something to sync, so calling
    // this before a sign-in would change what that method does.
    if (!m_syncEngine) {
        SyncEngine::Services services;
        services.db = m_database.get();
        services.queue = m_syncQueue.get();
        services.connectivity = m_connectivity.get();
        // Client, sign-in state and inbound sync are handed over as functions, as they change with
        // the sign-in. Stored copies would leave the engine talking to the former tenant.
        services.client = [this]() -> std::shared_ptr<HttpClient> {
            return m_tenantClients->client();
        };
        services.authState = [this] { return m_auth->state(); };
        services.inbound = [this]() -> std::shared_ptr<InboundSync> { return m_inboundSync; };
        services.syncState = m_syncState.get();
        services.activity = m_syncActivity.get();
        services.timestamps = m_syncTimestamps.get();
        services.clock = m_syncClock;
        m_syncEngine = std::make_unique<SyncEngine>(std::move(services));
    }
    return *m_syncEngine;
}

// Zero also stands for "not counted yet"; ask pendingSyncCountUnreadable before showing it as an
// empty queue.
int AppContext::pendingSyncCount() const {
    return int(m_pendingSyncCount->value().value_or(0));
}

bool AppContext::pendingSyncCountUnreadable() const {
    return !m_pendingSyncCount->error().isEmpty();
}

int AppContext::failedSyncCount() const {
    return int(m_failedSyncCount->value().value_or(0));
}

// The reset must come before the full sync, so that state left by an earlier run does not get in
// its way. Polling is started without waiting for the full sync to end.
void AppContext::startInitialSync() {
    SyncEngine& engine = syncEngine();
    engine.reset();
    runDetached(engine.fullSync(), "SyncEngine.fullSync", lcSync);
    engine.startPeriodicSync();
}

void AppContext::startFullSync() {
    // Without a sign-in there is no engine yet, and nothing to sync.
    if (m_syncEngine)
        runDetached(m_syncEngine->fullSync(), "SyncEngine.fullSync", lcSync);
}

void AppContext::signOutToLogin() {
    // The login screen first, so that clearing the profile closes no page.
    m_router->go(QStringLiteral("/login"));
    // The two clearings run independently of each other; if one fails, that is logged and the
    // other still goes on.
    runDetached(m_profile->clear(), "CurrentUserProfileNotifier.clear", lcAuth);
    runDetached(m_auth->logout(), "AuthNotifier.logout", lcAuth);
}

QCoro::Task<void> AppContext::reloadProfile() {
    // Held across the waits below, so a sign-in change meanwhile does not destroy the client in
    // use. Without a client there is nobody to ask, and the method ends without a log line.
    const std::shared_ptr<HttpClient> client = m_tenantClients->client();
    if (!client)
        co_return;
    try {
        auto asking = client->get(Endpoints::profile);
        const HttpResponse answer = co_await std::move(asking);
        // Thrown so that a malformed answer takes the same path as a failed request: it is logged
        // below, and the profile is not touched.
        if (!answer.isJsonObject())
            throw std::runtime_error("the profile answer is not a JSON object");
        auto setting = m_profile->setFromApiResponse(answer.json->toObject());
        co_await std::move(setting);
    } catch (const std::exception& error) {
        qCWarning(lcAuth) << "The profile could not be read again:" << error.what();
    }
}
