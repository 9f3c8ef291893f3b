/*
 * Derives a product's quantity from its active variants and tells which product types carry stock.
 */
#include "core/data/product_stock.h"

#include "core/db/session.h"
#include "core/db/tables/products_table.h"

std::optional<double> settleProductStock(Session& s, const QString& productId) {
    // TOTAL gives 0.0 where SUM would give NULL, so the figure is a real number even with nothing
    // to add.
    const auto sum = s.customSelect(QStringLiteral("SELECT COUNT(*), TOTAL(quantity) FROM "
                                                   "product_variants WHERE product_id = ? AND "
                                                   "active = 1"),
                                    {productId});
    const QList<SqlValue>& figures = sum.front().values();
    // Tells a product without active variants, whose own quantity is left alone, from one whose
    // variants add up to 0.
    if (sqlToInteger(figures[0]) == 0)
        return std::nullopt;
    const double total = sqlToReal(figures[1]);
    ProductsCompanion stock;
    stock.quantity = total;
    s.update(Product::table(), stock, QStringLiteral("id = ?"), {productId});
    return total;
}

bool holdsStock(const QString& productType) {
    return productType != QLatin1String("service");
}
