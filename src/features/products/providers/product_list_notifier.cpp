#include "features/products/providers/product_list_notifier.h"

#include "features/products/data/product_repository.h"
#include "features/products/providers/category_chips.h"

#include <QPointer>

ProductListNotifier::ProductListNotifier(ProductRepository& repository, QObject* parent)
    : QObject(parent)
    , m_repository(repository) {}

void ProductListNotifier::setSearch(const QString& text) {
    ProductListState next = m_state;
    next.search = text;
    setState(std::move(next));
    reload();
}

void ProductListNotifier::setSort(ProductSort sort) {
    ProductListState next = m_state;
    next.sort = sort;
    setState(std::move(next));
    reload();
}

void ProductListNotifier::selectCategory(const std::optional<QString>& id,
                                         const QList<Category>& categories) {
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
    QPointer<ProductListNotifier> self(this);
    // Awaited as a named task: g++ 12 destroys some temporaries of a co_await
    // expression twice.
    auto removal = m_repository.remove(id);
    co_await removal;
    if (!self)
        co_return;
    ProductListState next = m_state;
    next.products.removeIf([&id](const Product& p) { return p.id == id; });
    setState(std::move(next));
}

void ProductListNotifier::loadPage(bool reset) {
    if (!reset && (!m_state.hasMore || m_state.isLoading || m_state.isLoadingMore))
        return;
    ProductListState next = m_state;
    next.error.clear();
    if (reset) {
        ++m_generation;
        next.isLoading = true;
        next.products.clear();
        next.hasMore = true;
    } else {
        next.isLoadingMore = true;
    }
    const qint64 offset = reset ? 0 : m_state.products.size();
    setState(std::move(next));
    fetch(m_generation, offset);
}

QCoro::Task<void> ProductListNotifier::fetch(quint64 generation, qint64 offset) {
    QPointer<ProductListNotifier> self(this);
    const ProductPageQuery query{.offset = offset,
                                 .search = m_state.search.isEmpty() ? std::nullopt
                                                                    : std::optional(m_state.search),
                                 .categoryIds = m_state.categoryFilter,
                                 .sort = productSortName(m_state.sort)};
    QList<Product> rows;
    QString error;
    try {
        auto page = m_repository.getPage(query);
        rows = co_await page;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self || generation != m_generation)
        co_return;
    ProductListState next = m_state;
    next.isLoading = false;
    next.isLoadingMore = false;
    if (error.isEmpty()) {
        next.products.append(rows);
        next.hasMore = rows.size() >= ProductRepository::pageSize;
    } else {
        next.error = error;
    }
    setState(std::move(next));
}

void ProductListNotifier::setState(ProductListState state) {
    m_state = std::move(state);
    emit changed();
}
