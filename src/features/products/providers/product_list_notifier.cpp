#include "features/products/providers/product_list_notifier.h"

#include "core/db/database.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "core/utils/row_edits.h"
#include "features/products/data/product_repository.h"
#include "features/products/providers/category_chips.h"

#include <QPointer>
#include <QSet>

ProductListNotifier::ProductListNotifier(ProductRepository& repository, Database& db,
                                         QObject* parent)
    : QObject(parent)
    , m_repository(repository) {
    connect(&db, &Database::tablesChanged, this, [this](const QSet<QString>& tables) {
        // Before the first load there is nothing to read again.
        if (m_generation > 0 && tables.contains(Product::table().actualTableName()))
            refresh();
    });
}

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
    for (int row = int(m_state.products.size()) - 1; row >= 0; --row) {
        if (m_state.products[row].id == id)
            removeRows(row, row);
    }
    emit changed();
}

ProductPageQuery ProductListNotifier::currentQuery(qint64 offset) const {
    return ProductPageQuery{.offset = offset,
                            .search = m_state.search.isEmpty() ? std::nullopt
                                                               : std::optional(m_state.search),
                            .categoryIds = m_state.categoryFilter,
                            .sort = productSortName(m_state.sort)};
}

void ProductListNotifier::loadPage(bool reset) {
    if (!reset && m_state.isRefreshing) {
        m_moreWanted = true;
        return;
    }
    if (!reset && (!m_state.hasMore || m_state.isLoading || m_state.isLoadingMore))
        return;
    ProductListState next = m_state;
    next.error.clear();
    if (reset) {
        ++m_generation;
        next.isLoading = true;
        next.hasMore = true;
        resetRows({});
    } else {
        next.isLoadingMore = true;
    }
    const qint64 offset = reset ? 0 : m_state.products.size();
    setState(std::move(next));
    fetch(m_generation, offset);
}

void ProductListNotifier::fetch(quint64 generation, qint64 offset) {
    const auto answered = [this, generation](const QList<Product>& rows, const QString& error) {
        if (generation != m_generation)
            return;
        // Rows first: a copy of the state taken before would share them and
        // make the append copy every loaded row.
        if (error.isEmpty())
            appendRows(rows);
        ProductListState next = m_state;
        next.isLoading = false;
        next.isLoadingMore = false;
        if (error.isEmpty())
            next.hasMore = rows.size() >= ProductRepository::pageSize;
        else
            next.error = error;
        setState(std::move(next));
        afterLoad();
    };
    bindTask(
        this, m_repository.getPage(currentQuery(offset)),
        [answered](const QList<Product>& rows) { answered(rows, {}); },
        [answered](const QString& error) { answered({}, error); });
}

void ProductListNotifier::refresh() {
    if (m_state.isRefreshing || m_state.isLoading || m_state.isLoadingMore) {
        m_refreshWanted = true;
        return;
    }
    m_refreshWanted = false;
    ProductListState refreshing = m_state;
    refreshing.isRefreshing = true;
    setState(std::move(refreshing));
    const quint64 generation = m_generation;
    const qint64 count =
        std::max<qint64>(m_state.products.size(), qint64(ProductRepository::pageSize));
    bindTask(
        this, m_repository.getRows(currentQuery(0), count),
        [this, generation, count](QList<Product> rows) {
            const bool current = generation == m_generation;
            const bool full = rows.size() >= count;
            if (current)
                applyRows(std::move(rows));
            ProductListState next = m_state;
            next.isRefreshing = false;
            if (current) {
                next.hasMore = full;
                next.error.clear();
            }
            setState(std::move(next));
            afterLoad();
        },
        [this](const QString& error) {
            qCWarning(lcDb).noquote() << "ProductListNotifier: re-read failed:" << error;
            ProductListState next = m_state;
            next.isRefreshing = false;
            setState(std::move(next));
            afterLoad();
        });
}

void ProductListNotifier::afterLoad() {
    if (m_refreshWanted) {
        refresh();
    } else if (m_moreWanted && !m_state.isRefreshing) {
        m_moreWanted = false;
        loadMore();
    }
}

void ProductListNotifier::setState(ProductListState state) {
    // The rows are edited in place (announced row by row); the rest is replaced.
    state.products = std::move(m_state.products);
    m_state = std::move(state);
    emit changed();
}

void ProductListNotifier::resetRows(QList<Product> rows) {
    emit rowsAboutToBeReset();
    m_state.products = std::move(rows);
    emit rowsReset();
}

void ProductListNotifier::appendRows(const QList<Product>& rows) {
    if (rows.isEmpty())
        return;
    const int first = int(m_state.products.size());
    emit rowsAboutToBeInserted(first, first + int(rows.size()) - 1);
    m_state.products.append(rows);
    emit rowsInserted();
}

void ProductListNotifier::removeRows(int first, int last) {
    emit rowsAboutToBeRemoved(first, last);
    m_state.products.remove(first, last - first + 1);
    emit rowsRemoved();
}

void ProductListNotifier::applyRows(QList<Product> fresh) {
    applyRowEdits(m_state.products, std::move(fresh),
                  RowEditSignals{
                      .aboutToReset = [this] { emit rowsAboutToBeReset(); },
                      .reset = [this] { emit rowsReset(); },
                      .aboutToRemove = [this](int first,
                                              int last) { emit rowsAboutToBeRemoved(first, last); },
                      .removed = [this] { emit rowsRemoved(); },
                      .aboutToInsert =
                          [this](int first, int last) { emit rowsAboutToBeInserted(first, last); },
                      .inserted = [this] { emit rowsInserted(); },
                      .updated = [this](int first, int last) { emit rowsUpdated(first, last); },
                  });
}
