#pragma once

#include "features/reports/data/daily_sales_repository.h"

// The daily sales chart: at most the 14 newest days of a report, oldest
// first, each bar's height out of a drawing area of 160 with 20 kept free.
namespace daily_sales_chart {

inline constexpr int maxBars = 14;
inline constexpr double areaHeight = 160.0;
inline constexpr double minBar = 2.0;
inline constexpr double maxBar = areaHeight - 20.0;

// The days drawn, oldest first.
QList<DailySalesEntry> barsOf(const DailySalesData& data);
// The scale: the largest amount over every day of the report, drawn or not.
double scaleOf(const DailySalesData& data);
// A bar's height: its share of the scale of the usable height, kept between
// 2 and 140, so a day of no or negative sales still shows.
double barHeight(double amount, double scale);

} // namespace daily_sales_chart
