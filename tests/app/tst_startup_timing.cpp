// The program's start-up timing (--measure-startup), run as a process over a
// home folder of its own: a signed-in start is timed to the dashboard's
// figures read from the file, after the first paint of the splash screen; a
// start that goes elsewhere says where and times no data screen. The saved
// sign-in lives on a keyring of the test's own (a session bus and a keyring
// daemon), as on a desktop.

#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/auth/keychain_secure_store.h"
#include "core/db/app_database.h"
#include "core/utils/preferences.h"
#include "support/await.h"
#include "support/raw_sqlite.h"
#include "support/test_keyring.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// The time from main() the output gives for a step, if it gives one.
std::optional<int> fromMain(const QString& output, const QString& step) {
    // The step is escaped so that its text is matched literally. The time from process start may
    // be negative and is skipped; the group captures the time from main(). "startup to first
    // paint: 120 ms from process start, 80 ms from main()" gives 80.
    const QRegularExpressionMatch match =
        QRegularExpression("startup to " + QRegularExpression::escape(step) +
                           R"(: -?\d+ ms from process start, (\d+) ms from main\(\))")
            .match(output);
    // No line for the step is a result of its own, distinct from a time of 0 ms: the rows that do
    // not reach the dashboard expect exactly this for its figures.
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

} // namespace

