/*
 * Keeps one live query at a time and copies its answers into the list shown. The setters ignore an
 * unchanged value, so a watch is replaced only when its search or category differs.
 */
#include "features/products/providers/product_list_provider.h"

#include "core/db/database.h"
#include "features/products/data/product_repository.h"

ProductListProvider::ProductListProvider(ProductRepository& repository, QObject* parent)
    : QObject(parent)
    , m_repository(repository) {
    rewatch();
}

// Defined here because destroying the unique_ptr needs the full Watch type, which the header only
// declares.
ProductListProvider::~ProductListProvider() = default;

void ProductListProvider::setSearch(const QString& search) {
    if (search == m_search)
        return;
    m_search = search;
    rewatch();
}

void ProductListProvider::setCategoryFilter(const std::optional<QString>& categoryId) {
    if (categoryId == m_categoryFilter)
        return;
    m_categoryFilter = categoryId;
    rewatch();
}

// The old list stays until the new query answers, so readers never see an empty flash.
void ProductListProvider::rewatch() {
    // Assigning destroys the previous watch and its connection with it, so a replaced query can no
    // longer change the list.
    m_watch = m_categoryFilter ? m_repository.watchByCategory(*m_categoryFilter)
                               : m_repository.watchAll(m_search);
    connect(m_watch.get(), &WatchBase::changed, this, [this] {
        m_state = m_watch->value().value_or(QList<Product>());
        emit changed();
    });
}
