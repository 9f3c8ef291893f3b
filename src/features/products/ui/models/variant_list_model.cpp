/*
 * Turns the variants of a product into the text and chip state a view asks for, row by row, from
 * the rows last given to setVariants.
 */
#include "features/products/ui/models/variant_list_model.h"

#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/products/providers/product_detail_figures.h"

#include <cmath>

void VariantListModel::setVariants(const QList<ProductVariant>& variants) {
    qCDebug(lcUi) << "variant list:" << variants.size() << "variants";
    // The id is the key by which a row is known from one reading to the next.
    followRows(variants, [](const ProductVariant& v) { return v.id; });
}

QVariant VariantListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ProductVariant& variant = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return variant.name;
    case CodeRole:
        return variant.code.value_or(variant.barcode.value_or(QString()));
    case PriceTextRole:
        return Formatters::amount(variant.sellingPrice);
    case StockTextRole:
        // Cuts toward zero, so 2.7 shows as "2"; the zero-decimal format alone would round it to
        // "3".
        return QString::number(std::trunc(variant.quantity), 'f', 0);
    case StockStateRole:
        // Judged on the uncut quantity: 0.5 shows as "0" but goes in as 0.5.
        return int(product_figures::variantState(variant.quantity, variant.reorderLevel));
    default:
        return {};
    }
}
