// Stock takes and their counted lines.

#include "core/sync/data_sync_service.h"
#include "core/sync/document_readers.h"
#include "core/sync/local_columns.h"
#include "core/sync/payload_readers.h"
#include "core/sync/pulled_figures.h"
#include "core/utils/log_categories.h"

#include <QDebug>

using namespace PayloadReaders;
using namespace DocumentReaders;

namespace {

// A pulled line as it is matched and stored.
struct CountedLine {
    // The local product id, else the server's product id text ("" without one).
    QString productId;
    // The server's product id text, when it differs from `productId`.
    std::optional<QString> productKey;
    // Nothing when the line names no variant, and also when its variant is not known here; the
    // search for local lines then does not narrow by variant.
    std::optional<QString> variantId;
    // Empty when the line carries no name; an update then keeps the stored name.
    QString name;
    // Nothing when the line carries no readable number.
    std::optional<double> systemQuantity;
    std::optional<double> countedQuantity;
    std::optional<double> variance;
};

// The name inside the line's "product" object goes before the line's own, and the variant's name
// is added after a dash: "Shirt" with variant "Red" gives "Shirt - Red".
QString lineName(const JsonValue& line) {
    QString name = str(line[QStringLiteral("product")], QStringLiteral("name")).value_or(QString());
    if (name.isEmpty())
        name = firstText(line, {QStringLiteral("product_name"), QStringLiteral("name")})
                   .value_or(QString());
    const auto variant = str(line[QStringLiteral("variant")], QStringLiteral("name"));
    if (variant && !variant->isEmpty())
        name += QStringLiteral(" - ") + *variant;
    return name;
}

// If the server's product 12 is known here as "p-7", the line gets productId "p-7" and productKey
// "12". If it is not known, productId is "12" and productKey stays empty, and the line is stored
// under the server's id until a later pull can link it.
CountedLine countedLine(const JsonValue& line, const DataSyncService::IdMaps& maps) {
    CountedLine c;
    const JsonValue product = line[QStringLiteral("product_id")];
    const QString key = product.isNull() ? QString() : textForm(product);
    const auto localProduct = linked(maps.productIdMap, product);
    c.productId = localProduct ? *localProduct : key;
    if (localProduct && *localProduct != key)
        c.productKey = key;
    const JsonValue variant = line[QStringLiteral("variant_id")];
    c.variantId = variant.isNull() ? std::nullopt : linked(maps.variantIdMap, variant);
    c.name = lineName(line);
    // The figures stay optional here, so that writeLine can tell a number that was not read from a
    // real count of 0.
    c.systemQuantity = pulled_figures::quantity(line, QStringLiteral("system_quantity"));
    c.countedQuantity = pulled_figures::quantity(line, QStringLiteral("physical_quantity"));
    c.variance = pulled_figures::quantity(line, QStringLiteral("variance"));
    return c;
}

// Without a variant id, the product's lines match whatever variant they hold: a product counted in
// two variants gives two matches, which writeLine then skips.
QList<StockTakeItem> matchingLines(Session& s, const QString& stockTakeId, const QString& productId,
                                   const std::optional<QString>& variantId) {
    Query query{.where = QStringLiteral("stock_take_id = ? AND product_id = ?"),
                .args = {stockTakeId, productId},
                .orderBy = QStringLiteral("rowid")};
    if (variantId) {
        query.where += QStringLiteral(" AND variant_id = ?");
        query.args.append(*variantId);
    }
    return s.select(StockTakeItem::table(), query);
}

// Updates the one local line the pulled line stands for, or inserts it.
// A line stored under the server's product id before its product was known
// is found by that id and moves to the local one. A pulled line that matches
// several local lines is left alone.
void writeLine(Session& s, const QString& stockTakeId, const QString& stockTakeServerId,
               const CountedLine& line) {
    QList<StockTakeItem> matches = matchingLines(s, stockTakeId, line.productId, line.variantId);
    bool storedUnderKey = false;
    if (matches.isEmpty() && line.productKey) {
        // The second search runs only when the local id finds nothing, so a line already moved to
        // its local product is preferred over one still under the server's id.
        matches = matchingLines(s, stockTakeId, *line.productKey, line.variantId);
        storedUnderKey = !matches.isEmpty();
    }
    // With several matches nothing tells which one is meant, and an update could overwrite the
    // count of another line. Only this line is passed over; the stock take's other lines are still
    // written.
    if (matches.size() > 1) {
        qCWarning(lcSync).noquote()
            << QStringLiteral("DataSync: stock take %1: line of product %2 "
                              "matches %3 local lines, skipped")
                   .arg(stockTakeServerId, line.productKey.value_or(line.productId))
                   .arg(matches.size());
        return;
    }

    StockTakeItemsCompanion c;
    c.variantId = line.variantId;
    // A number not read keeps the stored one (zero for a new line). A
    // variance not read follows the quantities when one of them was read.
    const std::optional<StockTakeItem> stored =
        matches.size() == 1 ? std::optional(matches.front()) : std::nullopt;
    // Each quantity falls back on its own. With 10 and 8 stored and only a counted quantity of 9
    // pulled, the system quantity stays 10, the counted one becomes 9 and the variance, when not
    // sent, becomes -1.
    const double system = line.systemQuantity.value_or(stored ? stored->systemQuantity : 0.0);
    const double counted = line.countedQuantity.value_or(stored ? stored->countedQuantity : 0.0);
    c.systemQuantity = system;
    c.countedQuantity = counted;
    // The server's variance is taken as sent, even if it differs from the two quantities. When
    // none of the three numbers was read for a stored line, the variance is left unset and the
    // update does not touch it; a new line gets 0 - 0 = 0.
    if (line.variance)
        c.variance = *line.variance;
    else if (!stored || line.systemQuantity || line.countedQuantity)
        c.variance = counted - system;
    c.synced = true;
    if (stored) {
        c.productName = line.name.isEmpty() ? stored->productName : line.name;
        // In the other case the row was found by this very product id, so there is nothing to
        // move.
        if (storedUnderKey)
            c.productId = line.productId;
        s.update(StockTakeItem::table(), c, QStringLiteral("id = ?"), {stored->id});
        return;
    }
    c.id = newLocalId();
    c.stockTakeId = stockTakeId;
    c.productId = line.productId;
    c.productName = line.name;
    s.insert(StockTakeItem::table(), c);
}

// Writes the header before the lines, because they need the local id of the stock take they belong
// to, which for a new one is made only here.
void writeStockTake(Session& s, const JsonValue& item, ServerIdMap& stockTakes,
                    const DataSyncService::IdMaps& maps, const QDateTime& runTime,
                    const LocalKnowledge& kept) {
    const QString serverId = PayloadReaders::serverId(item);
    StockTakesCompanion c;
    c.serverId = serverId;
    c.reference = firstText(item, {QStringLiteral("reference_number"), QStringLiteral("reference")})
                      .value_or(serverId);
    c.status = statusWord(item, QStringLiteral("status"), QStringLiteral("in_progress"));
    c.notes = str(item, QStringLiteral("notes"));
    // A stock take without a usable date keeps its stored one.
    const auto date = firstDate(item, {QStringLiteral("started_at"), QStringLiteral("created_at")});
    // Left unset, the date stays out of the update; the insert below sets it in either case.
    if (date)
        c.date = *date;
    c.scopeType = str(item, QStringLiteral("scope_type")).value_or(QStringLiteral("full"));
    c.scopeValue = str(item, QStringLiteral("scope_value"));
    c.synced = true;

    QString localId;
    const auto found = stockTakes.constFind(serverId);
    // The map was read before the pages came, so an entry does not prove that its row still
    // stands. When the update reports no row, the stock take is inserted under a new local id,
    // which replaces the old one in the map.
    if (found != stockTakes.constEnd() && kept.update(s, StockTake::table(), item, *found, c) > 0) {
        localId = *found;
    } else {
        localId = newLocalId();
        c.id = localId;
        c.date = date.value_or(runTime);
        c.createdAt = runTime;
        s.insert(StockTake::table(), c);
        // Lets the same stock take, met again later in this run, update the row instead of
        // inserting a second one.
        stockTakes.insert(serverId, localId);
    }

    // Without an "items" array the header is still written and the local lines stay as they are.
    // With one, lines are updated or added, and a local line the server does not send is not
    // removed.
    const JsonValue lines = item[QStringLiteral("items")];
    if (!lines.isArray())
        return;
    for (const JsonValue& line : lines.toArray())
        if (line.isObject())
            writeLine(s, localId, serverId, countedLine(line, maps));
}

} // namespace

