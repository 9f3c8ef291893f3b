#include "features/products/ui/grids/grid_reference.h"

#include "features/catalogue/providers/category_tree.h"

GridReference gridReferenceOf(const GridReferenceRows& rows, bool rightToLeft) {
    GridReference reference;
    for (const Category& c : rows.categories)
        reference.categories.append({c.id, displayName(c.name, c.nameAr, rightToLeft)});
    for (const Brand& b : rows.brands)
        reference.brands.append({b.id, displayName(b.name, b.nameAr, rightToLeft)});
    for (const Unit& u : rows.units)
        reference.units.append({u.id, displayName(u.name, u.nameAr, rightToLeft)});
    return reference;
}
