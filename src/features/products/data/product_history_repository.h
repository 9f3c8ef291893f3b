#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class Database;
class Session;

// One sale or purchase line of a product: the quantity in the line's own
// unit, the price of that unit and their product rounded to the base
// currency's digits.
struct ProductTradeLine {
    QDateTime date;
    double quantity = 0.0;
    double price = 0.0;
    double total = 0.0;
    // The short name of the unit the line was made in, when it names one.
    std::optional<QString> unitShortName{};
    // The quantity in the product's base unit (quantity x conversion factor).
    double baseQuantity = 0.0;

    bool operator==(const ProductTradeLine&) const = default;
};

// The lines of one history tab with their sums: the quantities in base
// units and the totals as shown (each rounded before it is added).
struct ProductTradeHistory {
    QList<ProductTradeLine> lines;
    double baseQuantity = 0.0;
    double total = 0.0;
    // The base currency's digits the totals were rounded to.
    int places = 2;
};

// One counted line of a stock take.
struct ProductCountLine {
    QDateTime date;
    double systemQuantity = 0.0;
    double countedQuantity = 0.0;
    // Counted minus system quantity.
    double variance = 0.0;

    bool operator==(const ProductCountLine&) const = default;
};

// What happened to one product, read from the local document tables: its
// sales order lines, purchase order lines and stock-take lines. Each read
// takes at most `lineLimit` lines in the order they were stored; a line whose
// document is missing is left out. Statuses are not looked at: cancelled
// orders and unfinished counts are listed too.
class ProductHistoryRepository {
public:
    static constexpr int lineLimit = 50;

    explicit ProductHistoryRepository(Database& db);

    // Sales: the order's creation time, the line's quantity and price.
    QCoro::Task<ProductTradeHistory> sales(QString productId);
    // Purchases: the purchase order's date, the line's quantity and unit price.
    QCoro::Task<ProductTradeHistory> purchases(QString productId);
    // Stock takes: the stock take's date and the line's two quantities.
    QCoro::Task<QList<ProductCountLine>> stockCounts(QString productId);

    // The same reads inside the caller's session.
    static ProductTradeHistory selectSales(Session& session, const QString& productId);
    static ProductTradeHistory selectPurchases(Session& session, const QString& productId);
    static QList<ProductCountLine> selectStockCounts(Session& session, const QString& productId);

private:
    Database& m_db;
};
