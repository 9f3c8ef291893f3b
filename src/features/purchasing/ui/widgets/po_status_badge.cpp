/*
 * Shows a purchase order's status as a pill, with the drawing and measuring left to
 * OrderStatusBadge. The label and hue are chosen once, in the constructor, so another status needs
 * another badge.
 */
#include "features/purchasing/ui/widgets/po_status_badge.h"

#include "features/purchasing/ui/purchasing_texts.h"

#include <QPainter>

PoStatusBadge::PoStatusBadge(const QString& status, Size size, QWidget* parent)
    : QWidget(parent)
    , m_look(lookOf(status))
    , m_size(size) {
    setObjectName(QStringLiteral("poStatusBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_look.label);
}

PoStatusBadge::Look PoStatusBadge::lookOf(const QString& status) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    if (status == QLatin1String("draft"))
        return {texts.draft, Hue::amber};
    if (status == QLatin1String("approved"))
        return {texts.approved, Hue::blue};
    // The stored word and the shown one differ here: "received" is labelled with the delivered
    // text.
    if (status == QLatin1String("received"))
        return {texts.delivered, Hue::green};
    if (status == QLatin1String("cancelled"))
        return {texts.cancelled, Hue::red};
    return {status, Hue::slate};
}

QSize PoStatusBadge::sizeHint() const {
    return OrderStatusBadge::sizeFor(m_look, m_size, font());
}

void PoStatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The paint call below takes no direction, so the painter has to carry the widget's own.
    painter.setLayoutDirection(layoutDirection());
    OrderStatusBadge::paint(painter, rect(), m_look, m_size, font());
}
