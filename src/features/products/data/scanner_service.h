#pragma once

#include "core/db/tables/products_table.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ProductLookup;

// Turns a scanned or typed code into its product, for every screen that
// scans.
class ScannerService {
public:
    explicit ScannerService(ProductLookup& repository);

    // The product with that code or with a variant of that code or barcode.
    QCoro::Task<std::optional<Product>> findProduct(QString code);

private:
    ProductLookup& m_repository;
};
