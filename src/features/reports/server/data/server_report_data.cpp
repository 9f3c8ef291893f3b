/*
 * Turns the JSON bodies of four server reports into typed rows and totals, and builds the query
 * and the small JSON objects that go with them. Each reader has shapeOf check the outline, reads
 * every row through a LineNumbers of its own, then the summary through another. The two levels
 * fail differently: a number beyond its bound in a row becomes 0 and leaves its key in that row's
 * `unreadable`, while the same in the summary refuses the whole report. A wrong shape refuses it
 * too, by throwing ServerReportFormatError.
 */
#include "features/reports/server/data/server_report_data.h"

#include "core/sync/payload_readers.h"
#include "core/utils/money.h"
#include "core/utils/stock_units.h"

#include <algorithm>
#include <cmath>

namespace {

using PayloadReaders::textForm;

// Ends the read with an exception carrying the message as UTF-8; nothing a reader has built so far
// is returned.
[[noreturn]] void refuse(const QString& what) {
    throw ServerReportFormatError(what.toStdString());
}

// The body as an object, its `data` list and its `summary` object, each
// missing or null giving nothing.
struct Shape {
    JsonArray data;
    JsonValue summary;
};

// Checks the outline before any field is read, so the readers can index each row without testing
// it again. A null `data` gives a report with no rows, while a text or a number in its place is
// refused.
Shape shapeOf(const JsonValue& body) {
    if (!body.isObject())
        refuse(QStringLiteral("The report is not a JSON object"));
    Shape shape;
    const JsonValue data = body[QStringLiteral("data")];
    if (!data.isNull() && !data.isArray())
        refuse(QStringLiteral("The report's data is not a list"));
    shape.data = data.toArray();
    // No row is skipped: one that is not an object refuses the report, so a reader's list holds
    // exactly as many rows as `data`.
    for (const JsonValue& element : shape.data) {
        if (!element.isObject())
            refuse(QStringLiteral("A line of the report is not an object"));
    }
    // The summary may stay null. The readers index it all the same and count on each key then
    // reading as null, which brings in their defaults.
    shape.summary = body[QStringLiteral("summary")];
    if (!shape.summary.isNull() && !shape.summary.isObject())
        refuse(QStringLiteral("The report's summary is not an object"));
    return shape;
}

// Only null takes `missing`; an empty text is a value and goes through textForm.
QString textOr(const JsonValue& value, const QString& missing = {}) {
    return value.isNull() ? missing : textForm(value);
}

// Keeps absent apart from empty: null gives no value, while an empty text still counts as present.
std::optional<QString> optionalText(const JsonValue& value) {
    if (value.isNull())
        return std::nullopt;
    return textForm(value);
}

// Reads the numbers of one line (or of the summary) through the one reader
// of a number the server sends (server_report::readNumber): a number that is
// not finite or beyond its bound gives 0 and marks the line unreadable under
// the key of its first such number. No number is cast to an integer before it
// is known to be within its bound.
class LineNumbers {
public:
    // Holds a reference to the row's own field, so the row must outlive this reader, and no number
    // may be read through it once the row has been moved into its list.
    explicit LineNumbers(QString& unreadable)
        : m_unreadable(unreadable) {}

