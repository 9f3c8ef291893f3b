/*
 * Turns products and variants into cart lines and edits those lines by key. Both adds go through
 * addLine, which refuses the add, merges it into the line with the same key or appends it; edits
 * go through editLine, which runs a function over the matching line. They work on a copy of the
 * list and hand it to publish, which stores it and emits changed(). A refused add returns before
 * that, so nothing is stored or announced.
 */
#include "features/pos/providers/cart_notifier.h"

#include "core/utils/log_categories.h"
#include "core/utils/stock_units.h"

#include <algorithm>

CartNotifier::CartNotifier(QObject* parent)
    : QObject(parent) {}

CartAddResult CartNotifier::addProduct(const Product& product) {
    // A product with variants is refused before a line is built; its variants go through
    // addVariant.
    if (product.hasVariants)
        return CartAddResult::outOfStock;
    const double discount =
        unitDiscount(product.sellingPrice, product.discount, product.discountType);
    // A new line starts at factor 1, so its price, cost and discount are also its base values,
    // which updateUnit multiplies later.
    CartItem line{
        .productId = product.id,
        .name = product.name,
        .nameAr = product.nameAr,
        .price = product.sellingPrice,
        .purchasePrice = product.purchasePrice,
        .tax = product.tax,
        .discount = discount,
        .image = product.image,
        .maxStock = product.quantity,
        .basePrice = product.sellingPrice,
        .basePurchasePrice = product.purchasePrice,
        .baseDiscount = discount,
        .isService = soldWithoutStock(product.productType),
    };
    return addLine(std::move(line), product.quantity);
}

CartAddResult CartNotifier::addVariant(const ProductVariant& variant, const Product& product,
                                       const std::optional<QString>& variantServerId) {
    const double discount =
        unitDiscount(variant.sellingPrice, variant.discount, variant.discountType);
    // Price, tax, discount and stock are the variant's; the service flag is the product's, and so
    // is the image when the variant has none.
    CartItem line{
        .productId = product.id,
        .variantId = variant.id,
        .variantServerId = variantServerId ? variantServerId : variant.serverId,
        .name = product.name,
        .variantName = variant.name,
        .nameAr = product.nameAr,
        .variantNameAr = variant.nameAr,
        .price = variant.sellingPrice,
        .purchasePrice = variant.purchasePrice,
        .tax = variant.tax,
        .discount = discount,
        .image = variant.image ? variant.image : product.image,
        .maxStock = variant.quantity,
        .basePrice = variant.sellingPrice,
        .basePurchasePrice = variant.purchasePrice,
        .baseDiscount = discount,
        .isService = soldWithoutStock(product.productType),
    };
    return addLine(std::move(line), variant.quantity);
}

CartAddResult CartNotifier::addLine(CartItem line, double stock) {
    if (!line.isService && !(stockUnits::thousandths(stock) > 0))
        return CartAddResult::outOfStock;
    QList<CartItem> items = m_state.items;
    const QString key = line.cartKey();
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const CartItem& item) { return item.cartKey() == key; });
    // A match gains one unit and the fresh stock but keeps its price and discount. With 10 in
    // stock and a line of 1 box of 6, one more would take (1 + 1) * 6 = 12, so it is refused.
    if (found == items.end()) {
        items.append(std::move(line));
    } else {
        // One more of the line's unit must still fit in the stock.
        if (!found->isService &&
            !stockUnits::covers(stock, (found->quantity + 1) * found->conversionFactor)) {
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
    // The non-const loop detaches the copy, so m_state keeps the old lines until publish.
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
    // The stock is compared with the quantity already raised to 0.01, the value the lower bound
    // would store. With stock 10 and factor 6, a quantity of 2 needs 12 and is cut to what mostOf
    // gives.
    editLine(key, [quantity](const CartItem& item) {
        double next = quantity;
        if (!item.isService && item.maxStock > 0 &&
            !stockUnits::covers(item.maxStock, std::max(quantity, 0.01) * item.conversionFactor)) {
            // The most the stock holds; it wins when it is below the lower bound.
            next = stockUnits::mostOf(item.maxStock, item.conversionFactor);
            // If mostOf gives nothing above zero, the plain quotient keeps the line's quantity
            // positive.
            if (!(next > 0))
                next = item.maxStock / item.conversionFactor;
        } else if (item.maxStock > 0 || item.isService) {
            next = std::max(quantity, 0.01);
        }
        return item.copyWith({.quantity = next});
    });
}

void CartNotifier::updateUnit(const QString& key, const QString& unitId, const QString& unitName,
                              double conversionFactor) {
    // The negated test refuses NaN along with zero and negative factors.
    if (!(conversionFactor > 0)) {
        qCWarning(lcUi) << "CartNotifier: unit" << unitId << "refused, factor" << conversionFactor;
        publish(m_state.items);
        return;
    }
    editLine(key, [&](const CartItem& item) {
        // Worked out from the base values so that changes of unit do not compound: a base price of
        // 2.5 gives 30 at factor 12 and 2.5 again at factor 1.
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
        // At factor 12, a discount of 6 is kept as 0.5 per base unit, so factor 24 later gives 12.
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

void CartNotifier::setMoneyPlaces(int places) {
    if (places == m_state.moneyPlaces)
        return;
    m_state.moneyPlaces = places;
    emit changed();
}

void CartNotifier::publish(QList<CartItem> items) {
    // copyWith carries moneyPlaces over, so even clear() keeps it. The state is stored before the
    // signal, so a slot reading state() sees the new lines.
    m_state = m_state.copyWith(std::move(items));
    emit changed();
}
