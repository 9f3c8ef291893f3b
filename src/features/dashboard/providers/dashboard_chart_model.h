#pragma once

#include "core/db/tables/orders_table.h"
#include "core/theme/colors.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

// The rules the dashboard's cards and charts draw by, without widgets.
namespace dashboard_chart {

// The sales trend's vertical scale: from 0 to `top`, in four bands.
struct Scale {
    double top = 1.0;
    double step = 0.25;
    bool operator==(const Scale&) const = default;
};
// Four round, whole steps (1, 2 or 5 times a power of ten) reaching at least
// a quarter above the largest value of either period; at least 1 each.
Scale scaleOf(const QList<QPointF>& spots, const QList<QPointF>& previous);
// The values of the scale's grid lines, 0 to top.
QList<double> gridValues(const Scale& scale);
// The label of a grid value: blank at 0, else the compact amount after the symbol.
QString axisLabel(double value, const QString& symbol);
// Whether the chosen period has a point above 0 (the previous one alone draws nothing).
bool hasSales(const QList<QPointF>& spots);

// A smooth curve through the points that never overshoots them (a monotone
// cubic, Fritsch and Carlson): between two points it stays within their
// values, and it is flat at a point that is a peak or a trough. Each segment
// is cut into `steps` pieces; the points themselves are on it.
QList<QPointF> monotoneCurve(const QList<QPointF>& points, int steps);

// The hour axis: every third hour on a twelve-hour clock, "%1" of `morning`
// or `evening` the hour ("%1am": "12am", "3am" … "9pm"); blank otherwise.
QString hourLabel(int x, const QString& morning, const QString& evening);

// The total under the chart: none when neither period sold; the change
// against the previous period only when that one sold.
struct TotalPill {
    double current = 0.0;
    std::optional<double> change{};
    bool operator==(const TotalPill&) const = default;
};
std::optional<TotalPill> totalPill(double current, double previous);
// A change as shown: its absolute value with `decimals` decimals and "%".
QString percentText(double change, int decimals);

// A stat card's sparkline: shown when a value is above 0; its top is the
// largest value × 1.2, or 1 below 1.
bool showsSparkline(const QList<double>& values);
double sparklineTop(const QList<double>& values);

// A top product's bar: its share of the first's revenue, from 5% to the whole.
double barFill(double revenue, double top);

// Whole days from now to the expiry (the fraction dropped); 0 without one.
int daysLeft(const QDateTime& now, const std::optional<QDateTime>& expiry);
// The expiry badge's hue: red when expired (no whole day left), amber within
// a week, slate (neutral) further out.
Hue expiryHue(int days);
// Low stock: red at 3 or less, else amber.
Hue lowStockHue(double quantity);

// A status's hue in the status chart and the recent orders (read in lower
// case): the hue of OrderStatus's table, as the order pages draw it, with two
// of the dashboard's own: a draft slate, and a confirmed order (blue in the
// table, as processing is) with none, so the chart draws it in the primary
// colour apart from the orders being processed; none for any other text (the
// chart draws it in the primary colour, the recent orders muted).
std::optional<Hue> statusHue(const QString& status);

// "#" and the sale's number.
QString shortOrderNumber(const Order& order);

// The day chosen in the chart against today: today, yesterday or another day.
enum class DayName { today, yesterday, date };
DayName dayName(const QDateTime& day, const QDateTime& now);
// A week's label: "29/1 - 4/2".
QString weekLabel(const QDateTime& start);

} // namespace dashboard_chart
