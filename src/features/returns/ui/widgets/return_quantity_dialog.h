#pragma once

#include <functional>
#include <optional>

class QString;
class QWidget;

// The quantity dialog of a return line: titled with the product's name, the
// quantity (starting at 1) and the price (starting at `price` with two
// decimals). Add hands both over when each reads as a number above zero;
// otherwise the refused field says "Enter a valid number" and the dialog
// stays open. Cancel closes it without a line. It does not block.
//
// Given an edit, it changes a line loaded from a sale: the quantity starts
// at the line's, no price is shown (the sale's stays, handed back as
// `price`), and a quantity above `most` is refused with what is left to
// return.
struct ReturnQuantityEdit {
    double quantity = 0.0;
    double most = 0.0;
};
void showReturnQuantityDialog(QWidget* parent, const QString& productName, double price,
                              std::function<void(double quantity, double price)> onAdd,
                              std::optional<ReturnQuantityEdit> edit = std::nullopt);
