/*
 * Forwards the code to the repository's lookup; the repository is held by reference and must
 * outlive this object.
 */
#include "features/pos/data/scanner_service.h"

#include "features/pos/data/pos_repository.h"

ScannerService::ScannerService(PosRepository& repository)
    : m_repository(repository) {}

QCoro::Task<std::optional<Product>> ScannerService::findProduct(QString code) {
    return m_repository.findByCode(std::move(code));
}