QCoro::Task<void> DataSyncService::syncStockTakes() {
    const QString timeKey = QStringLiteral("stock_takes");
    ServerIdMap stockTakes = co_await m_db.run([this](Session& s) {
        // Without the product links, pulled lines would be stored under the server's product ids.
        fillWhenEmpty(s, Product::table(), m_maps.productIdMap);
        // A rebuilt service starts without variants; lines would lose theirs.
        fillWhenEmpty(s, ProductVariant::table(), m_maps.variantIdMap);
        ServerIdMap map;
        fillServerIdMap(s, StockTake::table(), map);
        return map;
    });

    // Taken once, so that the stock takes added in one run share the same creation time, which
    // also stands in for a missing date.
    const QDateTime runTime = QDateTime::currentDateTime();
    PagedPull pull{
        .kind = timeKey,
        .path = QStringLiteral("/stock-take/list"),
        .timeKey = timeKey,
        .failureText = QStringLiteral("DataSync: stock takes sync failed: "),
        .items =
            [](const JsonValue& body) {
                return readList(body, QStringLiteral("stock_takes"), QStringLiteral("data"));
            },
        .firstPageWithout = PagedPull::FirstPage::emptyEnds,
        .writePage =
            [&](Session& s, const JsonArray& page) {
                const LocalKnowledge kept(s, StockTake::table().actualTableName());
                // Each stock take is written in a call of its own, header and lines together, so a
                // refusal concerns that one item and is recorded under its server id.
                for (const JsonValue& item : page)
                    pulled_figures::writeOrRefuse(s, timeKey, serverId(item), [&] {
                        writeStockTake(s, item, stockTakes, m_maps, runTime, kept);
                    });
            },
    };
    // The page writer holds references to stockTakes and runTime, so both must outlive the run;
    // they do, as this coroutine waits for it to end.
    auto run = runPagedPull(std::move(pull));
    const PagedResult paged = co_await run;
    if (paged.complete)
        qCDebug(lcSync).noquote() << syncedLine(paged.count, QStringLiteral(" stock takes (delta="),
                                                paged.since.has_value());
}
