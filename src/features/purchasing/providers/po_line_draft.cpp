/*
 * Keeps the product choice behind one order line and turns the sheet's texts into a price, a tax
 * and finally the line itself. A choice comes first and its units follow once they are read; the
 * prices, the following tax and the check all build on that state. The typed texts are parsed anew
 * on each call and not kept here.
 */
#include "features/purchasing/providers/po_line_draft.h"

#include "core/utils/formatters.h"
#include "core/utils/line_tax.h"
#include "core/utils/money.h"
#include "core/utils/number_parser.h"

void PoLineDraft::choose(const Product& product, const std::optional<ProductVariant>& variant) {
    m_product = product;
    m_variant = variant;
    // The old units belong to the earlier product; left in place they would price and convert the
    // new one by the wrong factors until setUnits() runs.
    m_units.clear();
    m_taxTyped = false;
}

void PoLineDraft::forget() {
    // Without a product followingTaxText() gives none and check() makes no line; the units and the
    // typed-tax flag stay until choose() resets them.
    m_product.reset();
    m_variant.reset();
}

void PoLineDraft::setUnits(QList<ProductUnit> units) {
    m_units = std::move(units);
}

QString PoLineDraft::chosenName() const {
    if (!m_product)
        return {};
    return m_variant ? m_product->name + QStringLiteral(" - ") + m_variant->name : m_product->name;
}

double PoLineDraft::basePrice() const {
    if (m_variant)
        return m_variant->purchasePrice;
    return m_product ? m_product->purchasePrice : 0.0;
}

std::optional<QString> PoLineDraft::priceTextForUnit(int unit) const {
    // A base price of 2.50 in a unit of factor 12 starts at 30.
    if (unit < 0 || unit >= m_units.size())
        return std::nullopt;
    // A line is priced per chosen unit.
    const double price = basePrice() * m_units[unit].factor;
    try {
        return plainAmountText(money::rounded(price));
    } catch (const money::AmountOutOfRange&) {
        return plainAmountText(price);
    }
}

std::optional<QString> PoLineDraft::followingTaxText(const QString& quantity,
                                                     const QString& price) const {
    if (m_taxTyped || !m_product)
        return std::nullopt;
    const double rate = m_variant ? m_variant->tax : m_product->tax;
    // A text that cannot be read counts as 0 here, so the tax is still worked out while a field is
    // half typed.
    const double count = parseUserNumber(quantity).value_or(0.0);
    const double each = parseUserNumber(price).value_or(0.0);
    return plainAmountText(money::lineTax(count, each, rate));
}

PoLineDraft::Checked PoLineDraft::check(const Typed& typed, std::optional<int> unit) const {
    const std::optional<qint64> quantity = parseUserWholeNumber(typed.quantity);
    const std::optional<double> price = parseUserNumber(typed.price);
    const std::optional<double> tax = parseUserNumber(typed.tax);
    const std::optional<double> discount = parseUserNumber(typed.discount);
    Checked checked{.quantityOk = quantity && *quantity >= 1,
                    .priceOk = price && *price >= 0,
                    .taxRead = tax.has_value(),
                    .discountRead = discount.has_value()};
    // The repository's rules for tax and discount, so the sheet refuses what
    // it would.
    checked.taxOk = tax && PurchaseOrderRepository::taxAllowed(*tax);
    // The discount's limit depends on quantity and price, so while either is refused a readable
    // discount passes: quantity 0 with discount 5 flags the quantity alone.
    checked.discountOk =
        discount &&
        (!checked.quantityOk || !checked.priceOk ||
         PurchaseOrderRepository::discountAllowed(*discount, double(*quantity), *price));
    if (!m_product || !checked.quantityOk || !checked.priceOk || !checked.taxOk ||
        !checked.discountOk)
        return checked;
    PurchaseOrderItemInput line{.productId = m_product->id,
                                .variantId =
                                    m_variant ? std::optional(m_variant->id) : std::nullopt,
                                .quantity = double(*quantity),
                                .unitPrice = *price,
                                .tax = *tax,
                                .discount = *discount};
    if (unit && *unit >= 0 && *unit < m_units.size()) {
        line.unitName = m_units[*unit].unitName;
        // Index 0 is the base unit: the line takes its name but keeps the default id and factor.
        if (*unit > 0) {
            line.unitId = m_units[*unit].unitId;
            line.conversionFactor = m_units[*unit].factor;
        }
    }
    checked.line = line;
    return checked;
}
