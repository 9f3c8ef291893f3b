#pragma once

#include "features/products/ui/grids/product_grid_model.h"

// The drop-downs' choices of the reference rows, each named in the reading
// direction (the Arabic name right to left when there is one).
GridReference gridReferenceOf(const GridReferenceRows& rows, bool rightToLeft);