    // A strict number: a JSON number, or `missing` for null; anything else is refused.
    double strict(const JsonValue& value, const char* key, double missing, double bound) {
        // `missing` is returned as given: it is not held to the bound and does not mark the row.
        if (value.isNull())
            return missing;
        // A text such as "5" is refused here though `lenient` would read it, and the throw ends
        // the whole report, not just this row.
        if (!value.isNumber())
            refuse(QStringLiteral("%1 is not a number").arg(QLatin1String(key)));
        return kept(server_report::readNumber(value, bound), key);
    }
    // A strict whole number, a real cut toward zero.
    qint64 strictWhole(const JsonValue& value, const char* key, qint64 missing) {
        // Null is settled before `strict` is called, so `missing` stays a qint64 and is not
        // rounded by a trip through double.
        if (value.isNull())
            return missing;
        return qint64(std::trunc(strict(value, key, 0.0, server_report::largestCount)));
    }
    // A number or a text holding one; unreadable values give 0.
    double lenient(const JsonValue& value, const char* key, double bound) {
        if (value.isNull())
            return 0.0;
        if (value.isNumber())
            return kept(server_report::readNumber(value, bound), key);
        // A text that reads as no finite number is unreadable, 0; one beyond
        // the bound marks the line.
        bool ok = false;
        const double read = textForm(value).trimmed().toDouble(&ok);
        return ok && std::isfinite(read) ? kept(server_report::boundedNumber(read, bound), key)
                                         : 0.0;
    }
    // Sales performance: an integer, a real cut, a text read as an integer or
    // else as a decimal cut; anything else 0.
    qint64 performanceWhole(const JsonValue& value, const char* key) {
        if (value.isNumber())
            return cut(server_report::readNumber(value, server_report::largestCount), key);
        // A boolean or a list gives 0 here without a mark, where `strict` would throw.
        if (!value.isString())
            return 0;
        const QString text = value.toString().trimmed();
        bool ok = false;
        // The whole reading comes first and the decimal one catches what it rejects: "12.7" fails
        // here and ends as 12, and a number too long for 64 bits goes on as a double to meet the
        // bound.
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return cut(server_report::boundedNumber(double(whole), server_report::largestCount),
                       key);
        const double real = text.toDouble(&ok);
        return ok && std::isfinite(real)
                   ? cut(server_report::boundedNumber(real, server_report::largestCount), key)
                   : 0;
    }
    double performanceReal(const JsonValue& value, const char* key) {
        // The type is tested first because `lenient` would take a boolean or a list to textForm
        // and try to read the result.
        if (value.isNumber() || value.isString())
            return lenient(value, key, money::largestAmount);
        return 0.0;
    }
    // Purchased goods: a number cut, else its text read as a whole number, else `fallback`.
    qint64 purchasedWhole(const JsonValue& value, const char* key, qint64 fallback) {
        if (value.isNull())
            return fallback;
        // A number beyond the bound gives 0 and a mark, not `fallback`, which stands only for null
        // and for text that is no whole number.
        if (value.isNumber())
            return cut(server_report::readNumber(value, server_report::largestCount), key);
        bool ok = false;
        // There is no second try as a decimal, unlike performanceWhole: the text "12.5" gives
        // `fallback`, while the JSON number 12.5 gives 12.
        const qint64 whole = textForm(value).trimmed().toLongLong(&ok);
        return ok ? cut(server_report::boundedNumber(double(whole), server_report::largestCount),
                        key)
                  : fallback;
    }

private:
    double kept(std::optional<double> read, const char* key) {
        if (read)
            return *read;
        // A later failure in the same row still gives 0 but leaves the first key in place, so the
        // order in which a reader asks for its numbers decides which is named: a sold row with
        // both quantity and price out of bounds shows quantity.
        if (m_unreadable.isEmpty())
            m_unreadable = QLatin1String(key);
        return 0.0;
    }
    // The value is within its bound or already 0 when it is cast. Truncation goes toward zero: 7.9
    // gives 7 and -7.9 gives -7, where floor would give -8.
    qint64 cut(std::optional<double> read, const char* key) {
        return qint64(std::trunc(kept(read, key)));
    }

    QString& m_unreadable;
};

// A summary whose number is beyond its bound: the whole report cannot be read.
void requireReadableSummary(const QString& unreadable) {
    // The key sits in a local of the reader that the report does not carry, so a total set to 0
    // would pass for a real one; hence the refusal. It must be called after the last summary
    // number is read.
    if (!unreadable.isEmpty())
        refuse(QStringLiteral("The report's %1 is out of range").arg(unreadable));
}

} // namespace

// Zero or less is out of stock whatever the threshold, so that test comes first. The threshold
// itself counts as low: with 10, a quantity of 10 is low and 11 is in stock.
InventoryStatus inventoryStatusOf(qint64 quantity, qint64 threshold) {
    if (quantity <= 0)
        return InventoryStatus::outOfStock;
    if (quantity <= threshold)
        return InventoryStatus::lowStock;
    return InventoryStatus::inStock;
}

// Takes the first row as the largest. Nothing here sorts the items, so this holds only while the
// server lists them by falling revenue. An empty list gives 1.0, which can be divided by.
double SalesPerformanceData::maxRevenue() const {
    return items.isEmpty() ? 1.0 : items.first().totalRevenue;
}

double SalesPerformanceData::barFraction(double revenue) const {
    const double most = maxRevenue();
    // A first row of zero or negative revenue gives every bar 0 instead of dividing by it; the
    // negated test catches NaN as well.
    if (!(most > 0.0))
        return 0.0;
    // The clamp covers a negative row and one above the first: against 200, a revenue of 50 gives
    // 0.25, -20 gives 0 and 300 gives 1.
    return std::clamp(revenue / most, 0.0, 1.0);
}

