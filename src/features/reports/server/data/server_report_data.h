#pragma once

#include "core/api/endpoints.h"
#include "core/utils/ordered_json.h"
#include "core/utils/stock_units.h"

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

// An answer beyond what a report reads (server_report::largestAnswerBytes or
// largestLines); its text, in the language in force, says the report is too
// large to show.
class ServerReportTooLarge : public std::runtime_error {
public:
    explicit ServerReportTooLarge(const QString& text)
        : std::runtime_error(text.toStdString()) {}
};

enum class InventoryStatus { inStock, lowStock, outOfStock };

// Out at 0 or below, low at the threshold or below, else in stock.
InventoryStatus inventoryStatusOf(qint64 quantity, qint64 threshold);

struct InventoryVariantItem {
    QString name;
    qint64 quantity = 0;
    qint64 effectiveThreshold = 10;
    // The key of the line's first number the server sent beyond its bound
    // (its figures then read 0 and are not shown); empty when it reads whole.
    QString unreadable{};
};

struct InventoryItem {
    QString name;
    QString code;
    qint64 quantity = 0;
    qint64 effectiveThreshold = 10;
    std::optional<QString> unit;
    bool hasVariants = false;
    QList<InventoryVariantItem> variants;
    // As InventoryVariantItem::unreadable.
    QString unreadable{};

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
    // As InventoryVariantItem::unreadable.
    QString unreadable{};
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
    // A unit's price as sold (discount off, tax on); the unit it was sold in
    // when the server names one.
    double price = 0.0;
    std::optional<QString> unit;
    QString date;
    QString orderNumber;
    QString orderId;
    QString orderStatus = QStringLiteral("completed");
    // As InventoryVariantItem::unreadable.
    QString unreadable{};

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
    // As InventoryVariantItem::unreadable.
    QString unreadable{};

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

// The bounds of a number the server sends: counts and quantities within the
// largest stock kept, amounts within the money helper's.
inline constexpr double largestCount = stockUnits::largestQuantity;

// The bounds of an answer: its body in bytes (as received and once decoded)
// and its lines (the elements of `data`). An answer of 100,000 sold goods
// lines is read; beyond either bound the report is too large to show.
inline constexpr qint64 largestAnswerBytes = 16 * 1024 * 1024;
inline constexpr qsizetype largestLines = 100'000;

// The number of lines of an answer: the elements of its `data` list, 0
// without one.
qsizetype lineCount(const JsonValue& body);

// The one reader of a number the server sends: the JSON number when it is
// finite and within `bound` of either sign, else none (the line holding it
// is unreadable). boundedNumber checks a number read from a text the same way.
std::optional<double> readNumber(const JsonValue& value, double bound);
std::optional<double> boundedNumber(double value, double bound);

// Readers of the answers' bodies; each throws ServerReportFormatError, also
// for a summary number beyond its bound. A line's number beyond its bound
// marks that line unreadable instead.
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

} // namespace server_report
