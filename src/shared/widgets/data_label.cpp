/*
 * Makes plain-text labels, so markup in the data is shown as typed, and fixes their alignment to a
 * physical side.
 */
#include "shared/widgets/data_label.h"

#include <QGuiApplication>
#include <QLabel>

QLabel* dataLabel(const QString& text, QWidget* parent, TextRole role, look::Tone tone) {
    QLabel* label = plainDataLabel(text, parent);
    look::setText(label, role, tone);
    return label;
}

QLabel* plainDataLabel(const QString& text, QWidget* parent, const QString& name) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

void alignData(QLabel* label, Qt::Alignment logical) {
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    const bool toEnd = logical.testFlag(Qt::AlignTrailing) && !logical.testFlag(Qt::AlignLeading);
    // Right to left, a leading text has toEnd false and goes right; a trailing one goes left.
    // AlignAbsolute stops Qt from mirroring that side again. The direction is read now, so a later
    // change needs another call.
    const Qt::Alignment side = toEnd == rightToLeft ? Qt::AlignLeft : Qt::AlignRight;
    const Qt::Alignment vertical = logical & Qt::AlignVertical_Mask;
    label->setAlignment(side | Qt::AlignAbsolute | (vertical ? vertical : Qt::AlignVCenter));
}

void alignToReadingStart(QLabel* label) {
    alignData(label, Qt::AlignLeading | (label->alignment() & Qt::AlignVertical_Mask));
}
