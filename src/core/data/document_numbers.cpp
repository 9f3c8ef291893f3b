/*
 * Picks the number shown for a document, falling back from a stored or given number to one taken
 * from an id.
 */
#include "core/data/document_numbers.h"

namespace document_numbers {

namespace {

constexpr qsizetype shortLength = 8;

} // namespace

QString saleMadeUnder(const QString& localId) {
    // An id that starts 3f2a9c1b-77de gives 3F2A9C1B.
    return localId.left(shortLength).toUpper();
}

QString pulledSale(const std::optional<QString>& madeUnder, const QString& serverId) {
    if (madeUnder && !madeUnder->isEmpty())
        return saleMadeUnder(*madeUnder);
    return serverId;
}

QString sale(const Order& order) {
    if (order.number && !order.number->isEmpty())
        return *order.number;
    return saleMadeUnder(order.id);
}

QString saleSearch(const QString& typed) {
    const QString trimmed = typed.trimmed();
    // The second trim drops spaces after the sign, so "# 3F2A" becomes "3F2A".
    return trimmed.startsWith(QLatin1Char('#')) ? trimmed.mid(1).trimmed() : trimmed;
}

QString purchaseOrder(const PurchaseOrder& order) {
    return order.poNumber.isEmpty() ? order.id : order.poNumber;
}

} // namespace document_numbers
