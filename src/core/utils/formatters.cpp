#include "core/utils/formatters.h"

#include "core/utils/base_currency_symbol.h"
#include "core/utils/money.h"

#include <QLocale>

#include <cmath>

namespace {

// Dates in Arabic take the Saudi Arabic data (Arabic-Indic digits); in
// English the digits 0 to 9. The patterns are all digits, so the digits are
// all the locale gives.
QLocale dateLocale() {
    return QLocale().language() == QLocale::Arabic ? QLocale(QLocale::Arabic, QLocale::SaudiArabia)
                                                   : QLocale::c();
}

QString groupThousands(const QString& digits) {
    QString grouped;
    const qsizetype length = digits.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (i > 0 && (length - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += digits[i];
    }
    return grouped;
}

} // namespace

QString Formatters::baseCurrencySymbol() {
    return BaseCurrencySymbol::shared().text();
}

int Formatters::basePlaces() {
    return BaseCurrencySymbol::shared().places();
}

QString Formatters::baseAmount(double amount) {
    return Formatters::amount(amount, basePlaces(), baseCurrencySymbol());
}

QString Formatters::date(const QDateTime& value) {
    return dateLocale().toString(value, QStringLiteral("yyyy/MM/dd"));
}

QString Formatters::dateTime(const QDateTime& value) {
    return dateTime(value, QLocale().textDirection());
}

// Between two runs of Arabic-Indic digits a plain space takes the
// right-to-left direction, so a left-to-right line would show the time before
// the date; marks around the space keep the date first there.
QString Formatters::dateTime(const QDateTime& value, Qt::LayoutDirection reading) {
    const QLocale locale = dateLocale();
    const bool arabicDigits = locale.zeroDigit() != QStringLiteral("0");
    const QString separator = arabicDigits && reading == Qt::LeftToRight
                                  ? QStringLiteral("\u200E \u200E")
                                  : QStringLiteral(" ");
    return locale.toString(value, QStringLiteral("yyyy/MM/dd")) + separator +
           locale.toString(value, QStringLiteral("HH:mm"));
}

namespace {

// The amount rounded to `decimals` places, half away from zero as the money
// helper rounds (2.675 gives 2.68), its whole part grouped by `group`, a minus
// first when it is below zero after rounding (-0.001 gives 0.00). A value with no digits to show
// (not finite, or not once scaled) shows as a dash.
QString roundedAmount(double amount, int decimals, const QString& symbol,
                      QString (*group)(const QString&)) {
    const double scaled = money::scaledWhole(std::abs(amount), decimals);
    if (!std::isfinite(scaled))
        return symbol + QStringLiteral("—");
    QString digits = QString::number(scaled, 'f', 0);
    while (digits.size() <= decimals)
        digits.prepend(QLatin1Char('0'));
    const QString whole = digits.left(digits.size() - decimals);
    const QString fraction = digits.right(decimals);
    QString text = symbol + group(whole);
    if (decimals > 0)
        text += QLatin1Char('.') + fraction;
    return (amount < 0 && scaled != 0 ? QStringLiteral("-") : QString()) + text;
}

QString ungrouped(const QString& whole) {
    return whole;
}

} // namespace

QString Formatters::amount(double amount, int decimals, const std::optional<QString>& symbol) {
    return roundedAmount(amount, decimals, symbol.value_or(QString()), groupThousands);
}

QString plainAmountText(double amount, int places) {
    // The whole number of smallest units printed at once: a report writes
    // this for every line. The nearest double to units / 10^places prints
    // back as those units.
    const double units = money::scaledWhole(std::abs(amount), places);
    if (places < 0 || places > 9 || !(units < 9007199254740992.0))
        return roundedAmount(amount, places, QString(), ungrouped);
    const QString digits = QString::number(units / std::pow(10.0, places), 'f', places);
    return amount < 0 && units != 0 ? QLatin1Char('-') + digits : digits;
}

QString Formatters::compactAmount(const QString& prefix, double amount) {
    const double magnitude = std::abs(amount);
    if (magnitude >= 1'000'000)
        return prefix + QString::number(amount / 1'000'000, 'f', 1) + QLatin1Char('M');
    if (magnitude >= 1'000)
        return prefix + QString::number(amount / 1'000, 'f', 1) + QLatin1Char('K');
    return prefix + QString::number(std::round(amount), 'f', 0);
}

QString Formatters::numberSign(const QString& number) {
    const QString sign = QLatin1Char('#') + number;
    if (QLocale().textDirection() != Qt::RightToLeft)
        return sign;
    return QChar(0x2066) + sign + QChar(0x2069);
}
