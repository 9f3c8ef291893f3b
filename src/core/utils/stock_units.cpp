#include "core/utils/stock_units.h"

#include <QLocale>

#include <cmath>

namespace stockUnits {

namespace {

constexpr double thousandthsPerUnit = 1000.0;

std::string quantityOutOfRangeText(double quantity) {
    if (!std::isfinite(quantity))
        return "Quantity is not a number: " + QString::number(quantity).toStdString();
    return QStringLiteral("Quantity out of range: %1 is beyond the largest stock kept, %2")
        .arg(QString::number(quantity, 'g', 15), QString::number(largestQuantity, 'f', 0))
        .toStdString();
}

} // namespace

QuantityOutOfRange::QuantityOutOfRange(double value)
    : std::range_error(quantityOutOfRangeText(value))
    , quantity(value) {}

void requireInRange(double quantity) {
    if (!(std::fabs(quantity) <= largestQuantity))
        throw QuantityOutOfRange(quantity);
}

double thousandths(double quantity) {
    // As SQLite's ROUND of one argument counts, so that the guard in SQL and
    // the checks here agree on every value: half a thousandth is added to
    // the magnitude and the rest cut off. Beyond 2^52 a double is whole.
    const double scaled = quantity * thousandthsPerUnit;
    if (!(std::fabs(scaled) < 4503599627370496.0))
        return scaled;
    return scaled >= 0 ? std::trunc(scaled + 0.5) : -std::trunc(-scaled + 0.5);
}

double rounded(double quantity) {
    return thousandths(quantity) / thousandthsPerUnit;
}

bool covers(double available, double required) {
    return thousandths(available) >= thousandths(required);
}

double mostOf(double available, double factor) {
    if (!(factor > 0) || !(available > 0))
        return 0.0;
    // Rounding the quotient may step one thousandth over the stock.
    double most = rounded(available / factor);
    while (most > 0 && !covers(available, most * factor))
        most = rounded(most - 1.0 / thousandthsPerUnit);
    return std::max(most, 0.0);
}

QString text(double quantity) {
    QString written = QString::number(quantity, 'f', QLocale::FloatingPointShortest);
    if (std::isfinite(quantity) && !written.contains(u'.'))
        written += QStringLiteral(".0");
    return written;
}

QString sqlThousandths(const QString& column) {
    return QStringLiteral("ROUND(%1 * %2)")
        .arg(column, QString::number(thousandthsPerUnit, 'f', 1));
}

QString sqlFromThousandths(const QString& expression) {
    return QStringLiteral("(%1) / %2").arg(expression, QString::number(thousandthsPerUnit, 'f', 1));
}

} // namespace stockUnits
