/*
 * Turns the category, brand and unit rows into id and label pairs for the drop-downs, keeping the
 * order of the rows and taking each label from readingName.
 */
#include "features/products/ui/grids/grid_reference.h"

#include "core/l10n/reading_name.h"

GridReference gridReferenceOf(const GridReferenceRows& rows, bool rightToLeft) {
    GridReference reference;
    for (const Category& c : rows.categories)
        reference.categories.append({c.id, readingName(c, rightToLeft)});
    for (const Brand& b : rows.brands)
        reference.brands.append({b.id, readingName(b, rightToLeft)});
    for (const Unit& u : rows.units)
        reference.units.append({u.id, readingName(u, rightToLeft)});
    return reference;
}
