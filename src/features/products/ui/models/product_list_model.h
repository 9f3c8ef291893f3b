#pragma once

#include "core/db/tables/products_table.h"

#include <QAbstractListModel>
#include <QSet>

class LowStockThresholdNotifier;
class NetworkImageLoader;
class ProductListNotifier;

// The product list as an item model over its state object: one row per loaded
// product, following the state's row edits one by one (a deleted product is a
// removed row, a re-read changes only the rows that differ) and asking for the
// next page through canFetchMore/fetchMore. Pictures come through `images`,
// asked for when a row first shows them; until one is there (and when it
// cannot be had) the picture is empty and the tile draws the box icon.
class ProductListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        CodeRole,
        PriceTextRole,
        QuantityTextRole,
        // StockState as an int.
        StockStateRole,
        // "Out of Stock" or "Low Stock"; empty in stock.
        StockLabelRole,
        HasVariantsRole,
        // Days until expiry as the badge counts them; none without a badge.
        ExpiryDaysRole,
        // The picture (QImage); none while the box icon stands in.
        PictureRole,
        // Stock on hand (double).
        QuantityRole,
        // The product's type ("service" for a service).
        ProductTypeRole,
    };

    ProductListModel(ProductListNotifier& list, LowStockThresholdNotifier& threshold,
                     NetworkImageLoader* images, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const Product& productAt(int row) const;
    // The name shown: the Arabic one in a right-to-left layout when there is one.
    static QString displayName(const Product& product);

private:
    QVariant picture(const Product& product) const;
    void allRowsChanged(const QList<int>& roles);

    ProductListNotifier& m_list;
    LowStockThresholdNotifier& m_threshold;
    NetworkImageLoader* m_images;
    // Addresses asked for once; a failed one is not asked again.
    mutable QSet<QString> m_requested;
};
