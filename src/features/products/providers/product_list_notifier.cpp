#include "features/products/providers/product_list_notifier.h"

#include "core/db/database.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "core/utils/row_diff.h"
#include "features/products/data/product_repository.h"
#include "features/products/providers/category_chips.h"

#include <QPointer>
#include <QSet>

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
    , m_visibleLast(ProductRepository::pageSize - 1) {
    connect(&db, &Database::tablesChanged, this, [this](const QSet<QString>& tables) {
        if (!tables.contains(Product::table().actualTableName()))
            return;
        ++m_writes;
        // Before the first load there is nothing to read again.
        if (m_generation > 0)
            refresh();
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
    m_query->offset = 0;
    ProductListState next = m_state;
    next.search = query.search.value_or(QString());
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
    if (!m_repository)
        throw std::logic_error("ProductListNotifier: this list deletes nothing");
    auto removal = m_repository->remove(id);
    co_await removal;
    if (!self)
        co_return;
    if (m_loadedIds.contains(id)) {
        for (int row = int(m_state.products.size()) - 1; row >= 0; --row) {
            if (m_state.products[row].id == id) {
                removeRows(row, row);
                break;
            }
        }
    }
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

SqlValue ProductListNotifier::keyOf(const Product& product) const {
    return ProductRepository::sortKey(m_query ? m_query->sort : productSortName(m_state.sort),
                                      product);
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
        resetRows({}, m_writes);
    } else {
        next.isLoadingMore = true;
    }
    setState(std::move(next));
    fetch(m_generation, reset);
}

void ProductListNotifier::fetch(quint64 generation, bool reset) {
    // A further page starts at the last loaded row's key; the rows already
    // loaded with that key are read again and left out.
    ProductPageQuery query = currentQuery();
    qint64 limit = ProductRepository::pageSize;
    const QList<Product>& rows = m_state.products;
    QSet<QString> tied;
    ProductKeyRange range;
    if (!reset && !rows.isEmpty()) {
        const SqlValue last = keyOf(rows.last());
        range.from = last;
        for (qsizetype i = rows.size() - 1; i >= 0 && keyOf(rows[i]) == last; --i)
            tied.insert(rows[i].id);
        limit += tied.size();
    }
    const quint64 version = m_writes;
    const auto answered = [this, generation, limit, version, tied](const QList<Product>& fresh,
                                                                   const QString& error) {
        if (generation != m_generation)
            return;
        if (error.isEmpty()) {
            QList<Product> added;
            for (const Product& p : fresh)
                if (!tied.contains(p.id))
                    added.append(p);
            const int end = int(m_state.products.size());
            applyBlock(end, end - 1, added, version);
        }
        ProductListState next = m_state;
        next.isLoading = false;
        next.isLoadingMore = false;
        if (error.isEmpty())
            next.hasMore = fresh.size() >= limit;
        else
            next.error = error;
        setState(std::move(next));
        afterLoad();
    };
    bindTask(
        this, m_reader(query, range, limit),
        [answered](const QList<Product>& rows) { answered(rows, {}); },
        [answered](const QString& error) { answered({}, error); });
}

void ProductListNotifier::setVisibleRows(int first, int last) {
    m_visibleFirst = std::max(0, first);
    m_visibleLast = std::max(m_visibleFirst, last);
    if (anyStale(m_visibleFirst, m_visibleLast))
        refresh();
}

bool ProductListNotifier::anyStale(int first, int last) const {
    const int end = std::min(last, int(m_readAt.size()) - 1);
    for (int row = first; row <= end; ++row)
        if (m_readAt[row] < m_writes)
            return true;
    return false;
}

void ProductListNotifier::refresh() {
    if (m_state.isRefreshing || m_state.isLoading || m_state.isLoadingMore) {
        m_refreshWanted = true;
        return;
    }
    m_refreshWanted = false;
    const QList<Product>& rows = m_state.products;
    const int count = int(rows.size());
    const int page = ProductRepository::pageSize;
    const int first = std::clamp(m_visibleFirst - page, 0, std::max(0, count - 1));
    const int last = std::clamp(m_visibleLast + page, first - 1, count - 1);
    Window window;
    window.generation = m_generation;
    window.version = m_writes;
    window.firstRow = first;
    window.lastRow = last;
    const ProductPageQuery query = currentQuery();
    ProductKeyRange range;
    if (first > 0) {
        window.firstId = rows[first].id;
        window.firstKey = range.from = keyOf(rows[first]);
    }
    std::optional<qint64> limit;
    if (last < count - 1) {
        window.lastId = rows[last].id;
        window.lastKey = range.to = keyOf(rows[last]);
    } else {
        // At the end of the loaded rows the window keeps its size; rows a
        // write put before its end push the last ones on to the next page.
        window.limit = std::max(last - first + 1, page);
        limit = window.limit;
    }
    ProductListState refreshing = m_state;
    refreshing.isRefreshing = true;
    setState(std::move(refreshing));
    bindTask(
        this, m_reader(query, range, limit),
        [this, window](const QList<Product>& fresh) { windowRead(window, fresh); },
        [this](const QString& error) {
            qCWarning(lcDb).noquote() << "ProductListNotifier: re-read failed:" << error;
            ProductListState next = m_state;
            next.isRefreshing = false;
            setState(std::move(next));
            afterLoad();
        });
}

void ProductListNotifier::windowRead(const Window& window, const QList<Product>& fresh) {
    const bool current = window.generation == m_generation;
    const QList<Product>& rows = m_state.products;
    const int count = int(rows.size());
    // The window's edges found again (a delete may have moved them), widened
    // to every loaded row with the same key as an edge: the bounds include them.
    const auto find = [&](const QString& id, int at) {
        if (at < count && rows[at].id == id)
            return at;
        for (int row = 0; row < count; ++row)
            if (rows[row].id == id)
                return row;
        return -1;
    };
    int first = window.firstId ? find(*window.firstId, window.firstRow) : 0;
    int last = window.lastId ? find(*window.lastId, window.lastRow) : count - 1;
    const bool found = first >= 0 && (!window.lastId || last >= first);
    if (current && found) {
        while (window.firstKey && first > 0 && keyOf(rows[first - 1]) == *window.firstKey)
            --first;
        while (window.lastKey && last + 1 < count && keyOf(rows[last + 1]) == *window.lastKey)
            ++last;
        applyBlock(first, last, fresh, window.version);
    }
    ProductListState next = m_state;
    next.isRefreshing = false;
    if (current && found && !window.lastId)
        next.hasMore = fresh.size() >= window.limit;
    if (current)
        next.error.clear();
    // An edge deleted meanwhile: the window is read again around where it is now.
    if (current && !found)
        m_refreshWanted = true;
    setState(std::move(next));
    afterLoad();
}

void ProductListNotifier::afterLoad() {
    if (m_refreshWanted || anyStale(m_visibleFirst, m_visibleLast)) {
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

void ProductListNotifier::resetRows(QList<Product> rows, quint64 version) {
    emit rowsAboutToBeReset();
    m_state.products = std::move(rows);
    m_readAt = QList<quint64>(m_state.products.size(), version);
    m_loadedIds.clear();
    for (const Product& p : m_state.products)
        m_loadedIds.insert(p.id);
    emit rowsReset();
}

void ProductListNotifier::insertRows(int at, const QList<Product>& rows, quint64 version) {
    if (rows.isEmpty())
        return;
    emit rowsAboutToBeInserted(at, at + int(rows.size()) - 1);
    if (at == m_state.products.size()) {
        m_state.products.append(rows);
    } else {
        m_state.products.insert(at, rows.size(), Product());
        std::copy(rows.cbegin(), rows.cend(), m_state.products.begin() + at);
    }
    for (const Product& p : rows)
        m_loadedIds.insert(p.id);
    m_readAt.insert(at, rows.size(), version);
    emit rowsInserted();
}

void ProductListNotifier::removeRows(int first, int last) {
    emit rowsAboutToBeRemoved(first, last);
    for (int row = first; row <= last; ++row)
        m_loadedIds.remove(m_state.products[row].id);
    m_state.products.remove(first, last - first + 1);
    m_readAt.remove(first, last - first + 1);
    emit rowsRemoved();
}

void ProductListNotifier::updateRows(int first, const QList<Product>& rows, quint64 version) {
    for (qsizetype i = 0; i < rows.size(); ++i) {
        m_state.products[first + i] = rows[i];
        m_readAt[first + i] = version;
    }
    emit rowsUpdated(first, first + int(rows.size()) - 1);
}

void ProductListNotifier::applyBlock(int first, int last, const QList<Product>& fresh,
                                     quint64 version) {
    // A fresh row also held outside the block is a stale copy (a write moved
    // it); it leaves before the block takes the fresh one.
    QSet<QString> blockIds;
    for (int row = first; row <= last; ++row)
        blockIds.insert(m_state.products[row].id);
    for (const Product& p : fresh) {
        if (!m_loadedIds.contains(p.id) || blockIds.contains(p.id))
            continue;
        const int at = int(std::find_if(m_state.products.cbegin(), m_state.products.cend(),
                                        [&](const Product& row) { return row.id == p.id; }) -
                           m_state.products.cbegin());
        removeRows(at, at);
        if (at < first) {
            --first;
            --last;
        }
    }
    struct Edits {
        ProductListNotifier& list;
        quint64 version;
        void remove(int from, int to) { list.removeRows(from, to); }
        void insert(int at, const QList<Product>& rows) { list.insertRows(at, rows, version); }
        void update(int from, const QList<Product>& rows) { list.updateRows(from, rows, version); }
    } edits{*this, version};
    applyRowDiff(
        m_state.products, first, last - first + 1, fresh, [](const Product& p) { return p.id; },
        edits);
    // Rows that stayed as they were are as fresh as the others.
    for (qsizetype row = first; row < first + fresh.size(); ++row)
        m_readAt[row] = version;
}
