#pragma once

#include "core/db/tables/purchase_orders_table.h"

#include <QString>

#include <optional>

// The number a user reads for a document, made in one place per kind, so that
// every screen and every text written from the document names it alike.
namespace document_numbers {

// Where a sale's short number is read. A sale has no number of its own: it is
// named by eight characters of its local id (a UUID text) in upper case,
// whole when shorter.
enum class SaleForm {
    // At the sale: its message, its receipt, its receipt voucher; and the
    // dashboard's newest orders. The first eight characters.
    atSale,
    // On the order's card, its detail and a reprinted receipt. The last eight.
    onRecord,
};

QString sale(const QString& localId, SaleForm form);

// A sale named to choose it for a return: the server's id once the server
// gave one, else the first eight characters of its local id as they are
// stored, so that the picker's search, which matches the id's letter case,
// finds what the row shows.
QString saleReference(const QString& localId, const std::optional<QString>& serverId);

// A purchase order: its number (the server's once the server gave one, else
// the "PO-" number given here); its local id when it has none.
QString purchaseOrder(const PurchaseOrder& order);

} // namespace document_numbers
