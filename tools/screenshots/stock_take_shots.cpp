// The stock takes.

#include "shots.h"

#include "features/stock_take/data/stock_take_repository.h"
#include "features/stock_take/ui/models/opening_inventory_model.h"
#include "features/stock_take/ui/screens/opening_inventory_screen.h"
#include "features/stock_take/ui/stock_take_feature.h"

#include <QAbstractButton>

namespace {

// Stock takes of every status: one being counted (some lines matched, some
// over, some short), one completed for the report, one cancelled with notes.
struct SeededStockTakes {
    // Still open after its first lines were counted, so its count page can be shown.
    QString counting;
    QString completed;
};

// Makes three takes one after the other, dated a week apart. Each call is awaited before the next,
// because counting, completing and cancelling need the id that create returns.
QCoro::Task<SeededStockTakes> seedStockTakes(StockTakeRepository& takes) {
    SeededStockTakes seeded;
    // This coroutine uses its captured repository through the lambda object and holds the id by
    // reference. Both live in the surrounding function's frame, so it must be awaited there and
    // not left running.
    const auto countSome = [&takes](const QString& id) -> QCoro::Task<void> {
        auto reading = takes.getItems(id);
        const QList<StockTakeItem> items = co_await std::move(reading);
        const double offsets[] = {0, 2, -1, 0, 3, -4, 0, 1};
        // Counts at most the first 16 items; further ones stay uncounted. The eight offsets
        // repeat, giving three matches, three overs and two shorts a round: item 9 takes
        // offsets[1], so 2 over.
        for (qsizetype i = 0; i < items.size() && i < 16; ++i) {
            // A count cannot fall below zero: a quantity of 3 with offset -4 is counted as 0.
            const double counted =
                std::max(0.0, items[i].systemQuantity + offsets[i % std::size(offsets)]);
            auto writing = takes.updateItemCount(items[i].id, counted);
            co_await std::move(writing);
        }
    };
    auto first = takes.create({.date = QDateTime(QDate(2026, 2, 2), QTime(9, 0)),
                               .notes = QStringLiteral("Back room shelves"),
                               .reference = QStringLiteral("ST-0001"),
                               .scopeType = QStringLiteral("full")});
    seeded.completed = co_await std::move(first);
    auto counting = countSome(seeded.completed);
    co_await std::move(counting);
    // Completed only after the counts are written, so the report has differences to show.
    auto completing = takes.complete(seeded.completed);
    co_await std::move(completing);
    auto second = takes.create({.date = QDateTime(QDate(2026, 2, 9), QTime(9, 0)),
                                .notes = QStringLiteral("Recount after delivery mix-up"),
                                .reference = QStringLiteral("ST-0002"),
                                .scopeType = QStringLiteral("product"),
                                .scopeValue = QStringLiteral("none")});
    const QString dropped = co_await std::move(second);
    // Cancelled without a count; its id is not handed back, as only the list shows it.
    auto cancelling = takes.cancel(dropped);
    co_await std::move(cancelling);
    auto third = takes.create({.date = QDateTime(QDate(2026, 2, 16), QTime(9, 0)),
                               .reference = QStringLiteral("ST-0003"),
                               .scopeType = QStringLiteral("full")});
    seeded.counting = co_await std::move(third);
    auto countingThird = countSome(seeded.counting);
    co_await std::move(countingThird);
    co_return seeded;
}

} // namespace

// Seeds once, before the loop, so the same two takes are opened at every width and the list does
// not grow between pictures.
void stockTakeShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    // The stock takes: the list, a count under way and a completed one's report.
    const SeededStockTakes takes =
        await(seedStockTakes(featureOf<StockTakeFeature>(features).stockTakes()));
    for (const Size& size : everyWidth) {
        root.resize(size.size);
        const auto shoot = shooter(root, folder, look, size);
        context.router().go("/stock-take");
        shoot("stock-take-list");
        context.router().push("/stock-take/new");
        shoot("stock-take-new");
        // The product checklist of a count by product.
        if (auto* byProduct = root.findChild<QAbstractButton*>("scope-product")) {
            // Choosing the product scope changes the page already open, so the second picture
            // needs no navigation.
            byProduct->click();
            shoot("stock-take-new-products");
        }
        // Each over the list, as the creation and the list open them.
        context.router().go("/stock-take");
        // Going to the list first also drops the creation page, so the count lies directly over
        // the list.
        context.router().push("/stock-take/" + takes.counting + "/count");
        shoot("stock-take-count");
        context.router().go("/stock-take");
        context.router().push("/stock-take/" + takes.completed + "/report");
        shoot("stock-take-report");
    }
}
