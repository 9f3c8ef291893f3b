/*
 * Maps return lines to display rows one for one and in order, taking the detail text and the total
 * from the shared return line helpers.
 */
#include "features/returns/ui/widgets/return_line_rows.h"

#include "core/utils/formatters.h"
#include "features/returns/providers/return_lines.h"

QList<DocumentLineRow> returnLineRows(const QList<ReturnItemInput>& lines) {
    QList<DocumentLineRow> rows;
    rows.reserve(lines.size());
    for (const ReturnItemInput& line : lines)
        rows.append({.name = line.productName,
                     .detail = returnLineDetail(line),
                     .amount = Formatters::amount(returnLineTotal(line))});
    return rows;
}
