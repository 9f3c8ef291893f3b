/*
 * Writes asset changes to the local table and the sync queue together, and serves the list and
 * totals the screens watch. Each write first checks its input where it has figures, then runs one
 * transaction that changes the row and adds or withdraws queue entries, so a failure in either
 * part undoes both. The entity type and local id tie a row to its queued changes, and must match
 * between queueing and removal. Reads map rows through FixedAssetModel, while the totals are
 * computed in SQL and have to follow the same rules as the model.
 */
#include "features/finance/data/fixed_asset_repository.h"

#include "core/data/figure_bounds.h"
#include "core/data/repository_support.h"
#include "core/db/result_row.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/money.h"
#include "features/finance/data/finance_texts.h"

#include <QUuid>

#include <stdexcept>

namespace {

// Each route pairs an operation name with the endpoint its change is sent to. Deletion has none,
// because remove queues nothing.
const ChangeRoute assetCreate{.operation = QStringLiteral("create"),
                              .endpoint = QStringLiteral("/asset/store"),
                              .method = QStringLiteral("POST")};
const ChangeRoute assetUpdate{.operation = QStringLiteral("update"),
                              .endpoint = QStringLiteral("/asset/update"),
                              .method = QStringLiteral("POST")};
const ChangeRoute assetDispose{.operation = QStringLiteral("dispose"),
                               .endpoint = QStringLiteral("/asset/dispose"),
                               .method = QStringLiteral("POST")};

// Builds the error without throwing it, so each caller throws inside its own transaction and rolls
// it back.
NotFoundError assetNotFound(const QString& id) {
    return NotFoundError(QStringLiteral("Fixed asset not found: %1").arg(id));
}

// The server's id of the asset when it has one, else its local id, which
// the push translates.
JsonValue assetReference(Session& s, const QString& id) {
    return serverReferenceTo(s, QStringLiteral("fixed_assets"), id).value;
}

// The price and salvage value, each 0 or more within the money helper's bound.
void requireFigures(std::optional<double> purchasePrice, double salvageValue) {
    // The price is optional because an edit cannot change it; create passes both figures. The
    // labels go along with the values to the bounds check.
    const FinanceTexts& texts = FinanceTexts::current();
    if (purchasePrice)
        figure_bounds::amount(*purchasePrice, texts.purchasePrice);
    figure_bounds::amount(salvageValue, texts.salvageValue);
}

} // namespace

// Both are kept as references, so the database and the clock must outlive the repository.
FixedAssetRepository::FixedAssetRepository(AppDatabase& db, const Clock& clock)
    : m_db(db)
    , m_clock(clock) {}

QCoro::Task<QString> FixedAssetRepository::create(NewFixedAsset asset) {
    // These checks run before any task exists, so a refusal is thrown from the call itself, not on
    // awaiting. A life of 0 would also divide by zero in depreciationAt.
    if (asset.usefulLifeMonths <= 0)
        throw std::invalid_argument("a useful life must be at least one month");
    requireFigures(asset.purchasePrice, asset.salvageValue);
    // Comes after requireFigures because a comparison with NaN is false and would let such a
    // figure through. Equal values pass.
    if (asset.salvageValue > asset.purchasePrice)
        throw std::invalid_argument("a salvage value cannot exceed the purchase price");
    // Made before the transaction so that the row, the queued change and the returned value share
    // one id.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QDateTime now = m_clock.now();
    // Everything is captured by value, since the work may run after this function has handed back
    // its task.
    return m_db.transaction([id, now, asset](Session& s) {
        const Depreciation d =
            depreciationAt(asset.purchasePrice, asset.salvageValue, asset.usefulLifeMonths,
                           asset.depreciationMethod, asset.purchaseDate, now);
        // Rounding takes the session because the digits come from the base currency's row. With
        // two digits, price 1000, no salvage, 60 months and 10 days elapsed, 5.5556 is stored as
        // 5.56 and the current value as 994.44. The status was already decided on the unrounded
        // figures.
        const double accumulated = money::roundedToBase(s, d.accumulated);
        auto row =
            FixedAssetsCompanion::insert(id, asset.name, asset.purchaseDate, asset.purchasePrice,
                                         money::roundedToBase(s, d.current));
        row.nameAr = asset.nameAr;
        row.salvageValue = asset.salvageValue;
        row.usefulLifeMonths = asset.usefulLifeMonths;
        row.depreciationMethod = depreciationMethodWire(asset.depreciationMethod);
        row.accumulatedDepreciation = accumulated;
        row.status = assetStatusWire(d.status);
        row.location = asset.location;
        row.notes = asset.notes;
        row.synced = false;
        row.createdAt = now;
        row.updatedAt = now;
        s.insert(FixedAsset::table(), row);
        // The payload carries the purchase terms but not the computed depreciation, current value
        // or status, which stay in the local row. The purchase date is sent without its time.
        queueChange(
            s, entityType, id, assetCreate,
            JsonObject{{"local_id", id},
                       {"name", asset.name},
                       {"name_ar", jsonOrNull(asset.nameAr)},
                       {"asset_code", JsonValue()},
                       {"category", JsonValue()},
                       {"purchase_date", asset.purchaseDate.toString(QStringLiteral("yyyy-MM-dd"))},
                       {"purchase_price", asset.purchasePrice},
                       {"salvage_value", asset.salvageValue},
                       {"useful_life_months", asset.usefulLifeMonths},
                       {"depreciation_method", depreciationMethodWire(asset.depreciationMethod)},
                       {"location", jsonOrNull(asset.location)},
                       {"notes", jsonOrNull(asset.notes)}});
        return id;
    });
}

