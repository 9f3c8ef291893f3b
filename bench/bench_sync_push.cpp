// 10,000 queued brand creations pushed through the batch route to the fake
// tenant server on loopback TLS: changes per second for the whole pass (claim,
// translation, the request, local effects, settling and the report), and the
// share of that time spent outside the wait for the server's answer.

#include "core/data/repository_support.h"
#include "core/utils/time_zone.h"
#include "support/sync_test_context.h"
#include "support/sync_test_records.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int kChanges = 10'000;

// The tenant client, timing how long each request waits for its answer.
class TimedClient : public HttpClient {
public:
    explicit TimedClient(std::shared_ptr<HttpClient> inner)
        : HttpClient(inner->environment(), inner->options())
        , m_inner(std::move(inner)) {}

    QCoro::Task<HttpResponse> send(HttpRequest request) override {
        QElapsedTimer timer;
        timer.start();
        auto sending = m_inner->send(std::move(request));
        HttpResponse response = co_await std::move(sending);
        waitedNs += timer.nsecsElapsed();
        co_return response;
    }

    qint64 waitedNs = 0;

private:
    std::shared_ptr<HttpClient> m_inner;
};

void queueBrandCreations(SyncTestContext& ctx) {
    await(ctx.db->transaction([](Session& s) {
        for (int i = 0; i < kChanges; ++i) {
            const QString id = sync_records::brand(s);
            queueChange(s, "brand", id,
                        {.operation = "create", .endpoint = "/brand/store", .method = "POST"},
                        JsonObject{{"local_id", id}, {"name", "Brand"}});
        }
    }));
}

void BM_BatchPush(benchmark::State& state) {
    double outsideShare = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SyncTestContext ctx(1.0, 1.0);
        ctx.signIn();
        auto timed = std::make_shared<TimedClient>(ctx.client);
        SyncEngine::Services services;
        services.db = ctx.db.get();
        services.queue = ctx.queue.get();
        services.connectivity = ctx.connectivity.get();
        services.client = [timed] { return std::static_pointer_cast<HttpClient>(timed); };
        services.authState = [&ctx] { return ctx.auth; };
        services.inbound = [&ctx] { return static_cast<InboundSync*>(&ctx.inbound); };
        services.syncState = &ctx.syncState;
        services.activity = &ctx.activity;
        services.timestamps = ctx.timestamps.get();
        SyncEngine engine(services);
        queueBrandCreations(ctx);
        state.ResumeTiming();

        QElapsedTimer pass;
        pass.start();
        await(engine.pushPending());
        const qint64 total = pass.nsecsElapsed();

        state.PauseTiming();
        if (ctx.sync.applied().size() != kChanges)
            state.SkipWithError("not every change reached the server");
        outsideShare = 1.0 - double(timed->waitedNs) / double(total);
        state.ResumeTiming();
    }
    state.counters["changes_per_s"] = benchmark::Counter(
        double(kChanges) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["outside_network_wait"] = outsideShare;
}

} // namespace

BENCHMARK(BM_BatchPush)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
    cacheLocalTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
