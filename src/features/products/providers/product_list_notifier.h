#pragma once

#include "core/db/tables/categories_table.h"
#include "core/db/tables/products_table.h"
#include "features/products/data/product_inputs.h"
#include "features/products/data/product_sort.h"

#include <QObject>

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
// it reads the loaded rows again (with the same search, sort and categories)
// and applies the difference row by row, so rows that stay are not touched.
// Every edit of `state().products` is announced before and after, in the
// shape an item model needs; `changed()` follows every change of the state.
class ProductListNotifier : public QObject {
    Q_OBJECT

public:
    ProductListNotifier(ProductRepository& repository, Database& db, QObject* parent = nullptr);

    const ProductListState& state() const { return m_state; }

    // A fresh load from the first row.
    void reload() { loadPage(true); }
    // The next page, unless a load runs or the last page was short.
    void loadMore() { loadPage(false); }

    void setSearch(const QString& text);
    void setSort(ProductSort sort);
    // A top-level chip: choosing the chosen one again, or none ("All"), clears
    // the choice; a category stands for its whole subtree.
    void selectCategory(const std::optional<QString>& id, const QList<Category>& categories);
    // A chip of the chosen top-level category's children: a child stands for
    // itself alone; clearing it goes back to the top-level subtree.
    void selectSubCategory(const std::optional<QString>& id, const QList<Category>& categories);

    // Deletes the product and takes it out of the loaded rows; the error of a
    // failed delete reaches the caller and the rows stay.
    QCoro::Task<void> deleteProduct(QString id);

    // Reads the loaded rows again (at least a page); done by itself after
    // every committed write to `products`. Waits for a load on its way.
    void refresh();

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
    void loadPage(bool reset);
    void fetch(quint64 generation, qint64 offset);
    void afterLoad();
    ProductPageQuery currentQuery(qint64 offset) const;
    // The flags and choices of `state`; the rows stay as they are.
    void setState(ProductListState state);
    void resetRows(QList<Product> rows);
    void appendRows(const QList<Product>& rows);
    void removeRows(int first, int last);
    // Turns the loaded rows into `fresh` by removals, insertions and updates
    // when the rows both hold keep their order, else by one reset.
    void applyRows(QList<Product> fresh);

    ProductRepository& m_repository;
    ProductListState m_state;
    // Counts fresh loads; an answer of an older one is dropped.
    quint64 m_generation = 0;
    // A write came while a load or a re-read was on its way.
    bool m_refreshWanted = false;
    // A further page was asked for during a re-read.
    bool m_moreWanted = false;
};
