#pragma once

#include "core/db/tables/stock_takes_table.h"
#include "core/theme/colors.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the stock take screens show and decide, as plain functions.
namespace stock_take_rules {

// A variance's hue: green when 0, amber up to 2 either way, red beyond (and
// for a variance that is not a number).
Hue varianceHue(double variance);
// The shortest decimal that reads back as the same real, whole values with
// ".0" ("5.0", "2.5").
QString quantityText(double value);
// "+" before a variance of 0 or more ("+0.0", "+1.5", "-3.0").
QString varianceText(double variance);
// A count: whole counts as whole numbers ("5"), others with two decimals ("2.50").
QString countText(double count);
// A count field's text read as a count: digits only; none when empty or
// not a count of 0 or more.
std::optional<double> countFromText(const QString& text);
// The count after a −1: one less, never below zero.
double countedDown(double count);

// Any stock take but a completed one may be deleted.
bool canDelete(const StockTake& take);
// The route a tap on a stock take opens: its report once completed, its
// count while in progress; none for any other status.
std::optional<QString> pageOf(const StockTake& take);

// The hue of a scope: violet for a category, green for products, blue for
// the full count.
Hue scopeHue(const QString& scopeType);
QString scopeIcon(const QString& scopeType);

// A line left at 0 (or below) while the system holds stock.
bool isUncounted(const StockTakeItem& item);
int uncountedLines(const QList<StockTakeItem>& items);

// The creation's scope value: the category for "category", the products in
// the order first ticked joined by "," for "product", otherwise none.
std::optional<QString> scopeValue(const QString& scopeType,
                                  const std::optional<QString>& categoryId,
                                  const QStringList& productIds);
// Whether the scope is chosen enough to start the count.
bool canCreate(const QString& scopeType, const std::optional<QString>& categoryId,
               const QStringList& productIds);

// The report's figures over all lines, whatever the filter.
struct ReportTotals {
    int lines = 0;
    int matched = 0;
    int withVariance = 0;
    // The sum of the variances' absolute values.
    double totalVariance = 0.0;
    // The sum of the positive variances.
    double surplus = 0.0;
    // The absolute value of the sum of the negative variances.
    double shortage = 0.0;
};
ReportTotals reportTotals(const QList<StockTakeItem>& items);
// "all", "matched" or "variance".
QList<StockTakeItem> filteredLines(const QList<StockTakeItem>& items, const QString& filter);

} // namespace stock_take_rules
