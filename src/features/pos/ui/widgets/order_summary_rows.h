#pragma once

#include "features/pos/providers/cart_state.h"

class QLabel;
class QVBoxLayout;
class QWidget;

// The sums of a cart as the cart panel and the checkout sheet show them: the
// subtotal (after line discounts), the tax, the discount (only when above
// zero, in the error colour, for information: the subtotal holds it
// already), a divider and the grand total in bold.
struct OrderSummaryRows {
    QLabel* firstLabel = nullptr;
    QLabel* subtotal = nullptr;
    QLabel* tax = nullptr;
    QLabel* discountLabel = nullptr;
    QLabel* discount = nullptr;
    QLabel* grandTotal = nullptr;
};

// Adds the rows to `column`; the first row's label is `firstLabel`.
OrderSummaryRows addOrderSummaryRows(QWidget* parent, QVBoxLayout* column,
                                     const QString& firstLabel);
// Shows the cart's sums in the rows.
void showOrderSummary(const OrderSummaryRows& rows, const CartState& cart);
