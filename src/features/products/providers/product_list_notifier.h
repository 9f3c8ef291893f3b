#pragma once

#include "core/db/tables/categories_table.h"
#include "core/db/tables/products_table.h"
#include "core/utils/keyed_row_list.h"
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

    // A further page may be asked for: the last one was not short, no load is
    // on its way and the last one did not fail.
    bool canLoadMore() const { return hasMore && !isLoading && !isLoadingMore && error.isEmpty(); }
};

// The product list's state and its actions. Every new search, sort or
// category choice starts a fresh load at once, even while another load runs;
// answers of a load that a fresh one replaced are dropped, so the list only
// holds rows of the current choice.
//
// The list follows the database as every keyed list does (KeyedRowList):
// after every committed write to `products` it reads again the window around
// the rows shown (setVisibleRows), a page either side, by the sort's key
// rather than by offset, and applies the difference row by row. Every edit
// of `state().products` is announced before and after, in the shape an item
// model needs; `changed()` follows every change of the state.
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
    void reload() { m_rows.reload(); }
    // The next page, unless a load runs or the last page was short.
    void loadMore() { m_rows.loadMore(); }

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
    void refresh() { m_rows.refresh(); }
    // The rows the view shows now; the window read again is these and a page
    // either side. Rows coming into view that a write made stale are read again.
    void setVisibleRows(int first, int last) { m_rows.setVisibleRows(first, last); }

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
    ProductPageQuery currentQuery() const;
    // The choices of `state`; the rows and load flags stay as they are.
    void setState(ProductListState state);
    // The shared list's load flags copied into the state.
    void syncFlags();

    // Null for a list over a reader.
    ProductRepository* m_repository;
    RowReader m_reader;
    ProductListState m_state;
    // The shared list's edits and flags, announced as this list's.
    RowListAnnouncer<ProductListNotifier, &ProductListNotifier::syncFlags> m_announcer{*this};
    KeyedRowList<Product> m_rows;
    // The query set whole (setQuery), if any.
    std::optional<ProductPageQuery> m_query;
};
