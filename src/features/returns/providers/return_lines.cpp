/*
 * Works out amounts and the detail text of return lines, without rounding the amounts.
 */
#include "features/returns/providers/return_lines.h"

#include "core/utils/form_text.h"
#include "core/utils/formatters.h"

// 2 at 10.00 with tax 1.50 makes 21.50.
double returnLineTotal(const ReturnItemInput& line) {
    return line.quantity * line.unitPrice + line.tax;
}

// No lines give 0.
double returnTotalOf(const QList<ReturnItemInput>& lines) {
    double total = 0.0;
    for (const ReturnItemInput& line : lines)
        total += returnLineTotal(line);
    return total;
}

QString returnLineDetail(const ReturnItemInput& line) {
    return decimalText(line.quantity) + QStringLiteral(" x ") + Formatters::amount(line.unitPrice);
}
