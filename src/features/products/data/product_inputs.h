#pragma once

#include "core/db/sql_value.h"
#include "core/utils/row_key_range.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The values of a new product. The first four are what every caller gives;
// the others have the defaults of a product entered without them.
struct NewProduct {
    std::optional<QString> code{};
    QString name{};
    std::optional<QString> nameAr{};
    double sellingPrice = 0.0;
    double purchasePrice = 0.0;
    double quantity = 0.0;
    double tax = 0.0;
    double discount = 0.0;
    QString discountType = QStringLiteral("flat");
    // Local ids of the category, brand and unit rows.
    std::optional<QString> categoryId{};
    std::optional<QString> brandId{};
    std::optional<QString> unitId{};
    qint64 reorderLevel = 0;
    std::optional<QDateTime> expiryDate{};
    std::optional<qint64> expiryAlertDays{};
    bool multiUnitEnabled = false;
};

// The values of a product edit. The three prices and the tax are always
// written; every other value left empty keeps the stored one, so only
// `clearExpiryDate` can clear a stored value. The stock is given only when the
// user changed it: other tills move it too, so an edit that leaves it out sends
// no figure that would undo their sales.
struct ProductChanges {
    double purchasePrice = 0.0;
    std::optional<double> quantity{};
    double sellingPrice = 0.0;
    double tax = 0.0;
    std::optional<QString> name{};
    std::optional<QString> nameAr{};
    std::optional<QString> code{};
    std::optional<double> discount{};
    std::optional<QString> discountType{};
    std::optional<QString> categoryId{};
    std::optional<QString> brandId{};
    std::optional<QString> unitId{};
    std::optional<qint64> reorderLevel{};
    std::optional<qint64> expiryAlertDays{};
    std::optional<QDateTime> expiryDate{};
    std::optional<bool> multiUnitEnabled{};
    bool clearExpiryDate = false;
};

// Which active products a page holds.
struct ProductPageQuery {
    qint64 offset = 0;
    // Matched anywhere in the name, code or Arabic name; none or empty: every product.
    std::optional<QString> search{};
    // A non-empty list wins over the single id.
    std::optional<QString> categoryId{};
    std::optional<QStringList> categoryIds{};
    // Only products with at most this much stock (a low-stock list); none: any stock.
    std::optional<double> maxQuantity{};
    // Only products that hold stock: services are left out.
    bool stockedOnly = false;
    // "nameAsc", "priceAsc", "priceDesc", "newest", or one of the stock
    // orders: "quantityAsc", "quantityDesc", "valueDesc" (stock value,
    // quantity × purchase price, largest first).
    QString sort = QStringLiteral("nameAsc");
};

// Bounds, both included, on the first key of a page query's sort
// (ProductRepository::sortKey): a window read by key rather than by offset.
using ProductKeyRange = RowKeyRange;