// One keyring serves all rows, while each row gets its own home folder. Whatever a row needs in
// the keyring it must therefore set or remove itself.
class TestStartupTiming : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The program is looked for relative to the test's own binary, in the src folder beside
        // the test's folder, so both must come from the same build tree.
        m_program =
            QFileInfo(QCoreApplication::applicationDirPath() + "/../src/lumora").absoluteFilePath();
        if (!QFileInfo(m_program).isExecutable())
            QSKIP("the application is not built in this tree");
        QVERIFY(m_keyringFolder.isValid());
        const QString failure =
            test_keyring::start(m_keyringFolder.path(), "startup-timing-test-password");
        // start() returns an empty text on success. A text that begins with "no " skips the whole
        // test, and any other text fails it, so the wording of that message matters here.
        if (failure.startsWith(QLatin1String("no ")))
            QSKIP(qPrintable(failure));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // An empty "instead" means the start must reach the dashboard; otherwise it is the sentence
    // the output must contain. The database file varies on its own, so the dashboard is timed both
    // with an existing file and with a new one.
    void reportsTheScreenTheStartWentTo_data() {
        QTest::addColumn<bool>("languageChosen");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("instead");
        QTest::newRow("signed in, a shop's file") << true << true << true << QString();
        QTest::newRow("signed in, a first start") << true << true << false << QString();
        QTest::newRow("no saved sign-in")
            << true << false << true
            << "the start went to /login (no saved sign-in), not to the dashboard";
        QTest::newRow("no language chosen")
            << false << false << false
            << "the start went to /language-picker (no language chosen yet), not to the dashboard";
    }

    // Prepares everything the program reads at its start (preferences, keyring, database file),
    // runs it as a separate process, and judges it by its exit code and standard output alone.
    void reportsTheScreenTheStartWentTo() {
        QFETCH(bool, languageChosen);
        QFETCH(bool, signedIn);
        QFETCH(bool, fileExists);
        QFETCH(QString, instead);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // The config folder matches XDG_CONFIG_HOME set for the process below; the preferences
        // file has to lie under it for the program to find the language.
        QVERIFY(QDir(home.path()).mkpath("config/lumora"));
        if (languageChosen) {
            // The inner scope destroys this object before the program starts, so two holders of
            // the same file do not overlap.
            Preferences preferences(home.filePath("config/lumora/lumora.conf"));
            preferences.setText(Preferences::localeKey, QStringLiteral("en"));
        }
        KeychainSecureStore store;
        if (signedIn) {
            awaitTask(store.write(AuthNotifier::tokenKey, QStringLiteral("token-1")));
            // A closed port on loopback: the sync the sign-in starts fails at once.
            awaitTask(store.write(AuthNotifier::tenantDomainKey, QStringLiteral("127.0.0.1:9")));
            // The user's cached profile, which opens the dashboard.
            awaitTask(
                store.write(CurrentUserProfileNotifier::cacheKey,
                            QStringLiteral(R"({"server_id":1,"role_id":1,"permissions":[]})")));
        } else {
            // The keyring outlives the rows, so what an earlier signed-in row stored has to be
            // removed, or this row would start signed in as well.
            awaitTask(store.remove(AuthNotifier::tokenKey));
            awaitTask(store.remove(AuthNotifier::tenantDomainKey));
            awaitTask(store.remove(CurrentUserProfileNotifier::cacheKey));
        }
        // Values held in this process's memory would be invisible to the program started below, so
        // the store must really be using the keyring.
        QVERIFY(!store.usesSessionMemory());
        if (fileExists) {
            const QString file = home.filePath("Documents/lumora_pos.db");
            {
                // Opening the database through the app's own class comes before the raw inserts,
                // which need its tables to exist. The scope ends that connection before the raw
                // one opens the file.
                AppDatabase database(file);
                awaitTask(database.open());
            }
            RawSqlite raw(file);
            // Gives the dashboard something to read: one product and one completed order with a
            // line for it. The order is stamped with the present time in seconds, so it counts as
            // a fresh order whenever the test runs.
            QVERIFY2(raw.exec(QStringLiteral(
                         "INSERT INTO products (id, name, selling_price, purchase_price, quantity, "
                         "active, created_at, updated_at) VALUES ('p-1', 'Tea', 5, 3, 2, 1, 0, 0);"
                         "INSERT INTO orders (id, order_amount, order_status, created_at) VALUES "
                         "('o-1', 12.5, 'completed', strftime('%s', 'now'));"
                         "INSERT INTO order_items (id, order_id, product_id, product_name, "
                         "quantity, price) VALUES ('l-1', 'o-1', 'p-1', 'Tea', 2, 5);")),
                     qPrintable(raw.lastError()));
        }

        QProcess lumora;
        // Starts from the test's own environment and replaces what would lead the program to the
        // user's files. The bus address is the one of the test's keyring, so the program reads the
        // sign-in stored above, and the offscreen platform needs no display.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
        environment.insert("XDG_DATA_HOME", home.filePath("data"));
        environment.insert("DBUS_SESSION_BUS_ADDRESS", test_keyring::busAddress());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        lumora.setProcessEnvironment(environment);
        lumora.start(m_program, {"--measure-startup"});
        // The program is expected to end by itself once it has measured; the wait allows it 60
        // seconds.
        QVERIFY(lumora.waitForFinished(60000));
        QCOMPARE(lumora.exitCode(), 0);
        const QString output = QString::fromUtf8(lumora.readAllStandardOutput());

        // The first paint is demanded of each row, including those that go to the login or
        // language screen, since the splash screen comes before that choice.
        const std::optional<int> paint = fromMain(output, "first paint");
        QVERIFY2(paint, qPrintable(output));
        QVERIFY2(output.contains(fileExists ? "existing database file" : "new database file"),
                 qPrintable(output));
        const std::optional<int> figures = fromMain(output, "the dashboard's first figures");
        const std::optional<int> every = fromMain(output, "the dashboard with every figure");
        if (!instead.isEmpty()) {
            QVERIFY2(output.contains(instead), qPrintable(output));
            // Neither dashboard time may appear when the start went elsewhere; one of them alone
            // would already fail the row.
            QVERIFY2(!figures && !every, qPrintable(output));
            return;
        }
        QVERIFY2(figures && every, qPrintable(output));
        // The splash screen is painted first; the figures come in after it.
        QVERIFY2(*paint <= *figures && *figures <= *every, qPrintable(output));
        QVERIFY2(!output.contains("the start went to"), qPrintable(output));
    }

private:
    QString m_program;
    // A member, not a local of initTestCase(), because a QTemporaryDir removes its folder when
    // destroyed and the keyring is needed until the last row.
    QTemporaryDir m_keyringFolder;
};

LUMORA_TEST_MAIN(TestStartupTiming)
#include "tst_startup_timing.moc"
