#include "features/reports/server/data/server_report_data.h"

#include "core/sync/payload_readers.h"

#include <algorithm>
#include <cmath>

namespace {

using PayloadReaders::textForm;

[[noreturn]] void refuse(const QString& what) {
    throw ServerReportFormatError(what.toStdString());
}

// The body as an object, its `data` list and its `summary` object, each
// missing or null giving nothing.
struct Shape {
    JsonArray data;
    JsonValue summary;
};

Shape shapeOf(const JsonValue& body) {
    if (!body.isObject())
        refuse(QStringLiteral("The report is not a JSON object"));
    Shape shape;
    const JsonValue data = body[QStringLiteral("data")];
    if (!data.isNull() && !data.isArray())
        refuse(QStringLiteral("The report's data is not a list"));
    shape.data = data.toArray();
    for (const JsonValue& element : shape.data) {
        if (!element.isObject())
            refuse(QStringLiteral("A line of the report is not an object"));
    }
    shape.summary = body[QStringLiteral("summary")];
    if (!shape.summary.isNull() && !shape.summary.isObject())
        refuse(QStringLiteral("The report's summary is not an object"));
    return shape;
}

QString textOr(const JsonValue& value, const QString& missing = {}) {
    return value.isNull() ? missing : textForm(value);
}

std::optional<QString> optionalText(const JsonValue& value) {
    if (value.isNull())
        return std::nullopt;
    return textForm(value);
}

// A strict number: a JSON number, or `missing` for null; anything else is refused.
double strictNumber(const JsonValue& value, const char* key, double missing) {
    if (value.isNull())
        return missing;
    if (!value.isNumber() || !std::isfinite(value.toDouble()))
        refuse(QStringLiteral("%1 is not a number").arg(QLatin1String(key)));
    return value.toDouble();
}

qint64 cut(double value) {
    return qint64(std::trunc(value));
}

qint64 strictWhole(const JsonValue& value, const char* key, qint64 missing) {
    if (value.isNull())
        return missing;
    if (value.isInteger())
        return value.toInteger();
    return cut(strictNumber(value, key, 0.0));
}

// A number or a text holding one; unreadable values give 0.
double lenientNumber(const JsonValue& value) {
    if (value.isNumber())
        return std::isfinite(value.toDouble()) ? value.toDouble() : 0.0;
    if (value.isNull())
        return 0.0;
    bool ok = false;
    const double read = textForm(value).trimmed().toDouble(&ok);
    return ok && std::isfinite(read) ? read : 0.0;
}

// Sales performance: an integer, a real cut, a text read as an integer or
// else as a decimal cut; anything else 0.
qint64 performanceWhole(const JsonValue& value) {
    if (value.isInteger())
        return value.toInteger();
    if (value.isReal())
        return std::isfinite(value.toDouble()) ? cut(value.toDouble()) : 0;
    if (!value.isString())
        return 0;
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    const double real = text.toDouble(&ok);
    return ok && std::isfinite(real) ? cut(real) : 0;
}

double performanceReal(const JsonValue& value) {
    if (value.isNumber() || value.isString())
        return lenientNumber(value);
    return 0.0;
}

// Purchased goods: a number cut, else its text read as a whole number, else `fallback`.
qint64 purchasedWhole(const JsonValue& value, qint64 fallback) {
    if (value.isNull())
        return fallback;
    if (value.isNumber())
        return std::isfinite(value.toDouble())
                   ? (value.isInteger() ? value.toInteger() : cut(value.toDouble()))
                   : fallback;
    bool ok = false;
    const qint64 whole = textForm(value).trimmed().toLongLong(&ok);
    return ok ? whole : fallback;
}

} // namespace

InventoryStatus inventoryStatusOf(qint64 quantity, qint64 threshold) {
    if (quantity <= 0)
        return InventoryStatus::outOfStock;
    if (quantity <= threshold)
        return InventoryStatus::lowStock;
    return InventoryStatus::inStock;
}

double SalesPerformanceData::maxRevenue() const {
    return items.isEmpty() ? 1.0 : items.first().totalRevenue;
}

double SalesPerformanceData::barFraction(double revenue) const {
    const double most = maxRevenue();
    if (!(most > 0.0))
        return 0.0;
    return std::clamp(revenue / most, 0.0, 1.0);
}

