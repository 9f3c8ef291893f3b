// The settings, the print settings and the sync log.

#include "shots.h"

#include "core/db/app_database.h"
#include "core/sync/sync_queue_dao.h"
#include "core/sync/sync_state.h"
#include "features/printing/providers/print_settings_store.h"
#include "features/printing/ui/print_settings_screen.h"
#include "features/printing/ui/printing_feature.h"
#include "features/settings/ui/screens/sync_log_screen.h"
#include "shared/widgets/tap_frame.h"

#include <QFile>

namespace {

// The application's own logo file stands in for a business's logo.
QByteArray demoLogo() {
    QFile logo(QStringLiteral(":/assets/images/lumoralogo.svg"));
    logo.open(QIODevice::ReadOnly);
    return logo.readAll();
}

// A few failed and waiting changes and some sync events for the sync log.
QCoro::Task<void> seedSyncLog(AppContext& context) {
    struct Change {
        const char* entityType;
        const char* operation;
        const char* status;
        qint64 retries;
        const char* error;
        qint64 secondsAgo;
    };
    const Change changes[] = {
        {"product", "create", "failed", 10,
         R"(Server error (422): {"message":"The barcode has already been taken."})", 95},
        {"contact", "update", "failed", 3, "Server error (503)", 40 * 60},
        {"voucher", "create", "failed", 10,
         "Referenced account has no server id yet after 24 hours; the change waits for the "
         "account to be synced before it can be sent to the server again.",
         2 * 86400},
        {"refund", "create", "failed", 10,
         "The order 5e1b9523-0c4f-4a7e-8d2b-3f6a1c9e0b7d this change names was refused: The "
         "selected cart.0.id is invalid.",
         3 * 60},
        {"order", "create", "pending", 0, nullptr, 20},
        {"category", "update", "in_progress", 0, nullptr, 5},
    };
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([&changes, now](Session& s) {
        int index = 0;
        for (const Change& change : changes) {
            auto row = SyncQueueCompanion::insert(change.entityType,
                                                  QStringLiteral("local-%1").arg(++index),
                                                  change.operation, "{}", "/demo", "POST");
            row.status = QString::fromLatin1(change.status);
            row.retryCount = change.retries;
            if (change.error)
                row.errorMessage = QString::fromUtf8(change.error);
            row.createdAt = now.addSecs(-change.secondsAgo);
            s.insert(SyncQueueData::table(), row);
        }
    });
    co_await writing;
    SyncActivityNotifier& log = context.syncActivity();
    log.logPull("contact", 0, QStringLiteral("No internet connection"));
    log.logPull("product", 128, std::nullopt);
    log.add(SyncLogEntry{"brand", "create", "push", "completed", now.addSecs(-3 * 3600), 0,
                         std::nullopt, 0, QStringLiteral("local-9")});
}

} // namespace

void settingsShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    // The settings screen, then the print settings, filled in, as a
    // page over it.
    auto& printing = featureOf<PrintingFeature>(features);
    printing.settings().saveTexts({.header = "Al Noor Market\nKing Fahd Road, Riyadh",
                                   .footer = "Thank you for shopping with us",
                                   .currencySymbol = "SAR",
                                   .taxRegNumber = "300123456700003"});
    printing.settings().setLogo(demoLogo());
    printing.settings().setPrinterType(PrinterType::usb);
    for (const Size& size : sizes) {
        root.resize(size.size);
        context.router().go("/settings");
        settle(150);
        save(root, QStringLiteral("%1/settings-%2-%3.png").arg(folder, look.name, size.name));
        context.router().push("/settings/print");
        settle(150);
        save(root, QStringLiteral("%1/print-settings-%2-%3.png").arg(folder, look.name, size.name));
    }
}

namespace {

// Where the window tells what went wrong with the sync: the side menu's
// sync row, or the narrow window's band; none when neither is shown.
TapFrame* shownSyncWord(QWidget& root) {
    for (const char* name : {"syncStatusRow", "syncAlertBand"})
        if (auto* word = root.findChild<TapFrame*>(QLatin1String(name)); word && word->isVisible())
            return word;
    return nullptr;
}

} // namespace

void syncLogShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    await(seedSyncLog(context));
    for (const Size& size : sizes) {
        root.resize(size.size);
        // Pushed from the settings screen, as its row does: with its way back.
        context.router().go("/settings");
        context.router().push("/settings/sync-log");
        settle(150);
        auto* log = root.findChild<SyncLogScreen*>();
        for (const auto& [tab, name] : {std::pair{SyncLogScreen::Tab::recent, "recent"},
                                        std::pair{SyncLogScreen::Tab::failed, "failed"}}) {
            log->showTab(tab);
            settle(150);
            save(root, QStringLiteral("%1/sync-log-%2-%3-%4.png")
                           .arg(folder, QLatin1String(name), look.name, size.name));
        }
        // The side menu counts the changes that failed for good and leads to
        // them; a narrow window, without it, tells them in a band above the
        // screen that leads there too.
        context.router().go("/dashboard");
        settle(150);
        auto* failures = shownSyncWord(root);
        if (failures && failures->objectName() == QLatin1String("syncAlertBand"))
            save(root, QStringLiteral("%1/sync-failures-told-%2-%3.png")
                           .arg(folder, look.name, size.name));
        if (failures)
            emit failures->tapped();
        else
            context.router().go("/settings/sync-log?tab=failed");
        settle(150);
        save(root, QStringLiteral("%1/sync-failures-%2-%3.png").arg(folder, look.name, size.name));
    }
    // The later pictures show a shop with nothing failed.
    await(context.syncQueue().clearAllFailed());
    settle(150);
    // A full sync that left a list not read whole: the side menu tells the
    // last sync incomplete, and a narrow window's band.
    SyncStateHolder& sync = context.syncState();
    SyncState whole = sync.state();
    whole.notReadWhole = QStringList();
    sync.setState({.progress = 100,
                   .lastSyncAt = QDateTime::currentDateTime(),
                   .notReadWhole = QStringList{QStringLiteral("vouchers")}});
    for (const Size& size : sizes) {
        root.resize(size.size);
        context.router().go("/dashboard");
        settle(150);
        if (shownSyncWord(root))
            save(root,
                 QStringLiteral("%1/sync-incomplete-%2-%3.png").arg(folder, look.name, size.name));
    }
    sync.setState(whole);
    settle(150);
}
