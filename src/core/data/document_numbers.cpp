#include "core/data/document_numbers.h"

namespace document_numbers {

namespace {

constexpr qsizetype shortLength = 8;

} // namespace

QString sale(const QString& localId, SaleForm form) {
    switch (form) {
    case SaleForm::atSale:
        return localId.left(shortLength).toUpper();
    case SaleForm::onRecord:
        return localId.right(shortLength).toUpper();
    }
    return localId.toUpper();
}

QString saleReference(const QString& localId, const std::optional<QString>& serverId) {
    if (serverId && !serverId->isEmpty())
        return *serverId;
    return localId.left(shortLength);
}

QString purchaseOrder(const PurchaseOrder& order) {
    return order.poNumber.isEmpty() ? order.id : order.poNumber;
}

} // namespace document_numbers
