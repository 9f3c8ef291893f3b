/*
 * Gathers the decisions behind the stock take screens as functions without state: each answer
 * depends on the arguments alone. They cover number texts, the reading of typed counts, what a
 * stock take's status allows, the choice of scope, and the report's figures. A line counts as
 * matched when its variance is exactly 0, in the totals and in the filter alike.
 */
#include "features/stock_take/providers/stock_take_rules.h"

#include "features/stock_take/data/stock_take_repository.h"

#include <QLocale>

#include <cmath>

namespace stock_take_rules {

Hue varianceHue(double variance) {
    if (variance == 0.0)
        return Hue::green;
    if (std::abs(variance) <= 2.0)
        return Hue::amber;
    return Hue::red;
}

QString quantityText(double value) {
    // Whole values come out bare, so 5 gives "5" and gets ".0" below; 1e+20 has an exponent and
    // stays as it is, as do infinity and "nan".
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) &&
        !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString varianceText(double variance) {
    // A negative value brings its own minus from quantityText.
    return variance >= 0.0 ? QStringLiteral("+") + quantityText(variance) : quantityText(variance);
}

QString countText(double count) {
    // Infinity equals its own truncation, so it is kept from the integer cast, which is undefined
    // for it.
    if (std::isfinite(count) && count == std::trunc(count))
        return QString::number(qint64(count));
    return QString::number(count, 'f', 2);
}

std::optional<double> countFromText(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text)
        if (!c.isDigit())
            return std::nullopt;
    // Arabic-Indic digits read as their values.
    QString latin;
    for (const QChar c : text)
        latin += QChar(u'0' + c.digitValue());
    bool ok = false;
    const double value = latin.toDouble(&ok);
    return ok && value >= 0.0 ? std::optional(value) : std::nullopt;
}

double countedDown(double count) {
    return std::max(0.0, count - 1.0);
}

bool canDelete(const StockTake& take) {
    // A status that could not be read is an empty optional, which differs from completed, so such
    // a stock take can be deleted.
    return StockTakeRepository::statusOf(take) != StockTakeStatus::completed;
}

std::optional<QString> pageOf(const StockTake& take) {
    // An unreadable status is treated as a draft and so opens no page.
    switch (StockTakeRepository::statusOf(take).value_or(StockTakeStatus::draft)) {
    case StockTakeStatus::completed:
        return QStringLiteral("stock-take-report");
    case StockTakeStatus::inProgress:
        return QStringLiteral("stock-take-count");
    case StockTakeStatus::draft:
    case StockTakeStatus::cancelled:
        break;
    }
    return std::nullopt;
}

Hue scopeHue(const QString& scopeType) {
    if (scopeType == QLatin1String("category"))
        return Hue::violet;
    if (scopeType == QLatin1String("product"))
        return Hue::green;
    return Hue::blue;
}

QString scopeIcon(const QString& scopeType) {
    if (scopeType == QLatin1String("category"))
        return QStringLiteral("category");
    if (scopeType == QLatin1String("product"))
        return QStringLiteral("inventory");
    return QStringLiteral("checklist");
}

bool isUncounted(const StockTakeItem& item) {
    return item.countedQuantity <= 0.0 && item.systemQuantity > 0.0;
}

int uncountedLines(const QList<StockTakeItem>& items) {
    return int(std::count_if(items.begin(), items.end(), isUncounted));
}

std::optional<QString> scopeValue(const QString& scopeType,
                                  const std::optional<QString>& categoryId,
                                  const QStringList& productIds) {
    if (scopeType == QLatin1String("category"))
        return categoryId;
    if (scopeType == QLatin1String("product") && !productIds.isEmpty())
        return productIds.join(QLatin1Char(','));
    return std::nullopt;
}

// For "category" and "product" this agrees with scopeValue having a value; a full count has no
// value and can still start.
bool canCreate(const QString& scopeType, const std::optional<QString>& categoryId,
               const QStringList& productIds) {
    if (scopeType == QLatin1String("category"))
        return categoryId.has_value();
    if (scopeType == QLatin1String("product"))
        return !productIds.isEmpty();
    return true;
}

ReportTotals reportTotals(const QList<StockTakeItem>& items) {
    ReportTotals totals;
    double negative = 0.0;
    // Variances of 3, -1, 0 and -2 give 4 lines, 1 matched, 3 with variance, a total of 6, a
    // surplus of 3 and a shortage of 3.
    for (const StockTakeItem& item : items) {
        ++totals.lines;
        if (item.variance == 0.0)
            ++totals.matched;
        else
            ++totals.withVariance;
        totals.totalVariance += std::abs(item.variance);
        if (item.variance > 0.0)
            totals.surplus += item.variance;
        else if (item.variance < 0.0)
            negative += item.variance;
    }
    totals.shortage = std::abs(negative);
    return totals;
}

QList<StockTakeItem> filteredLines(const QList<StockTakeItem>& items, const QString& filter) {
    // An unknown filter shows every line, just as "all" does.
    if (filter != QLatin1String("matched") && filter != QLatin1String("variance"))
        return items;
    const bool matched = filter == QLatin1String("matched");
    QList<StockTakeItem> shown;
    for (const StockTakeItem& item : items)
        if ((item.variance == 0.0) == matched)
            shown.append(item);
    return shown;
}

} // namespace stock_take_rules
