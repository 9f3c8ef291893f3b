// Reading a large sold goods answer into the report, against parsing the same
// body with QJsonDocument alone; and the first screen of lines made from it.

#include "features/reports/server/data/server_report_data.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray soldGoodsBody(int lines) {
    QByteArray body = R"({"data":[)";
    body.reserve(lines * 260);
    for (int i = 0; i < lines; ++i) {
        if (i)
            body += ',';
        body += QStringLiteral(
                    R"({"id":%1,"product_id":%2,"product_name":"Product %2","customer_name":)"
                    R"("Customer %3","source":"pos","quantity":%4,"price":%5.25,)"
                    R"("date":"2025-03-%6 10:20:00","order_number":"ORD-%7","order_id":%7,)"
                    R"("order_status":"%8"})")
                    .arg(i + 1)
                    .arg(i % 500)
                    .arg(i % 90)
                    .arg(1 + i % 7)
                    .arg(3 + i % 40)
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                    .arg(i / 3)
                    .arg(i % 9 == 0 ? "pending" : "completed")
                    .toUtf8();
    }
    body += QStringLiteral(R"(],"summary":{"total_items":%1,"total_qty":%1.0,)"
                           R"("total_revenue":12345.5}})")
                .arg(lines)
                .toUtf8();
    return body;
}

// The body, made once; on first use the heap is also grown once to a whole
// answer's size, so that no side's first round pays for the page faults of
// memory the process has not touched yet.
const QByteArray& body() {
    static const QByteArray text = [] {
        QByteArray made = soldGoodsBody(100000);
        benchmark::DoNotOptimize(server_report::readSoldGoods(parseJson(made)));
        return made;
    }();
    return text;
}

// The report's reading: the order-keeping parser and the strict reader.
void BM_SoldGoodsReport(benchmark::State& state) {
    const QByteArray& text = body();
    for (auto _ : state) {
        SoldGoodsData report = server_report::readSoldGoods(parseJson(text));
        benchmark::DoNotOptimize(report.items.size());
    }
}
BENCHMARK(BM_SoldGoodsReport)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The order-keeping parser alone.
void BM_SoldGoodsParseOnly(benchmark::State& state) {
    const QByteArray& text = body();
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJson(text));
}
BENCHMARK(BM_SoldGoodsParseOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The baseline: the same body through QJsonDocument, each line's members read.
void BM_SoldGoodsQJsonDocument(benchmark::State& state) {
    const QByteArray& text = body();
    for (auto _ : state) {
        const QJsonObject root = QJsonDocument::fromJson(text).object();
        const QJsonArray data = root.value(QLatin1String("data")).toArray();
        double quantity = 0;
        for (const QJsonValue& value : data) {
            const QJsonObject line = value.toObject();
            quantity += line.value(QLatin1String("quantity")).toDouble();
            benchmark::DoNotOptimize(line.value(QLatin1String("product_name")).toString());
        }
        benchmark::DoNotOptimize(quantity);
    }
}
BENCHMARK(BM_SoldGoodsQJsonDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
