// Renders the login screen and the navigation shell in English with the light
// theme and in Arabic with the dark theme, wide and narrow, into PNG files.
// Run under QT_QPA_PLATFORM=offscreen; the first argument is the folder.

#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/theme/theme_mode_notifier.h"
#include "core/utils/ordered_json.h"
#include "core/utils/time_zone.h"
#include "shared/app/app_context.h"
#include "shared/app/lumora_app.h"
#include "shared/app/shell_routes.h"
#include "shared/router/router.h"
#include "shared/theme/app_fonts.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

struct Look {
    QString name;
    QString language;
    ThemeMode mode;
};

struct Size {
    QString name;
    QSize size;
};

QCoro::Task<void> signIn(AppContext& context) {
    co_await context.auth().setAuth("127.0.0.1:8443", "demo-token");
    co_await context.profile().setFromApiResponse(
        parseJson(R"({"id":1,"f_name":"Sara","l_name":"Haddad","email":"sara@demo.test",
                      "role_id":1})")
            .toObject());
}

// Lets layouts, timers and queued loads run before a picture is taken.
void settle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void save(QWidget& window, const QString& file) {
    window.grab().save(file);
    QTextStream(stdout) << file << "\n";
}

} // namespace

int main(int argc, char* argv[]) {
    cacheLocalTimeZone();
    QApplication app(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(folder);
    loadAppFonts();

    const QList<Look> looks{{"en-light", "en", ThemeMode::light},
                            {"ar-dark", "ar", ThemeMode::dark}};
    const QList<Size> sizes{{"wide", QSize(1100, 720)}, {"narrow", QSize(400, 760)}};
    for (const Look& look : looks) {
        QTemporaryDir data;
        {
            QSettings settings(data.filePath("settings.ini"), QSettings::IniFormat);
            settings.setValue("locale", look.language);
            settings.setValue("service_domain", "127.0.0.1:8443");
        }
        AppContextOptions options;
        options.settingsFile = data.filePath("settings.ini");
        options.databasePath = data.filePath("lumora_pos.db");
        options.secureStore = std::make_unique<MemorySecureStore>();
        AppContext context(std::move(options));
        registerShellScreens(context);
        settle(50);
        context.themeMode().setMode(look.mode);
        LumoraApp root(context);
        for (const Size& size : sizes) {
            root.resize(size.size);
            root.show();
            for (const char* screen : {"login", "language-picker", "onboarding", "register"}) {
                context.router().go(QStringLiteral("/") + QLatin1String(screen));
                settle(150);
                save(root,
                     QStringLiteral("%1/%2-%3-%4.png").arg(folder, screen, look.name, size.name));
            }
        }
        QCoro::waitFor(signIn(context));
        for (const Size& size : sizes) {
            root.resize(size.size);
            context.router().go("/dashboard");
            settle(150);
            save(root, QStringLiteral("%1/shell-%2-%3.png").arg(folder, look.name, size.name));
        }
    }
    return 0;
}
