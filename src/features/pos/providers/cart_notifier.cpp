#include "features/pos/providers/cart_notifier.h"

#include "core/utils/log_categories.h"

#include <algorithm>

CartNotifier::CartNotifier(QObject* parent)
    : QObject(parent) {}

CartAddResult CartNotifier::addProduct(const Product& product) {
    if (product.hasVariants)
        return CartAddResult::outOfStock;
    CartItem line{
        .productId = product.id,
        .name = product.name,
        .price = product.sellingPrice,
        .purchasePrice = product.purchasePrice,
        .tax = product.tax,
        // Taken as an amount per unit whatever its type.
        .discount = product.discount,
        .image = product.image,
        .maxStock = product.quantity,
        .basePrice = product.sellingPrice,
        .basePurchasePrice = product.purchasePrice,
        .baseDiscount = product.discount,
    };
    return addLine(std::move(line), product.quantity);
}

CartAddResult CartNotifier::addVariant(const ProductVariant& variant, const Product& product,
                                       const std::optional<QString>& variantServerId) {
    CartItem line{
        .productId = product.id,
        .variantId = variant.id,
        .variantServerId = variantServerId ? variantServerId : variant.serverId,
        .name = product.name,
        .variantName = variant.name,
        .price = variant.sellingPrice,
        .purchasePrice = variant.purchasePrice,
        .tax = variant.tax,
        .discount = variant.discount,
        .image = variant.image ? variant.image : product.image,
        .maxStock = variant.quantity,
        .basePrice = variant.sellingPrice,
        .basePurchasePrice = variant.purchasePrice,
        .baseDiscount = variant.discount,
    };
    return addLine(std::move(line), variant.quantity);
}

CartAddResult CartNotifier::addLine(CartItem line, double stock) {
    if (stock <= 0)
        return CartAddResult::outOfStock;
    QList<CartItem> items = m_state.items;
    const QString key = line.cartKey();
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const CartItem& item) { return item.cartKey() == key; });
    if (found == items.end()) {
        items.append(std::move(line));
    } else {
        // One more of the line's unit must still fit in the stock.
        if ((found->quantity + 1) * found->conversionFactor > stock) {
            qCDebug(lcUi) << "CartNotifier: stock reached for" << key;
            return CartAddResult::maxStockReached;
        }
        *found = found->copyWith({.maxStock = stock, .quantity = found->quantity + 1});
    }
    publish(std::move(items));
    return CartAddResult::added;
}

template <class F> void CartNotifier::editLine(const QString& key, F edit) {
    QList<CartItem> items = m_state.items;
    for (CartItem& item : items)
        if (item.cartKey() == key)
            item = edit(item);
    publish(std::move(items));
}

void CartNotifier::updateQuantity(const QString& key, double quantity) {
    if (quantity <= 0) {
        removeItem(key);
        return;
    }
    editLine(key, [quantity](const CartItem& item) {
        double next = quantity;
        if (item.maxStock > 0) {
            // The upper bound wins when the stock is below the lower one.
            const double most = item.maxStock / item.conversionFactor;
            next = std::min(std::max(quantity, 0.01), most);
        }
        return item.copyWith({.quantity = next});
    });
}

void CartNotifier::updateUnit(const QString& key, const QString& unitId, const QString& unitName,
                              double conversionFactor) {
    if (!(conversionFactor > 0)) {
        qCWarning(lcUi) << "CartNotifier: unit" << unitId << "refused, factor" << conversionFactor;
        publish(m_state.items);
        return;
    }
    editLine(key, [&](const CartItem& item) {
        CartItem next = item.copyWith({.conversionFactor = conversionFactor,
                                       .discount = item.baseDiscount * conversionFactor,
                                       .price = item.basePrice * conversionFactor,
                                       .unitId = unitId,
                                       .unitName = unitName});
        next.purchasePrice = item.basePurchasePrice * conversionFactor;
        return next;
    });
}

void CartNotifier::updateItemDiscount(const QString& key, double discount) {
    editLine(key, [discount](const CartItem& item) {
        CartItem next = item.copyWith({.discount = discount});
        // Kept per base unit too, so that another unit carries it over.
        next.baseDiscount = discount / item.conversionFactor;
        return next;
    });
}

void CartNotifier::removeItem(const QString& key) {
    QList<CartItem> items;
    std::copy_if(m_state.items.begin(), m_state.items.end(), std::back_inserter(items),
                 [&](const CartItem& item) { return item.cartKey() != key; });
    publish(std::move(items));
}

void CartNotifier::clear() {
    publish({});
}

void CartNotifier::publish(QList<CartItem> items) {
    m_state = m_state.copyWith(std::move(items));
    emit changed();
}
