#pragma once

#include "core/db/tables/orders_table.h"
#include "core/utils/money.h"
#include "features/orders/data/return_item_input.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class Session;

// A sale loaded into a sales return: its lines as far as they are left to
// return, who it was sold to and the refund method its payment gives.
struct SaleForReturn {
    QList<ReturnItemInput> lines;
    // The customer's local id and name; none for a sale without one, or one
    // whose contact is not stored.
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    QString refundMethod;
    // The sale's local id: a return begun from it stays its return.
    QString orderId{};
    // Its sold lines, and what was left to return of each of its goods
    // (saleTakeBack::leftOf) when it was loaded: a line added by hand to its
    // return is offered from them.
    QList<OrderItem> soldLines{};
    QHash<QString, double> left{};
};

// The refund method that gives back a payment: "cash" for cash, "bank" for
// a card or a bank transfer, "receivable" for a sale on credit; "cash" for
// a method it does not know.
QString refundMethodForPayment(const QString& paymentMethod);

// The tax `units` base units of a sold line give back after `before` of its
// units were taken back already, at `unitTax` a unit: the line's tax rounded
// up to the last of them less the same up to the first, so that every
// take-back of the line together gives back its whole tax to the cent
// (taking one of 4 at 0.975 gives 0.98, the other 3 then 2.92, not 2.93).
double saleTakeBackTax(double unitTax, double before, double units, int places);

// One return line per sold line of an order, keeping its product, variant,
// name, price and cost. A line sold in a larger unit enters in base units:
// its quantity times the unit's factor at its prices divided by the factor,
// the same totals. Each carries the tax per base unit it was sold with and
// its tax for its quantity (rounded to `places` digits, the base currency's),
// and names the order it came from. With `left`
// (what is left to return of each of the sale's goods, saleTakeBack::leftOf)
// a line offers only what is left of its goods, given to the lines in order,
// and a line with nothing left is left out; without it, every sold unit.
// Negative lines (a refund's) are left out.
QList<ReturnItemInput> returnLinesFromOrder(const QList<OrderItem>& lines,
                                            const std::optional<QHash<QString, double>>& left = {},
                                            int places = money::decimals);

// The line of `productId` a return of `sale` may still take when its lines
// hold `taken`: the sale's line of it as far as its goods were left, less
// what `taken` takes back of them already, its quantity all of that (`most`);
// none when nothing of it is left, or the sale never sold it.
std::optional<ReturnItemInput> saleLineOf(const SaleForReturn& sale, const QString& productId,
                                          const QList<ReturnItemInput>& taken, int places);

// The sale `orderId` as a return loads it, inside the caller's session; none
// when no order has that id.
std::optional<SaleForReturn> saleForReturnIn(Session& session, const QString& orderId);
