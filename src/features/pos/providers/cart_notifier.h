#pragma once

#include "core/db/tables/product_variants_table.h"
#include "core/db/tables/products_table.h"
#include "features/pos/providers/cart_state.h"

#include <QObject>

#include <optional>

// The one cart of the application, in memory only. Every operation replaces
// the whole state and announces it through changed(); the two adds announce
// only what they added. No operation throws; a key no line has leaves the
// lines as they are (and still announces).
//
// Stock is compared in base units, in whole thousandths (stockUnits): a
// line's quantity times its unit's factor against the stock seen when it was
// last added to. A service is sold without stock and never compared.
//
// A line's discount per unit is the product's or variant's by its discount
// type (a percentage is taken of the price), held between 0 and the price.
class CartNotifier : public QObject {
    Q_OBJECT

public:
    explicit CartNotifier(QObject* parent = nullptr);

    const CartState& state() const { return m_state; }

    // Adds one of a product without variants, or one more of its line.
    CartAddResult addProduct(const Product& product);
    // Adds one of a variant, or one more of its line. The server id given
    // wins over the variant's own.
    CartAddResult addVariant(const ProductVariant& variant, const Product& product,
                             const std::optional<QString>& variantServerId = {});
    // Zero or less removes the line; otherwise the quantity is held between
    // 0.01 and the most of the line's unit the stock holds.
    void updateQuantity(const QString& key, double quantity);
    // Sells the line in another unit: price, cost and discount become the base
    // unit's times `conversionFactor`; the quantity stays. A factor of zero or
    // less changes nothing.
    void updateUnit(const QString& key, const QString& unitId, const QString& unitName,
                    double conversionFactor);
    // The discount per unit of the line, as given.
    void updateItemDiscount(const QString& key, double discount);
    void removeItem(const QString& key);
    void clear();
    // The base currency's digits the sale's amounts are rounded to; announced
    // when they change.
    void setMoneyPlaces(int places);

signals:
    void changed();

private:
    CartAddResult addLine(CartItem line, double stock);
    // Replaces the line with that key by `edit(line)`, then announces.
    template <class F> void editLine(const QString& key, F edit);
    void publish(QList<CartItem> items);

    CartState m_state;
};
