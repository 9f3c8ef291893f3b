/*
 * Turns the search text and category choices into a product query and announces it when it really
 * differs. A setter drops an unchanged value, stores a new one, emits changed() and then runs
 * update(), which a change in the category list runs too. While changed() is being handled,
 * query() still returns the previous query.
 */
#include "features/pos/providers/pos_product_filter.h"

#include "core/utils/log_categories.h"
#include "features/products/providers/product_category_list_provider.h"

PosProductFilter::PosProductFilter(ProductCategoryListProvider& categories, QObject* parent)
    : QObject(parent)
    , m_categories(categories) {
    connect(&m_categories, &ProductCategoryListProvider::changed, this, [this] { update(); });
}

void PosProductFilter::setSearchQuery(const QString& text) {
    if (text == m_search)
        return;
    m_search = text;
    emit changed();
    update();
}

void PosProductFilter::setSelectedCategory(const std::optional<QString>& id) {
    if (id == m_category)
        return;
    m_category = id;
    emit changed();
    update();
}

void PosProductFilter::setSelectedSubcategory(const std::optional<QString>& id) {
    if (id == m_subcategory)
        return;
    m_subcategory = id;
    emit changed();
    update();
}

void PosProductFilter::update() {
    ProductLookupQuery next =
        ProductLookupQuery::of(m_search, m_category, m_subcategory, m_categories.state());
    // Equal queries stop here, so a category list change that leaves the chosen ids alone causes
    // no reload.
    if (next == m_query)
        return;
    qCDebug(lcUi) << "PosProductFilter: products of" << next.search
                  << next.categoryIds.value_or(QStringList());
    m_query = std::move(next);
    emit queryChanged();
}
