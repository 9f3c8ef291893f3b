#include "features/stock/data/stock_repository.h"

#include "core/data/repository_support.h"
#include "core/utils/log_categories.h"
#include "core/utils/stock_units.h"
#include "features/products/data/product_repository.h"

namespace {

const QString stockAdjustmentEntity = QStringLiteral("stock_adjustment");
const ChangeRoute stockAdjustmentRoute{.operation = QStringLiteral("update"),
                                       .endpoint = QStringLiteral("/product/stock-adjustment"),
                                       .method = QStringLiteral("POST")};

// A whole server id goes out as a number, any other as text. Without a
// server id the local id goes out, and the push puts the server's in its
// place once the product's creation has reached the server.
JsonValue productReference(Session& s, const QString& productId) {
    const QString id = *serverIdOrLocal(s, QStringLiteral("products"), productId);
    bool whole = false;
    const qint64 number = id.toLongLong(&whole);
    return whole ? JsonValue(number) : JsonValue(id);
}

} // namespace

// Writes queue their changes through queueChange inside their own transaction.
StockRepository::StockRepository(AppDatabase& db, SyncQueueDao&)
    : m_db(db) {}

ProductPageQuery StockRepository::stockQuery(const QString& search, StockSort sort) {
    ProductPageQuery query;
    if (!search.isEmpty())
        query.search = search;
    query.stockedOnly = true;
    query.sort = stockSortName(sort);
    return query;
}

ProductPageQuery StockRepository::lowStockQuery(int threshold) {
    ProductPageQuery query;
    query.maxQuantity = threshold;
    query.stockedOnly = true;
    query.sort = stockSortName(StockSort::quantityAsc);
    return query;
}

QCoro::Task<QList<Product>> StockRepository::getRows(ProductPageQuery query, ProductKeyRange range,
                                                     std::optional<qint64> count) {
    return m_db.run([query, range, count](Session& s) {
        return s.select(Product::table(), ProductRepository::rowsQuery(s, query, count, range));
    });
}

QCoro::Task<StockSummary> StockRepository::getStockSummary(int threshold) {
    return m_db.run([threshold](Session& s) { return stockSummary(s, threshold); });
}

StockSummary StockRepository::stockSummary(Session& s, int threshold) {
    const auto rows =
        s.customSelect(QStringLiteral("SELECT COUNT(*), TOTAL(quantity * purchase_price), "
                                      "TOTAL(quantity <= ?) FROM products "
                                      "WHERE active = 1 AND product_type <> 'service'"),
                       {qint64(threshold)});
    const QList<SqlValue>& figures = rows.front().values();
    return StockSummary{.totalProducts = sqlToInteger(figures[0]),
                        .totalValue = sqlToReal(figures[1]),
                        .lowStockCount = qint64(sqlToReal(figures[2]))};
}

QCoro::Task<double> StockRepository::adjustStock(StockAdjustment adjustment) {
    return m_db.transaction([adjustment](Session& s) { return adjustStock(s, adjustment); });
}

double StockRepository::adjustStock(Session& s, const StockAdjustment& a) {
    const auto product = s.selectSingle(Product::table(),
                                        {.where = QStringLiteral("id = ?"), .args = {a.productId}});
    if (!product)
        throw StockStateError(productNotFound);
    // Neither the amount nor the stock it leaves may be infinite or beyond
    // the bound: stored, it would stay so and go to the server as null.
    stockUnits::requireInRange(a.quantity);
    const double change = a.isIncrease ? a.quantity : -a.quantity;
    // Counted in thousandths, as a sale counts, so that 0.3 less three
    // 0.1 steps is 0 and not a hair below it.
    const double quantity = stockUnits::rounded(product->quantity + change);
    stockUnits::requireInRange(quantity);
    if (quantity < 0)
        throw StockStateError(belowZero);
    ProductsCompanion row;
    row.quantity = quantity;
    row.synced = false;
    row.updatedAt = QDateTime::currentDateTime();
    s.update(Product::table(), row, QStringLiteral("id = ?"), {a.productId});
    JsonObject payload{{"product_id", productReference(s, a.productId)},
                       {"quantity_delta", change},
                       {"reason", stockAdjustmentReasonName(a.reason)}};
    if (a.notes && !a.notes->isEmpty())
        payload.insert(QStringLiteral("notes"), *a.notes);
    queueChange(s, stockAdjustmentEntity, a.productId, stockAdjustmentRoute, payload);
    qCDebug(lcSync).noquote() << "StockRepository: adjusted" << a.productId << "by" << change;
    return quantity;
}
