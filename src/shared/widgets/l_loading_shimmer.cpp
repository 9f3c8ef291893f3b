/*
 * Paints placeholder blocks with a band of light moving across them. shapes() is the common source
 * of the geometry: paintEvent fills what it returns and heightForWidth measures it, so a change of
 * layout belongs there. A timer advances m_phase and asks for a repaint, and the phase alone
 * decides where the band stands.
 */
#include "shared/widgets/l_loading_shimmer.h"

#include "shared/theme/alpha.h"
#include "shared/theme/shell_colors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr qreal gap = 12;
constexpr int gridColumns = 2;
constexpr qreal gridAspect = 0.85;
} // namespace

LLoadingShimmer::LLoadingShimmer(LShimmerType type, int itemCount, std::optional<qreal> itemHeight,
                                 QWidget* parent)
    : QWidget(parent)
    , m_type(type)
    , m_itemCount(itemCount)
    , m_itemHeight(itemHeight) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_timer.setInterval(30);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Each tick adds a fiftieth, so a sweep takes 50 ticks of 30 ms, about 1.5 seconds; fmod
        // keeps the phase below 1.
        m_phase = std::fmod(m_phase + 0.02, 1.0);
        update();
    });
    m_timer.start();
}

// Each entry is a rectangle and its corner radius. Sizes are computed afresh for the width given,
// so the function can also answer for widths the widget does not have.
QList<std::pair<QRectF, qreal>> LLoadingShimmer::shapes(int width) const {
    QList<std::pair<QRectF, qreal>> result;
    switch (m_type) {
    // A row is a square with two bars beside it. At the default height of 72 the square is 50.4
    // wide, the bars start at 62.4 and the next row begins at 84. The bars keep their thickness
    // whatever the item height.
    case LShimmerType::list: {
        const qreal h = m_itemHeight.value_or(72);
        for (int i = 0; i < m_itemCount; ++i) {
            const qreal top = i * (h + gap);
            const qreal square = 0.7 * h;
            result.append({QRectF(0, top, square, square), 12});
            const qreal left = square + gap;
            result.append({QRectF(left, top, width - left, 14), 6});
            result.append({QRectF(left, top + 14 + 8, 120, 12), 6});
        }
        break;
    }
    case LShimmerType::grid: {
        // At a width of 320 a cell is (320 - 12) / 2 = 154 wide and 154 / 0.85, about 181.2, high.
        // The box takes the item height but never more than its cell, here 180.
        const qreal cellWidth = (width - gap * (gridColumns - 1)) / gridColumns;
        const qreal cellHeight = cellWidth / gridAspect;
        const qreal boxHeight = m_itemHeight.value_or(180);
        for (int i = 0; i < m_itemCount; ++i) {
            const int row = i / gridColumns;
            const int column = i % gridColumns;
            const QRectF cell(column * (cellWidth + gap), row * (cellHeight + gap), cellWidth,
                              cellHeight);
            result.append(
                {QRectF(cell.topLeft(), QSizeF(cellWidth, std::min(boxHeight, cellHeight))), 16});
        }
        break;
    }
    // The item count plays no part here: there is one block across the full width.
    case LShimmerType::card:
        result.append({QRectF(0, 0, width, m_itemHeight.value_or(160)), 16});
        break;
    }
    return result;
}

int LLoadingShimmer::heightForWidth(int width) const {
    qreal bottom = 0;
    for (const auto& [shape, radius] : shapes(width))
        bottom = std::max(bottom, shape.bottom());
    // A grid's height counts whole cells, as the boxes may be shorter. Six items at width 320 make
    // three rows: 3 * 181.18 + 2 * 12 = 567.5, rounded up to 568. Without items the formula would
    // give -12, hence the check.
    if (m_type == LShimmerType::grid && m_itemCount > 0) {
        const qreal cellWidth = (width - gap * (gridColumns - 1)) / gridColumns;
        const int rows = (m_itemCount + gridColumns - 1) / gridColumns;
        bottom = rows * (cellWidth / gridAspect) + (rows - 1) * gap;
    }
    return int(std::ceil(bottom));
}

QSize LLoadingShimmer::sizeHint() const {
    return {320, heightForWidth(320)};
}

void LLoadingShimmer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = ShellColors::current().textPrimary;
    const QColor base = look::translucent(ink, look::Alpha::highlight);
    const QColor highlight = look::translucent(ink, look::Alpha::tint);
    // The band is as wide as the widget and travels from just left of it at phase 0 to just right
    // of it as the phase nears 1, so the wrap hardly shows. At phase 0.5 it covers the widget
    // exactly. Beyond its ends the gradient continues in the base colour.
    QLinearGradient sweep(QPointF((m_phase * 2 - 1) * width(), 0),
                          QPointF((m_phase * 2) * width(), 0));
    sweep.setColorAt(0, base);
    sweep.setColorAt(0.5, highlight);
    sweep.setColorAt(1, base);
    // All shapes share one path and one gradient in widget coordinates, so the light crosses them
    // as a single band.
    QPainterPath path;
    for (const auto& [shape, radius] : shapes(width()))
        path.addRoundedRect(shape, radius, radius);
    painter.fillPath(path, sweep);
}
