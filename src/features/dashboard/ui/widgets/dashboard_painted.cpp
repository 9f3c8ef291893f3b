/*
 * Draws the dashboard's small pieces straight with QPainter: a stripe, a sparkline, a colour
 * square and ranked product rows. The setters store the data and ask for a repaint; the paint
 * events then work out the geometry afresh from that data and the current widget size, so no
 * layout is kept between paints. Scaling against the data comes from dashboard_chart. The product
 * rows also mirror themselves for right-to-left layouts, and their row height ties the size hint
 * to the painting.
 */
#include "features/dashboard/ui/widgets/dashboard_painted.h"

#include "core/l10n/reading_name.h"
#include "core/utils/formatters.h"
#include "features/dashboard/providers/dashboard_chart_model.h"
#include "features/dashboard/ui/dashboard_texts.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Shared by sizeHint() and the painting, so both change together. The lowest part of a row is the
// sold text, from y + 25 to y + 45, which leaves three pixels before the next row.
constexpr int barRowHeight = 48;

} // namespace

DashboardAccentStripe::DashboardAccentStripe(Hue hue, QWidget* parent)
    : QWidget(parent)
    , m_hue(hue) {
    setFixedWidth(4);
}

void DashboardAccentStripe::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), look::color(m_hue));
}

DashboardSparkline::DashboardSparkline(Hue hue, QWidget* parent)
    : QWidget(parent)
    , m_hue(hue) {
    setFixedSize(48, 18);
}

void DashboardSparkline::setValues(const QList<double>& values) {
    m_values = values;
    update();
}

void DashboardSparkline::paintEvent(QPaintEvent*) {
    // One point makes no line, and with a single value the division by size() - 1 below would be a
    // division by zero.
    if (m_values.size() < 2)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The value drawn at full height. Each point is divided by it, so it has to be above zero.
    const double top = dashboard_chart::sparklineTop(m_values);
    // The one-pixel inset keeps the 1.8 wide stroke, which reaches 0.9 to each side, inside the
    // widget. It leaves 46 × 16 to draw in.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath line;
    for (int i = 0; i < m_values.size(); ++i) {
        // Seven values stand 46 / 6, about 7.7 pixels, apart. A value of half the top sits 8
        // pixels above the bottom, and a negative one is held on the bottom edge.
        const QPointF p(area.left() + area.width() * i / (m_values.size() - 1),
                        area.bottom() - area.height() * std::max(0.0, m_values[i]) / top);
        if (i == 0)
            line.moveTo(p);
        else
            line.lineTo(p);
    }
    const QColor color = look::color(m_hue);
    // The area is a copy of the line, closed through the two bottom corners. The line itself stays
    // open, so its stroke does not run down the sides.
    QPainterPath fill = line;
    fill.lineTo(area.right(), area.bottom());
    fill.lineTo(area.left(), area.bottom());
    fill.closeSubpath();
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, look::translucent(color, look::Alpha::fill));
    gradient.setColorAt(1, look::translucent(color, look::Alpha::clear));
    painter.fillPath(fill, gradient);
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(line);
}

DashboardSwatch::DashboardSwatch(std::optional<Hue> hue, QWidget* parent)
    : QWidget(parent)
    , m_hue(hue) {
    setFixedSize(10, 10);
}

void DashboardSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_hue ? look::color(*m_hue) : look::color(look::Tone::primary));
    painter.drawRoundedRect(rect(), 2, 2);
}

