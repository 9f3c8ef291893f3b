/*
 * Turns stored asset rows into models and works out their depreciation figures. Two paths meet
 * here: depreciationAt computes accumulated depreciation, current value and status from the
 * purchase terms and a given time, while the model's methods derive their figures from values
 * already stored. Both count a month as 30 days, through elapsedDays. No function reads the clock;
 * the caller passes the time in.
 */
#include "features/finance/data/fixed_asset.h"

#include <algorithm>
#include <cmath>

namespace {

// The low bound is tested first, so the result stays defined even when high is below low, where
// std::clamp has no defined behaviour. NaN fails both tests and comes back unchanged.
double clamped(double value, double low, double high) {
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

} // namespace

QString depreciationMethodWire(DepreciationMethod method) {
    return method == DepreciationMethod::decliningBalance ? QStringLiteral("declining_balance")
                                                          : QStringLiteral("straight_line");
}

DepreciationMethod depreciationMethodFromWire(const QString& text) {
    return text == QLatin1String("declining_balance") ? DepreciationMethod::decliningBalance
                                                      : DepreciationMethod::straightLine;
}

QString assetStatusWire(AssetStatus status) {
    return statusWire(status);
}

AssetStatus assetStatusFromWire(const QString& text) {
    return statusFromWire<AssetStatus>(text).value_or(AssetStatus::active);
}

qint64 elapsedDays(const QDateTime& purchaseDate, const QDateTime& now) {
    // Integer division truncates toward zero, a date ahead included.
    return purchaseDate.msecsTo(now) / 86'400'000;
}

// The current value and accumulated depreciation are copied as stored, not recomputed for today;
// only the method and status texts are converted.
FixedAssetModel FixedAssetModel::fromDbRow(const FixedAsset& row) {
    return FixedAssetModel{.id = row.id,
                           .name = row.name,
                           .nameAr = row.nameAr,
                           .purchaseDate = row.purchaseDate,
                           .purchasePrice = row.purchasePrice,
                           .salvageValue = row.salvageValue,
                           .usefulLifeMonths = row.usefulLifeMonths,
                           .depreciationMethod = depreciationMethodFromWire(row.depreciationMethod),
                           .currentValue = row.currentValue,
                           .accumulatedDepreciation = row.accumulatedDepreciation,
                           .status = assetStatusFromWire(row.status),
                           .location = row.location,
                           .notes = row.notes};
}

double FixedAssetModel::bookValue() const {
    return clamped(purchasePrice - accumulatedDepreciation, 0.0, purchasePrice);
}

double FixedAssetModel::depreciationPercentage() const {
    // Guards the division: a free asset reports 0 percent.
    if (purchasePrice <= 0)
        return 0.0;
    return clamped(accumulatedDepreciation / purchasePrice * 100.0, 0.0, 100.0);
}

double FixedAssetModel::annualDepreciation() const {
    if (depreciationMethod == DepreciationMethod::decliningBalance)
        return annualDepreciationDecliningBalance();
    if (usefulLifeMonths <= 0)
        return 0.0;
    // Months become years first: a price of 1200, salvage 200 and 60 months give 1000 / 5 = 200 a
    // year.
    return (purchasePrice - salvageValue) / (double(usefulLifeMonths) / 12.0);
}

double FixedAssetModel::annualDepreciationDecliningBalance() const {
    const double rate = depreciationRate();
    // Works on the stored current value, not the price: 60 months give a rate of 20, so a current
    // value of 800 yields 160.
    return rate > 0 ? currentValue * rate / 100.0 : 0.0;
}

double FixedAssetModel::depreciationRate() const {
    return usefulLifeMonths > 0 ? 12.0 / double(usefulLifeMonths) * 100.0 : 0.0;
}

qint64 FixedAssetModel::remainingUsefulLifeYears(const QDateTime& now) const {
    if (usefulLifeMonths <= 0)
        return 0;
    const qint64 used = elapsedDays(purchaseDate, now) / 30;
    // The clamp keeps a future purchase date, whose used months can be negative, from exceeding
    // the full life, and an outlived asset from going below 0.
    const qint64 remaining = std::clamp(usefulLifeMonths - used, qint64(0), usefulLifeMonths);
    // Adding 11 rounds up: 48 months left give 59 / 12 = 4 years, 49 give 60 / 12 = 5.
    return (remaining + 11) / 12;
}

Depreciation depreciationAt(double purchasePrice, double salvageValue, qint64 usefulLifeMonths,
                            DepreciationMethod method, const QDateTime& purchaseDate,
                            const QDateTime& now) {
    // Part months count here, unlike in remainingUsefulLifeYears: 45 days are 1.5 months. The life
    // divides below, so it must be above 0, which the repository's create checks first.
    const double months = double(elapsedDays(purchaseDate, now)) / 30.0;
    const double depreciable = purchasePrice - salvageValue;
    const double life = double(usefulLifeMonths);
    const double raw = method == DepreciationMethod::decliningBalance
                           ? (1.0 / life) * purchasePrice * months
                           : depreciable / life * months;
    Depreciation d;
    // The cap stops depreciation at the salvage value: with price 1200, salvage 200 and a 60-month
    // life, 70 months of straight line give about 1166.67, held to 1000. A future purchase date
    // gives 0.
    d.accumulated = clamped(raw, 0.0, depreciable);
    d.current = clamped(purchasePrice - d.accumulated, 0.0, purchasePrice);
    // Reaching the salvage value exactly already counts as fully depreciated, so an asset whose
    // salvage equals its price starts that way. Disposed is never a result here.
    d.status = d.current > salvageValue ? AssetStatus::active : AssetStatus::fullyDepreciated;
    return d;
}
