/*
 * Converts form values without the user's locale, so the decimal mark is a point.
 */
#include "core/utils/form_text.h"

#include <QLocale>

std::optional<QString> blankAsNone(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

QString decimalText(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 12 gives "12" and gains ".0"; 1e+30 keeps its exponent form.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}
