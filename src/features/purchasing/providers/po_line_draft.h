#pragma once

#include "core/db/tables/product_variants_table.h"
#include "core/db/tables/products_table.h"
#include "features/products/data/product_units.h"
#include "features/purchasing/data/purchase_order_repository.h"

#include <optional>

// The rules of the line being entered in the item sheet, apart from its
// widgets: the chosen product (and variant) and its units, the price a unit
// starts at (the base purchase price times the unit's factor), the tax that
// follows quantity × price × the product's rate until it is typed, and the
// line the typed texts make.
class PoLineDraft {
public:
    // The texts of the sheet's four fields, as typed.
    struct Typed {
        QString quantity;
        QString price;
        QString tax;
        QString discount;
    };
    // What confirming the typed texts gives: the line, or the fields that
    // cannot be read (a quantity is a whole number of at least 1, a price is
    // not negative, a tax is not negative, a discount lies within the line's
    // amount); taxRead and discountRead tell a number refused from no number.
    struct Checked {
        std::optional<PurchaseOrderItemInput> line{};
        bool quantityOk = false;
        bool priceOk = false;
        bool taxOk = false;
        bool discountOk = false;
        bool taxRead = false;
        bool discountRead = false;
    };

    // A new choice: its units are unknown, and the tax follows again.
    void choose(const Product& product, const std::optional<ProductVariant>& variant);
    void forget();
    // The units read for the chosen product, base first.
    void setUnits(QList<ProductUnit> units);
    // The tax was typed: it no longer follows.
    void taxTyped() { m_taxTyped = true; }

    const std::optional<Product>& product() const { return m_product; }
    const std::optional<ProductVariant>& variant() const { return m_variant; }
    const QList<ProductUnit>& units() const { return m_units; }
    // The name the sheet shows for the choice ("Shirt - Large").
    QString chosenName() const;
    // The variant's purchase price, else the product's.
    double basePrice() const;
    // The price text a unit starts at: the base price times its factor,
    // rounded to cents when money keeps it; none for no such unit.
    std::optional<QString> priceTextForUnit(int unit) const;
    // The tax text that follows the typed quantity and price, or none once
    // the tax was typed (or nothing is chosen).
    std::optional<QString> followingTaxText(const QString& quantity, const QString& price) const;
    // The line of `typed` in `unit` (an index into units(); the base unit
    // names no unit id; no unit while the units are still being read).
    Checked check(const Typed& typed, std::optional<int> unit) const;

private:
    std::optional<Product> m_product;
    std::optional<ProductVariant> m_variant;
    QList<ProductUnit> m_units;
    bool m_taxTyped = false;
};
