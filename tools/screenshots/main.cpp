// Draws every screen from a demo shop into PNG files, in English with the
// light theme, in Arabic with the dark theme and in English switched from the
// light to the dark theme while each screen is open, wide and narrow (the main
// pages also at 1100 and 800 pixels), and the
// storage error screen over a damaged data file. Each feature's pictures are
// a step of their own (shots.h); a new feature adds its file and its line in
// `steps`. Run under QT_QPA_PLATFORM=offscreen; the first argument is the
// folder.

#include "shots.h"

#include "core/utils/time_zone.h"
#include "shared/theme/app_fonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <array>

namespace {

// The start over a data file that is not a database: the storage error screen.
void saveStorageError(const Look& look, const QList<Size>& sizes, const QString& folder) {
    QTemporaryDir data;
    {
        QSettings settings(data.filePath("settings.ini"), QSettings::IniFormat);
        settings.setValue("locale", look.language);
        QFile damaged(data.filePath("lumora_pos.db"));
        damaged.open(QIODevice::WriteOnly);
        damaged.write(QByteArray(4096, '\x5a'));
    }
    AppContextOptions options;
    options.settingsFile = data.filePath("settings.ini");
    options.databasePath = data.filePath("lumora_pos.db");
    options.secureStore = std::make_unique<MemorySecureStore>();
    AppContext context(std::move(options));
    const auto features = makeFeatures(context);
    settle(50);
    context.themeMode().setMode(look.switchedLive ? ThemeMode::light : look.mode);
    liveSwitch = look.switchedLive ? &context.themeMode() : nullptr;
    liveMode = look.mode;
    LumoraApp root(context);
    for (const Size& size : sizes) {
        root.resize(size.size);
        root.show();
        settle(300);
        save(root, QStringLiteral("%1/storage-error-%2-%3.png").arg(folder, look.name, size.name));
    }
}

// In the order they run: what a step seeds stays for the steps after it (the
// dashboard counts the orders seeded before it, a product's detail shows the
// purchase orders), so a feature whose pictures need others' records takes
// them in more than one step.
constexpr std::array steps{
    &authShots,          &settingsShots,      &usersShots,        &syncLogShots,  &productListShots,
    &catalogueShots,     &productFormShots,   &productGridShots,  &contactsShots, &accountingShots,
    &ordersShots,        &returnsShots,       &dashboardShots,    &posShots,      &purchasingShots,
    &productDetailShots, &stockShots,         &stockTakeShots,    &hrShots,       &financeShots,
    &reportsShots,       &productImportShots, &serverReportShots,
};

} // namespace

int main(int argc, char* argv[]) {
    cacheLocalTimeZone();
    QApplication app(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(folder);
    loadAppFonts();

    const QList<Look> looks{{"en-light", "en", ThemeMode::light},
                            {"ar-dark", "ar", ThemeMode::dark},
                            {"en-live-dark", "en", ThemeMode::dark, true}};
    const QList<Size> everyWidth{{"wide", QSize(1366, 768)},
                                 {"1100", QSize(1100, 720)},
                                 {"800", QSize(800, 720)},
                                 {"narrow", QSize(500, 760)}};
    const QList<Size> sizes{everyWidth.front(), everyWidth.back()};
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
        const auto features = makeFeatures(context);
        settle(50);
        context.themeMode().setMode(look.switchedLive ? ThemeMode::light : look.mode);
        liveSwitch = look.switchedLive ? &context.themeMode() : nullptr;
        liveMode = look.mode;
        LumoraApp root(context);
        const Stage stage{context, features, root, folder, look, sizes, data, everyWidth};
        for (const auto step : steps)
            step(stage);
        liveSwitch = nullptr;
    }
    for (const Look& look : looks) {
        saveStorageError(look, sizes, folder);
        liveSwitch = nullptr;
    }
    return 0;
}
