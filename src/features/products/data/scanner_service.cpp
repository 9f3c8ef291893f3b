/*
 * Passes the code on to ProductLookup, which is held by reference and must outlive this service.
 */
#include "features/products/data/scanner_service.h"

#include "features/products/data/product_lookup.h"

ScannerService::ScannerService(ProductLookup& repository)
    : m_repository(repository) {}

QCoro::Task<std::optional<Product>> ScannerService::findProduct(QString code) {
    return m_repository.findByCode(std::move(code));
}
