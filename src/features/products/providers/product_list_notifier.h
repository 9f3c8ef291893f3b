#pragma once

#include "core/db/tables/categories_table.h"
#include "core/db/tables/products_table.h"
#include "features/products/data/product_inputs.h"
#include "features/products/data/product_sort.h"

#include <QObject>
#include <QSet>

#include <functional>

#include <qcoro/qcorotask.h>

#include <optional>

class Database;
class ProductRepository;

// What the product list shows: the products loaded so far, page by page, and
// the search, sort and category choice they were loaded with.
struct ProductListState {
    QList<Product> products;
    // The first page of a fresh load is on its way.
    bool isLoading = false;
    // A further page is on its way.
    bool isLoadingMore = false;
    // The loaded rows are being read again after a write.
    bool isRefreshing = false;
    // False once a page came back short.
    bool hasMore = true;
    ProductSort sort = ProductSort::nameAsc;
    // Used as typed; empty means no search.
    QString search;
    std::optional<QString> selectedCategoryId;
    std::optional<QString> selectedSubCategoryId;
    // Local category ids the products must be in; none: every category.
    std::optional<QStringList> categoryFilter;
    // The message of the last failed load; empty after a good one.
    QString error;
};

// The product list's state and its actions. Every new search, sort or
// category choice starts a fresh load at once, even while another load runs;
// answers of a load that a fresh one replaced are dropped, so the list only
// holds rows of the current choice.
//
// The list follows the database: after every committed write to `products`
// it reads again the window around the rows shown (setVisibleRows), a page
// either side, by the sort's key rather than by offset, and applies the
// difference row by row, so rows that stay are not touched and the cost does
// not grow with the rows loaded. Loaded rows outside the window are stale
// until they come into view, which reads their window again. Further pages
// are read by key after the last loaded row, so rows that a write moved in
// before them are not read twice. Every edit of `state().products` is
// announced before and after, in the shape an item model needs; `changed()`
// follows every change of the state.
class ProductListNotifier : public QObject {
    Q_OBJECT

public:
    // Reads up to `count` rows of the query within the key range (none: all).
    using RowReader = std::function<QCoro::Task<QList<Product>>(
        ProductPageQuery query, ProductKeyRange range, std::optional<qint64> count)>;

    ProductListNotifier(ProductRepository& repository, Database& db, QObject* parent = nullptr);
    // A list over rows that `reader` reads (the point of sale's products); it
    // deletes nothing.
    ProductListNotifier(RowReader reader, Database& db, QObject* parent = nullptr);

    const ProductListState& state() const { return m_state; }

    // A fresh load from the first row.
    void reload() { loadPage(true); }
    // The next page, unless a load runs or the last page was short.
    void loadMore() { loadPage(false); }

    void setSearch(const QString& text);
    // A search and a category filter chosen elsewhere, at once: one fresh load.
    void setFilter(const QString& search, const std::optional<QStringList>& categoryIds);
    void setSort(ProductSort sort);
    // A query chosen whole by the list's owner (the stock lists: a search, a
    // stock order, a bound on the quantity): one fresh load. From then on the
    // state's search, sort and categories play no part.
    void setQuery(const ProductPageQuery& query);
    // A top-level chip: choosing the chosen one again, or none ("All"), clears
    // the choice; a category stands for its whole subtree.
    void selectCategory(const std::optional<QString>& id, const QList<Category>& categories);
    // A chip of the chosen top-level category's children: a child stands for
    // itself alone; clearing it goes back to the top-level subtree.
    void selectSubCategory(const std::optional<QString>& id, const QList<Category>& categories);

    // Deletes the product and takes it out of the loaded rows; the error of a
    // failed delete reaches the caller and the rows stay.
    QCoro::Task<void> deleteProduct(QString id);

    // Reads again the window around the rows shown (at least a page); done by
    // itself after every committed write to `products`. Waits for a load on
    // its way.
    void refresh();
    // The rows the view shows now; the window read again is these and a page
    // either side. Rows coming into view that a write made stale are read again.
    void setVisibleRows(int first, int last);

signals:
    void changed();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted();
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved();
    // Rows whose values changed in place.
    void rowsUpdated(int first, int last);
    void rowsAboutToBeReset();
    void rowsReset();

private:
    // A window read again: where it stood when asked for.
    struct Window {
        quint64 generation = 0;
        // What the rows were read at: the count of writes seen by then.
        quint64 version = 0;
        // Where its edges stood.
        int firstRow = 0;
        int lastRow = 0;
        // The rows at its edges, none at the start (or end) of the loaded rows.
        std::optional<QString> firstId;
        std::optional<SqlValue> firstKey;
        std::optional<QString> lastId;
        std::optional<SqlValue> lastKey;
        // Rows read at most when the window reaches the last loaded row.
        qint64 limit = 0;
    };

    void loadPage(bool reset);
    void fetch(quint64 generation, bool reset);
    void afterLoad();
    ProductPageQuery currentQuery() const;
    SqlValue keyOf(const Product& product) const;
    bool anyStale(int first, int last) const;
    void windowRead(const Window& window, const QList<Product>& fresh);
    // The flags and choices of `state`; the rows stay as they are.
    void setState(ProductListState state);
    // Edits of the loaded rows, announced; rows put in are stamped `version`.
    void resetRows(QList<Product> rows, quint64 version);
    void insertRows(int at, const QList<Product>& rows, quint64 version);
    void removeRows(int first, int last);
    void updateRows(int first, const QList<Product>& rows, quint64 version);
    // Turns rows[first, last] into `fresh` row by row; copies of fresh rows
    // held elsewhere (stale, since moved by a write) leave first.
    void applyBlock(int first, int last, const QList<Product>& fresh, quint64 version);

    // Null for a list over a reader.
    ProductRepository* m_repository;
    RowReader m_reader;
    ProductListState m_state;
    // Beside each loaded row: the count of writes seen when it was read.
    QList<quint64> m_readAt;
    QSet<QString> m_loadedIds;
    // Committed writes to `products` seen so far.
    quint64 m_writes = 0;
    int m_visibleFirst = 0;
    int m_visibleLast = 0;
    // Counts fresh loads; an answer of an older one is dropped.
    quint64 m_generation = 0;
    // A write came while a load or a re-read was on its way.
    bool m_refreshWanted = false;
    // A further page was asked for during a re-read.
    bool m_moreWanted = false;
    // The query set whole (setQuery), if any.
    std::optional<ProductPageQuery> m_query;
};
