#pragma once

#include "core/db/tables/products_table.h"

#include <qcoro/qcorotask.h>

#include <optional>

class PosRepository;

// Turns a scanned or typed code into its product, for every screen that
// scans.
class ScannerService {
public:
    explicit ScannerService(PosRepository& repository);

    // The product with that code or with a variant of that code or barcode.
    QCoro::Task<std::optional<Product>> findProduct(QString code);

private:
    PosRepository& m_repository;
};
