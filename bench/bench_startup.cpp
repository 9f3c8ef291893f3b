// The application's start over an existing shop, the program itself run as a
// process: a data file of 500,000 products (LUMORA_BENCH_PRODUCTS) with
// 100,000 orders of 1,000,000 lines over the 400 days before now, 10,000
// contacts and 2,000 sales returns, English chosen and a saved sign-in on a
// keyring of the bench's own (a session bus and a keyring daemon started
// here, the keyring's files in the bench's home folder) with the user's
// cached profile, so that the start opens the dashboard as a signed-in
// start does. The sign-in's tenant is a closed port on loopback: the sync
// it starts fails at once and writes nothing.
//
// Each round starts the built program (src/lumora beside this folder) in
// that home folder, offscreen, with --measure-startup, and reads what it
// prints: the first painted frame (the splash screen), the first frame
// showing the dashboard's figures and the first showing every one of them,
// from the process's launch (the bench's clock when it started the process)
// and from the program's main(). The file stays in the system's page cache
// between rounds, as on a machine that has run the application before.
//
// The raw side reads what the dashboard's first paint shows with plain
// prepared statements over a connection opened afresh each round.
//
// Run pinned, with repetitions for the spread:
//   taskset -c 2-7 build/bench/bench_startup --benchmark_repetitions=10
// LUMORA_BENCH_STARTUP_HOME keeps the home folder (and its shop, written
// once) between runs; LUMORA_BENCH_PROGRAM times another build of the program.

#include "bench_main.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/auth/keychain_secure_store.h"
#include "core/utils/preferences.h"
#include "dashboard_shop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

int productCount() {
    const int fromEnvironment = qEnvironmentVariableIntValue("LUMORA_BENCH_PRODUCTS");
    return fromEnvironment > 0 ? fromEnvironment : 500'000;
}

// The home folder of the started program, with its data file, preferences,
// and keyring; the session bus and keyring daemon live as long as the bench.
class SignedInHome {
public:
    SignedInHome()
        : m_kept(qEnvironmentVariable("LUMORA_BENCH_STARTUP_HOME")) {
        if (m_kept.isEmpty() && !m_temporary.isValid()) {
            m_error = "no temporary folder";
            return;
        }
        QDir home(path());
        home.mkpath(".");
        home.mkpath("Documents");
        home.mkpath("config/lumora");
        home.mkpath("data");
        if (!startKeyring())
            return;
        Preferences preferences(path() + "/config/lumora/lumora.conf");
        preferences.setText(Preferences::localeKey, QStringLiteral("en"));
        KeychainSecureStore store;
        try {
            await(store.write(AuthNotifier::tokenKey, QStringLiteral("bench-token")));
            // A closed port on loopback: the sync fails at once.
            await(store.write(AuthNotifier::tenantDomainKey, QStringLiteral("127.0.0.1:9")));
            // The user's cached profile, whose role opens the dashboard
            // (without one, the start goes to the pages every role may open).
            await(store.write(CurrentUserProfileNotifier::cacheKey,
                              QStringLiteral(R"({"server_id":1,"role_id":1,"permissions":[]})")));
        } catch (const SecureStoreError& error) {
            // A kept home whose keyring another password locked, say; the
            // daemons still end with the bench.
            m_error = QStringLiteral("the keyring refused the sign-in: ") + error.what();
            return;
        }
        if (store.usesSessionMemory()) {
            m_error = "the keyring did not take the sign-in";
            return;
        }
        if (QFileInfo::exists(databasePath()))
            return;
        QElapsedTimer writing;
        writing.start();
        writeDashboardShop(databasePath(), QDateTime::currentDateTime(), productCount());
        qInfo("The shop of %d products was written in %lld ms", productCount(), writing.elapsed());
    }

    ~SignedInHome() {
        for (QProcess* process : {&m_keyring, &m_bus}) {
            process->terminate();
            process->waitForFinished(5000);
        }
    }

    const QString& error() const { return m_error; }
    // The home folder: LUMORA_BENCH_STARTUP_HOME when set (kept, its shop
    // written once), else a temporary one.
    QString path() const { return m_kept.isEmpty() ? m_temporary.path() : m_kept; }
    QString databasePath() const { return path() + "/Documents/lumora_pos.db"; }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", path());
        environment.insert("XDG_CONFIG_HOME", path() + "/config");
        environment.insert("XDG_DATA_HOME", path() + "/data");
        environment.insert("DBUS_SESSION_BUS_ADDRESS", m_busAddress);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        return environment;
    }

