#pragma once

#include "features/orders/data/return_item_input.h"
#include "shared/widgets/document_lines.h"

// A return's lines as its pages show them: the product's name, "2.0 x 10.00"
// under it and the line's total at the end.
QList<DocumentLineRow> returnLineRows(const QList<ReturnItemInput>& lines);
