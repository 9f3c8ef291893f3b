/*
 * Lays an optional heading above the given widget inside a styled frame and turns left-button
 * releases into tapped(). Adding the widget to the layout makes the card its parent, so it is
 * deleted with the card.
 */
#include "shared/widgets/l_card.h"
#include "shared/theme/look.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

LCard::LCard(QWidget* child, const QString& title, bool tappable, QWidget* parent)
    : QFrame(parent)
    , m_tappable(tappable) {
    setObjectName("card");
    look::setComponent(this, look::Component::card);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    if (title.isEmpty()) {
        layout->setContentsMargins(16, 16, 16, 16);
    } else {
        layout->setContentsMargins(16, 16, 16, 16);
        auto* heading = new QLabel(title, this);
        heading->setTextFormat(Qt::PlainText);
        look::setTextRole(heading, TextRole::subheading);
        layout->addWidget(heading);
        layout->addSpacing(12);
    }
    layout->addWidget(child);
    if (tappable)
        setCursor(Qt::PointingHandCursor);
}

void LCard::mouseReleaseEvent(QMouseEvent* event) {
    // A release can arrive after the pointer has left the card, so its position is checked:
    // dragging out before letting go cancels the tap.
    if (m_tappable && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        emit tapped();
    QFrame::mouseReleaseEvent(event);
}
