#pragma once

#include "core/db/tables/product_variants_table.h"
#include "core/db/tables/products_table.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>

#include <functional>

#include <qcoro/qcorotask.h>

class LowStockThresholdNotifier;
class ProductListNotifier;

// The stock list as an item model over its state object: one row per loaded
// product, following the state's row edits and paging through
// canFetchMore/fetchMore. A product with variants is a card that expands to
// show its variants, read each time it is expanded.
class StockListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        PurchasePriceRole,
        // Quantity × purchase price (double).
        StockValueRole,
        QuantityRole,
        // StockLevel as an int, by the threshold.
        LevelRole,
        HasVariantsRole,
        ExpandedRole,
        // Whether the expanded card's variants are still being read.
        VariantsLoadingRole,
        // QList<ProductVariant> of an expanded card.
        VariantsRole,
    };

    using VariantReader = std::function<QCoro::Task<QList<ProductVariant>>(QString productId)>;

    StockListModel(ProductListNotifier& list, LowStockThresholdNotifier& threshold,
                   VariantReader variants, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const Product& productAt(int row) const;
    // Opens or closes a variant card; opening reads its variants again.
    void toggleExpanded(int row);
    // The name shown: the Arabic one in a right-to-left layout when there is one.
    static QString displayName(const Product& product);

signals:
    // A card opened, closed or got its variants: its height changed.
    void heightsChanged();

private:
    void rowOfIdChanged(const QString& id);

    ProductListNotifier& m_list;
    LowStockThresholdNotifier& m_threshold;
    VariantReader m_readVariants;
    QSet<QString> m_expanded;
    // The variants read for expanded cards; none while a read runs.
    QHash<QString, QList<ProductVariant>> m_variants;
};

Q_DECLARE_METATYPE(QList<ProductVariant>)
