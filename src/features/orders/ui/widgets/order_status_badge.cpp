/*
 * Shows an order status as a pill, both as a widget and through static functions that other
 * painters can call. The constructor resolves the status once with lookOf(), and sizeHint() and
 * paintEvent() pass that look to sizeFor() and paint(), which leave the measuring and drawing to
 * status_pill.
 */
#include "features/orders/ui/widgets/order_status_badge.h"

#include "features/orders/ui/order_texts.h"
#include "shared/theme/look.h"
#include "shared/widgets/status_pill.h"

#include <QPainter>

namespace {

status_pill::Size pillSize(OrderStatusBadge::Size size) {
    return size == OrderStatusBadge::Size::large ? status_pill::Size::large
                                                 : status_pill::Size::small;
}

} // namespace

// The look, label text included, is fixed here, so another status needs a new badge. The label is
// painted rather than held by a child widget, so it is also set as the accessible name.
OrderStatusBadge::OrderStatusBadge(const QString& status, Size size, QWidget* parent)
    : QWidget(parent)
    , m_look(lookOf(status))
    , m_size(size) {
    setObjectName(QStringLiteral("orderStatusBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_look.label);
}

OrderStatusBadge::Look OrderStatusBadge::lookOf(const QString& status) {
    const OrderTexts& texts = OrderTexts::current();
    // Used for comparing only; the fallback returns the status in its stored case.
    const QString key = status.toLower();
    if (key == QLatin1String("pending"))
        return {texts.pending, Hue::amber};
    if (key == QLatin1String("confirmed"))
        return {texts.confirmed, Hue::blue};
    if (key == QLatin1String("processing"))
        return {texts.processing, Hue::blue};
    if (key == QLatin1String("delivered"))
        return {texts.delivered, Hue::green};
    if (key == QLatin1String("completed"))
        return {texts.completed, Hue::green};
    if (key == QLatin1String("cancelled"))
        return {texts.cancelled, Hue::red};
    if (key == QLatin1String("refunded"))
        return {texts.refund, Hue::amber};
    return {status, Hue::slate};
}

// The one status pill's drawing (shared/widgets/status_pill.h).
QFont OrderStatusBadge::fontFor(const QFont&, Size size) {
    // The base font is ignored: the size alone decides.
    return status_pill::font(pillSize(size));
}

QSize OrderStatusBadge::sizeFor(const Look& look, Size size, const QFont&) {
    // Built from the same values as in paint(), so the measured pill is the drawn one.
    return status_pill::sizeFor({look.label, look.hue, {}}, pillSize(size));
}

void OrderStatusBadge::paint(QPainter& painter, const QRect& rect, const Look& look, Size size,
                             const QFont&) {
    status_pill::paint(painter, rect, {look.label, look.hue, {}}, pillSize(size));
}

QSize OrderStatusBadge::sizeHint() const {
    return sizeFor(m_look, m_size, font());
}

void OrderStatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A painter opened on a widget takes over its font and pen but not its layout direction, which
    // decides where the start of the rect is.
    painter.setLayoutDirection(layoutDirection());
    paint(painter, rect(), m_look, m_size, font());
}
