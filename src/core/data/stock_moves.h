#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class Session;

// The stock moves documents make inside their own transaction: a refund's
// units coming back, a return's approval or reversal, a refused sale's goods
// put back. A move is counted in whole thousandths of the base unit, as a
// sale counts; it lands on the variant when the line names one that exists
// (the product then holds its active variants' sum), else on the product,
// and marks the product changed. A service holds no stock, so nothing moves
// for it.
namespace stockMoves {

// Moves `units` base units into stock (out of it when negative). Throws
// stockUnits::QuantityOutOfRange, writing nothing, for units or a resulting
// stock that is not finite or beyond stockUnits::largestQuantity. A product
// that is gone moves nothing.
void move(Session& session, const QString& productId, const std::optional<QString>& variantId,
          double units, const QDateTime& now);

// Puts back into stock what the sale `orderId` still holds out of it, as
// move() does, for a sale that never reached the books: per goods, the units
// its lines took (a line's quantity times its unit's factor) less those its
// take-backs stored here put back and still hold (its refunds', its approved
// returns'). Goods taken back whole move nothing.
void putBackSale(Session& session, const QString& orderId, const QDateTime& now);
// Takes out again what the sale `orderId` still holds, as putBackSale counts
// it: a sale that stands again (its refusal retried, or found held by the
// server), whose take-backs moved nothing while it was refused.
void takeSaleAgain(Session& session, const QString& orderId, const QDateTime& now);

// Whether the refusal of the sale `saleId` (a local id) has put its stock
// back: it carries a refusal, has no server id and was not cancelled (a
// cancelled sale's refusal moves nothing). Its goods never left, so taking
// some back moves nothing, nor does undoing a take-back.
bool refusalPutBack(Session& session, const QString& saleId);

// Moves `units` of goods taken back from the sale `saleId` (a refund's, a
// return's approval; negative to undo one), as move() does, unless the
// sale's refusal has put its stock back.
void takeBack(Session& session, const QString& saleId, const QString& productId,
              const std::optional<QString>& variantId, double units, const QDateTime& now);

} // namespace stockMoves
