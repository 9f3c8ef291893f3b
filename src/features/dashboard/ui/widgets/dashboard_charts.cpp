/*
 * Draws the dashboard's two charts, a trend line with its area and a donut, on chart objects that
 * are made once. New data replaces the points or slices and ends in restyle, which alone sets
 * colours and fonts, so a theme, style or font change reruns it without touching the data. Both
 * keep a copy of what they were given: the trend reads its spots for tooltips, the donut its
 * slices for hues and percentages. The scale, the curves and the axis texts come from the
 * dashboard_chart functions.
 */
#include "features/dashboard/ui/widgets/dashboard_charts.h"

#include "core/utils/formatters.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QCursor>
#include <QEvent>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QToolTip>

#include <cmath>

namespace {

// Points between two of the chosen period's, for a smooth curve.
constexpr int curveSteps = 8;

// The chart has no parent here; the QChartView it is passed to takes ownership.
QChart* bareChart() {
    auto* chart = new QChart;
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->legend()->hide();
    chart->setMargins(QMargins(0, 8, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    return chart;
}

void bareView(QChartView* view) {
    view->setMinimumSize(120, 120);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(Qt::NoBrush);
    view->viewport()->setAutoFillBackground(false);
    view->setAttribute(Qt::WA_TranslucentBackground);
}

// A category axis needs distinct labels; equal texts (two rounded amounts)
// are told apart by invisible marks.
void setCategories(QCategoryAxis* axis, const QList<std::pair<double, QString>>& labels) {
    // The loop walks a copy of the labels, so removing from the axis meanwhile does no harm. The
    // old categories must go first, because append ignores a label that is already there.
    for (const QString& old : axis->categoriesLabels())
        axis->remove(old);
    QStringList used;
    for (const auto& [value, text] : labels) {
        QString label = text.isEmpty() ? QStringLiteral(" ") : text;
        // Two amounts both shown as "5" become "5" and "5" plus one zero-width space; a third gets
        // two. Values must come in rising order, since append also ignores one that is not above
        // the last.
        while (used.contains(label))
            label += QChar(0x200B);
        used << label;
        axis->append(label, value);
    }
}

bool restyles(const QEvent* event) {
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
           event->type() == QEvent::FontChange;
}

} // namespace

// The area series does not own its two edge lines, so they get this view as parent, while the
// chart owns the series and axes added to it. The area needs both lines in its constructor, so
// they must stay declared before it in the class.
DashboardTrendChart::DashboardTrendChart(QWidget* parent)
    : QChartView(bareChart(), parent)
    , m_upper(new QLineSeries(this))
    , m_lower(new QLineSeries(this))
    , m_area(new QAreaSeries(m_upper, m_lower))
    , m_previous(new QLineSeries)
    , m_x(new QCategoryAxis)
    , m_y(new QCategoryAxis) {
    bareView(this);
    QChart* c = chart();
    // Added before the area, so the previous period is drawn beneath the chosen one.
    c->addSeries(m_previous);
    c->addSeries(m_area);
    c->addAxis(m_x, Qt::AlignBottom);
    c->addAxis(m_y, Qt::AlignLeft);
    // An axis can be attached to a series only after both belong to the chart.
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(m_previous), static_cast<QAbstractSeries*>(m_area)}) {
        series->attachAxis(m_x);
        series->attachAxis(m_y);
    }
    m_x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_x->setGridLineVisible(false);
    m_x->setLineVisible(false);
    m_y->setLineVisible(false);
    // A tooltip names the chosen period's amount at the nearest whole x.
    connect(m_area, &QAreaSeries::hovered, this, [this](const QPointF& point, bool state) {
        if (!state || m_spots.isEmpty()) {
            QToolTip::hideText();
            return;
        }
        // Assumes spots one apart in x. With seven spots from 0, a hover at 3.6 rounds to index 4;
        // at 6.7 it rounds to 7 and is clamped to 6, the last spot.
        const int index = std::clamp(int(std::lround(point.x() - m_spots.first().x())), 0,
                                     int(m_spots.size()) - 1);
        QToolTip::showText(
            QCursor::pos(),
            Formatters::amount(m_spots[index].y(), Formatters::basePlaces(), m_symbol), this);
    });
    restyle();
}

