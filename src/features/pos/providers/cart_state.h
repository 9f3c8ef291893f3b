#pragma once

#include "core/utils/money.h"

#include <QList>
#include <QString>

#include <optional>

// One line of the sale being rung up. Money is kept unrounded; amounts are
// rounded only when they are stored, sent or shown.
//
// A line sold in a larger unit is priced per that unit: price, purchase price
// and per-unit discount are the base unit's values times the unit's factor,
// and the quantity counts the chosen unit. The base unit's values stay on the
// line, so choosing the base unit again gives them back.
struct CartItem {
    QString productId{};
    std::optional<QString> variantId{};
    // The variant's server id when it was known as the line was made.
    std::optional<QString> variantServerId{};
    QString name{};
    std::optional<QString> variantName{};
    std::optional<QString> nameAr{};
    std::optional<QString> variantNameAr{};
    double price = 0.0;
    double purchasePrice = 0.0;
    // In the line's unit.
    double quantity = 1.0;
    // Rate in percent.
    double tax = 0.0;
    // Amount per unit of the line.
    double discount = 0.0;
    std::optional<QString> image{};
    // Stock on hand in the base unit, as seen by the last add.
    double maxStock = 0.0;
    std::optional<QString> unitId{};
    std::optional<QString> unitName{};
    // Base units in one unit of the line.
    double conversionFactor = 1.0;
    // Price, cost and discount of one base unit.
    double basePrice = 0.0;
    double basePurchasePrice = 0.0;
    double baseDiscount = 0.0;
    // A service: sold without stock, so nothing checks or takes its stock.
    bool isService = false;

    // The product id, or the product and variant ids joined by "_".
    QString cartKey() const;
    // The product name, or the product and variant names joined by " - ".
    QString displayName() const;
    // The same in the reading language: each name's Arabic form when reading
    // Arabic and it has one.
    QString readingDisplayName(bool arabic) const;
    // The tax on the line after its discount.
    double lineTax() const;
    // The line after its discount, with its tax.
    double lineGross() const;
    // The line after its discount, without tax.
    double lineNet() const { return (price - discount) * quantity; }
    // Base units the line takes from stock.
    double baseQuantity() const { return quantity * conversionFactor; }

    // Values left out keep the line's own, so a unit once chosen is never
    // cleared through it.
    struct Changes {
        std::optional<double> conversionFactor{};
        std::optional<double> discount{};
        std::optional<double> maxStock{};
        std::optional<double> price{};
        std::optional<double> quantity{};
        std::optional<QString> unitId{};
        std::optional<QString> unitName{};
    };
    CartItem copyWith(const Changes& changes) const;

    bool operator==(const CartItem&) const = default;
};

// One line's amounts as a sale keeps them, each rounded once.
struct SaleLineAmounts {
    // The line after its discount, without tax.
    double net = 0.0;
    double tax = 0.0;
    // The discount of the whole line.
    double discount = 0.0;
    // net + tax.
    double gross = 0.0;

    bool operator==(const SaleLineAmounts&) const = default;
};

// What a sale comes to in the base currency's digits: each line's unit
// price, its price times its quantity, its discount and its tax rounded once
// (half away from zero, as money::roundedToBase rounds), and the totals their
// exact sums, so the lines always add up to the total. The screens, the
// receipt, the stored order and its lines, the request and the voucher all
// take their figures from here. Never throws: amounts beyond the money
// helper's bound are refused where a sale is placed.
struct SaleTotals {
    QList<SaleLineAmounts> lines{};
    double subtotal = 0.0;
    double totalTax = 0.0;
    double totalDiscount = 0.0;
    double grandTotal = 0.0;
    int places = money::decimals;

    // An amount (paid, received) rounded to the same digits.
    double rounded(double amount) const;
    // a − b, both rounded to the same digits, exactly.
    double difference(double a, double b) const;
};
SaleTotals saleTotals(const QList<CartItem>& items, int places);

// The cart: its lines in the order they were first added, and its totals.
// The unrounded totals are the lines' sums as they are; what a sale shows,
// stores and sends is totals().
struct CartState {
    QList<CartItem> items{};
    // Digits of the base currency, which the sale's amounts are rounded to.
    int moneyPlaces = money::decimals;

    // After line discounts, without tax.
    double subtotal() const;
    double totalTax() const;
    // For information: already inside the subtotal.
    double totalDiscount() const;
    double grandTotal() const { return subtotal() + totalTax(); }
    // The lines' quantities added up.
    double itemCount() const;
    bool isEmpty() const { return items.isEmpty(); }

    SaleTotals totals() const { return saleTotals(items, moneyPlaces); }

    CartState copyWith(QList<CartItem> lines) const {
        return CartState{std::move(lines), moneyPlaces};
    }
    // The line with that key, or none.
    const CartItem* find(const QString& key) const;

    bool operator==(const CartState&) const = default;
};

// Whether products of the type are sold without stock (services).
bool soldWithoutStock(const QString& productType);

// A discount per unit held between 0 and the unit price, as the cart takes
// every discount.
double boundedDiscount(double discount, double price);
// The discount per unit of a product or variant, by its discount type: a
// "percent" discount is that share of the price, any other type an amount;
// bounded as above.
double unitDiscount(double price, double discount, const QString& discountType);

// Refuses (money::AmountOutOfRange) a sale whose amounts the money helper
// cannot keep: any line's price, cost, discount, net or tax, the cart's
// totals, or the paid amount.
void requireAmountsInRange(const CartState& cart, double paidAmount);

// How an add to the cart ended.
enum class CartAddResult { added, outOfStock, maxStockReached };
