/*
 * Paints a row of numbered steps, each with a bar, a circle and a caption. setSteps stores the
 * labels and the current index and schedules a repaint; paintEvent works out the rest from these
 * and the widget's width. Steps below the index are drawn as done, the one at it as current, later
 * ones as pending.
 */
#include "features/auth/ui/step_indicator.h"

#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"

#include <QPainter>
#include <QPainterPath>

StepIndicator::StepIndicator(QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Holds the fixed positions used in paintEvent: bar from 4 to 8, circle from 18 to 46, caption
    // from 52 to 72.
    setFixedHeight(78);
}

void StepIndicator::setSteps(const QStringList& labels, int currentStep) {
    m_labels = labels;
    m_current = currentStep;
    update();
}

void StepIndicator::paintEvent(QPaintEvent*) {
    const ShellColors& colors = ShellColors::current();
    const int count = int(m_labels.size());
    if (count == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Two steps in a width of 400 give slots of 200: the first bar runs from 4 to 196, its circle
    // is centred at 100.
    const double slot = double(width()) / count;
    QColor faint = colors.border;
    const QColor half = look::translucent(colors.primary, look::Alpha::half);
    const QColor tint = look::translucent(colors.primary, look::Alpha::tint);
    for (int step = 0; step < count; ++step) {
        // Painter coordinates don't follow the layout direction, so right to left step 0 of 2 is
        // put in position 1, the right-hand slot.
        const int position = rtl ? count - 1 - step : step;
        const double left = position * slot;
        const QColor bar = step < m_current ? colors.primary : step == m_current ? half : faint;
        QPainterPath segment;
        segment.addRoundedRect(QRectF(left + 4, 4, slot - 8, 4), 2, 2);
        painter.fillPath(segment, bar);

        const QPointF centre(left + slot / 2, 32);
        painter.setPen(QPen(step <= m_current ? colors.primary : colors.border,
                            step == m_current ? 2.0 : 1.0));
        painter.setBrush(step < m_current ? colors.primary : tint);
        painter.drawEllipse(centre, 14, 14);
        if (step < m_current) {
            painter.drawPixmap(
                int(centre.x()) - 9, int(centre.y()) - 9,
                appIconPixmap("check", colors.onPrimary, 18, true, devicePixelRatioF()));
        } else {
            painter.setFont(look::font(step == m_current ? TextRole::label : TextRole::body));
            painter.setPen(step == m_current ? colors.primary : colors.textSecondary);
            painter.drawText(QRectF(centre.x() - 14, centre.y() - 14, 28, 28), Qt::AlignCenter,
                             QString::number(step + 1));
        }
        QFont label = look::font(TextRole::caption);
        // Set before the metrics are read below, since bold text is usually wider and the eliding
        // must measure the font in use.
        label.setBold(step == m_current);
        painter.setFont(label);
        painter.setPen(step == m_current  ? colors.primary
                       : step < m_current ? colors.textPrimary
                                          : colors.textSecondary);
        const QRectF box(left, 52, slot, 20);
        painter.drawText(
            box, Qt::AlignCenter,
            painter.fontMetrics().elidedText(m_labels[step], Qt::ElideRight, int(slot) - 8));
    }
}
