/*
 * Declares the row read for a catalogue product and the companion used to write one. Rows expose
 * empty columns as std::optional, while the companion wraps the plain type in Value, so code
 * copying a row into a companion has to handle the empty case itself.
 */
#pragma once

#include "core/db/table.h"

struct Product;
struct ProductsCompanion;
using ProductsTable = Table<Product, ProductsCompanion>;

// The catalogue's sellable items, goods and services alike.
struct Product : RowBase<Product> {
    QString id;
    std::optional<QString> serverId;
    QString name;
    std::optional<QString> nameAr;
    std::optional<QString> code;
    double sellingPrice = 0.0;
    double purchasePrice = 0.0;
    double quantity = 0.0;
    double tax = 0.0; // rate in percent
    // Read together with discountType: 10 means an amount of 10 for "flat" but 10 percent for
    // "percent".
    double discount = 0.0;
    QString discountType; // "flat" or "percent"
    std::optional<QString> categoryId;
    std::optional<QString> brandId;
    std::optional<QString> unitId;
    std::optional<QString> supplierId;
    std::optional<QString> image;
    QString productType;
    bool active = true;
    qint64 reorderLevel = 0;
    std::optional<QDateTime> expiryDate;
    // Independent of expiryDate in this struct, so either can be present without the other and
    // code that raises alerts must check both.
    std::optional<qint64> expiryAlertDays;
    bool hasVariants = false;
    bool multiUnitEnabled = false;
    qint64 version = 1;
    bool synced = false;
    std::optional<QDateTime> lastSynced;
    QDateTime createdAt;
    QDateTime updatedAt;

    static const ProductsTable& table();
};

struct ProductsCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> name{};
    Value<QString> nameAr{};
    Value<QString> code{};
    Value<double> sellingPrice{};
    Value<double> purchasePrice{};
    Value<double> quantity{};
    Value<double> tax{};
    Value<double> discount{};
    Value<QString> discountType{};
    Value<QString> categoryId{};
    Value<QString> brandId{};
    Value<QString> unitId{};
    Value<QString> supplierId{};
    Value<QString> image{};
    Value<QString> productType{};
    Value<bool> active{};
    Value<qint64> reorderLevel{};
    Value<QDateTime> expiryDate{};
    Value<qint64> expiryAlertDays{};
    Value<bool> hasVariants{};
    Value<bool> multiUnitEnabled{};
    Value<qint64> version{};
    Value<bool> synced{};
    Value<QDateTime> lastSynced{};
    Value<QDateTime> createdAt{};
    Value<QDateTime> updatedAt{};
    // Known to the companion but not to Product; the table receives it through its own argument
    // after the column list.
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static ProductsCompanion insert(QString id, QString name, double sellingPrice) {
        // Quantity, tax and discount stay unset here. A product created with insert("p1", "Tea",
        // 4.5) therefore relies on their column defaults of 0.0 unless the caller sets them.
        ProductsCompanion c;
        c.id = std::move(id);
        c.name = std::move(name);
        c.sellingPrice = sellingPrice;
        return c;
    }
};
