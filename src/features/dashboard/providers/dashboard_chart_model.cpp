/*
 * Pure rules that turn the dashboard's figures into what its cards and charts draw: scales, curve
 * points, labels, hues and bar shares. The functions keep no state and take the current moment as
 * an argument, so the same input gives the same answer. The sales trend takes its scale from both
 * periods, its grid lines from that scale and its labels from the grid values. The expiry badge
 * turns a date into days left, and those days into a hue.
 */
#include "features/dashboard/providers/dashboard_chart_model.h"

#include "core/data/document_numbers.h"
#include "core/utils/formatters.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "features/orders/data/order_status.h"

#include <algorithm>
#include <cmath>

namespace dashboard_chart {

Scale scaleOf(const QList<QPointF>& spots, const QList<QPointF>& previous) {
    double largest = 0.0;
    for (const QList<QPointF>* series : {&spots, &previous})
        for (const QPointF& p : *series)
            largest = std::max(largest, p.y());
    // The smallest round step (1, 2 or 5 times a power of ten, at least 1)
    // whose four steps leave a quarter above the largest value.
    const double wanted = std::max(1.0, largest * 1.25) / 4;
    // The loop leaves power × 10 above wanted, so the factor 10 below is sure to reach it. A
    // largest value of 1000 wants 312.5 a step: power is 100, 100 and 200 fall short, and the step
    // is 500 with the top at 2000. Without sales wanted is 0.25, power stays 1 and the top is 4.
    double power = 1.0;
    while (power * 10 <= wanted)
        power *= 10;
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= wanted)
            break;
    }
    return {4 * step, step};
}

// Five values for four bands; the last is 4 × step, the same product scaleOf returns as top.
QList<double> gridValues(const Scale& scale) {
    QList<double> values;
    for (int i = 0; i <= 4; ++i)
        values.append(scale.step * i);
    return values;
}

// The exact comparison with 0 is enough, because the lowest grid value is step × 0.
QString axisLabel(double value, const QString& symbol) {
    if (value == 0.0)
        return {};
    return Formatters::compactAmount(symbol, value);
}

bool hasSales(const QList<QPointF>& spots) {
    return std::any_of(spots.begin(), spots.end(), [](const QPointF& p) { return p.y() > 0; });
}

QList<QPointF> monotoneCurve(const QList<QPointF>& points, int steps) {
    const qsizetype n = points.size();
    if (n < 3 || steps < 1)
        return points;
    // Secant slopes, then tangents that keep each segment monotone.
    QList<double> secant(n - 1);
    // Two points with the same x would divide by zero, so their slope counts as flat.
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const double dx = points[i + 1].x() - points[i].x();
        secant[i] = dx != 0 ? (points[i + 1].y() - points[i].y()) / dx : 0.0;
    }
    QList<double> tangent(n);
    tangent[0] = secant[0];
    tangent[n - 1] = secant[n - 2];
    // Neighbouring slopes of opposite sign, or a flat one, mark a peak, a trough or a plateau,
    // where the tangent must be 0. Otherwise it is their mean.
    for (qsizetype i = 1; i + 1 < n; ++i)
        tangent[i] = secant[i - 1] * secant[i] <= 0 ? 0.0 : (secant[i - 1] + secant[i]) / 2;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (secant[i] == 0) {
            tangent[i] = tangent[i + 1] = 0;
            continue;
        }
        // Tangents are measured against the segment's slope and drawn back onto a circle of radius
        // 3, inside which a cubic stays monotone. Slopes 1 and 9 give a middle tangent of 5: in
        // the first segment a = 1, b = 5 and h = 26, so both shrink by about 0.59, to 0.59 and
        // 2.94. Shrinking cannot push the segment before it out of its own circle.
        const double a = tangent[i] / secant[i];
        const double b = tangent[i + 1] / secant[i];
        const double h = a * a + b * b;
        if (h > 9) {
            const double t = 3 / std::sqrt(h);
            tangent[i] = t * a * secant[i];
            tangent[i + 1] = t * b * secant[i];
        }
    }
    QList<QPointF> curve;
    curve.reserve((n - 1) * steps + 1);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QPointF p0 = points[i];
        const QPointF p1 = points[i + 1];
        const double dx = p1.x() - p0.x();
        // Each segment leaves out its end point, which the next one starts with; the last point is
        // appended after the loops. Seven points in 4 steps give 25.
        for (int k = 0; k < steps; ++k) {
            const double t = double(k) / steps;
            const double t2 = t * t;
            const double t3 = t2 * t;
            const double y = (2 * t3 - 3 * t2 + 1) * p0.y() + (t3 - 2 * t2 + t) * dx * tangent[i] +
                             (-2 * t3 + 3 * t2) * p1.y() + (t3 - t2) * dx * tangent[i + 1];
            curve.append({p0.x() + t * dx, y});
        }
    }
    curve.append(points.last());
    return curve;
}