DashboardProductBars::DashboardProductBars(QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DashboardProductBars::setProducts(const QList<TopProductData>& products) {
    m_products = products;
    // The height hint depends on the number of products and the vertical policy is Fixed, so the
    // layout has to ask again or the new rows would be cut off.
    updateGeometry();
    update();
}

QColor DashboardProductBars::rankColor(int rank) {
    switch (rank % 5) {
    case 0:
        return look::color(Hue::blue);
    case 1:
        return look::color(Hue::green);
    case 2:
        return look::color(Hue::amber);
    case 3:
        return look::color(Hue::violet);
    default:
        return look::color(Hue::pink);
    }
}

QSize DashboardProductBars::sizeHint() const {
    return {200, int(m_products.size()) * barRowHeight};
}

void DashboardProductBars::paintEvent(QPaintEvent*) {
    if (m_products.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const DashboardTexts& texts = DashboardTexts::current();
    const QString symbol = Formatters::baseCurrencySymbol();
    // The bars are measured against the first product, so the list is expected with the highest
    // revenue in front.
    const double top = m_products.first().revenue;
    const QFont nameFont = look::font(TextRole::body);
    const QFont figureFont = look::font(TextRole::label);
    const QFont captionFont = look::font(TextRole::caption);
    const QFont badgeFont = look::font(TextRole::tag);
    const QColor ink = look::color(look::Tone::normal);
    const QColor muted = look::color(look::Tone::muted);
    const int w = width();
    // Mirrors a rectangle laid out left to right for a right-to-left row.
    const auto placed = [&](QRectF r) {
        // In a width of 200, a badge from 0 to 22 moves to 178 and ends at 200.
        if (rtl)
            r.moveLeft(w - r.right());
        return r;
    };
    const int badge = 22;
    const int indent = badge + 10;
    for (int i = 0; i < m_products.size(); ++i) {
        const TopProductData& product = m_products[i];
        const int y = i * barRowHeight;
        const QColor color = rankColor(i);
        const QColor tint = look::translucent(color, look::Alpha::badge);
        const QRectF badgeRect = placed(QRectF(0, y + 2, badge, badge));
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(badgeRect, 6, 6);
        painter.setFont(badgeFont);
        painter.setPen(color);
        painter.drawText(badgeRect, Qt::AlignCenter, QString::number(i + 1));

        const QString amount =
            Formatters::amount(product.revenue, Formatters::basePlaces(), symbol);
        painter.setFont(figureFont);
        const int amountWidth = QFontMetrics(figureFont).horizontalAdvance(amount) + 2;
        const QRectF amountRect = placed(QRectF(w - amountWidth, y, amountWidth, badge + 4));
        painter.setPen(ink);
        painter.drawText(amountRect, Qt::AlignVCenter | Qt::AlignHCenter, amount);

        const QString name = nameInReadingLanguage(product.name, product.nameAr, rtl);
        // Only the font changes here: the ink pen set for the amount draws the name as well.
        painter.setFont(nameFont);
        // The name gets what the amount leaves: 200 - 32 - 60 - 8 = 100 for an amount 60 wide. In
        // a very narrow widget it stops at zero rather than going negative, and the text is elided
        // to fit.
        const qreal nameWidth = std::max(0, w - indent - amountWidth - 8);
        const QRectF nameRect = placed(QRectF(indent, y, nameWidth, badge + 4));
        painter.drawText(nameRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                         QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, int(nameWidth)));

        const QString sold = texts.sold(product.quantity);
        painter.setFont(captionFont);
        const int soldWidth = QFontMetrics(captionFont).horizontalAdvance(sold) + 2;
        const qreal trackWidth = std::max(0, w - indent - soldWidth - 8);
        const QRectF track = placed(QRectF(indent, y + badge + 10, trackWidth, 6));
        painter.setPen(Qt::NoPen);
        painter.setBrush(look::translucent(muted, look::Alpha::badge));
        painter.drawRoundedRect(track, 3, 3);
        const double fill = dashboard_chart::barFill(product.revenue, top);
        // The bar is mirrored as a rectangle of its own, which keeps it on the track's starting
        // edge. In a width of 200, a track from 32 to 140 becomes 60 to 168 and a half-filled bar
        // from 32 to 86 becomes 114 to 168, so both start at the right.
        const QRectF bar = placed(QRectF(indent, y + badge + 10, trackWidth * fill, 6));
        painter.setBrush(color);
        painter.drawRoundedRect(bar, 3, 3);
        painter.setPen(muted);
        painter.drawText(placed(QRectF(w - soldWidth, y + badge + 3, soldWidth, 20)),
                         Qt::AlignVCenter | Qt::AlignHCenter, sold);
    }
}
