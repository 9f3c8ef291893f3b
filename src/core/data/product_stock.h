#pragma once

#include <QString>

#include <optional>

class Session;

// Sets the product's stock to the sum of its active variants, when it has
// any, inside the caller's transaction; returns that sum or none. Every write
// that moves a variant's stock (a sale, a refund, a return, an edit) settles
// its product this way.
std::optional<double> settleProductStock(Session& session, const QString& productId);

// Whether products of the type hold stock: a service ("service") does not,
// so no sale, refund or return moves its quantity and it is never low or
// out of stock.
bool holdsStock(const QString& productType);
