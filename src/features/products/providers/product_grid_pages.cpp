/*
 * Loads products page by page and passes each page on through signals without keeping the rows.
 * Both load and loadMore set their flag and then call read, which captures the current generation;
 * an answer carrying an older one is ignored, flags included.
 */
#include "features/products/providers/product_grid_pages.h"

#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "features/products/data/product_repository.h"

ProductGridPages::ProductGridPages(ProductRepository& repository, QObject* parent)
    : QObject(parent)
    , m_repository(repository) {}

void ProductGridPages::load(const Criteria& criteria) {
    m_criteria = criteria;
    m_loading = true;
    m_loadingMore = false;
    m_hasMore = false;
    m_offset = 0;
    m_error.clear();
    // Must be raised before read copies it, or answers to the previous criteria would pass as
    // current.
    ++m_generation;
    emit cleared();
    emit changed();
    read(true);
}

void ProductGridPages::loadMore() {
    if (!m_hasMore || m_loading || m_loadingMore)
        return;
    m_loadingMore = true;
    emit changed();
    read(false);
}

void ProductGridPages::read(bool fresh) {
    const quint64 generation = m_generation;
    ProductPageQuery query{.offset = m_offset};
    if (!m_criteria.search.isEmpty())
        query.search = m_criteria.search;
    query.categoryId = m_criteria.categoryId;
    const StockFilter stock = m_criteria.stock;
    // Ends only the loading state that this read began.
    const auto settle = [this, fresh] { (fresh ? m_loading : m_loadingMore) = false; };
    bindTask(
        this, m_repository.getPage(query),
        [this, generation, stock, settle](const QList<Product>& page) {
            if (generation != m_generation)
                return;
            settle();
            m_offset += page.size();
            // Judged on the rows read, not those kept. A full last page therefore costs one more
            // read, which comes back empty and ends the paging.
            m_hasMore = page.size() >= ProductRepository::pageSize;
            QList<Product> kept;
            for (const Product& product : page)
                if (passesStockFilter(stock, product.quantity))
                    kept << product;
            emit pageArrived(kept);
            emit changed();
        },
        [this, generation, settle](const QString& error) {
            if (generation != m_generation)
                return;
            qCWarning(lcUi) << "product grid: page failed:" << error;
            // The offset stays put, so a loadMore after a failed further page asks for the same
            // page again.
            settle();
            m_error = error;
            emit changed();
        });
}
