/*
 * Draws the bars of a daily sales report and answers tool tips over them. setReport stores the
 * days and their common scale, and painting works from these two alone. barRect turns an index
 * into a rectangle for both painting and the tool tip, so a change to it moves what is drawn and
 * what reacts together.
 */
#include "features/reports/ui/widgets/daily_sales_chart_view.h"

#include "core/utils/formatters.h"
#include "features/reports/providers/daily_sales_chart.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

// The strip below the base line for the day numbers; it counts towards the widget's height and the
// tool tip area.
constexpr int labelHeight = 18;

} // namespace

DailySalesChartView::DailySalesChartView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("salesChart"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(daily_sales_chart::areaHeight) + labelHeight);
}

// Bars and scale belong to the same report and must change together, as each height is worked out
// from both.
void DailySalesChartView::setReport(const DailySalesData& data) {
    m_bars = daily_sales_chart::barsOf(data);
    m_scale = daily_sales_chart::scaleOf(data);
    update();
}

QList<double> DailySalesChartView::barHeights() const {
    QList<double> heights;
    for (const DailySalesEntry& entry : m_bars)
        heights.append(daily_sales_chart::barHeight(entry.totalAmount, m_scale));
    return heights;
}

QSize DailySalesChartView::sizeHint() const {
    return {320, int(daily_sales_chart::areaHeight) + labelHeight};
}

// The index must be within m_bars. Example: 10 bars on a width of 320 get slots of 32, so bar 0
// starts at 1 and is 30 wide; from right to left it takes place 9 and starts at 289.
QRectF DailySalesChartView::barRect(int index) const {
    // The bars share the width equally, with 1 pixel either side of each;
    // the first day stands at the reading start.
    const double slot = double(width()) / std::max<qsizetype>(1, m_bars.size());
    const int place = layoutDirection() == Qt::RightToLeft ? int(m_bars.size()) - 1 - index : index;
    const double height = daily_sales_chart::barHeight(m_bars[index].totalAmount, m_scale);
    const double base = daily_sales_chart::areaHeight;
    // y grows downwards, so the top is the base less the height. Very narrow slots still give a
    // bar 1 pixel wide.
    return {place * slot + 1, base - height, std::max(1.0, slot - 2), height};
}

void DailySalesChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ShellColors& colors = ShellColors::current();
    const QFont font = look::font(TextRole::fine);
    painter.setFont(font);
    for (int index = 0; index < m_bars.size(); ++index) {
        const QRectF bar = barRect(index);
        QPainterPath path;
        // Half the width is the limit, so the two corners of a narrow bar do not overlap.
        const double radius = std::min(4.0, bar.width() / 2);
        // The shape reaches one radius below the base line and the clip cuts that part off, which
        // leaves the lower corners square.
        path.addRoundedRect(bar.adjusted(0, 0, 0, radius), radius, radius);
        painter.save();
        painter.setClipRect(bar);
        painter.fillPath(path, colors.primary);
        painter.restore();
        painter.setPen(colors.textSecondary);
        const QRectF label(bar.left() - 1, daily_sales_chart::areaHeight, bar.width() + 2,
                           labelHeight);
        painter.drawText(label, Qt::AlignCenter, QString::number(m_bars[index].date.day()));
    }
}

bool DailySalesChartView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const QPoint at = static_cast<QHelpEvent*>(event)->pos();
        for (int index = 0; index < m_bars.size(); ++index) {
            QRectF slot = barRect(index);
            // The whole column reacts, from the top down through the day number, so a day with a
            // tiny bar can still be pointed at.
            slot.setTop(0);
            if (slot.adjusted(-1, 0, 1, labelHeight).contains(at)) {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                                   m_bars[index].date.toString(QStringLiteral("yyyy-MM-dd")) +
                                       QLatin1Char('\n') +
                                       Formatters::amount(m_bars[index].totalAmount),
                                   this);
                return true;
            }
        }
        // Between or beside the bars an earlier tip is taken away, and the event still counts as
        // handled.
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
