#pragma once

#include "core/api/endpoints.h"
#include "core/utils/ordered_json.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// The four reports the tenant server computes (inventory, sales performance,
// sold goods, purchased goods) as the screens show them, and the readers of
// the server's answers. Nothing here is stored on the device.

// An answer whose shape is not the report's (not an object, a list that is
// not a list, a strict number that is not a number).
class ServerReportFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class InventoryStatus { inStock, lowStock, outOfStock };

// Out at 0 or below, low at the threshold or below, else in stock.
InventoryStatus inventoryStatusOf(qint64 quantity, qint64 threshold);

struct InventoryVariantItem {
    QString name;
    qint64 quantity = 0;
    qint64 effectiveThreshold = 10;
};

struct InventoryItem {
    QString name;
    QString code;
    qint64 quantity = 0;
    qint64 effectiveThreshold = 10;
    std::optional<QString> unit;
    bool hasVariants = false;
    QList<InventoryVariantItem> variants;

    // Drawn as a product with its variants under it.
    bool showsVariants() const { return hasVariants && !variants.isEmpty(); }
};

struct InventoryReportData {
    QList<InventoryItem> items;
    qint64 totalProducts = 0;
    qint64 inStockCount = 0;
    qint64 lowStockCount = 0;
    qint64 outOfStockCount = 0;
};

struct SalesPerformanceItem {
    QString name;
    qint64 totalQty = 0;
    qint64 transactionCount = 0;
    double totalRevenue = 0.0;
};

struct SalesPerformanceData {
    QList<SalesPerformanceItem> items;
    double grandTotalRevenue = 0.0;
    qint64 grandTotalQty = 0;
    qint64 grandTransactionCount = 0;

    // The first row's revenue, which every bar is measured against; 1 without rows.
    double maxRevenue() const;
    // The bar of a revenue: its share of maxRevenue within 0 to 1, 0 when
    // maxRevenue is not above zero.
    double barFraction(double revenue) const;
};

struct SoldGoodsItem {
    QString id;
    QString productId;
    QString productName;
    std::optional<QString> customerName;
    std::optional<QString> source;
    double quantity = 0.0;
    double price = 0.0;
    QString date;
    QString orderNumber;
    QString orderId;
    QString orderStatus = QStringLiteral("completed");

    bool isPending() const { return orderStatus == QLatin1String("pending"); }
    // Only a line of a pending order with an identifier a path can carry.
    bool isCorrectable() const { return isPending() && Endpoints::isPathIdentifier(id); }
};

struct SoldGoodsData {
    QList<SoldGoodsItem> items;
    qint64 totalItems = 0;
    double totalQty = 0.0;
    double totalRevenue = 0.0;
};

struct PurchasedGoodsItem {
    QString id;
    QString productId;
    QString productName;
    std::optional<QString> supplierName;
    double quantity = 0.0;
    double unitPrice = 0.0;
    QString date;
    QString invoiceNumber;
    QString invoiceId;
    // The purchase order the invoice was made from; empty when none was sent.
    QString purchaseOrderId;
    QString invoiceStatus = QStringLiteral("approved");

    bool isDraft() const { return invoiceStatus == QLatin1String("draft"); }
    // Only a line of a draft invoice with an identifier a path can carry.
    bool isCorrectable() const { return isDraft() && Endpoints::isPathIdentifier(id); }
};

struct PurchasedGoodsData {
    QList<PurchasedGoodsItem> items;
    qint64 totalItems = 0;
    double totalQty = 0.0;
    double totalValue = 0.0;
};

namespace server_report {

// Readers of the answers' bodies; each throws ServerReportFormatError.
InventoryReportData readInventory(const JsonValue& body);
SalesPerformanceData readSalesPerformance(const JsonValue& body);
SoldGoodsData readSoldGoods(const JsonValue& body);
PurchasedGoodsData readPurchasedGoods(const JsonValue& body);

// Query parameters of a period: `from` and `to` as yyyy-MM-dd, each only when given.
QList<QPair<QString, QString>> periodQuery(const std::optional<QDate>& from,
                                           const std::optional<QDate>& to);

// The bodies of the line corrections, reals kept as reals (2 goes as 2.0).
JsonValue soldLineBody(double quantity);
JsonValue purchasedLineBody(double quantity, double unitPrice);

// A quantity or price in its shortest form with at least one decimal (2.0, 1.5).
QString shortDecimal(double value);

} // namespace server_report
