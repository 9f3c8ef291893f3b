/*
 * Builds a pattern that also accepts half-typed numbers: with decimals and two fraction digits, an
 * empty text, "12.", ".5" and "12.34" pass, while "12.345" and a second separator are refused.
 */
#include "shared/widgets/typed_number_validator.h"

#include <QRegularExpressionValidator>

QValidator* unsignedNumberValidator(bool decimals, QObject* parent,
                                    std::optional<int> fractionDigits) {
    const QString digit = QStringLiteral("[0-9\u0660-\u0669\u06F0-\u06F9]");
    const QString digits = digit + QStringLiteral("*");
    const QString fraction =
        fractionDigits ? digit + QStringLiteral("{0,%1}").arg(*fractionDigits) : digits;
    const QString pattern =
        decimals ? QStringLiteral("%1([.\u066B]%2)?").arg(digits, fraction) : digits;
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}
