#pragma once

#include "core/db/tables/categories_table.h"

#include <QObject>

#include <memory>

class ProductRepository;
template <class T> class Watch;

// The live list of active categories by name that the product screens offer;
// empty until the first read has answered.
class ProductCategoryListProvider : public QObject {
    Q_OBJECT

public:
    explicit ProductCategoryListProvider(ProductRepository& repository, QObject* parent = nullptr);
    ~ProductCategoryListProvider() override;

    const QList<Category>& state() const { return m_state; }

signals:
    void changed();

private:
    std::unique_ptr<Watch<QList<Category>>> m_watch;
    QList<Category> m_state;
};
