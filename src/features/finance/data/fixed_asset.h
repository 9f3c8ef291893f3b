#pragma once

#include "core/data/status_table.h"
#include "core/db/tables/fixed_assets_table.h"
#include "features/finance/data/finance_texts.h"

#include <QDateTime>
#include <QString>

#include <optional>

enum class DepreciationMethod { straightLine, decliningBalance };
enum class AssetStatus { active, fullyDepreciated, disposed };

template <> struct StatusTable<AssetStatus> {
    using Texts = FinanceTexts;
    using Row = StatusRow<AssetStatus, Texts>;
    static constexpr std::array<Row, 3> rows{{
        {AssetStatus::active, QLatin1StringView("active"), &Texts::statusActive, Hue::green,
         QLatin1StringView("check-circle")},
        {AssetStatus::fullyDepreciated, QLatin1StringView("fully_depreciated"),
         &Texts::statusFullyDepreciated, Hue::amber, QLatin1StringView("history")},
        {AssetStatus::disposed, QLatin1StringView("disposed"), &Texts::statusDisposed, Hue::red,
         QLatin1StringView("cancel")},
    }};
};

// The stored texts: "straight_line" / "declining_balance"; "active",
// "fully_depreciated" / "disposed". Reading: any other text is straight line,
// or active.
QString depreciationMethodWire(DepreciationMethod method);
DepreciationMethod depreciationMethodFromWire(const QString& text);
QString assetStatusWire(AssetStatus status);
AssetStatus assetStatusFromWire(const QString& text);

// Whole days from the purchase to `now`, truncated toward zero (negative for
// a purchase date ahead).
qint64 elapsedDays(const QDateTime& purchaseDate, const QDateTime& now);

// One fixed asset as the screens read it, with the figures derived from it.
struct FixedAssetModel {
    QString id{};
    QString name{};
    std::optional<QString> nameAr{};
    QDateTime purchaseDate{};
    double purchasePrice = 0.0;
    double salvageValue = 0.0;
    qint64 usefulLifeMonths = 0;
    DepreciationMethod depreciationMethod = DepreciationMethod::straightLine;
    double currentValue = 0.0;
    double accumulatedDepreciation = 0.0;
    AssetStatus status = AssetStatus::active;
    std::optional<QString> location{};
    std::optional<QString> notes{};

    static FixedAssetModel fromDbRow(const FixedAsset& row);

    // The price less the accumulated depreciation, kept between 0 and the price.
    double bookValue() const;
    // The accumulated depreciation as a share of the price, 0 to 100.
    double depreciationPercentage() const;
    double annualDepreciation() const;
    double annualDepreciationDecliningBalance() const;
    // Whole years left (rounded up) of the useful life at `now`.
    qint64 remainingUsefulLifeYears(const QDateTime& now) const;
    // 12 / life × 100; 0 for a life of 0 months or less.
    double depreciationRate() const;
};

// The register's totals: every asset counted, disposed ones left out of the sums.
struct FixedAssetSummary {
    qint64 totalAssets = 0;
    qint64 activeAssets = 0;
    double totalBookValue = 0.0;
    double totalDepreciation = 0.0;

    bool operator==(const FixedAssetSummary&) const = default;
};

// The depreciation of an asset at `now`, as its creation stores it.
struct Depreciation {
    double accumulated = 0.0;
    double current = 0.0;
    AssetStatus status = AssetStatus::active;
};
Depreciation depreciationAt(double purchasePrice, double salvageValue, qint64 usefulLifeMonths,
                            DepreciationMethod method, const QDateTime& purchaseDate,
                            const QDateTime& now);
