/*
 * Lists the units a product line can be sold in, read through the caller's session, and writes
 * numbers as text in two forms: short for the cart, exact elsewhere.
 */
#include "features/products/data/product_units.h"

#include "core/db/session.h"
#include "core/db/tables/products_table.h"
#include "core/db/tables/units_table.h"
#include "features/catalogue/data/unit_conversion_repository.h"
#include "features/catalogue/providers/unit_choices.h"

#include <charconv>
#include <cmath>

QList<ProductUnit> productUnits(Session& session, const QString& productId) {
    const auto product = session.selectSingle(
        Product::table(), {.where = QStringLiteral("id = ?"), .args = {productId}});
    if (!product || !product->multiUnitEnabled || !product->unitId)
        return {};
    const auto unitById = [&session](const QString& id) {
        return session.selectSingle(Unit::table(),
                                    {.where = QStringLiteral("id = ?"), .args = {id}});
    };
    // The factors count in the base unit, so when its row is missing the list stays empty even if
    // conversions exist.
    if (!unitById(*product->unitId))
        return {};
    QList<ProductUnit> units;
    const QList<UnitChoice> choices = unitChoicesFor(
        *product->unitId, UnitConversionRepository::forUnit(session, *product->unitId));
    for (const UnitChoice& choice : choices)
        if (const auto unit = unitById(choice.unitId))
            units.append({unit->id, unit->name, choice.factor});
    return units;
}

QString cartQuantityText(double quantity) {
    // 3.0 gives "3" and 2.5 gives "2.50". Infinity equals its own trunc, so the finite test keeps
    // it out of the integer cast.
    if (std::isfinite(quantity) && quantity == std::trunc(quantity))
        return QString::number(qint64(quantity));
    return QString::number(quantity, 'f', 2);
}

QString shortestRealText(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    QString digits = QString::fromLatin1(buffer, int(end - buffer));
    // to_chars writes 12.0 as "12", which gains ".0" here; exponent forms, infinity and NaN stay
    // as written.
    const bool plain = std::isfinite(value) && !digits.contains(u'.') && !digits.contains(u'e');
    return plain ? digits + QStringLiteral(".0") : digits;
}
