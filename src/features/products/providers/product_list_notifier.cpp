/*
 * Keeps a product list loaded for a changing search, sort and category choice. Each choice method
 * copies the state, alters the copy, stores it through setState and then reloads, in that order,
 * because the rows are read through currentQuery(), which looks at the stored state. The keyed row
 * list edits the products inside that state in place and reports its load flags through syncFlags.
 * A query set whole takes the place of the state's choices in both the reads and the sort key.
 */
#include "features/products/providers/product_list_notifier.h"

#include "core/db/database.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "core/utils/row_diff.h"
#include "features/products/data/product_repository.h"
#include "features/products/providers/category_chips.h"

#include <QPointer>
#include <QSet>

// The lambda holds a reference to the repository, which must therefore outlive this list. The
// delegated constructor sets m_repository to null, so it is filled in afterwards, and that is what
// allows deleteProduct.
ProductListNotifier::ProductListNotifier(ProductRepository& repository, Database& db,
                                         QObject* parent)
    : ProductListNotifier(
          [&repository](ProductPageQuery query, ProductKeyRange range,
                        std::optional<qint64> count) {
              return repository.getRows(std::move(query), range, count);
          },
          db, parent) {
    m_repository = &repository;
}

ProductListNotifier::ProductListNotifier(RowReader reader, Database& db, QObject* parent)
    : QObject(parent)
    , m_repository(nullptr)
    , m_reader(std::move(reader))
    , m_rows(
          this, m_state.products, m_announcer,
          [this](RowKeyRange range, std::optional<qint64> count) {
              // Built anew for each read, so a reload picks up the choice just stored.
              return m_reader(currentQuery(), range, count);
          },
          [this](const Product& product) {
              // The key must come from the same sort the query uses, or the key ranges would not
              // match the order of the rows read.
              return ProductRepository::sortKey(
                  m_query ? m_query->sort : productSortName(m_state.sort), product);
          },
          [](const Product& product) { return product.id; }, ProductRepository::pageSize) {
    connect(&db, &Database::tablesChanged, this, [this](const QSet<QString>& tables) {
        if (tables.contains(Product::table().actualTableName()))
            m_rows.noteWrite();
    });
}

void ProductListNotifier::setSearch(const QString& text) {
    ProductListState next = m_state;
    next.search = text;
    setState(std::move(next));
    reload();
}

void ProductListNotifier::setFilter(const QString& search,
                                    const std::optional<QStringList>& categoryIds) {
    ProductListState next = m_state;
    next.search = search;
    next.categoryFilter = categoryIds;
    setState(std::move(next));
    reload();
}

void ProductListNotifier::setSort(ProductSort sort) {
    ProductListState next = m_state;
    next.sort = sort;
    setState(std::move(next));
    reload();
}

void ProductListNotifier::setQuery(const ProductPageQuery& query) {
    m_query = query;
    // Pages are found by key range, so an offset carried in by the caller is dropped.
    m_query->offset = 0;
    ProductListState next = m_state;
    next.search = query.search.value_or(QString());
    setState(std::move(next));
    reload();
}

void ProductListNotifier::selectCategory(const std::optional<QString>& id,
                                         const QList<Category>& categories) {
    // With "c1" chosen, passing "c1" again gives none, which also empties the category filter.
    const std::optional<QString> chosen = id == m_state.selectedCategoryId ? std::nullopt : id;
    ProductListState next = m_state;
    next.selectedCategoryId = chosen;
    next.selectedSubCategoryId.reset();
    next.categoryFilter =
        chosen ? std::optional(subtreeOf(*chosen, categories)) : std::optional<QStringList>();
    setState(std::move(next));
    reload();
}

void ProductListNotifier::selectSubCategory(const std::optional<QString>& id,
                                            const QList<Category>& categories) {
    // Clearing the child falls back to the top-level subtree; with no top-level choice either, the
    // filter stays as it was.
    const std::optional<QString> chosen = id == m_state.selectedSubCategoryId ? std::nullopt : id;
    ProductListState next = m_state;
    next.selectedSubCategoryId = chosen;
    if (chosen)
        next.categoryFilter = QStringList{*chosen};
    else if (m_state.selectedCategoryId)
        next.categoryFilter = subtreeOf(*m_state.selectedCategoryId, categories);
    setState(std::move(next));
    reload();
}

QCoro::Task<void> ProductListNotifier::deleteProduct(QString id) {
    // The list may be destroyed while the delete is awaited, so no member is touched afterwards
    // until this pointer is checked. A failed delete throws out of the co_await, before the row is
    // removed.
    QPointer<ProductListNotifier> self(this);
    if (!m_repository)
        throw std::logic_error("ProductListNotifier: this list deletes nothing");
    auto removal = m_repository->remove(id);
    co_await removal;
    if (!self)
        co_return;
    m_rows.removeLoaded(id);
    emit changed();
}

ProductPageQuery ProductListNotifier::currentQuery() const {
    if (m_query)
        return *m_query;
    ProductPageQuery query;
    if (!m_state.search.isEmpty())
        query.search = m_state.search;
    query.categoryIds = m_state.categoryFilter;
    query.sort = productSortName(m_state.sort);
    return query;
}

// The caller's copy of the products is overwritten with the current rows, so only the choices in
// `state` take effect.
void ProductListNotifier::setState(ProductListState state) {
    // The rows are edited in place (announced row by row); the rest is replaced.
    state.products = std::move(m_state.products);
    m_state = std::move(state);
    emit changed();
}

void ProductListNotifier::syncFlags() {
    const RowListFlags& flags = m_rows.flags();
    m_state.isLoading = flags.isLoading;
    m_state.isLoadingMore = flags.isLoadingMore;
    m_state.isRefreshing = flags.isRefreshing;
    m_state.hasMore = flags.hasMore;
    m_state.error = flags.error;
    emit changed();
}
