#pragma once

#include "core/l10n/counted_text.h"

#include <QString>

// The English and Arabic texts of the server reports: inventory, sales
// performance, sold goods and purchased goods, their line actions and the
// correction dialogs.
struct ServerReportTexts {
    QString inventoryTitle;
    QString performanceTitle;
    QString soldTitle;
    QString purchasedTitle;
    QString refresh;
    QString dateRange;
    QString from;
    QString to;
    QString noBound;
    QString error;
    QString retry;

    // Inventory.
    QString all;
    QString inStock;
    QString lowStock;
    QString outOfStock;
    QString total;
    QString noProducts;
    QString statusOk;
    QString statusLow;
    QString statusOut;
    CountedText variantCount;

    // Sales performance.
    QString bestSelling;
    QString leastSelling;
    QString totalRevenue;
    QString totalUnits;
    QString orders;
    QString noSales;
    // "3 units • 2 orders".
    CountedText units;
    CountedText orderCount;
    QString unitsAndOrders;

    // Sold and purchased goods.
    QString lines;
    QString totalQty;
    QString totalValue;
    QString noSold;
    QString noPurchased;
    QString pos;
    QString order;
    QString invoice;
    QString pending;
    QString completed;
    QString draft;
    QString approved;
    QString openOrder;
    QString openInvoice;
    QString editQuantity;
    QString editLine;
    QString editProduct;
    QString currentQty;
    QString qtyAndPrice;
    QString orderLocked;
    QString invoiceLocked;
    QString quantity;
    QString unitPrice;
    QString quantityRule;
    QString priceRule;
    QString cancel;
    QString save;

    // A line with a number beyond its bound: the badge, and "%1" the number's key.
    QString unreadable;
    QString unreadableLine;
    // An answer beyond the bounds of what a report reads.
    QString tooLarge;

    // "Error: <message>".
    QString errorLine(const QString& message) const;

    static const ServerReportTexts& english();
    static const ServerReportTexts& arabic();
    static const ServerReportTexts& current();
};