QCoro::Task<void> FixedAssetRepository::update(FixedAssetEdit edit) {
    if (edit.usefulLifeMonths <= 0)
        throw std::invalid_argument("a useful life must be at least one month");
    requireFigures(std::nullopt, edit.salvageValue);
    const QDateTime now = m_clock.now();
    return m_db.transaction([edit, now](Session& s) {
        // Only the fields set on this companion are written. The price, purchase date and
        // depreciation figures are left out, so changing the life or method does not recompute
        // what creation stored.
        FixedAssetsCompanion row;
        row.name = edit.name;
        row.salvageValue = edit.salvageValue;
        row.usefulLifeMonths = edit.usefulLifeMonths;
        // An absent optional leaves the column alone, so an edit through this path cannot set a
        // stored value back to null.
        if (edit.nameAr)
            row.nameAr = *edit.nameAr;
        if (edit.depreciationMethod)
            row.depreciationMethod = depreciationMethodWire(*edit.depreciationMethod);
        if (edit.location)
            row.location = *edit.location;
        if (edit.notes)
            row.notes = *edit.notes;
        row.synced = false;
        row.updatedAt = now;
        // The count of changed rows doubles as the existence check, sparing a separate read.
        if (s.update(FixedAsset::table(), row, QStringLiteral("id = ?"), {edit.id}) == 0)
            throw assetNotFound(edit.id);
        const std::optional<QString> method =
            edit.depreciationMethod
                ? std::optional(depreciationMethodWire(*edit.depreciationMethod))
                : std::nullopt;
        // The id may be the server's, while local_id always names the local row.
        queueChange(s, entityType, edit.id, assetUpdate,
                    JsonObject{{"id", assetReference(s, edit.id)},
                               {"local_id", edit.id},
                               {"name", edit.name},
                               {"name_ar", jsonOrNull(edit.nameAr)},
                               {"asset_code", JsonValue()},
                               {"category", JsonValue()},
                               {"salvage_value", edit.salvageValue},
                               {"useful_life_months", edit.usefulLifeMonths},
                               {"depreciation_method", jsonOrNull(method)},
                               {"location", jsonOrNull(edit.location)},
                               {"notes", jsonOrNull(edit.notes)}});
    });
}

QCoro::Task<void> FixedAssetRepository::disposeAsset(QString id) {
    const QDateTime now = m_clock.now();
    return m_db.transaction([id, now](Session& s) {
        FixedAssetsCompanion row;
        // Only the status changes; the depreciation figures remain on the row, and the summary
        // leaves them out by testing this status.
        row.status = assetStatusWire(AssetStatus::disposed);
        row.synced = false;
        row.updatedAt = now;
        if (s.update(FixedAsset::table(), row, QStringLiteral("id = ?"), {id}) == 0)
            throw assetNotFound(id);
        queueChange(s, entityType, id, assetDispose,
                    JsonObject{{"id", assetReference(s, id)}, {"local_id", id}});
    });
}

QCoro::Task<void> FixedAssetRepository::remove(QString id) {
    return m_db.transaction([id](Session& s) {
        if (s.remove(FixedAsset::table(), QStringLiteral("id = ?"), {id}) == 0)
            throw assetNotFound(id);
        // Uses the same entity type and id as queueChange above, or pending changes would remain
        // queued for a row that is gone.
        SyncQueueDao::removeUnsent(s, entityType, id);
    });
}

