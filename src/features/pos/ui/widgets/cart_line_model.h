#pragma once

#include "core/utils/following_list_model.h"
#include "features/pos/providers/cart_state.h"
#include "features/products/data/product_units.h"

#include <QHash>
#include <QSet>

class AppDatabase;
class CartNotifier;
class NetworkImageLoader;

// The cart's lines as an item model: each change of the cart reaches the
// view as the rows that changed (a removed line is one removed row). Beside
// each line it offers the units its product may be sold in, read once per
// product while the model lives (none until read, and none when the read
// fails), and the line's picture through `images`.
class CartLineModel : public FollowingListModel<CartItem> {
    Q_OBJECT

public:
    enum Role {
        // The CartItem.
        ItemRole = Qt::UserRole + 1,
        // QList<ProductUnit>.
        UnitsRole,
        // The picture (QImage); none while the box icon stands in.
        PictureRole,
        // The line's total as the sale keeps it (rounded once), as text.
        LineTotalTextRole,
    };

    CartLineModel(CartNotifier& cart, AppDatabase& db, NetworkImageLoader* images,
                  QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    const CartItem& lineAt(int row) const { return m_rows.at(row); }
    // The units read for the product, empty until read.
    QList<ProductUnit> unitsOf(const QString& productId) const;

private:
    void follow();
    void loadUnits(const QString& productId) const;
    void rowsOfProductChanged(const QString& productId);

    CartNotifier& m_cart;
    AppDatabase& m_db;
    NetworkImageLoader* m_images;
    mutable QHash<QString, QList<ProductUnit>> m_units;
    mutable QSet<QString> m_unitsAsked;
    mutable QSet<QString> m_picturesAsked;
};

Q_DECLARE_METATYPE(CartItem)
Q_DECLARE_METATYPE(ProductUnit)
