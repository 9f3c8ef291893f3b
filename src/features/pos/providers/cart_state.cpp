/*
 * Works out what the cart's lines and the whole cart come to. CartItem and CartState give
 * unrounded figures, while saleTotals turns the same lines into the rounded figures of a sale. It
 * counts in whole smallest currency units, held in doubles, and divides back when it stores a
 * figure, so lines and totals agree. The functions at the end bound discounts and refuse amounts
 * out of range.
 */
#include "features/pos/providers/cart_state.h"

#include "core/l10n/reading_name.h"
#include "core/utils/money.h"

#include <algorithm>
#include <cmath>
#include <numeric>

// The unit is not part of the key, so a product or variant keeps one line whichever unit it is
// sold in.
QString CartItem::cartKey() const {
    return variantId ? productId + QLatin1Char('_') + *variantId : productId;
}

QString CartItem::displayName() const {
    return variantName ? name + QStringLiteral(" - ") + *variantName : name;
}

QString CartItem::readingDisplayName(bool arabic) const {
    const QString product = nameInReadingLanguage(name, nameAr, arabic);
    if (!variantName)
        return product;
    return product + QStringLiteral(" - ") +
           nameInReadingLanguage(*variantName, variantNameAr, arabic);
}

// Price 10, discount 1, quantity 2 and tax 15 give a net of 18 and a tax of 2.7.
double CartItem::lineTax() const {
    return (lineNet() / 100.0) * tax;
}

double CartItem::lineGross() const {
    const double net = lineNet();
    return net + (net / 100.0) * tax;
}

CartItem CartItem::copyWith(const Changes& c) const {
    CartItem next = *this;
    next.conversionFactor = c.conversionFactor.value_or(conversionFactor);
    next.discount = c.discount.value_or(discount);
    next.maxStock = c.maxStock.value_or(maxStock);
    next.price = c.price.value_or(price);
    next.quantity = c.quantity.value_or(quantity);
    // The target is optional too, so assigning an empty change would clear the line's unit.
    if (c.unitId)
        next.unitId = c.unitId;
    if (c.unitName)
        next.unitName = c.unitName;
    return next;
}

namespace {

template <class F> double sumOf(const QList<CartItem>& items, F value) {
    return std::accumulate(items.begin(), items.end(), 0.0,
                           [&](double sum, const CartItem& item) { return sum + value(item); });
}

} // namespace

double CartState::subtotal() const {
    return sumOf(items, [](const CartItem& i) { return i.lineNet(); });
}

double CartState::totalTax() const {
    return sumOf(items, [](const CartItem& i) { return i.lineTax(); });
}

double CartState::totalDiscount() const {
    return sumOf(items, [](const CartItem& i) { return i.discount * i.quantity; });
}

double CartState::itemCount() const {
    return sumOf(items, [](const CartItem& i) { return i.quantity; });
}

namespace {

// saleWhole and saleValue both clamp through here, so they scale by the same power of ten whatever
// places they are given.
int saleDigits(int places) {
    return std::clamp(places, 0, 9);
}

// Whole smallest units of an amount at `places` digits, kept in a double (no
// range check: a figure on screen must never throw).
double saleWhole(double amount, int places) {
    return money::scaledWhole(amount, saleDigits(places));
}

double saleValue(double whole, int places) {
    return whole / std::pow(10.0, saleDigits(places));
}

} // namespace

double SaleTotals::rounded(double amount) const {
    return saleValue(saleWhole(amount, places), places);
}

double SaleTotals::difference(double a, double b) const {
    // Subtracting whole units keeps binary fractions out: at 2 places, 20 - 17.35 is 2000 - 1735 =
    // 265, returned as 2.65.
    return saleValue(saleWhole(a, places) - saleWhole(b, places), places);
}

SaleTotals saleTotals(const QList<CartItem>& items, int places) {
    SaleTotals totals;
    totals.places = saleDigits(places);
    double subtotal = 0.0;
    double tax = 0.0;
    double discount = 0.0;
    for (const CartItem& item : items) {
        const double lineDiscount = saleWhole(item.discount * item.quantity, places);
        // At the unit price as stored and sent, so that price times quantity
        // read back from either gives the same line.
        const double price = saleValue(saleWhole(item.price, places), places);
        // At 2 places, a price of 3.333 becomes 3.33 and three of them 9.99, where the unrounded
        // price would give 10.00.
        const double lineNet = saleWhole(price * item.quantity, places) - lineDiscount;
        // The tax comes from the line's unrounded net and is rounded once, here.
        const double lineTax = saleWhole(item.lineTax(), places);
        totals.lines.append({.net = saleValue(lineNet, places),
                             .tax = saleValue(lineTax, places),
                             .discount = saleValue(lineDiscount, places),
                             .gross = saleValue(lineNet + lineTax, places)});
        subtotal += lineNet;
        tax += lineTax;
        discount += lineDiscount;
    }
    totals.subtotal = saleValue(subtotal, places);
    totals.totalTax = saleValue(tax, places);
    totals.totalDiscount = saleValue(discount, places);
    // Added up in whole units, so it matches the sum of the lines' gross amounts.
    totals.grandTotal = saleValue(subtotal + tax, places);
    return totals;
}

// The pointer leads into items, so it must not be kept once the list changes.
const CartItem* CartState::find(const QString& key) const {
    for (const CartItem& item : items)
        if (item.cartKey() == key)
            return &item;
    return nullptr;
}

bool soldWithoutStock(const QString& productType) {
    return productType == QLatin1String("service");
}

double boundedDiscount(double discount, double price) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
    // negative price gives a discount of 0.
    return std::clamp(discount, 0.0, std::max(0.0, price));
}

double unitDiscount(double price, double discount, const QString& discountType) {
    // At price 80, a discount of 25 comes to 20 as a percentage and 25 as an amount.
    const double amount =
        discountType == QLatin1String("percent") ? price * discount / 100.0 : discount;
    return boundedDiscount(amount, price);
}

void requireAmountsInRange(const CartState& cart, double paidAmount) {
    // Tests the unrounded figures and throws at the first one out of range. A line's cost times
    // its quantity is tested too.
    for (const CartItem& item : cart.items)
        for (const double amount : {item.price, item.purchasePrice, item.discount, item.lineNet(),
                                    item.lineTax(), item.purchasePrice * item.quantity})
            money::requireInRange(amount);
    for (const double amount : {cart.grandTotal(), cart.totalDiscount(), paidAmount})
        money::requireInRange(amount);
}
