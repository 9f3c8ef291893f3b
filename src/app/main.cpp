#include "app/features.h"
#include "app/lumora_app.h"
#include "core/db/app_database.h"
#include "core/platform/notification_service.h"
#include "core/platform/push_messaging.h"
#include "core/utils/time_zone.h"
#include "shared/app/app_context.h"
#include "shared/theme/app_fonts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <ctime>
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

// Reports the time to the first painted frame of the window, from the start
// of the process and from the start of main(), and whether the database file
// was there before, then ends the program.
class FirstPaintProbe : public QObject {
public:
    FirstPaintProbe(const QElapsedTimer& clock, bool newFile)
        : m_clock(clock)
        , m_newFile(newFile) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_reported) {
            m_reported = true;
            // The paint event is still being handled; report once it is done.
            QTimer::singleShot(0, this, [this] {
                QTextStream(stdout)
                    << "startup to first paint: " << msSinceProcessStart()
                    << " ms from process start, " << m_clock.elapsed() << " ms from main(), "
                    << (m_newFile ? "new" : "existing") << " database file\n";
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& m_clock;
    bool m_newFile;
    bool m_reported = false;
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
    parser.addOption({"measure-startup", "Print the time to the first painted screen and exit."});
    parser.addOption(
        {"service-domain", "Host (and port) of the central server, for this run.", "host"});
    parser.addOption(
        {"ca-certificate", "Also trust this CA certificate (PEM) in this run.", "file"});
    parser.process(app);

    loadAppFonts();
    const bool newFile = !QFile::exists(AppDatabase::defaultPath());
    AppContext context(runOptions(parser));
    initializeFirebase();
    NotificationService::instance().initialize();
    const auto features = makeFeatures(context);

    LumoraApp root(context);
    FirstPaintProbe probe(clock, newFile);
    if (parser.isSet("measure-startup"))
        root.installEventFilter(&probe);
    root.resize(1100, 720);
    root.show();
    return app.exec();
}
