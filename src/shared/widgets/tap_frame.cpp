/*
 * Turns a left button release inside an enabled frame into tapped(), then hands the event on to
 * QFrame.
 */
#include "shared/widgets/tap_frame.h"

#include <QMouseEvent>

TapFrame::TapFrame(QWidget* parent)
    : QFrame(parent) {
    setCursor(Qt::PointingHandCursor);
}

void TapFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (isEnabled() && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        emit tapped();
    QFrame::mouseReleaseEvent(event);
}
