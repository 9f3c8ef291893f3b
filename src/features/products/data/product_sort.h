#pragma once

#include <QString>

// The orders of the product list; the name of each is what the page query takes.
enum class ProductSort { nameAsc, priceAsc, priceDesc, newest };

QString productSortName(ProductSort sort);
