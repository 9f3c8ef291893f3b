#pragma once

#include "features/pos/providers/cart_state.h"
#include "features/products/data/product_units.h"

#include <functional>

class QWidget;

// The dialogs and the sheet a cart line opens. Each opens without blocking
// and calls back only when the user saves or picks; closing it otherwise
// changes nothing.

// "Edit Cart Item": the quantity, or a line total from which the quantity is
// worked out at the line's unit price. Save hands over the quantity only; a
// quantity that is refused, empty, zero or less is marked under its field and
// nothing is saved.
void showCartLineEditDialog(QWidget* parent, const CartItem& line,
                            std::function<void(double quantity)> onSave);
// "Item Discount": the discount per unit, held between 0 and the unit price;
// a refused text is marked and saves nothing.
void showItemDiscountDialog(QWidget* parent, const CartItem& line,
                            std::function<void(double discount)> onSave);
// "Select Unit": the units the line may be sold in, the line's own marked.
void showUnitPicker(QWidget* parent, const CartItem& line, const QList<ProductUnit>& units,
                    std::function<void(const ProductUnit& unit)> onPick);

// The unit picker's tag of a factor: "x12.0", "x0.5" (the shortest exact
// decimal, whole numbers keeping ".0"); the base unit (exactly 1) has its own.
QString unitFactorTag(double factor);