namespace server_report {

InventoryReportData readInventory(const JsonValue& body) {
    const Shape shape = shapeOf(body);
    InventoryReportData report;
    report.items.reserve(shape.data.size());
    for (const JsonValue& product : shape.data) {
        InventoryItem item;
        LineNumbers numbers(item.unreadable);
        item.name = textOr(product[QStringLiteral("name")]);
        item.code = textOr(product[QStringLiteral("code")]);
        item.quantity = numbers.strictWhole(product[QStringLiteral("quantity")], "quantity", 0);
        // A product sent without a threshold gets 10, which its variants may in turn inherit.
        item.effectiveThreshold = numbers.strictWhole(
            product[QStringLiteral("effective_threshold")], "effective_threshold", 10);
        item.unit = optionalText(product[QStringLiteral("unit")]);
        item.hasVariants = PayloadReaders::flag(product[QStringLiteral("has_variants")]);
        const JsonValue variants = product[QStringLiteral("variants")];
        if (!variants.isNull() && !variants.isArray())
            refuse(QStringLiteral("A product's variants are not a list"));
        for (const JsonValue& variant : variants.toArray()) {
            if (!variant.isObject())
                refuse(QStringLiteral("A variant is not an object"));
            InventoryVariantItem line;
            // A variant marks itself: a number out of bounds here leaves the product's own
            // `unreadable` untouched.
            LineNumbers own(line.unreadable);
            line.name = textOr(variant[QStringLiteral("name")]);
            line.quantity = own.strictWhole(variant[QStringLiteral("quantity")], "quantity", 0);
            // Without a threshold of its own a variant takes the product's, so the product's must
            // be read before this loop. When neither is sent, both are 10.
            line.effectiveThreshold =
                own.strictWhole(variant[QStringLiteral("effective_threshold")],
                                "effective_threshold", item.effectiveThreshold);
            item.variants.append(std::move(line));
        }
        report.items.append(std::move(item));
    }
    const JsonValue& summary = shape.summary;
    QString unreadable;
    LineNumbers numbers(unreadable);
    // Without a total the rows are counted instead. The three status counts below fall back to 0
    // and are not worked out from the rows.
    report.totalProducts = numbers.strictWhole(summary[QStringLiteral("total_products")],
                                               "total_products", report.items.size());
    report.inStockCount = numbers.strictWhole(summary[QStringLiteral("in_stock")], "in_stock", 0);
    report.lowStockCount =
        numbers.strictWhole(summary[QStringLiteral("low_stock")], "low_stock", 0);
    report.outOfStockCount =
        numbers.strictWhole(summary[QStringLiteral("out_of_stock")], "out_of_stock", 0);
    requireReadableSummary(unreadable);
    return report;
}

SalesPerformanceData readSalesPerformance(const JsonValue& body) {
    const Shape shape = shapeOf(body);
    SalesPerformanceData report;
    report.items.reserve(shape.data.size());
    // Rows are appended in the order sent, which SalesPerformanceData::maxRevenue relies on.
    for (const JsonValue& row : shape.data) {
        SalesPerformanceItem item;
        LineNumbers numbers(item.unreadable);
        item.name = textOr(row[QStringLiteral("name")]);
        item.totalQty = numbers.performanceWhole(row[QStringLiteral("total_qty")], "total_qty");
        item.transactionCount =
            numbers.performanceWhole(row[QStringLiteral("transaction_count")], "transaction_count");
        item.totalRevenue =
            numbers.performanceReal(row[QStringLiteral("total_revenue")], "total_revenue");
        report.items.append(std::move(item));
    }
    const JsonValue& summary = shape.summary;
    QString unreadable;
    LineNumbers numbers(unreadable);
    // A missing or non-numeric total reads as 0 and is not summed from the rows; only a number
    // beyond its bound refuses the report.
    report.grandTotalRevenue = numbers.performanceReal(
        summary[QStringLiteral("grand_total_revenue")], "grand_total_revenue");
    report.grandTotalQty =
        numbers.performanceWhole(summary[QStringLiteral("grand_total_qty")], "grand_total_qty");
    report.grandTransactionCount = numbers.performanceWhole(
        summary[QStringLiteral("grand_transaction_count")], "grand_transaction_count");
    requireReadableSummary(unreadable);
    return report;
}

SoldGoodsData readSoldGoods(const JsonValue& body) {
    const Shape shape = shapeOf(body);
    SoldGoodsData report;
    report.items.reserve(shape.data.size());
    for (const JsonValue& line : shape.data) {
        SoldGoodsItem item;
        LineNumbers numbers(item.unreadable);
        item.id = textOr(line[QStringLiteral("id")]);
        item.productId = textOr(line[QStringLiteral("product_id")]);
        item.productName = textOr(line[QStringLiteral("product_name")]);
        item.customerName = optionalText(line[QStringLiteral("customer_name")]);
        item.source = optionalText(line[QStringLiteral("source")]);
        // Read as a real number, so a quantity of 2.5 keeps its fraction, where the inventory's
        // strictWhole would cut it to 2.
        item.quantity = numbers.strict(line[QStringLiteral("quantity")], "quantity", 0.0,
                                       stockUnits::largestQuantity);
        item.price =
            numbers.strict(line[QStringLiteral("price")], "price", 0.0, money::largestAmount);
        item.unit = optionalText(line[QStringLiteral("unit")]);
        // The date stays text and is not parsed, so an odd one does not refuse the report.
        item.date = textOr(line[QStringLiteral("date")]);
        item.orderNumber = textOr(line[QStringLiteral("order_number")]);
        item.orderId = textOr(line[QStringLiteral("order_id")]);
        // Status words are read whatever case the server writes them in.
        item.orderStatus =
            textOr(line[QStringLiteral("order_status")], QStringLiteral("completed")).toLower();
        report.items.append(std::move(item));
    }
    const JsonValue& summary = shape.summary;
    QString unreadable;
    LineNumbers numbers(unreadable);
    report.totalItems = numbers.strictWhole(summary[QStringLiteral("total_items")], "total_items",
                                            report.items.size());
    report.totalQty = numbers.strict(summary[QStringLiteral("total_qty")], "total_qty", 0.0,
                                     server_report::largestCount);
    report.totalRevenue = numbers.strict(summary[QStringLiteral("total_revenue")], "total_revenue",
                                         0.0, money::largestAmount);
    requireReadableSummary(unreadable);
    return report;
}

PurchasedGoodsData readPurchasedGoods(const JsonValue& body) {
    const Shape shape = shapeOf(body);
    PurchasedGoodsData report;
    report.items.reserve(shape.data.size());
    for (const JsonValue& line : shape.data) {
        PurchasedGoodsItem item;
        LineNumbers numbers(item.unreadable);
        item.id = textOr(line[QStringLiteral("id")]);
        item.productId = textOr(line[QStringLiteral("product_id")]);
        item.productName = textOr(line[QStringLiteral("product_name")]);
        item.supplierName = optionalText(line[QStringLiteral("supplier_name")]);
        // Numbers are read leniently here, unlike in readSoldGoods: a quantity sent as the text
        // "3.5" gives 3.5, where a sold line would refuse the report.
        item.quantity = numbers.lenient(line[QStringLiteral("quantity")], "quantity",
                                        stockUnits::largestQuantity);
        item.unitPrice =
            numbers.lenient(line[QStringLiteral("unit_price")], "unit_price", money::largestAmount);
        item.date = textOr(line[QStringLiteral("date")]);
        item.invoiceNumber = textOr(line[QStringLiteral("invoice_number")]);
        item.invoiceId = textOr(line[QStringLiteral("invoice_id")]);
        item.purchaseOrderId = textOr(line[QStringLiteral("purchase_order_id")]);
        item.invoiceStatus =
            textOr(line[QStringLiteral("invoice_status")], QStringLiteral("approved")).toLower();
        report.items.append(std::move(item));
    }
    const JsonValue& summary = shape.summary;
    QString unreadable;
    LineNumbers numbers(unreadable);
    // The row count stands in when the total is null or is text that is no whole number.
    report.totalItems = numbers.purchasedWhole(summary[QStringLiteral("total_items")],
                                               "total_items", report.items.size());
    report.totalQty = numbers.lenient(summary[QStringLiteral("total_qty")], "total_qty",
                                      server_report::largestCount);
    report.totalValue = numbers.lenient(summary[QStringLiteral("total_value")], "total_value",
                                        money::largestAmount);
    requireReadableSummary(unreadable);
    return report;
}

// An open end is left out of the query rather than sent empty, so a period open on both sides
// gives an empty list. Days go as ISO text, such as 2024-03-05.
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

// The price goes under `unit_price`, the key readPurchasedGoods reads; a sold line's price is read
// from `price`.
JsonValue purchasedLineBody(double quantity, double unitPrice) {
    return JsonObject{{QStringLiteral("quantity"), quantity},
                      {QStringLiteral("unit_price"), unitPrice}};
}

// Counts without judging: it gives 0 where shapeOf would throw, and it includes elements that are
// not objects.
qsizetype lineCount(const JsonValue& body) {
    if (!body.isObject())
        return 0;
    const JsonValue data = body[QStringLiteral("data")];
    return data.isArray() ? data.toArray().size() : 0;
}

std::optional<double> boundedNumber(double value, double bound) {
    // The comparison is negated so that NaN, which fails every such test, is turned away too. Both
    // ends are within: with a bound of 100, -100 passes and 100.5 does not.
    if (!(std::fabs(value) <= bound))
        return std::nullopt;
    return value;
}

// The callers in LineNumbers test isNumber first, since nothing here tells a value of another type
// from a real number.
std::optional<double> readNumber(const JsonValue& value, double bound) {
    return boundedNumber(value.toDouble(), bound);
}

} // namespace server_report
