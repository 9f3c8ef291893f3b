// The sold goods report's screen over a 100,000-line answer: from the answer
// being taken (the report already read, as the repository hands it over) to
// the first screen of lines painted: the summary, the model filled and the
// view drawn. Its pair is the same lines put into a plain QStringListModel
// (one text per line) shown in a plain QListView.

#include "core/db/app_database.h"
#include "core/utils/clock.h"
#include "core/utils/time_zone.h"
#include "event_wait.h"
#include "features/reports/server/ui/server_report_screen.h"
#include "shared/router/router.h"

#include <QApplication>
#include <QListView>
#include <QLoggingCategory>
#include <QStringListModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 100'000;

SoldGoodsData soldGoods() {
    SoldGoodsData report;
    report.items.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        SoldGoodsItem item;
        item.id = QString::number(i + 1);
        item.productId = QString::number(i % 500);
        item.productName = QStringLiteral("Product %1").arg(i % 500);
        item.customerName = QStringLiteral("Customer %1").arg(i % 90);
        item.source = QStringLiteral("pos");
        item.quantity = 1 + i % 7;
        item.price = 3.25 + i % 40;
        item.date = QStringLiteral("2025-03-%1 10:20:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        item.orderNumber = QStringLiteral("ORD-%1").arg(i / 3);
        item.orderId = QString::number(i / 3);
        item.orderStatus = i % 9 == 0 ? QStringLiteral("pending") : QStringLiteral("completed");
        report.items.append(std::move(item));
    }
    report.totalItems = kLines;
    return report;
}

const SoldGoodsData& answer() {
    static const SoldGoodsData data = soldGoods();
    return data;
}

// Everything the screen is made with; the sold goods answer is ready at once.
struct Screen {
    QTemporaryDir folder;
    AppDatabase db{folder.filePath("bench.db")};
    Router router;
    ServerReportRepository repository{[] { return std::shared_ptr<HttpClient>(); }};
    InventoryReportLoad inventory{repository};
    SalesPerformanceLoad performance{repository, ReportLoadPeriod(DayRange{})};
    // Whether the next answer holds the lines or none.
    bool full = true;
    SoldGoodsLoad sold{
        [this](std::optional<QDate>, std::optional<QDate>) -> QCoro::Task<SoldGoodsData> {
            co_return full ? answer() : SoldGoodsData{};
        },
        ReportLoadPeriod(DayRange{})};
    PurchasedGoodsLoad purchased{
        [](std::optional<QDate>, std::optional<QDate>) -> QCoro::Task<PurchasedGoodsData> {
            co_return PurchasedGoodsData{};
        },
        ReportLoadPeriod(DayRange{})};
    Clock clock;
    std::unique_ptr<ServerReportScreen> screen;

    Screen() {
        screen = std::make_unique<ServerReportScreen>(
            ServerReportScreen::Kind::sold,
            ServerReportServices{repository, inventory, performance, sold, purchased, db, router,
                                 clock});
        screen->resize(900, 700);
        screen->show();
        until([this] { return sold.hasResult() && !sold.isLoading(); });
    }
};

void load(Screen& s, bool full) {
    s.full = full;
    s.sold.reload(false);
    until([&s] { return s.sold.hasResult() && !s.sold.isLoading(); });
    s.screen->repaint();
}

// Each round starts from an empty report (untimed), as a new period does.
void BM_SoldGoodsFirstScreen(benchmark::State& state) {
    answer();
    Screen s;
    for (auto _ : state) {
        state.PauseTiming();
        load(s, false);
        state.ResumeTiming();
        load(s, true);
    }
}
BENCHMARK(BM_SoldGoodsFirstScreen)->Unit(benchmark::kMillisecond);

// The same answer again (Refresh): every line compared, none changed.
void BM_SoldGoodsSameAnswer(benchmark::State& state) {
    answer();
    Screen s;
    for (auto _ : state)
        load(s, true);
}
BENCHMARK(BM_SoldGoodsSameAnswer)->Unit(benchmark::kMillisecond);

// The same lines as one text each in a plain model and view.
void BM_SoldGoodsFirstScreenRaw(benchmark::State& state) {
    const SoldGoodsData& data = answer();
    QStringListModel model;
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(900, 700);
    view.show();
    for (auto _ : state) {
        QStringList lines;
        lines.reserve(data.items.size());
        for (const SoldGoodsItem& item : data.items)
            lines.append(item.productName + QStringLiteral(" · ") + item.date);
        model.setStringList(lines);
        view.repaint();
    }
}
BENCHMARK(BM_SoldGoodsFirstScreenRaw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    cacheLocalTimeZone();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.*=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
