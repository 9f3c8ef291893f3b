#include "shared/app/app_context.h"

#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/auth/keychain_secure_store.h"
#include "core/db/app_database.h"
#include "features/auth/providers/login_form_state.h"
#include "shared/app/language_setting.h"
#include "shared/app/theme_mode_setting.h"
#include "shared/router/router.h"

#include <QCoroTask>
#include <QDebug>
#include <QSettings>
#include <QUuid>

namespace {

// Runs a task that nobody awaits; its failure is logged, never thrown into
// the event loop.
QCoro::Task<void> runDetached(QCoro::Task<void> task, const char* what) {
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        qWarning().noquote() << what << "failed:" << error.what();
    }
}

std::unique_ptr<QSettings> openSettings(const QString& file) {
    if (file.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

} // namespace

AppContext::AppContext(AppContextOptions options, QObject* parent)
    : QObject(parent)
    , m_settings(openSettings(options.settingsFile))
    , m_deviceId(loadOrCreateDeviceId(*m_settings))
    , m_secureStore(options.secureStore ? std::move(options.secureStore)
                                        : std::make_unique<KeychainSecureStore>())
    , m_auth(std::make_unique<AuthNotifier>(*m_secureStore))
    , m_profile(std::make_unique<CurrentUserProfileNotifier>(*m_secureStore))
    , m_language(std::make_unique<LanguageSetting>(*m_settings))
    , m_themeMode(std::make_unique<ThemeModeSetting>(*m_settings))
    , m_database(std::make_unique<AppDatabase>(options.databasePath))
    , m_loginForm(std::make_unique<LoginFormState>())
    , m_router(std::make_unique<Router>()) {}

AppContext::~AppContext() = default;

QString AppContext::loadOrCreateDeviceId(QSettings& settings) {
    static const QString key = QStringLiteral("lumora_device_id");
    QString id = settings.value(key).toString();
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        settings.setValue(key, id);
        settings.sync();
    }
    return id;
}

QString AppContext::serviceDomain() const {
    return m_settings->value(QStringLiteral("service_domain"), QStringLiteral("localhost"))
        .toString();
}

void AppContext::startInitialSync() {
    qDebug().noquote() << "AppContext: initial sync requested (no sync engine attached)";
}

void AppContext::startFullSync() {
    qDebug().noquote() << "AppContext: full sync requested (no sync engine attached)";
}

void AppContext::signOutToLogin() {
    runDetached(m_profile->clear(), "CurrentUserProfileNotifier.clear");
    runDetached(m_auth->logout(), "AuthNotifier.logout");
    m_router->go(QStringLiteral("/login"));
}
