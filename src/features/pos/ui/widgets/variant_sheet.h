#pragma once

#include "core/db/tables/product_variants_table.h"
#include "core/db/tables/products_table.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class LBottomSheet;
class NetworkImageLoader;
class QWidget;

// Asks which variant of `product` to sell: a sheet listing the variants that
// `load` reads (a ring while it runs, "No variants" when it finds none or
// fails), each with its names, code (or barcode), price and stock; a variant
// out of stock is dimmed and cannot be chosen. `onClosed` runs once: with
// the chosen variant, or with none when the sheet closes otherwise.
LBottomSheet* showVariantSheet(QWidget* parent, const Product& product,
                               QCoro::Task<QList<ProductVariant>> load, NetworkImageLoader* images,
                               std::function<void(const std::optional<ProductVariant>&)> onClosed);
