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
    s.customUpdate(QStringLiteral("UPDATE %1 SET quantity = %2 WHERE id = ?2")
                       .arg(table, stockUnits::sqlFromThousandths(thousandths + " + ?1")),
                   {stockUnits::thousandths(units), rowId}, {table});
    if (variantHeld)
        settleProductStock(s, productId);
    s.customUpdate(QStringLiteral("UPDATE products SET synced = 0, updated_at = ?1 WHERE id = ?2"),
                   {toSql(now), productId}, {products});
}

namespace {

// Moves the units the lines of a sale took, `sign` times: 1 into stock.
void moveSaleLines(Session& s, const QString& orderId, double sign, const QDateTime& now) {
    for (const ResultRow& line :
         s.customSelect(QStringLiteral("SELECT product_id, variant_id, quantity * "
                                       "COALESCE(conversion_factor, 1) AS units FROM order_items "
                                       "WHERE order_id = ? AND quantity > 0 ORDER BY rowid"),
                        {orderId}))
        move(s, line.text(QStringLiteral("product_id")),
             line.textOrNull(QStringLiteral("variant_id")),
             sign * line.real(QStringLiteral("units")), now);
}

} // namespace

void putBackSale(Session& s, const QString& orderId, const QDateTime& now) {
    moveSaleLines(s, orderId, 1.0, now);
}

void takeSaleAgain(Session& s, const QString& orderId, const QDateTime& now) {
    moveSaleLines(s, orderId, -1.0, now);
}

} // namespace stockMoves
