/*
 * Lists the units a product can be traded in, each with its factor to the base unit.
 */
#include "features/catalogue/providers/unit_choices.h"

#include <algorithm>

QList<UnitChoice> unitChoicesFor(const QString& baseUnitId,
                                 const QList<UnitConversion>& conversions) {
    QList<UnitConversion> rows = conversions;
    // Sorted on a copy because the first row to offer a unit wins.
    std::sort(rows.begin(), rows.end(),
              [](const UnitConversion& a, const UnitConversion& b) { return a.id < b.id; });
    QList<UnitChoice> choices{{baseUnitId, 1.0}};
    const auto offered = [&choices](const QString& unitId) {
        return std::any_of(choices.begin(), choices.end(),
                           [&unitId](const UnitChoice& c) { return c.unitId == unitId; });
    };
    for (const UnitConversion& row : rows) {
        // Written as a negation so that NaN is skipped too.
        if (!(row.conversionFactor > 0.0))
            continue;
        if (row.fromUnitId == baseUnitId && !offered(row.toUnitId))
            choices.append({row.toUnitId, row.conversionFactor});
        else if (row.toUnitId == baseUnitId && !offered(row.fromUnitId))
            choices.append({row.fromUnitId, 1.0 / row.conversionFactor});
    }
    return choices;
}
