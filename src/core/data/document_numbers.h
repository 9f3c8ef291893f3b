#pragma once

#include "core/db/tables/orders_table.h"
#include "core/db/tables/purchase_orders_table.h"

#include <QString>

#include <optional>

// The number a user reads for a document, made in one place per kind, so that
// every screen and every text written from the document names it alike.
namespace document_numbers {

// A sale has one number, on its receipt, on every screen and reprint and on
// every till: the first eight characters of the local id (a UUID text) it was
// made under, in upper case, whole when shorter. Shown after a "#".
QString saleMadeUnder(const QString& localId);

// The number a sale pulled from the server takes: the one it was made under,
// when the server names the local id it was created with; else its server id.
QString pulledSale(const std::optional<QString>& madeUnder, const QString& serverId);

// A stored sale's number: the one stored with it, else the one of the id it
// is stored under (a row written without a number was made here).
QString sale(const Order& order);

// The number a typed search compares with a sale's number and server id: the
// text without a "#" before it, as the number is shown.
QString saleSearch(const QString& typed);

// A purchase order: its number (the server's once the server gave one, else
// the "PO-" number given here); its local id when it has none.
QString purchaseOrder(const PurchaseOrder& order);

} // namespace document_numbers
