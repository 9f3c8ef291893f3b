/*
 * Picks a report's bars and sizes each against the report's largest day amount.
 */
#include "features/reports/providers/daily_sales_chart.h"

#include <algorithm>

namespace daily_sales_chart {

QList<DailySalesEntry> barsOf(const DailySalesData& data) {
    QList<DailySalesEntry> bars = data.entries.mid(0, maxBars);
    std::reverse(bars.begin(), bars.end());
    return bars;
}

double scaleOf(const DailySalesData& data) {
    double scale = 0.0;
    for (const DailySalesEntry& entry : data.entries)
        scale = std::max(scale, entry.totalAmount);
    return scale;
}

double barHeight(double amount, double scale) {
    // A scale of 0, from no positive day, skips the division; 50 of 200 gives 35.
    const double height = scale > 0 ? amount / scale * maxBar : 0.0;
    return std::clamp(height, minBar, maxBar);
}

} // namespace daily_sales_chart
