/*
 * Declares a stock count and its lines, each as a row struct for complete records and a companion
 * for writes. The count is created first, since each line carries its id in stockTakeId. Both
 * levels have their own synced flag, so marking the count does not mark its lines.
 */
#pragma once

#include "core/db/table.h"

struct StockTake;
struct StockTakesCompanion;
using StockTakesTable = Table<StockTake, StockTakesCompanion>;

// A physical stock count.
struct StockTake : RowBase<StockTake> {
    QString id;
    std::optional<QString> serverId;
    QString reference;
    QString status;
    std::optional<QString> notes;
    QDateTime date;
    // The "full" default is declared on the column; a StockTake constructed in code holds a null
    // string until it is assigned.
    QString scopeType;
    std::optional<QString> scopeValue;
    bool synced = false;
    QDateTime createdAt;

    static const StockTakesTable& table();
};

struct StockTakesCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> reference{};
    Value<QString> status{};
    Value<QString> notes{};
    Value<QDateTime> date{};
    Value<QString> scopeType{};
    Value<QString> scopeValue{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    // Companion-only member, passed to the table separately from the listed columns.
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static StockTakesCompanion insert(QString id, QString reference, QDateTime date) {
        StockTakesCompanion c;
        c.id = std::move(id);
        c.reference = std::move(reference);
        c.date = std::move(date);
        return c;
    }
};

struct StockTakeItem;
struct StockTakeItemsCompanion;
using StockTakeItemsTable = Table<StockTakeItem, StockTakeItemsCompanion>;

// One counted product or variant of a stock take.
struct StockTakeItem : RowBase<StockTakeItem> {
    QString id;
    QString stockTakeId;
    QString productId;
    std::optional<QString> variantId;
    QString productName;
    // Recorded on the line itself, so the stored figure does not follow later stock changes unless
    // the line is rewritten.
    double systemQuantity = 0.0;
    double countedQuantity = 0.0;
    // A stored value, not computed here: changing countedQuantity leaves it as it was, so code
    // that updates one has to update the other.
    double variance = 0.0;
    std::optional<QString> notes;
    bool synced = false;

    static const StockTakeItemsTable& table();
};

struct StockTakeItemsCompanion {
    Value<QString> id{};
    Value<QString> stockTakeId{};
    Value<QString> productId{};
    Value<QString> variantId{};
    Value<QString> productName{};
    Value<double> systemQuantity{};
    Value<double> countedQuantity{};
    Value<double> variance{};
    Value<QString> notes{};
    Value<bool> synced{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static StockTakeItemsCompanion insert(QString id, QString stockTakeId, QString productId,
                                          QString productName, double systemQuantity) {
        // The counted quantity is not a parameter, which lets a line be created before anyone has
        // counted it.
        StockTakeItemsCompanion c;
        c.id = std::move(id);
        c.stockTakeId = std::move(stockTakeId);
        c.productId = std::move(productId);
        c.productName = std::move(productName);
        c.systemQuantity = systemQuantity;
        return c;
    }
};
