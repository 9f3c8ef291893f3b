#pragma once

#include <functional>

class QString;
class QWidget;

// The quantity dialog of a return line: titled with the product's name, the
// quantity (starting at 1) and the price (starting at `price` with two
// decimals). Add hands both over when each reads as a number above zero;
// otherwise the refused field says "Enter a valid number" and the dialog
// stays open. Cancel closes it without a line. It does not block.
void showReturnQuantityDialog(QWidget* parent, const QString& productName, double price,
                              std::function<void(double quantity, double price)> onAdd);
