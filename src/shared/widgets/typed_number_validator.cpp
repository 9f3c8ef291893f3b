#include "shared/widgets/typed_number_validator.h"

#include <QRegularExpressionValidator>

QValidator* unsignedNumberValidator(bool decimals, QObject* parent) {
    const QString digits = QStringLiteral("[0-9\u0660-\u0669\u06F0-\u06F9]*");
    const QString pattern = decimals ? QStringLiteral("%1([.\u066B]%1)?").arg(digits) : digits;
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}
