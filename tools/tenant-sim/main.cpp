// The local tenant simulator: serves the tenant and central calls the
// application needs, over TLS on 127.0.0.1, with a certificate it makes in
// its data folder.

#include "contact_balances.h"
#include "demo_data.h"
#include "list_routes.h"
#include "record_store.h"
#include "tenant_routes.h"
#include "tenant_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QLocale>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QStandardPaths>
#include <QTextStream>

namespace {

const QString defaultPassword = QStringLiteral("demo-pass-2024");

// How long before it is made the certificate is valid from: a till whose
// clock runs behind the simulator's (by up to this) still accepts it.
constexpr qint64 certificateBackdatingSecs = 24 * 60 * 60;
// A certificate kept in the data folder is made again when a till whose
// clock runs this far behind would not accept it yet.
constexpr qint64 tillClockBehindSecs = 60 * 60;

// A self-signed certificate for 127.0.0.1 and localhost, made with openssl
// and kept in the data folder; the application is told to trust it. It is
// dated back a day, by running openssl under faketime; where faketime is
// missing it is valid from the moment it is made, and one already there is
// kept as it is.
bool ensureCertificate(const QString& certificate, const QString& key) {
    const QString faketime = QStandardPaths::findExecutable("faketime");
    if (QFile::exists(certificate) && QFile::exists(key)) {
        const QList<QSslCertificate> kept = QSslCertificate::fromPath(certificate);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (faketime.isEmpty() ||
            (!kept.isEmpty() && kept.first().effectiveDate() <= now.addSecs(-tillClockBehindSecs) &&
             kept.first().expiryDate() > now))
            return true;
    }
    QStringList arguments{"req",
                          "-x509",
                          "-newkey",
                          "rsa:2048",
                          "-nodes",
                          "-keyout",
                          key,
                          "-out",
                          certificate,
                          "-days",
                          "366",
                          "-subj",
                          "/CN=127.0.0.1",
                          "-addext",
                          "subjectAltName=IP:127.0.0.1,DNS:localhost"};
    QString program = QStringLiteral("openssl");
    if (!faketime.isEmpty()) {
        arguments.prepend(program);
        arguments =
            QStringList{"-f", "-" + QString::number(certificateBackdatingSecs) + "s"} + arguments;
        program = faketime;
    }
    QProcess openssl;
    openssl.start(program, arguments);
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        QTextStream(stderr) << "tenant-sim: openssl failed: " << openssl.readAllStandardError();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("lumora-tenant-sim");
    QCommandLineParser parser;
    parser.setApplicationDescription("Local tenant and central server for Lumora POS.");
    parser.addHelpOption();
    parser.addOption({"port", "Port on 127.0.0.1 (0 picks a free one).", "port", "8443"});
    parser.addOption({"data", "Folder of the store and the certificate.", "folder",
                      QDir::current().filePath("tenant-sim-data")});
    parser.addOption({"password", "Password of the demo users.", "password", defaultPassword});
    parser.addOption({"page-cap",
                      "Send at most this many records a list page, whatever is asked for "
                      "(as a server that caps its pages).",
                      "records", "0"});
    parser.process(app);
    setListPageCap(parser.value("page-cap").toInt());

    const QDir data(parser.value("data"));
    QDir().mkpath(data.path());
    const QString certificateFile = data.filePath("cert.pem");
    const QString keyFile = data.filePath("key.pem");
    if (!ensureCertificate(certificateFile, keyFile))
        return 1;
    QFile certificateSource(certificateFile);
    QFile keySource(keyFile);
    if (!certificateSource.open(QIODevice::ReadOnly) || !keySource.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "tenant-sim: cannot read the certificate or key\n";
        return 1;
    }
    const QSslCertificate certificate(&certificateSource, QSsl::Pem);
    const QSslKey key(&keySource, QSsl::Rsa, QSsl::Pem);

    TenantStore store(data.filePath("tenant.db"), parser.value("password"));
    RecordStore records(store.database());
    if (records.isEmpty())
        seedDemoTenant(records, QDate::currentDate());
    else
        // A store made before contacts' balances followed their vouchers.
        settleContactBalances(records);
    QHttpServer server;
    addTenantRoutes(server, store, records);
    addCentralRoutes(server, store);
    // Every answer tells the server's clock, as a server's Date header does:
    // a till learns from it how far its own clock is off.
    server.afterRequest([](QHttpServerResponse&& response) {
        QHttpServerResponse dated = std::move(response);
        dated.setHeader("Date", QLocale::c()
                                    .toString(QDateTime::currentDateTimeUtc(),
                                              QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
                                    .toLatin1());
        return dated;
    });
    server.sslSetup(certificate, key);
    const quint16 port = server.listen(QHostAddress::LocalHost, parser.value("port").toUShort());
    if (port == 0) {
        QTextStream(stderr) << "tenant-sim: cannot listen on 127.0.0.1:" << parser.value("port")
                            << "\n";
        return 1;
    }
    QTextStream out(stdout);
    out << "Lumora tenant simulator on https://127.0.0.1:" << port << "\n"
        << "  tenant domain:   127.0.0.1:" << port << "\n"
        << "  CA certificate:  " << certificateFile << "\n"
        << "  administrator:   admin@demo.test\n"
        << "  cashier:         cashier@demo.test\n"
        << "  serves:          sign-in, every list the application pulls, the sync calls\n"
        << "                   and the write endpoints, over the demo shop in "
        << data.filePath("tenant.db") << "\n";
    if (!parser.isSet("password"))
        out << "  password:        " << defaultPassword << " (change it with --password)\n";
    out.flush();
    return app.exec();
}
