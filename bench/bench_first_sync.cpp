// The first full sync of the demo shop: the tenant simulator (its demo data,
// over TLS on loopback, in a process of its own) pulled into an empty
// database by the inbound sync service, as a new installation does after
// its first sign-in.
//
// Cases: `Run` is the run as the application makes it, with its pause after
// every pull; `Work` is the same run with the pauses left out, the time the
// pulls themselves take; `RequestsOnly` sends the same requests, one after
// another, through a plain network client and reads the answers without
// storing anything, the floor the network and the simulator set. Counters:
// the requests sent, the pauses' share of a run (`paused_ms`), and the
// slowest kinds (`<kind>_ms`) of the last iteration.

#include "core/api/tenant_http_client.h"
#include "core/db/app_database.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/precise_wait.h"
#include "core/utils/preferences.h"
#include "core/utils/time_zone.h"
#include "simulator_process.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

const QString password = QStringLiteral("bench-pass-123");

// The simulator, started once for every case.
struct Shop : SignedInSimulator {
    QNetworkAccessManager network;

    Shop()
        : SignedInSimulator(password) {}
    ApiEnvironment environment() {
        ApiEnvironment api;
        api.network = &network;
        api.serviceDomain = simulator.domain;
        api.deviceId = QStringLiteral("7d0c2a44-0000-4000-8000-0000000000bb");
        api.trustedCaCertificates = simulator.certificates();
        return api;
    }
};

Shop& shop() {
    static Shop instance;
    return instance;
}

// The tenant client, noting every request it sends.
class NotingClient : public TenantHttpClient {
public:
    using TenantHttpClient::TenantHttpClient;
    QList<HttpRequest> sent;

    QCoro::Task<HttpResponse> send(HttpRequest request) override {
        sent.append(request);
        co_return co_await TenantHttpClient::send(std::move(request));
    }
};

struct RunFigures {
    QList<HttpRequest> requests;
    qint64 pausedMs = 0;
    QList<std::pair<QString, qint64>> kinds;
    bool complete = false;
};

RunFigures fullSync(bool pauses) {
    Shop& s = shop();
    QTemporaryDir folder;
    AppDatabase db(folder.filePath("lumora_pos.db"));
    await(db.open());
    Preferences preferences(folder.filePath("preferences.ini"));
    auto client = std::make_shared<NotingClient>(
        s.environment(), AuthState{s.http->token, s.simulator.domain, false}, nullptr);
    DataSyncService service(client, db, SyncTimestamps(preferences));
    RunFigures figures;
    QElapsedTimer sinceKind;
    sinceKind.start();
    qint64 pausedInKind = 0;
    service.onPullLog = [&](const QString& kind, int, const std::optional<QString>&) {
        figures.kinds.append({kind, sinceKind.elapsed() - pausedInKind});
        sinceKind.restart();
        pausedInKind = 0;
    };
    service.setWait(
        [&, pauses](std::chrono::milliseconds duration, QObject* owner) -> QCoro::Task<void> {
            QElapsedTimer paused;
            paused.start();
            if (pauses)
                co_await preciseWait(duration, owner);
            pausedInKind += paused.elapsed();
            figures.pausedMs += paused.elapsed();
        });
    SyncStateHolder state;
    figures.complete = await(service.syncAll(state)) && state.state().progress == 100;
    figures.requests = client->sent;
    db.close();
    return figures;
}

void report(benchmark::State& state, const RunFigures& figures) {
    state.counters["requests"] = double(figures.requests.size());
    state.counters["paused_ms"] = double(figures.pausedMs);
    QList<std::pair<QString, qint64>> kinds = figures.kinds;
    std::sort(kinds.begin(), kinds.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    for (qsizetype i = 0; i < std::min<qsizetype>(4, kinds.size()); ++i)
        state.counters[(kinds[i].first + "_ms").toStdString()] = double(kinds[i].second);
}

void BM_FirstSync_DemoShop_Run(benchmark::State& state) {
    if (!shop().ready)
        return state.SkipWithError("the tenant simulator did not start");
    RunFigures figures;
    for (auto _ : state) {
        figures = fullSync(true);
        if (!figures.complete)
            state.SkipWithError("the sync did not complete");
    }
    report(state, figures);
}

void BM_FirstSync_DemoShop_Work(benchmark::State& state) {
    if (!shop().ready)
        return state.SkipWithError("the tenant simulator did not start");
    RunFigures figures;
    for (auto _ : state) {
        figures = fullSync(false);
        if (!figures.complete)
            state.SkipWithError("the sync did not complete");
    }
    report(state, figures);
}

// The requests of a run, sent again one after another; the answers read.
void BM_FirstSync_DemoShop_RequestsOnly(benchmark::State& state) {
    if (!shop().ready)
        return state.SkipWithError("the tenant simulator did not start");
    const QList<HttpRequest> requests = fullSync(false).requests;
    SimulatorClient http(shop().simulator);
    http.token = shop().http->token;
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const HttpRequest& request : requests) {
            bytes += http.get(request.path, request.query).body.size();
        }
    }
    state.counters["requests"] = double(requests.size());
    state.counters["bytes"] = double(bytes);
}

} // namespace

BENCHMARK(BM_FirstSync_DemoShop_Run)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FirstSync_DemoShop_Work)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FirstSync_DemoShop_RequestsOnly)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

int main(int argc, char** argv) {
    cacheLocalTimeZone();
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