private:
    bool startKeyring() {
        const QString busDaemon = QStandardPaths::findExecutable("dbus-daemon");
        const QString keyringDaemon = QStandardPaths::findExecutable("gnome-keyring-daemon");
        if (busDaemon.isEmpty() || keyringDaemon.isEmpty()) {
            m_error = "no dbus-daemon or gnome-keyring-daemon (scripts/setup installs them)";
            return false;
        }
        m_bus.start(busDaemon, {"--session", "--nofork", "--print-address=1"});
        if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(10'000)) {
            m_error = "the session bus did not start";
            return false;
        }
        m_busAddress = QString::fromUtf8(m_bus.readLine().trimmed());
        // Before this process's first use of the bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.toUtf8());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", path() + "/data");
        m_keyring.setProcessEnvironment(environment);
        m_keyring.start(keyringDaemon, {"--foreground", "--unlock", "--components=secrets"});
        if (!m_keyring.waitForStarted()) {
            m_error = "the keyring daemon did not start";
            return false;
        }
        // The daemon reads the password before it takes the service; no event
        // loop runs here to send it.
        m_keyring.write("bench-keyring-password");
        m_keyring.waitForBytesWritten(5000);
        m_keyring.closeWriteChannel();
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (secretsServiceOwned())
                return true;
            QThread::msleep(100);
        }
        m_error = "the keyring daemon did not take the secrets service";
        return false;
    }

    // Asked without starting the service (no activation).
    bool secretsServiceOwned() const {
        QProcess ask;
        ask.setProcessEnvironment(environment());
        ask.start("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                "string:org.freedesktop.secrets"});
        ask.waitForFinished(5000);
        return ask.readAllStandardOutput().contains("boolean true");
    }

    QString m_kept;
    QTemporaryDir m_temporary;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_busAddress;
    QString m_error;
};

// Google Benchmark keeps the message's pointer: the text stays for the run.
void skip(benchmark::State& state, const QString& why) {
    static QList<QByteArray> messages;
    messages.append(why.toUtf8());
    state.SkipWithError(messages.last().constData());
}

SignedInHome& home() {
    static SignedInHome made;
    return made;
}

// The system's monotonic clock, which the program reports its frames on.
qint64 monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// One timed step of the start: milliseconds from launch and from main().
struct Step {
    double fromLaunch = -1;
    double fromMain = -1;
};

// The step named in the program's output; its time from launch is the
// program's monotonic clock at that frame less the bench's at the launch.
Step readStep(const QString& output, const QString& name, qint64 launchedAtMs) {
    const QRegularExpression line(
        "startup to " + QRegularExpression::escape(name) +
        R"(: -?\d+ ms from process start, (\d+) ms from main\(\) \(at (\d+) ms on the monotonic clock)");
    const QRegularExpressionMatch match = line.match(output);
    if (!match.hasMatch())
        return {};
    return {double(match.captured(2).toLongLong() - launchedAtMs), match.captured(1).toDouble()};
}

void BM_Startup_Program(benchmark::State& state) {
    SignedInHome& shop = home();
    if (!shop.error().isEmpty()) {
        skip(state, shop.error());
        return;
    }
    // LUMORA_BENCH_PROGRAM times another build of the program over the same
    // shop (one made before a change, say).
    const QString program =
        qEnvironmentVariableIsSet("LUMORA_BENCH_PROGRAM")
            ? qEnvironmentVariable("LUMORA_BENCH_PROGRAM")
            : QFileInfo(QCoreApplication::applicationDirPath() + "/../src/lumora")
                  .absoluteFilePath();
    if (!QFileInfo(program).isExecutable()) {
        state.SkipWithError("the application is not built in this tree");
        return;
    }
    Step paint;
    Step figures;
    Step every;
    for (auto _ : state) {
        QProcess lumora;
        lumora.setProcessEnvironment(shop.environment());
        lumora.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 launchedAt = monotonicMs();
        lumora.start(program, {"--measure-startup"});
        if (!lumora.waitForFinished(60'000) || lumora.exitCode() != 0) {
            state.SkipWithError("the program did not end well");
            break;
        }
        const QString output = QString::fromUtf8(lumora.readAllStandardOutput());
        if (!output.contains("existing database file")) {
            state.SkipWithError("the program did not find the shop's file");
            break;
        }
        paint = readStep(output, "first paint", launchedAt);
        figures = readStep(output, "the dashboard's first figures", launchedAt);
        every = readStep(output, "the dashboard with every figure", launchedAt);
        if (every.fromLaunch < 0) {
            skip(state, "the start showed no dashboard: " + output);
            break;
        }
        state.SetIterationTime(every.fromLaunch / 1000);
    }
    state.counters["paint_ms"] = paint.fromLaunch;
    state.counters["paint_main_ms"] = paint.fromMain;
    state.counters["figures_ms"] = figures.fromLaunch;
    state.counters["figures_main_ms"] = figures.fromMain;
    state.counters["every_ms"] = every.fromLaunch;
    state.counters["every_main_ms"] = every.fromMain;
}

// The dashboard's first reads over a connection opened afresh: the same
// statements, stepped through every row.
void BM_Startup_RawSqlite(benchmark::State& state) {
    SignedInHome& shop = home();
    if (!shop.error().isEmpty()) {
        skip(state, shop.error());
        return;
    }
    keepFreedMemory();
    const QList<RawQuery> queries =
        dashboardRawQueries(DashboardRead::firstPaint, QDateTime::currentDateTime());
    const QByteArray path = shop.databasePath().toUtf8();
    qsizetype rows = 0;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        rows = 0;
        double total = 0;
        for (const RawQuery& query : queries) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, query.sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
                state.SkipWithError(sqlite3_errmsg(db));
                break;
            }
            rows += stepRawQuery(st, query, total);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        benchmark::DoNotOptimize(total);
    }
    state.counters["rows"] = double(rows);
}

double lowest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double highest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void spread(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", lowest)
        ->ComputeStatistics("max", highest);
}

} // namespace

BENCHMARK(BM_Startup_Program)->Apply(spread)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Startup_RawSqlite)->Apply(spread)->UseRealTime();

LUMORA_BENCH_MAIN()