QCoro::Task<std::optional<FixedAssetModel>> FixedAssetRepository::getById(QString id) {
    // An unknown id gives an empty optional here, whereas the writing methods throw.
    return m_db.run([id](Session& s) -> std::optional<FixedAssetModel> {
        const auto row =
            s.selectSingle(FixedAsset::table(), {.where = QStringLiteral("id = ?"), .args = {id}});
        return row ? std::optional(FixedAssetModel::fromDbRow(*row)) : std::nullopt;
    });
}

QString FixedAssetRepository::listSql(bool searched, bool filtered) {
    // The status (when filtered) is the first argument, the search pattern the next.
    QStringList conditions;
    if (filtered)
        conditions << QStringLiteral("status = ?1");
    // The pattern is bound once and reused by number in all four comparisons. The brackets are
    // needed because AND binds tighter than OR; without them a status filter would apply to the
    // name test alone. A null column does not stop another from matching.
    if (searched)
        conditions << QStringLiteral("(name LIKE ?%1 OR name_ar LIKE ?%1 OR asset_code LIKE ?%1 "
                                     "OR location LIKE ?%1)")
                          .arg(filtered ? 2 : 1);
    QString sql = QStringLiteral("SELECT * FROM fixed_assets");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // The limit's number follows from the conditions because each one uses exactly one argument:
    // ?3 with both, ?2 with one, ?1 with none. A condition taking two would break this.
    return sql + QStringLiteral(" ORDER BY name ASC LIMIT ?%1").arg(conditions.size() + 1);
}

// A status test yields 1 or 0, so its sum is a count; NOT IN makes an unrecognised status count as
// active, as assetStatusFromWire reads it. COALESCE is there because SUM over no rows is null. For
// an active asset (price 1000, depreciation 200), a fully depreciated one (500, 500) and a
// disposed one (300, 100), the row is 3, 1, 800, 700. The book value cases must stay in step with
// FixedAssetModel::bookValue.
QString FixedAssetRepository::summarySql() {
    // Book value: the price less the depreciation, kept between 0 and the price.
    return QStringLiteral(
        "SELECT COUNT(*), COALESCE(SUM(status NOT IN ('fully_depreciated', 'disposed')), 0), "
        "COALESCE(SUM(CASE WHEN status = 'disposed' THEN 0 "
        "WHEN purchase_price - accumulated_depreciation < 0 THEN 0 "
        "WHEN purchase_price - accumulated_depreciation > purchase_price THEN purchase_price "
        "ELSE purchase_price - accumulated_depreciation END), 0), "
        "COALESCE(SUM(CASE WHEN status = 'disposed' THEN 0 ELSE accumulated_depreciation END), 0) "
        "FROM fixed_assets");
}

std::unique_ptr<Watch<QList<FixedAssetModel>>>
FixedAssetRepository::watchAll(std::optional<QString> search, std::optional<AssetStatus> status,
                               int limit) {
    // An empty search counts as no search. The same flag shapes the SQL and the arguments, so
    // placeholders and values cannot differ in number.
    const bool searched = search && !search->isEmpty();
    const QString sql = listSql(searched, status.has_value());
    SqlArgs args;
    // Arguments are positional: status, then pattern, then limit, matching the numbers listSql
    // hands out.
    if (status)
        args << assetStatusWire(*status);
    if (searched)
        args << QStringLiteral("%") + *search + QStringLiteral("%");
    args << qint64(limit);
    // The SQL and arguments are copied into the query because the watch outlives this call. The
    // table name tells it which table the result depends on.
    return m_db.watch<QList<FixedAssetModel>>(
        {FixedAsset::table().actualTableName()}, [sql, args](Session& s) {
            QList<FixedAssetModel> assets;
            for (const ResultRow& row : s.customSelect(sql, args))
                assets.append(FixedAssetModel::fromDbRow(FixedAsset::table().map(row)));
            return assets;
        });
}

std::unique_ptr<Watch<FixedAssetSummary>> FixedAssetRepository::watchSummary() {
    return m_db.watch<FixedAssetSummary>({FixedAsset::table().actualTableName()}, [](Session& s) {
        // An aggregate without GROUP BY gives one row even for an empty table, so first() has a
        // row to take. Values are read by position, so the column order in summarySql must not
        // change alone.
        const QList<SqlValue> row = s.customSelect(summarySql()).first().values();
        return FixedAssetSummary{.totalAssets = sqlToInteger(row.at(0)),
                                 .activeAssets = sqlToInteger(row.at(1)),
                                 .totalBookValue = sqlToReal(row.at(2)),
                                 .totalDepreciation = sqlToReal(row.at(3))};
    });
}
