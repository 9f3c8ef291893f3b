/*
 * Changes stock quantities in the local database as sales are taken back, refused or made to stand
 * again. Every change ends in move(), which does its checks before its first write. takeBack()
 * first asks whether the sale's refusal already returned the goods, while putBackSale() and
 * takeSaleAgain() share one calculation and differ only in sign. That calculation can move several
 * goods in turn, so a throw on a later one leaves the earlier ones written unless the caller's
 * transaction rolls back.
 */
#include "core/data/stock_moves.h"

#include "core/data/product_stock.h"
#include "core/db/app_database.h"
#include "core/utils/stock_units.h"

namespace stockMoves {

void move(Session& s, const QString& productId, const std::optional<QString>& variantId,
          double units, const QDateTime& now) {
    stockUnits::requireInRange(units);
    const SqlValue type =
        s.scalar(QStringLiteral("SELECT product_type FROM products WHERE id = ?"), {productId});
    if (isNull(type) || !holdsStock(sqlToText(type)))
        return;
    const QString products = QStringLiteral("products");
    const QString variants = QStringLiteral("product_variants");
    // Set only when the variant's row is found with a quantity; it then also serves as the flag
    // that the move lands on the variant.
    std::optional<double> variantHeld;
    if (variantId && !variantId->isEmpty()) {
        const SqlValue held = s.scalar(
            QStringLiteral("SELECT quantity FROM product_variants WHERE id = ?"), {*variantId});
        if (!isNull(held))
            variantHeld = sqlToReal(held);
    }
    const QString& table = variantHeld ? variants : products;
    const QString rowId = variantHeld ? *variantId : productId;
    const double held =
        variantHeld
            ? *variantHeld
            : sqlToReal(s.scalar(QStringLiteral("SELECT quantity FROM products WHERE id = ?"),
                                 {productId}));
    stockUnits::requireInRange(held + units);
    const QString thousandths = stockUnits::sqlThousandths(QStringLiteral("quantity"));
    // The sum is made in whole thousandths, so 0.1 + 0.2 is 100 + 200 = 300, stored as 0.3 without
    // binary drift.
    s.customUpdate(QStringLiteral("UPDATE %1 SET quantity = %2 WHERE id = ?2")
                       .arg(table, stockUnits::sqlFromThousandths(thousandths + " + ?1")),
                   {stockUnits::thousandths(units), rowId}, {table});
    // Must follow the update above, since the product's quantity is derived from its variants'.
    if (variantHeld)
        settleProductStock(s, productId);
    s.customUpdate(QStringLiteral("UPDATE products SET synced = 0, updated_at = ?1 WHERE id = ?2"),
                   {toSql(now), productId}, {products});
}

bool refusalPutBack(Session& s, const QString& saleId) {
    // A sale with no row here answers false, so takeBack() moves its units.
    return sqlToInteger(
               s.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM orders WHERE id = ?1 AND "
                                       "COALESCE(server_id, '') = '' AND refusal IS NOT NULL AND "
                                       "order_status <> 'cancelled')"),
                        {saleId})) != 0;
}

void takeBack(Session& s, const QString& saleId, const QString& productId,
              const std::optional<QString>& variantId, double units, const QDateTime& now) {
    if (!refusalPutBack(s, saleId))
        move(s, productId, variantId, units, now);
}

namespace {

// Moves what the sale `orderId` holds out of stock, `sign` times (1 into
// stock). Per goods, in the order the sale first named them: what its lines
// took (a line's quantity times its unit's factor), less what its take-backs
// put back and still hold: each refund's lines (its creation moved them in;
// its deletion takes them out again) and each approved return's (a draft
// moved nothing, a reversal took them out again).
void moveWhatTheSaleHolds(Session& s, const QString& orderId, double sign, const QDateTime& now) {
    // Two boxes of 12 sold are 24 units; one box refunded (12) and 5 units returned leave 7. ABS
    // counts a refund's lines whatever their sign, and IS matches goods without a variant, where =
    // on two NULLs would find nothing to subtract.
    const QList<ResultRow> goods = s.customSelect(
        QStringLiteral(
            "WITH sold AS (SELECT product_id, variant_id, MIN(rowid) AS first, "
            "TOTAL(quantity * COALESCE(conversion_factor, 1)) AS units FROM order_items "
            "WHERE order_id = ?1 AND quantity > 0 GROUP BY product_id, variant_id), "
            "back AS (SELECT product_id, variant_id, "
            "ABS(quantity) * COALESCE(conversion_factor, 1) AS units FROM order_items "
            "WHERE order_id IN (SELECT id FROM orders WHERE customer_id = ?2) "
            "UNION ALL SELECT i.product_id, i.variant_id, i.quantity FROM sales_return_items i "
            "JOIN sales_returns r ON r.id = i.sales_return_id "
            "WHERE r.order_id = ?1 AND r.status = 'approved') "
            "SELECT s.product_id, s.variant_id, s.units - (SELECT TOTAL(b.units) FROM back b "
            "WHERE b.product_id = s.product_id AND b.variant_id IS s.variant_id) AS units "
            "FROM sold s ORDER BY s.first"),
        {orderId, QStringLiteral("refund:") + orderId});
    for (const ResultRow& line : goods) {
        const double units = line.real(QStringLiteral("units"));
        // Tested before the sign is applied, so goods taken back whole, or beyond what was sold,
        // are skipped in both directions.
        if (stockUnits::thousandths(units) > 0)
            move(s, line.text(QStringLiteral("product_id")),
                 line.textOrNull(QStringLiteral("variant_id")), sign * units, now);
    }
}

} // namespace

// Nothing here records that the goods were moved: a second call would move them again.
void putBackSale(Session& s, const QString& orderId, const QDateTime& now) {
    moveWhatTheSaleHolds(s, orderId, 1.0, now);
}

// If 3 of a refused sale's 10 units were taken back meanwhile, this takes out 7, the same stock as
// a sale of 10 with 3 returned.
void takeSaleAgain(Session& s, const QString& orderId, const QDateTime& now) {
    moveWhatTheSaleHolds(s, orderId, -1.0, now);
}

} // namespace stockMoves
