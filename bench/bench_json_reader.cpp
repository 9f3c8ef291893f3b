// The order-keeping JSON reader against QJsonDocument::fromJson on the same
// bytes: an object of 100,000 members (an answer shaped as a map of ids) and
// an array of 100,000 product-like objects (a large list answer). Each pair
// runs in the same process; the reader's time over Qt's is the figure to
// watch.

#include "core/utils/ordered_json.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

constexpr int kCount = 100'000;

// {"k0":{"qty":0,"price":1.5},"k1":...}: every key new, so the reader's
// member index carries the load.
const QByteArray& wideObject() {
    static const QByteArray text = [] {
        JsonObject object;
        for (int i = 0; i < kCount; ++i)
            object.insert(QStringLiteral("k%1").arg(i),
                          JsonObject{{"qty", i % 40}, {"price", 1.5 + i % 100}});
        return JsonValue(object).serialize();
    }();
    return text;
}

// [{"id":1,"name":{"en":..,"ar":..},...},...] as the server lists products.
const QByteArray& productArray() {
    static const QByteArray text = [] {
        JsonArray items;
        items.reserve(kCount);
        for (int i = 1; i <= kCount; ++i) {
            JsonObject product{{"id", i},
                               {"name", JsonObject{{"en", QStringLiteral("Product %1").arg(i)},
                                                   {"ar", QStringLiteral("منتج %1").arg(i)}}},
                               {"product_code", QStringLiteral("C%1").arg(i, 6, 10, QChar('0'))},
                               {"barcode", QStringLiteral("62%1").arg(i, 11, 10, QChar('0'))},
                               {"selling_price", 1.5 + i % 100},
                               {"purchase_price", 1.0 + i % 50},
                               {"quantity", double(i % 40)},
                               {"discount_type", "flat"},
                               {"discount", 0},
                               {"reorder_level", 5},
                               {"active", true},
                               {"description", QStringLiteral("Shelf %1, \"boxed\"").arg(i % 30)},
                               {"updated_at", "2024-03-01T10:15:30.000000Z"},
                               {"version", 1}};
            if (i % 12 == 0)
                product.insert("category_id", nullptr);
            else
                product.insert("category_id", i % 12);
            items.append(product);
        }
        return JsonValue(items).serialize();
    }();
    return text;
}

const QByteArray& input(int which) {
    return which == 0 ? wideObject() : productArray();
}

// Argument: 0 the wide object, 1 the product array.
void BM_Read_OrderedJson(benchmark::State& state) {
    const QByteArray& text = input(int(state.range(0)));
    for (auto _ : state) {
        JsonValue value = parseJson(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_Read_QJsonDocument(benchmark::State& state) {
    const QByteArray& text = input(int(state.range(0)));
    for (auto _ : state) {
        QJsonParseError error;
        QJsonDocument document = QJsonDocument::fromJson(text, &error);
        if (error.error != QJsonParseError::NoError)
            state.SkipWithError("Qt refused the text");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

} // namespace

BENCHMARK(BM_Read_OrderedJson)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_QJsonDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
