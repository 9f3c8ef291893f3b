/*
 * Turns a logical start or end into a fixed side of a label.
 */
#include "features/purchasing/ui/widgets/data_label.h"

#include <QGuiApplication>
#include <QLabel>

void alignData(QLabel* label, Qt::Alignment logical) {
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    const bool toEnd = logical.testFlag(Qt::AlignTrailing) && !logical.testFlag(Qt::AlignLeading);
    // Right-to-left with end gives true == true, so left; with start, right.
    const Qt::Alignment side = toEnd == rightToLeft ? Qt::AlignLeft : Qt::AlignRight;
    const Qt::Alignment vertical = logical & Qt::AlignVertical_Mask;
    // AlignAbsolute keeps Qt from mirroring the side again in a right-to-left layout.
    label->setAlignment(side | Qt::AlignAbsolute | (vertical ? vertical : Qt::AlignVCenter));
}