QString hourLabel(int x, const QString& morning, const QString& evening) {
    if (x < 0 || x > 23 || x % 3 != 0)
        return {};
    // Hours 0 and 12 both read 12; 15 reads 3 with the evening pattern.
    const int hour = x % 12 == 0 ? 12 : x % 12;
    return (x < 12 ? morning : evening).arg(hour);
}

std::optional<TotalPill> totalPill(double current, double previous) {
    if (current <= 0 && previous <= 0)
        return std::nullopt;
    // 150 against 100 gives 50; 50 against 0 keeps the total without a change, as there is nothing
    // to divide by.
    TotalPill pill{current, std::nullopt};
    if (previous > 0)
        pill.change = (current - previous) / previous * 100.0;
    return pill;
}

// The sign is dropped, so the direction has to be shown by other means: -12.34 with one decimal
// reads "12.3%".
QString percentText(double change, int decimals) {
    return QString::number(std::abs(change), 'f', decimals) + QStringLiteral("%");
}

bool showsSparkline(const QList<double>& values) {
    return std::any_of(values.begin(), values.end(), [](double v) { return v > 0; });
}

// The search starts at 0, so negative days don't count, and the floor of 1 keeps the height from
// being zero. A largest value of 50 gives 60.
double sparklineTop(const QList<double>& values) {
    double largest = 0.0;
    for (const double v : values)
        largest = std::max(largest, v);
    return largest < 1 ? 1.0 : largest * 1.2;
}

// Zero or negative revenue, or a top of 0, still leaves a sliver of 5%.
double barFill(double revenue, double top) {
    const double ratio = top > 0 ? revenue / top : 0.0;
    return std::clamp(ratio, 0.05, 1.0);
}

int daysLeft(const QDateTime& now, const std::optional<QDateTime>& expiry) {
    if (!expiry)
        return 0;
    const qint64 seconds = now.secsTo(*expiry);
    // The division truncates towards zero: 36 hours ahead is 1, 12 hours ahead or past is 0, 36
    // hours past is -1. expiryHue thus shows red already on the last 24 hours.
    return int(seconds / DashboardRepository::daySeconds);
}

Hue expiryHue(int days) {
    if (days <= 0)
        return Hue::red;
    return days <= 7 ? Hue::amber : Hue::slate;
}

Hue lowStockHue(double quantity) {
    return quantity <= 3 ? Hue::red : Hue::amber;
}

std::optional<Hue> statusHue(const QString& status) {
    const std::optional<OrderStatus> known = orderStatusOf(status);
    // A confirmed order falls through to the end, and so gets no hue of its own.
    if (known && *known != OrderStatus::confirmed)
        return statusRow(*known).hue;
    if (status.compare(u"draft", Qt::CaseInsensitive) == 0)
        return Hue::slate;
    return std::nullopt;
}

QString shortOrderNumber(const Order& order) {
    return Formatters::numberSign(document_numbers::sale(order));
}

DayName dayName(const QDateTime& day, const QDateTime& now) {
    const QDateTime today = DashboardRepository::dayStart(now);
    // Exact equality: the day must itself be a local midnight, as the chart's selected day is, or
    // it counts as another date.
    if (day == today)
        return DayName::today;
    if (day == today.addDays(-1))
        return DayName::yesterday;
    return DayName::date;
}

QString weekLabel(const QDateTime& start) {
    const QDate first = start.date();
    const QDate last = start.date().addDays(6);
    return QStringLiteral("%1/%2 - %3/%4")
        .arg(first.day())
        .arg(first.month())
        .arg(last.day())
        .arg(last.month());
}

} // namespace dashboard_chart
