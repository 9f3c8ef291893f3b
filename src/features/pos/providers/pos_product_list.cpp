/*
 * Wires a paged product list to the filter and hands it to the caller. Page loads go to the
 * repository, while filter changes reach the list's setFilter through a zero timer. The callbacks
 * hold references to the repository and the filter, so both must outlive the list.
 */
#include "features/pos/providers/pos_product_list.h"

#include "core/utils/log_categories.h"
#include "features/pos/providers/pos_product_filter.h"
#include "features/products/data/product_lookup.h"
#include "features/products/providers/product_list_notifier.h"

#include <QPointer>
#include <QTimer>

std::unique_ptr<ProductListNotifier> makePosProductList(ProductLookup& repository,
                                                        PosProductFilter& filter, Database& db) {
    auto list = std::make_unique<ProductListNotifier>(
        [&repository](ProductPageQuery query, ProductKeyRange range, std::optional<qint64> count) {
            ProductLookupQuery pos;
            pos.search = query.search.value_or(QString());
            pos.categoryIds = query.categoryIds;
            return repository.getRows(std::move(pos), range, count);
        },
        db);
    ProductListNotifier* target = list.get();
    const auto apply = [target, &filter] {
        const ProductLookupQuery& query = filter.query();
        target->setFilter(query.search, query.categoryIds);
    };
    // Shared by the two lambdas, which run after this function has returned. Choosing a category
    // and clearing a subcategory in one turn may emit twice but starts one timer, and apply() then
    // reads the filter's latest query.
    auto pending = std::make_shared<bool>(false);
    QObject::connect(&filter, &PosProductFilter::queryChanged, target, [target, apply, pending] {
        if (*pending)
            return;
        *pending = true;
        // One load for the changes of this turn of the event loop.
        QTimer::singleShot(0, target, [apply, pending] {
            *pending = false;
            qCDebug(lcUi) << "PosProductList: query changed";
            apply();
        });
    });
    apply();
    return list;
}
