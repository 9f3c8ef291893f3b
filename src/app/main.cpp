#include "app/features.h"
#include "app/lumora_app.h"
#include "core/platform/notification_service.h"
#include "core/platform/push_messaging.h"
#include "core/utils/time_zone.h"
#include "shared/app/app_context.h"
#include "shared/theme/app_fonts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEvent>
#include <QTextStream>
#include <QTimer>

namespace {

// Reports the time from the start of main() to the first painted frame of
// the window, then ends the program.
class FirstPaintProbe : public QObject {
public:
    explicit FirstPaintProbe(const QElapsedTimer& clock)
        : m_clock(clock) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_reported) {
            m_reported = true;
            // The paint event is still being handled; report once it is done.
            QTimer::singleShot(0, this, [this] {
                QTextStream(stdout) << "startup to first paint: " << m_clock.elapsed() << " ms\n";
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& m_clock;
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
    AppContext context(runOptions(parser));
    initializeFirebase();
    NotificationService::instance().initialize();
    const auto features = makeFeatures(context);

    LumoraApp root(context);
    FirstPaintProbe probe(clock);
    if (parser.isSet("measure-startup"))
        root.installEventFilter(&probe);
    root.resize(1100, 720);
    root.show();
    return app.exec();
}
