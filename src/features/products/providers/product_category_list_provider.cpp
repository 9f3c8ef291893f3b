/*
 * Copies each result of the category watch into a plain list before signalling, so slots read the
 * new rows.
 */
#include "features/products/providers/product_category_list_provider.h"

#include "core/db/database.h"
#include "features/products/data/product_repository.h"

ProductCategoryListProvider::ProductCategoryListProvider(ProductRepository& repository,
                                                         QObject* parent)
    : QObject(parent)
    , m_watch(repository.watchCategories()) {
    connect(m_watch.get(), &WatchBase::changed, this, [this] {
        m_state = m_watch->value().value_or(QList<Category>());
        emit changed();
    });
}

// Defined here because deleting the watch needs its complete type.
ProductCategoryListProvider::~ProductCategoryListProvider() = default;
