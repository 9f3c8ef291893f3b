#include "features/orders/ui/widgets/order_status_badge.h"

#include "features/orders/ui/order_texts.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 3;

} // namespace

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

QFont OrderStatusBadge::fontFor(const QFont&, Size size) {
    return look::font(size == Size::large ? TextRole::label : TextRole::tag);
}

QSize OrderStatusBadge::sizeFor(const Look& look, Size size, const QFont& base) {
    const QFontMetrics metrics(fontFor(base, size));
    return {metrics.horizontalAdvance(look.label) + 2 * horizontalPadding,
            metrics.height() + 2 * verticalPadding};
}

void OrderStatusBadge::paint(QPainter& painter, const QRect& rect, const Look& look, Size size,
                             const QFont& base) {
    const QSize pill = sizeFor(look, size, base);
    QRect area(rect.left(), rect.center().y() - pill.height() / 2 + 1, pill.width(), pill.height());
    area = QStyle::visualRect(painter.layoutDirection(), rect, area);
    const ShellColors::Tint& tint = ShellColors::current().tint(look.hue);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(area, area.height() / 2.0, area.height() / 2.0);
    painter.fillPath(path, tint.background);
    painter.setFont(fontFor(base, size));
    painter.setPen(tint.foreground);
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, look.label);
    painter.restore();
}

QSize OrderStatusBadge::sizeHint() const {
    return sizeFor(m_look, m_size, font());
}

void OrderStatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setLayoutDirection(layoutDirection());
    paint(painter, rect(), m_look, m_size, font());
}