// Replaces the whole drawing. One scale is taken from both periods, so the two lines can be
// compared on the same axis. xLabel is asked for each whole x from the first spot (0 if there is
// none) to maxX, and twice where it gives a text, so it must answer the same both times; an empty
// text means no label.
void DashboardTrendChart::setData(const QList<QPointF>& spots, const QList<QPointF>& previous,
                                  int maxX, const std::function<QString(int)>& xLabel,
                                  const QString& symbol) {
    m_spots = spots;
    m_symbol = symbol;
    m_scale = dashboard_chart::scaleOf(spots, previous);
    m_upper->replace(dashboard_chart::monotoneCurve(spots, curveSteps));
    const double first = spots.isEmpty() ? 0.0 : spots.first().x();
    // The lower edge is a flat line at zero, which the area is filled down to.
    m_lower->replace({QPointF(first, 0.0), QPointF(maxX, 0.0)});
    m_previous->replace(dashboard_chart::monotoneCurve(previous, curveSteps));
    m_x->setRange(first, maxX);
    m_y->setRange(0.0, m_scale.top);
    QList<std::pair<double, QString>> xs;
    // Only labelled places: a category is as wide as the room its label gets.
    for (int x = int(first); x <= maxX; ++x)
        if (!xLabel(x).isEmpty())
            xs.append({double(x), xLabel(x)});
    setCategories(m_x, xs);
    QList<std::pair<double, QString>> ys;
    for (const double value : dashboard_chart::gridValues(m_scale))
        ys.append({value, dashboard_chart::axisLabel(value, symbol)});
    setCategories(m_y, ys);
    m_x->setStartValue(first);
    m_y->setStartValue(0.0);
    restyle();
}

QList<QPointF> DashboardTrendChart::curve() const {
    return m_upper->points();
}

QList<QPointF> DashboardTrendChart::previousCurve() const {
    return m_previous->points();
}

// Undoes the marks of setCategories, so callers see the texts as they were given, and labels that
// were made distinct may come back equal.
QStringList DashboardTrendChart::xLabels() const {
    QStringList labels;
    for (const QString& label : m_x->categoriesLabels())
        labels << label.trimmed().remove(QChar(0x200B));
    return labels;
}

QStringList DashboardTrendChart::yLabels() const {
    QStringList labels;
    for (const QString& label : m_y->categoriesLabels())
        labels << label.trimmed().remove(QChar(0x200B));
    return labels;
}

QColor DashboardTrendChart::lineColor() const {
    return m_area->pen().color();
}

QColor DashboardTrendChart::gridColor() const {
    return m_y->gridLinePen().color();
}

void DashboardTrendChart::changeEvent(QEvent* event) {
    QChartView::changeEvent(event);
    if (restyles(event))
        restyle();
}

void DashboardTrendChart::restyle() {
    const QColor primary = look::color(look::Tone::primary);
    const QColor muted = look::color(look::Tone::muted);
    m_area->setPen(QPen(primary, 2.5));
    // The gradient runs from 0 at the top to 1 at the bottom of the filled shape's own box, so it
    // needs no update when the view is resized.
    QLinearGradient fill(0, 0, 0, 1);
    fill.setCoordinateMode(QGradient::ObjectBoundingMode);
    fill.setColorAt(0, look::translucent(primary, look::Alpha::rule));
    fill.setColorAt(1, look::translucent(primary, look::Alpha::clear));
    m_area->setBrush(fill);
    m_previous->setPen(QPen(look::translucent(muted, look::Alpha::soft), 1.5, Qt::DashLine));
    m_y->setGridLinePen(QPen(look::translucent(muted, look::Alpha::grid), 1, Qt::DashLine));
    for (QCategoryAxis* axis : {m_x, m_y}) {
        axis->setLabelsFont(look::font(TextRole::fine));
        axis->setLabelsBrush(muted);
    }
}

