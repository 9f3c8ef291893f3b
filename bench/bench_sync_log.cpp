// A push's report of its failures reaching the tenant simulator's sync log
// (POST /sync/log, the report of a pass), then the next request the till
// sends: the time of both together, for reports of 60 and 600 failures. The
// report is written in one commit, so the request behind it waits for that
// one, not for one commit per entry. Counters: the entries a second and the
// wait of the next request alone (`next_request_ms`, the mean).

#include "simulator_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

const QString password = QStringLiteral("bench-pass-123");

// The simulator, started once for every case.
SignedInSimulator& shop() {
    static SignedInSimulator instance(password);
    return instance;
}

// A report of `count` failed brand creations, as the push sends one.
QJsonObject failures(int count) {
    QJsonArray entries;
    for (int i = 0; i < count; ++i)
        entries.append(
            QJsonObject{{"entity_type", "brand"},
                        {"operation", "create"},
                        {"local_entity_id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                        {"endpoint", "/brand/store"},
                        {"http_method", "POST"},
                        {"status", "failed"},
                        {"error_message", "Server error (422): The name field is required."},
                        {"duration_ms", 4}});
    return QJsonObject{{"entries", entries}};
}

void BM_SyncLog_ReportThenRequest(benchmark::State& state) {
    if (!shop().ready)
        return state.SkipWithError("the tenant simulator did not start");
    const int count = int(state.range(0));
    const QJsonObject report = failures(count);
    qint64 nextRequestNs = 0;
    for (auto _ : state) {
        if (shop().http->send("POST", "/sync/log", report).status != 200)
            return state.SkipWithError("the report was not taken");
        QElapsedTimer next;
        next.start();
        if (shop().http->get("/sync/last-change").status >= 400)
            return state.SkipWithError("the next request failed");
        nextRequestNs += next.nsecsElapsed();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["next_request_ms"] = double(nextRequestNs) / 1e6 / double(state.iterations());
}

} // namespace

BENCHMARK(BM_SyncLog_ReportThenRequest)
    ->Arg(60)
    ->Arg(600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
