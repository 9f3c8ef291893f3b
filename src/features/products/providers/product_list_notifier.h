#pragma once

#include "core/db/tables/categories_table.h"
#include "core/db/tables/products_table.h"
#include "features/products/data/product_sort.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

class ProductRepository;

// What the product list shows: the products loaded so far, page by page, and
// the search, sort and category choice they were loaded with.
struct ProductListState {
    QList<Product> products;
    // The first page of a fresh load is on its way.
    bool isLoading = false;
    // A further page is on its way.
    bool isLoadingMore = false;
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
class ProductListNotifier : public QObject {
    Q_OBJECT

public:
    explicit ProductListNotifier(ProductRepository& repository, QObject* parent = nullptr);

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

signals:
    void changed();

private:
    void loadPage(bool reset);
    QCoro::Task<void> fetch(quint64 generation, qint64 offset);
    void setState(ProductListState state);

    ProductRepository& m_repository;
    ProductListState m_state;
    // Counts fresh loads; an answer of an older one is dropped.
    quint64 m_generation = 0;
};
