#pragma once

#include "core/db/tables/products_table.h"

#include <QObject>

#include <memory>
#include <optional>

class ProductRepository;
template <class T> class Watch;

// The live list of active products by name, for pickers that show every
// product at once. With a category filter it lists that category's products
// (the search is then ignored); otherwise the products matching the search,
// variants included. Both start empty, so it starts with every product.
class ProductListProvider : public QObject {
    Q_OBJECT

public:
    explicit ProductListProvider(ProductRepository& repository, QObject* parent = nullptr);
    ~ProductListProvider() override;

    const QList<Product>& state() const { return m_state; }

    QString search() const { return m_search; }
    void setSearch(const QString& search);
    std::optional<QString> categoryFilter() const { return m_categoryFilter; }
    void setCategoryFilter(const std::optional<QString>& categoryId);

signals:
    void changed();

private:
    void rewatch();

    ProductRepository& m_repository;
    QString m_search;
    std::optional<QString> m_categoryFilter;
    std::unique_ptr<Watch<QList<Product>>> m_watch;
    QList<Product> m_state;
};
