/*
 * Reads what happened to one product from the local document tables: sales lines, purchase lines
 * and stock-take lines, at most lineLimit of each. Sales and purchases share one SQL template,
 * filled from a small description of their tables, and one reader that turns the rows into lines
 * and sums. Stock takes have a query and loop of their own. The task-returning members only log
 * and run the static readers through the database, so a caller that already holds a session gets
 * the same result from those readers directly.
 */
#include "features/products/data/product_history_repository.h"

#include "core/db/database.h"
#include "core/db/session.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"

namespace {

// The lines of one product in a document line table joined to the line's
// document and, when the line names one, its unit; in storage order.
struct TradeQuery {
    QString lines;
    QString documents;
    QString documentKey;
    QString dateColumn;
    QString priceColumn;
};

// Table and column names are spliced in, as SQL cannot bind them, and come from the constants
// below; the product id stays a bound "?". The first arg call fills %1 to %5 and the second the %6
// that is left. For sales this gives "SELECT d.created_at, l.quantity, l.price, ... FROM
// order_items l JOIN orders d ON d.id = l.order_id ... LIMIT 50".
QString tradeSql(const TradeQuery& q) {
    return QStringLiteral("SELECT d.%1, l.quantity, l.%2, l.conversion_factor, u.short_name "
                          "FROM %3 l JOIN %4 d ON d.id = l.%5 "
                          "LEFT JOIN units u ON u.id = l.unit_id "
                          "WHERE l.product_id = ? ORDER BY l.rowid LIMIT %6")
        .arg(q.dateColumn, q.priceColumn, q.lines, q.documents, q.documentKey)
        .arg(ProductHistoryRepository::lineLimit);
}

// The columns of tradeSql, by position.
enum TradeColumn { dateColumn, quantityColumn, priceColumn, factorColumn, unitColumn };

// Columns are read by position, so the order of TradeColumn must match the SELECT list of
// tradeSql.
ProductTradeHistory selectTrade(Session& s, const QString& sql, const QString& productId) {
    const int places = money::baseDecimalPlaces(s);
    ProductTradeHistory history;
    history.places = places;
    for (const ResultRow& row : s.customSelect(sql, {productId})) {
        const QList<SqlValue>& values = row.values();
        ProductTradeLine line;
        line.date = sqlToDateTime(values[dateColumn]);
        line.quantity = sqlToReal(values[quantityColumn]);
        line.price = sqlToReal(values[priceColumn]);
        // Rounded per line, so that the sum matches the lines shown: with two places, two lines of
        // 3 x 1.111 give 3.33 each and 6.66 together, where rounding only the sum would give 6.67.
        line.total = money::roundedTo(line.quantity * line.price, places);
        if (const QString unit = sqlToText(values[unitColumn]); !unit.isEmpty())
            line.unitShortName = unit;
        const SqlValue& factor = values[factorColumn];
        // A line without a factor counts as made in the base unit: 2 with factor 12 adds 24, 2
        // with none adds 2.
        line.baseQuantity = line.quantity * (isNull(factor) ? 1.0 : sqlToReal(factor));
        history.baseQuantity += line.baseQuantity;
        history.total += line.total;
        history.lines.append(std::move(line));
    }
    // The rounded lines add up to the digits they carry.
    history.total = money::roundedTo(history.total, places);
    return history;
}

const TradeQuery salesQuery{
    .lines = QStringLiteral("order_items"),
    .documents = QStringLiteral("orders"),
    .documentKey = QStringLiteral("order_id"),
    .dateColumn = QStringLiteral("created_at"),
    .priceColumn = QStringLiteral("price"),
};

// A purchase order's own date: its creation time here is when it was pulled.
const TradeQuery purchasesQuery{
    .lines = QStringLiteral("purchase_order_items"),
    .documents = QStringLiteral("purchase_orders"),
    .documentKey = QStringLiteral("purchase_order_id"),
    .dateColumn = QStringLiteral("date"),
    .priceColumn = QStringLiteral("unit_price"),
};

} // namespace

ProductHistoryRepository::ProductHistoryRepository(Database& db)
    : m_db(db) {}

ProductTradeHistory ProductHistoryRepository::selectSales(Session& session,
                                                          const QString& productId) {
    // Built on the first call and kept, as the text depends on constants alone.
    static const QString sql = tradeSql(salesQuery);
    return selectTrade(session, sql, productId);
}

ProductTradeHistory ProductHistoryRepository::selectPurchases(Session& session,
                                                              const QString& productId) {
    static const QString sql = tradeSql(purchasesQuery);
    return selectTrade(session, sql, productId);
}

QList<ProductCountLine> ProductHistoryRepository::selectStockCounts(Session& session,
                                                                    const QString& productId) {
    // A stock take's own date: its creation time here is when it was pulled.
    const QString sql = QStringLiteral("SELECT t.date AS date, l.system_quantity AS system, "
                                       "l.counted_quantity AS counted FROM stock_take_items l "
                                       "JOIN stock_takes t ON t.id = l.stock_take_id "
                                       "WHERE l.product_id = ? ORDER BY l.rowid LIMIT %1")
                            .arg(lineLimit);
    QList<ProductCountLine> lines;
    // Columns are read by their aliases here, so their order in the SELECT does not matter.
    for (const ResultRow& row : session.customSelect(sql, {productId})) {
        ProductCountLine line;
        line.date = row.dateTime(QStringLiteral("date"));
        line.systemQuantity = row.real(QStringLiteral("system"));
        line.countedQuantity = row.real(QStringLiteral("counted"));
        // Negative when less was counted than the system held: 8 counted against 10 gives -2.
        line.variance = line.countedQuantity - line.systemQuantity;
        lines.append(line);
    }
    return lines;
}

// This is no coroutine itself: its parameter is gone once the task is returned, so the job
// captures its own copy of the id. The two reads below do the same.
QCoro::Task<ProductTradeHistory> ProductHistoryRepository::sales(QString productId) {
    qCDebug(lcDb) << "product history: sales of" << productId;
    return m_db.run([productId](Session& s) { return selectSales(s, productId); });
}

QCoro::Task<ProductTradeHistory> ProductHistoryRepository::purchases(QString productId) {
    qCDebug(lcDb) << "product history: purchases of" << productId;
    return m_db.run([productId](Session& s) { return selectPurchases(s, productId); });
}

QCoro::Task<QList<ProductCountLine>> ProductHistoryRepository::stockCounts(QString productId) {
    qCDebug(lcDb) << "product history: stock counts of" << productId;
    return m_db.run([productId](Session& s) { return selectStockCounts(s, productId); });
}
