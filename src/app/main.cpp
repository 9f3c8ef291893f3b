#include "app/features.h"
#include "app/lumora_app.h"
#include "core/db/app_database.h"
#include "core/platform/notification_service.h"
#include "core/platform/push_messaging.h"
#include "core/utils/time_zone.h"
#include "features/dashboard/ui/screens/dashboard_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"
#include "shared/theme/app_fonts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <ctime>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

// Milliseconds since the kernel started this process (its clock ticks, 10 ms
// here), so that loading the program and its libraries counts too; -1 where
// the process table cannot be read.
qint64 msSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The start time is the 22nd field; the name before it, in parentheses,
    // may hold spaces.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    bool ok = false;
    const qint64 startTicks = fields.value(19).toLongLong(&ok);
    timespec sinceBoot{};
    if (!ok || clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0)
        return -1;
    const qint64 nowMs = qint64(sinceBoot.tv_sec) * 1000 + sinceBoot.tv_nsec / 1'000'000;
    return nowMs - startTicks * 1000 / sysconf(_SC_CLK_TCK);
}

// Times the start, from the start of the process and from the start of
// main(): the first painted frame (the splash screen), then, once the splash
// screen has gone on, the first frame that shows the dashboard's figures read
// from the file and the first that shows every one of them; each read when
// its frame is done. A start that goes elsewhere (no language chosen, no
// saved sign-in, a file that cannot be opened) says where, with no figure for
// a screen it never showed. Then it ends the program.
class StartupProbe : public QObject {
public:
    StartupProbe(const QElapsedTimer& clock, bool newFile, LumoraApp& root, AppContext& context)
        : m_clock(clock)
        , m_newFile(newFile)
        , m_root(root) {
        qApp->installEventFilter(this);
        connect(&context.router(), &Router::wentTo, this, &StartupProbe::onWentTo);
        connect(&context.database(), &Database::openFailed, this, [this] {
            finish(QStringLiteral("the data file could not be opened: no data screen"));
        });
        // A start that shows nothing for this long is reported as such.
        QTimer::singleShot(std::chrono::seconds(60), this,
                           [this] { finish(QStringLiteral("no data screen within 60 s"), 1); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_done)
            return QObject::eventFilter(watched, event);
        if (!m_inFrame && startsFrame(watched, event)) {
            // The window paints its frame inside this event. It is passed on
            // from here so that the clocks are read as soon as the frame is
            // done, before whatever else waits in the queue.
            m_inFrame = true;
            m_frame = {};
            QCoreApplication::sendEvent(watched, event);
            m_inFrame = false;
            noteFrame(m_frame);
            return true;
        }
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &m_root) {
            const Shown shown{true, m_dashboard && m_dashboard->showsFigures(),
                              m_dashboard && m_dashboard->showsEveryFigure()};
            if (m_inFrame)
                m_frame = m_frame.with(shown);
            else
                // A paint outside the window's own frames (repaint()): read
                // the clocks once it is done.
                QTimer::singleShot(0, this, [this, shown] { noteFrame(shown); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // What a frame showed.
    struct Shown {
        bool painted = false;
        bool figures = false;
        bool everyFigure = false;

        Shown with(const Shown& other) const {
            return {painted || other.painted, figures || other.figures,
                    everyFigure || other.everyFigure};
        }
    };

    // The events inside which the window paints: a new frame asked for, and
    // the window first shown (or shown again) by the platform.
    bool startsFrame(QObject* watched, QEvent* event) const {
        return (watched == &m_root && event->type() == QEvent::UpdateRequest) ||
               (event->type() == QEvent::Expose && watched == m_root.windowHandle());
    }

    void noteFrame(const Shown& shown) {
        if (m_done || !shown.painted)
            return;
        if (!m_firstPaint)
            m_firstPaint = now();
        if (shown.figures && !m_firstFigures)
            m_firstFigures = now();
        if (shown.everyFigure && !m_everyFigure) {
            m_everyFigure = now();
            finish({});
        }
    }

    struct Moment {
        qint64 fromProcess;
        qint64 fromMain;
        // The system's monotonic clock, which a launcher can read too.
        qint64 monotonic;
    };

    Moment now() const {
        timespec monotonic{};
        clock_gettime(CLOCK_MONOTONIC, &monotonic);
        return {msSinceProcessStart(), m_clock.elapsed(),
                qint64(monotonic.tv_sec) * 1000 + monotonic.tv_nsec / 1'000'000};
    }

    void onWentTo(const QString& location) {
        if (m_dashboard || m_done)
            return;
        m_dashboard = m_root.findChild<DashboardScreen*>();
        if (m_dashboard)
            return;
        QString why;
        if (location == QLatin1String("/login"))
            why = QStringLiteral(" (no saved sign-in)");
        else if (location == QLatin1String("/language-picker"))
            why = QStringLiteral(" (no language chosen yet)");
        finish(QStringLiteral("the start went to %1%2, not to the dashboard: no data screen")
                   .arg(location, why));
    }

    static QString line(const char* what, const Moment& moment) {
        return QStringLiteral("startup to %1: %2 ms from process start, %3 ms from main() (at %4 "
                              "ms on the monotonic clock)")
            .arg(QLatin1String(what))
            .arg(moment.fromProcess)
            .arg(moment.fromMain)
            .arg(moment.monotonic);
    }

    void finish(const QString& instead, int exitCode = 0) {
        if (m_done)
            return;
        m_done = true;
        QTextStream out(stdout);
        const Moment first = m_firstPaint.value_or(now());
        out << line("first paint", first) << ", " << (m_newFile ? "new" : "existing")
            << " database file\n";
        if (m_firstFigures)
            out << line("the dashboard's first figures", *m_firstFigures) << "\n";
        if (m_everyFigure)
            out << line("the dashboard with every figure", *m_everyFigure)
                << " (the splash screen's minimum time left out)\n";
        if (!instead.isEmpty())
            out << instead << "\n";
        out.flush();
        QCoreApplication::exit(exitCode);
    }

    const QElapsedTimer& m_clock;
    bool m_newFile;
    LumoraApp& m_root;
    QPointer<DashboardScreen> m_dashboard;
    std::optional<Moment> m_firstPaint;
    std::optional<Moment> m_firstFigures;
    std::optional<Moment> m_everyFigure;
    bool m_inFrame = false;
    Shown m_frame;
    bool m_done = false;
};

// The servers given on the command line apply to this run only: they are
// never stored, so a later start without them trusts only what the
// preferences say.
AppContextOptions runOptions(const QCommandLineParser& parser) {
    AppContextOptions options;
    if (parser.isSet("service-domain"))
        options.serviceDomain = parser.value("service-domain");
    options.caCertificateFiles = parser.values("ca-certificate");
    return options;
}

} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer clock;
    clock.start();
    cacheLocalTimeZone();
    QApplication app(argc, argv);
    QApplication::setOrganizationName("lumora");
    QApplication::setApplicationName("lumora");
    QApplication::setApplicationVersion("1.0.0");

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"measure-startup",
                      "Print the times to the first painted screen and to the dashboard's "
                      "figures (the splash screen's minimum time left out), and exit."});
    parser.addOption(
        {"service-domain", "Host (and port) of the central server, for this run.", "host"});
    parser.addOption(
        {"ca-certificate", "Also trust this CA certificate (PEM) in this run.", "file"});
    parser.process(app);

    // The fonts are read on a thread of their own while the start goes on;
    // nothing reads a font before the window is made.
    std::jthread fonts(registerAppFonts);
    const bool newFile = !QFile::exists(AppDatabase::defaultPath());
    AppContext context(runOptions(parser));
    initializeFirebase();
    NotificationService::instance().initialize();
    const bool measuring = parser.isSet("measure-startup");
    FeatureOptions featureOptions;
    // The timing measures the start's own work, not the splash screen's wait.
    if (measuring)
        featureOptions.splashMinimumTime = std::chrono::milliseconds(0);
    const auto features = makeFeatures(context, featureOptions);

    fonts.join();
    useAppFont();
    LumoraApp root(context);
    std::unique_ptr<StartupProbe> probe;
    if (measuring)
        probe = std::make_unique<StartupProbe>(clock, newFile, root, context);
    root.resize(1100, 720);
    root.show();
    const int exitCode = app.exec();
    context.finishRun();
    return exitCode;
}
