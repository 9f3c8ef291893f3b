/*
 * Sets a label's horizontal alignment from the application's layout direction and keeps its
 * vertical one.
 */
#include "features/returns/ui/widgets/start_aligned.h"

#include <QGuiApplication>
#include <QLabel>

void alignToReadingStart(QLabel* label) {
    const Qt::Alignment vertical = label->alignment() & Qt::AlignVertical_Mask;
    // Without AlignAbsolute, Qt would mirror the side again in a right-to-left label.
    label->setAlignment((QGuiApplication::isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) |
                        Qt::AlignAbsolute | (vertical ? vertical : Qt::AlignVCenter));
}
