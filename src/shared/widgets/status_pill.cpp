/*
 * Measures and draws a status's label as a rounded pill, both for direct calls with a painter and
 * for the StatusPill widget. sizeFor() adds the padding to the label's measured size, paint()
 * places a box of that size in the given rectangle, and the widget passes its stored look and size
 * to both, so its size hint and its drawing agree.
 */
#include "shared/widgets/status_pill.h"

#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {

constexpr int pillPaddingX = 10;
constexpr int pillPaddingY = 3;

} // namespace

namespace status_pill {

Colors colorsOf(Hue hue) {
    const ShellColors::Tint& tint = ShellColors::current().tint(hue);
    return {tint.background, tint.foreground};
}

QFont font(Size size) {
    return look::font(size == Size::large ? TextRole::label : TextRole::tag);
}

QSize sizeFor(const StatusLook& look, Size size) {
    const QFontMetrics metrics(font(size));
    return {metrics.horizontalAdvance(look.label) + 2 * pillPaddingX,
            metrics.height() + 2 * pillPaddingY};
}

void paint(QPainter& painter, const QRect& rect, const StatusLook& look, Size size) {
    const QSize pill = sizeFor(look, size);
    // QRect's centre is rounded up towards the top for an even height, hence the + 1: a pill 20
    // high in a rectangle 40 high starts at 19 - 10 + 1 = 10.
    QRect area(rect.left(), rect.center().y() - pill.height() / 2 + 1, pill.width(), pill.height());
    area = QStyle::visualRect(painter.layoutDirection(), rect, area);
    const Colors colors = colorsOf(look.hue);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(area, area.height() / 2.0, area.height() / 2.0);
    painter.fillPath(path, colors.ground);
    painter.setFont(font(size));
    painter.setPen(colors.ink);
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, look.label);
    painter.restore();
}

} // namespace status_pill

StatusPill::StatusPill(StatusLook look, Size size, QWidget* parent)
    : QWidget(parent)
    , m_size(size) {
    setObjectName(QStringLiteral("statusPill"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    look::setComponent(this, look::Component::pill);
    setLook(look);
}

void StatusPill::setLook(const StatusLook& shown) {
    m_look = shown;
    look::setHue(this, shown.hue);
    setAccessibleName(shown.label);
    // The size policy is fixed, so a longer label gets its room only once the layout asks
    // sizeHint() again.
    updateGeometry();
    update();
}

QSize StatusPill::sizeHint() const {
    return status_pill::sizeFor(m_look, m_size);
}

void StatusPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setLayoutDirection(layoutDirection());
    status_pill::paint(painter, rect(), m_look, m_size);
}