namespace server_report {

InventoryReportData readInventory(const JsonValue& body) {
    const Shape shape = shapeOf(body);
    InventoryReportData report;
    report.items.reserve(shape.data.size());
    for (const JsonValue& product : shape.data) {
        InventoryItem item;
        item.name = textOr(product[QStringLiteral("name")]);
        item.code = textOr(product[QStringLiteral("code")]);
        item.quantity = strictWhole(product[QStringLiteral("quantity")], "quantity", 0);
        item.effectiveThreshold =
            strictWhole(product[QStringLiteral("effective_threshold")], "effective_threshold", 10);
        item.unit = optionalText(product[QStringLiteral("unit")]);
        item.hasVariants = PayloadReaders::flag(product[QStringLiteral("has_variants")]);
        const JsonValue variants = product[QStringLiteral("variants")];
        if (!variants.isNull() && !variants.isArray())
            refuse(QStringLiteral("A product's variants are not a list"));
        for (const JsonValue& variant : variants.toArray()) {
            if (!variant.isObject())
                refuse(QStringLiteral("A variant is not an object"));
            item.variants.append({textOr(variant[QStringLiteral("name")]),
                                  strictWhole(variant[QStringLiteral("quantity")], "quantity", 0),
                                  strictWhole(variant[QStringLiteral("effective_threshold")],
                                              "effective_threshold", item.effectiveThreshold)});
        }
        report.items.append(std::move(item));
    }
    const JsonValue& summary = shape.summary;
    report.totalProducts = strictWhole(summary[QStringLiteral("total_products")], "total_products",
                                       report.items.size());
    report.inStockCount = strictWhole(summary[QStringLiteral("in_stock")], "in_stock", 0);
    report.lowStockCount = strictWhole(summary[QStringLiteral("low_stock")], "low_stock", 0);
    report.outOfStockCount =
        strictWhole(summary[QStringLiteral("out_of_stock")], "out_of_stock", 0);
    return report;
}

SalesPerformanceData readSalesPerformance(const JsonValue& body) {
    const Shape shape = shapeOf(body);
    SalesPerformanceData report;
    report.items.reserve(shape.data.size());
    for (const JsonValue& row : shape.data) {
        report.items.append({textOr(row[QStringLiteral("name")]),
                             performanceWhole(row[QStringLiteral("total_qty")]),
                             performanceWhole(row[QStringLiteral("transaction_count")]),
                             performanceReal(row[QStringLiteral("total_revenue")])});
    }
    const JsonValue& summary = shape.summary;
    report.grandTotalRevenue = performanceReal(summary[QStringLiteral("grand_total_revenue")]);
    report.grandTotalQty = performanceWhole(summary[QStringLiteral("grand_total_qty")]);
    report.grandTransactionCount =
        performanceWhole(summary[QStringLiteral("grand_transaction_count")]);
    return report;
}

SoldGoodsData readSoldGoods(const JsonValue& body) {
    const Shape shape = shapeOf(body);
    SoldGoodsData report;
    report.items.reserve(shape.data.size());
    for (const JsonValue& line : shape.data) {
        SoldGoodsItem item;
        item.id = textOr(line[QStringLiteral("id")]);
        item.productId = textOr(line[QStringLiteral("product_id")]);
        item.productName = textOr(line[QStringLiteral("product_name")]);
        item.customerName = optionalText(line[QStringLiteral("customer_name")]);
        item.source = optionalText(line[QStringLiteral("source")]);
        item.quantity = strictNumber(line[QStringLiteral("quantity")], "quantity", 0.0);
        item.price = strictNumber(line[QStringLiteral("price")], "price", 0.0);
        item.date = textOr(line[QStringLiteral("date")]);
        item.orderNumber = textOr(line[QStringLiteral("order_number")]);
        item.orderId = textOr(line[QStringLiteral("order_id")]);
        item.orderStatus =
            textOr(line[QStringLiteral("order_status")], QStringLiteral("completed"));
        report.items.append(std::move(item));
    }
    const JsonValue& summary = shape.summary;
    report.totalItems =
        strictWhole(summary[QStringLiteral("total_items")], "total_items", report.items.size());
    report.totalQty = strictNumber(summary[QStringLiteral("total_qty")], "total_qty", 0.0);
    report.totalRevenue =
        strictNumber(summary[QStringLiteral("total_revenue")], "total_revenue", 0.0);
    return report;
}

PurchasedGoodsData readPurchasedGoods(const JsonValue& body) {
    const Shape shape = shapeOf(body);
    PurchasedGoodsData report;
    report.items.reserve(shape.data.size());
    for (const JsonValue& line : shape.data) {
        PurchasedGoodsItem item;
        item.id = textOr(line[QStringLiteral("id")]);
        item.productId = textOr(line[QStringLiteral("product_id")]);
        item.productName = textOr(line[QStringLiteral("product_name")]);
        item.supplierName = optionalText(line[QStringLiteral("supplier_name")]);
        item.quantity = lenientNumber(line[QStringLiteral("quantity")]);
        item.unitPrice = lenientNumber(line[QStringLiteral("unit_price")]);
        item.date = textOr(line[QStringLiteral("date")]);
        item.invoiceNumber = textOr(line[QStringLiteral("invoice_number")]);
        item.invoiceId = textOr(line[QStringLiteral("invoice_id")]);
        item.purchaseOrderId = textOr(line[QStringLiteral("purchase_order_id")]);
        item.invoiceStatus =
            textOr(line[QStringLiteral("invoice_status")], QStringLiteral("approved"));
        report.items.append(std::move(item));
    }
    const JsonValue& summary = shape.summary;
    report.totalItems = purchasedWhole(summary[QStringLiteral("total_items")], report.items.size());
    report.totalQty = lenientNumber(summary[QStringLiteral("total_qty")]);
    report.totalValue = lenientNumber(summary[QStringLiteral("total_value")]);
    return report;
}

QList<QPair<QString, QString>> periodQuery(const std::optional<QDate>& from,
                                           const std::optional<QDate>& to) {
    QList<QPair<QString, QString>> query;
    if (from)
        query.append({QStringLiteral("from"), from->toString(Qt::ISODate)});
    if (to)
        query.append({QStringLiteral("to"), to->toString(Qt::ISODate)});
    return query;
}

JsonValue soldLineBody(double quantity) {
    return JsonObject{{QStringLiteral("quantity"), quantity}};
}

JsonValue purchasedLineBody(double quantity, double unitPrice) {
    return JsonObject{{QStringLiteral("quantity"), quantity},
                      {QStringLiteral("unit_price"), unitPrice}};
}

QString shortDecimal(double value) {
    return QString::fromLatin1(formatJsonReal(value));
}

} // namespace server_report
