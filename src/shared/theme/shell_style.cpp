#include "shared/theme/shell_style.h"

#include "shared/theme/shell_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// A rounded box: outlined in the muted text colour while off, filled with the
// primary colour and marked in its on-colour while on (a bar when partly on).
void drawCheckBox(const QStyleOption& option, QPainter& painter) {
    const ShellColors& colors = ShellColors::current();
    const bool on = option.state & (QStyle::State_On | QStyle::State_NoChange);
    const QRectF box = QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!(option.state & QStyle::State_Enabled))
        painter.setOpacity(0.45);
    const bool focused = (option.state & QStyle::State_HasFocus) &&
                         (option.state & QStyle::State_KeyboardFocusChange);
    painter.setPen(QPen(on || focused ? colors.primary : colors.textSecondary, 1.5));
    painter.setBrush(on ? colors.primary : colors.inputFill);
    painter.drawRoundedRect(box, 3, 3);
    if (on) {
        QPen mark(colors.onPrimary, 2);
        mark.setCapStyle(Qt::RoundCap);
        mark.setJoinStyle(Qt::RoundJoin);
        painter.setPen(mark);
        painter.setBrush(Qt::NoBrush);
        const auto at = [&box](double x, double y) {
            return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
        };
        if (option.state & QStyle::State_NoChange) {
            painter.drawLine(at(0.25, 0.5), at(0.75, 0.5));
        } else {
            QPainterPath tick(at(0.24, 0.52));
            tick.lineTo(at(0.43, 0.7));
            tick.lineTo(at(0.77, 0.3));
            painter.drawPath(tick);
        }
    }
    painter.restore();
}

} // namespace

ShellStyle::ShellStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void ShellStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    if (element == PE_IndicatorCheckBox) {
        drawCheckBox(*option, *painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