DashboardDonutChart::DashboardDonutChart(QWidget* parent)
    : QChartView(bareChart(), parent)
    , m_series(new QPieSeries) {
    bareView(this);
    m_series->setHoleSize(0.62);
    // Leaves room for a highlighted slice to move out: 0.92 of the full size plus 6% of that is
    // about 0.975, still inside the plot.
    m_series->setPieSize(0.92);
    m_series->setPieStartAngle(0);
    m_series->setPieEndAngle(360);
    chart()->addSeries(m_series);
    connect(m_series, &QPieSeries::hovered, this, [this](QPieSlice* slice, bool state) {
        highlight(state ? int(m_series->slices().indexOf(slice)) : -1);
    });
    connect(m_series, &QPieSeries::pressed, this,
            [this](QPieSlice* slice) { highlight(int(m_series->slices().indexOf(slice))); });
    // Letting go clears the highlight even if the pointer is still over the slice.
    connect(m_series, &QPieSeries::released, this, [this](QPieSlice*) { highlight(-1); });
}

void DashboardDonutChart::setSlices(const QList<Slice>& slices) {
    m_slices = slices;
    // This deletes the old slice objects, so no pointer to one may be kept across a call. The
    // highlight is reset along with them, as new slices start unexploded.
    m_series->clear();
    m_highlighted = -1;
    if (slices.isEmpty()) {
        // A single slice of any positive value fills the whole ring. The series then has one slice
        // while m_slices is empty, which is why highlight and restyle test m_slices before
        // indexing it.
        m_series->append(QString(), 1.0);
    } else {
        // Appended in the order of m_slices, because highlight and restyle match slice and data by
        // index.
        for (const Slice& slice : slices)
            m_series->append(QString(), slice.value);
    }
    restyle();
}

// Visits every slice, so the one highlighted before is put back in the same pass; -1 matches none
// and clears them all. The placeholder ring can't be highlighted.
void DashboardDonutChart::highlight(int index) {
    if (m_slices.isEmpty())
        index = -1;
    m_highlighted = index;
    const QList<QPieSlice*> slices = m_series->slices();
    for (int i = 0; i < slices.size(); ++i) {
        const bool on = i == index;
        slices[i]->setExploded(on);
        slices[i]->setExplodeDistanceFactor(0.06);
        slices[i]->setLabelVisible(on);
        // The label shows the percentage passed in, not one worked out from the values, rounded to
        // a whole number: 33.3 gives "33%".
        if (on && i < m_slices.size())
            slices[i]->setLabel(
                QStringLiteral("%1%").arg(QString::number(m_slices[i].percentage, 'f', 0)));
    }
}

void DashboardDonutChart::changeEvent(QEvent* event) {
    QChartView::changeEvent(event);
    if (restyles(event))
        restyle();
}

// Runs after every setSlices, since new slices carry the chart's default look, and again on a
// theme change. It leaves the highlight alone.
void DashboardDonutChart::restyle() {
    const QList<QPieSlice*> slices = m_series->slices();
    const QColor ground = ShellColors::current().card;
    const QFont labelFont = look::font(TextRole::tag);
    for (int i = 0; i < slices.size(); ++i) {
        QColor color;
        if (m_slices.isEmpty()) {
            color = look::translucent(look::color(look::Tone::muted), look::Alpha::badge);
        } else {
            color =
                m_slices[i].hue ? look::color(*m_slices[i].hue) : look::color(look::Tone::primary);
        }
        slices[i]->setBrush(color);
        // A thin ring of the card's own ground parts the slices.
        slices[i]->setPen(QPen(ground, 2));
        slices[i]->setLabelColor(look::color(look::Tone::onPrimary));
        slices[i]->setLabelFont(labelFont);
        slices[i]->setLabelPosition(QPieSlice::LabelInsideNormal);
    }
}
