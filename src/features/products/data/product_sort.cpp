/*
 * Gives each sort order its text for the page query; nameAsc leaves the switch and shares the
 * final return.
 */
#include "features/products/data/product_sort.h"

QString productSortName(ProductSort sort) {
    switch (sort) {
    case ProductSort::priceAsc:
        return QStringLiteral("priceAsc");
    case ProductSort::priceDesc:
        return QStringLiteral("priceDesc");
    case ProductSort::newest:
        return QStringLiteral("newest");
    case ProductSort::nameAsc:
        break;
    }
    return QStringLiteral("nameAsc");
}
