#pragma once

#include "core/db/app_database.h"
#include "core/utils/clock.h"
#include "features/finance/data/fixed_asset.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// What a new asset is made of.
struct NewFixedAsset {
    QString name;
    std::optional<QString> nameAr{};
    QDateTime purchaseDate{};
    double purchasePrice = 0.0;
    DepreciationMethod depreciationMethod = DepreciationMethod::straightLine;
    double salvageValue = 0.0;
    qint64 usefulLifeMonths = 60;
    std::optional<QString> location{};
    std::optional<QString> notes{};
};

// What an edit writes; an optional left out keeps the stored value.
struct FixedAssetEdit {
    QString id;
    QString name;
    std::optional<QString> nameAr{};
    std::optional<DepreciationMethod> depreciationMethod{};
    double salvageValue = 0.0;
    qint64 usefulLifeMonths = 60;
    std::optional<QString> location{};
    std::optional<QString> notes{};
};

// The business's fixed assets. Creation, edit and disposal store the row, not
// synced, and queue the change in one transaction; deletion is local and
// withdraws the asset's unsent changes. The depreciation to date is worked
// out once, at creation, on the clock's "now" and rounded to the base
// currency's digits.
class FixedAssetRepository {
public:
    static inline const QString entityType = QStringLiteral("fixed_asset");
    // A list page's rows.
    static constexpr int pageSize = 50;

    FixedAssetRepository(AppDatabase& db, const Clock& clock);

    // Throws std::invalid_argument for a useful life of 0 months or less or a
    // salvage value above the price, and figure_bounds::FigureRefused for a
    // price or salvage value below 0, not finite or beyond the money bound.
    QCoro::Task<QString> create(NewFixedAsset asset);
    // Throws NotFoundError for an unknown id, queuing nothing; refuses the
    // salvage value as create does.
    QCoro::Task<void> update(FixedAssetEdit edit);
    QCoro::Task<void> disposeAsset(QString id);
    QCoro::Task<void> remove(QString id);

    QCoro::Task<std::optional<FixedAssetModel>> getById(QString id);
    // The first `limit` assets by name: a non-empty search matches the name,
    // Arabic name, code or location (LIKE, bound); a status keeps its own.
    std::unique_ptr<Watch<QList<FixedAssetModel>>>
    watchAll(std::optional<QString> search, std::optional<AssetStatus> status, int limit);
    std::unique_ptr<Watch<FixedAssetSummary>> watchSummary();

    // The list's select and its arguments, for the plan test and the benchmark.
    static QString listSql(bool searched, bool filtered);
    static QString summarySql();

private:
    AppDatabase& m_db;
    const Clock& m_clock;
};
