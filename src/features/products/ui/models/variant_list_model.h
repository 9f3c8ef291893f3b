#pragma once

#include "core/db/tables/product_variants_table.h"
#include "core/utils/following_list_model.h"

// The active variants of one product as rows of the detail screen: the
// name, the code (else the barcode), the selling price and the stock chip.
// New readings reach the view as row edits.
class VariantListModel : public FollowingListModel<ProductVariant> {
    Q_OBJECT

public:
    enum Role {
        CodeRole = Qt::UserRole + 1,
        PriceTextRole,
        // The quantity cut to a whole number.
        StockTextRole,
        // The StockState of the chip, as an int.
        StockStateRole,
    };

    using FollowingListModel::FollowingListModel;

    void setVariants(const QList<ProductVariant>& variants);
    const ProductVariant& variantAt(int row) const { return m_rows.at(row); }

    QVariant data(const QModelIndex& index, int role) const override;
};
