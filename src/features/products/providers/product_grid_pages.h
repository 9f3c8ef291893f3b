#pragma once

#include "features/products/providers/product_grids.h"

#include <QObject>

class ProductRepository;

// The products the edit grid loads: a fresh first page for the criteria the
// user set, then further pages as the view nears its end. Each page is read
// with the product list's page query and kept through the stock filter, so
// a page can add fewer rows than it read while the offset moves by the whole
// page. A page answered after a fresh load started is dropped, and a failed
// load ends its loading state with the error.
class ProductGridPages : public QObject {
    Q_OBJECT
public:
    struct Criteria {
        QString search{};
        std::optional<QString> categoryId{};
        StockFilter stock = StockFilter::all;
    };

    explicit ProductGridPages(ProductRepository& repository, QObject* parent = nullptr);

    // Drops every loaded row and reads the first page for `criteria`.
    void load(const Criteria& criteria);
    // The next page for the criteria of the last load; nothing unless more
    // rows may follow and no load is on its way.
    void loadMore();

    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    qint64 offset() const { return m_offset; }
    // The last load's failure; empty after a load that answered.
    QString error() const { return m_error; }

signals:
    // A fresh load started: the rows shown so far are gone.
    void cleared();
    // The kept products of a page, to append.
    void pageArrived(const QList<Product>& products);
    // A flag, the offset or the error changed.
    void changed();

private:
    void read(bool fresh);

    ProductRepository& m_repository;
    Criteria m_criteria;
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_hasMore = false;
    qint64 m_offset = 0;
    QString m_error;
    // Tells the answer of the current load from those of earlier ones.
    quint64 m_generation = 0;
};
