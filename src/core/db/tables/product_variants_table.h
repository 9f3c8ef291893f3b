/*
 * Declares the row read for a product variant and the companion used to write one. The variant
 * holds the product's id rather than a pointer, so the product has to be looked up separately.
 */
#pragma once

#include "core/db/table.h"

struct ProductVariant;
struct ProductVariantsCompanion;
using ProductVariantsTable = Table<ProductVariant, ProductVariantsCompanion>;

// A separately named, priced and stocked version of one product.
struct ProductVariant : RowBase<ProductVariant> {
    QString id;
    std::optional<QString> serverId;
    QString productId;
    QString name;
    std::optional<QString> nameAr;
    std::optional<QString> code;
    std::optional<QString> barcode;
    double sellingPrice = 0.0;
    double purchasePrice = 0.0;
    double quantity = 0.0;
    double tax = 0.0;
    double discount = 0.0;
    // Empty in a default-constructed row, although the column itself defaults to "flat"; set it
    // when filling a row by hand.
    QString discountType;
    qint64 reorderLevel = 0;
    std::optional<QString> image;
    std::optional<QString> variantAttributes;
    bool active = true;
    qint64 sortOrder = 0;
    // Matches the column default of 1, so a row built in memory and one stored with defaults start
    // at the same version.
    qint64 version = 1;
    bool synced = false;
    std::optional<QDateTime> lastSynced;
    QDateTime createdAt;
    QDateTime updatedAt;

    // The object is shared and const; callers read through it and do not own it.
    static const ProductVariantsTable& table();
};

struct ProductVariantsCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> productId{};
    Value<QString> name{};
    Value<QString> nameAr{};
    Value<QString> code{};
    Value<QString> barcode{};
    Value<double> sellingPrice{};
    Value<double> purchasePrice{};
    Value<double> quantity{};
    Value<double> tax{};
    Value<double> discount{};
    Value<QString> discountType{};
    Value<qint64> reorderLevel{};
    Value<QString> image{};
    Value<QString> variantAttributes{};
    Value<bool> active{};
    Value<qint64> sortOrder{};
    Value<qint64> version{};
    Value<bool> synced{};
    Value<QDateTime> lastSynced{};
    Value<QDateTime> createdAt{};
    Value<QDateTime> updatedAt{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static ProductVariantsCompanion insert(QString id, QString productId, QString name) {
        // Prices and stock are not asked for. After insert("v1", "p1", "Large") they are still
        // unset, so set sellingPrice on the result unless the column default of 0.0 is wanted.
        ProductVariantsCompanion c;
        c.id = std::move(id);
        c.productId = std::move(productId);
        c.name = std::move(name);
        return c;
    }
};
