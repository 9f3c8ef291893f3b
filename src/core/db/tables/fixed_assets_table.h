/*
 * Declares a fixed asset as a row and as a companion for writes, joined by the table object from
 * FixedAsset::table(). The current value is stored beside the purchase price and the accumulated
 * depreciation, not worked out from them.
 */
#pragma once

#include "core/db/table.h"

struct FixedAsset;
struct FixedAssetsCompanion;
using FixedAssetsTable = Table<FixedAsset, FixedAssetsCompanion>;

// A fixed asset and its depreciation.
struct FixedAsset : RowBase<FixedAsset> {
    QString id;
    std::optional<QString> serverId;
    QString name;
    std::optional<QString> nameAr;
    std::optional<QString> assetCode;
    std::optional<QString> category;
    QDateTime purchaseDate;
    double purchasePrice = 0.0;
    double salvageValue = 0.0;
    qint64 usefulLifeMonths = 60;
    // Null in a row built in memory, as is status; their defaults are set on the columns only.
    QString depreciationMethod;
    double currentValue = 0.0;
    double accumulatedDepreciation = 0.0;
    QString status;
    std::optional<QString> location;
    std::optional<QString> notes;
    bool synced = false;
    QDateTime createdAt;
    QDateTime updatedAt;

    static const FixedAssetsTable& table();
};

struct FixedAssetsCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> name{};
    Value<QString> nameAr{};
    Value<QString> assetCode{};
    Value<QString> category{};
    Value<QDateTime> purchaseDate{};
    Value<double> purchasePrice{};
    Value<double> salvageValue{};
    Value<qint64> usefulLifeMonths{};
    Value<QString> depreciationMethod{};
    Value<double> currentValue{};
    Value<double> accumulatedDepreciation{};
    Value<QString> status{};
    Value<QString> location{};
    Value<QString> notes{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    Value<QDateTime> updatedAt{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static FixedAssetsCompanion insert(QString id, QString name, QDateTime purchaseDate,
                                       double purchasePrice, double currentValue) {
        // The accumulated depreciation stays unset here. An asset bought for 1200 and entered at
        // 900 therefore needs 300 set on the result, or its figures will not add up.
        FixedAssetsCompanion c;
        c.id = std::move(id);
        c.name = std::move(name);
        c.purchaseDate = std::move(purchaseDate);
        c.purchasePrice = purchasePrice;
        c.currentValue = currentValue;
        return c;
    }
};
