#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class Session;

// The stock moves documents make inside their own transaction: a refund's
// units coming back, a return's approval or reversal. A move is counted in
// whole thousandths of the base unit, as a sale counts; it lands on the
// variant when the line names one that exists (the product then holds its
// active variants' sum), else on the product, and marks the product changed.
// A service holds no stock, so nothing moves for it.
namespace stockMoves {

// Moves `units` base units into stock (out of it when negative). Throws
// stockUnits::QuantityOutOfRange, writing nothing, for units or a resulting
// stock that is not finite or beyond stockUnits::largestQuantity. A product
// that is gone moves nothing.
void move(Session& session, const QString& productId, const std::optional<QString>& variantId,
          double units, const QDateTime& now);

// Puts back into stock the units the lines of the sale `orderId` took (a
// line's quantity times its unit's factor), as move() does; for a sale that
// never reached the books.
void putBackSale(Session& session, const QString& orderId, const QDateTime& now);
// Takes out again what putBackSale put back: a sale that stands again (its
// refusal retried, or found held by the server).
void takeSaleAgain(Session& session, const QString& orderId, const QDateTime& now);

} // namespace stockMoves
