/*
 * Answers the catalogue reads of selling and purchasing without writing. Product lists are not
 * built here: a ProductLookupQuery becomes a product page query, and ProductRepository::rowsQuery
 * makes the SQL of it, so pages, key windows and counts follow the same conditions. A code is
 * looked up among the products first and then among the active variants.
 */
#include "features/products/data/product_lookup.h"

#include "features/products/data/product_repository.h"

ProductLookup::ProductLookup(AppDatabase& db)
    : m_db(db) {}

QCoro::Task<QList<Product>> ProductLookup::getPage(ProductLookupQuery query, qint64 offset,
                                                   qint64 limit) {
    return m_db.run([query, offset, limit](Session& s) {
        return s.select(Product::table(),
                        ProductRepository::rowsQuery(s, query.pageQuery(offset), limit));
    });
}

// The window is placed by its name bounds, so the page query keeps offset 0.
QCoro::Task<QList<Product>> ProductLookup::getRows(ProductLookupQuery query, ProductKeyRange range,
                                                   std::optional<qint64> count) {
    return m_db.run([query, range, count](Session& s) {
        return s.select(Product::table(),
                        ProductRepository::rowsQuery(s, query.pageQuery(), count, range));
    });
}

QCoro::Task<qint64> ProductLookup::count(ProductLookupQuery query) {
    return m_db.run([query](Session& s) { return countProducts(s, query); });
}

// Takes just the condition and its arguments from the query. Neither a limit nor a range is
// passed, so the condition covers the whole list, not the rows of one page.
qint64 ProductLookup::countProducts(Session& session, const ProductLookupQuery& query) {
    const Query rows = ProductRepository::rowsQuery(session, query.pageQuery(), std::nullopt);
    return session.count(Product::table(), rows.where, rows.args);
}

QCoro::Task<QList<Category>> ProductLookup::categories() {
    return m_db.select(Category::table(), {.where = QStringLiteral("active = 1"),
                                           .orderBy = QStringLiteral("name ASC")});
}

QCoro::Task<QList<ProductVariant>> ProductLookup::getVariantsByProduct(QString productId) {
    return m_db.select(ProductVariant::table(),
                       {.where = QStringLiteral("product_id = ? AND active = 1"),
                        .args = {productId},
                        .orderBy = QStringLiteral("sort_order ASC, name ASC")});
}

QCoro::Task<std::optional<Product>> ProductLookup::findByCode(QString code) {
    return m_db.run([code](Session& s) { return selectByCode(s, code); });
}

std::optional<Product> ProductLookup::selectByCode(Session& session, const QString& code) {
    if (code.isEmpty())
        return std::nullopt;
    // Product codes first, whatever the product's state.
    const auto products = session.select(
        Product::table(), {.where = QStringLiteral("code = ?"), .args = {code}, .limit = 1});
    if (!products.isEmpty())
        return products.front();
    // ?1 stands for the code in both comparisons, so one argument is enough.
    const SqlValue productId =
        session.scalar(QStringLiteral("SELECT product_id FROM product_variants "
                                      "WHERE active = 1 AND (code = ?1 OR barcode = ?1) LIMIT 1"),
                       {code});
    if (isNull(productId))
        return std::nullopt;
    // The variant must be active, its product need not be.
    return session.selectSingle(Product::table(),
                                {.where = QStringLiteral("id = ?"), .args = {productId}});
}
