/*
 * Answers requests under "/report/": GET requests compute stock, sales and purchase reports from
 * the record store afresh, and PATCH requests correct one line of a sale or a purchase.
 * answerReport picks the handler by method and path. The sold and purchased goods reports give
 * each row an id built from its record's id and the line's position, and linePlace takes that id
 * apart when a correction names it, so both sides must keep the same scheme. No figures are kept
 * between requests, so a correction written to the store shows in the next report.
 */
#include "report_routes.h"

#include "record_kinds.h"
#include "record_store.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// A row's id is its record's id times this, plus the line's place counted from one: the third line
// of order 12 is 12003. The scheme holds for records of up to 999 lines; a longer one would run
// into the ids of the next record.
constexpr qint64 linesPerRecord = 1000;
// Stands in for products and variants that set no reorder level of their own.
constexpr int defaultThreshold = 10;

// Rounds to two decimals, halves away from zero: 12.346 becomes 1235 hundredths, so 12.35. The
// reports add up unrounded amounts and round the sum, so that rounding errors don't pile up line
// by line.
double reportCents(double amount) {
    return std::round(amount * 100.0) / 100.0;
}

// What a sold line brought in: its quantity at its price, less the line's
// discount, with its tax, as the order's own total counts it. A refund's line
// has a negative quantity and tax, so it takes its amount back.
double soldAmount(const QJsonObject& line) {
    // Three at 10 with a discount of 2 and a tax of 2.8 bring in 30.8; a refund of one at 10 with
    // a tax of -1 brings in -11. A missing field reads as zero.
    return line.value("quantity").toDouble() * line.value("base_price").toDouble() -
           line.value("total_discount").toDouble() + line.value("total_tax").toDouble();
}

// What a returned line gave back: its total, as the server keeps it (its
// quantity at its unit price with its tax), else those figures.
double returnedAmount(const QJsonObject& line) {
    // Tests the type rather than the value, so a stored total of 0 stands, while a missing or null
    // one leads to the calculation below.
    if (line.value("total").isDouble())
        return line.value("total").toDouble();
    return line.value("quantity").toDouble() * line.value("unit_price").toDouble() +
           line.value("tax").toDouble();
}

// Ids may be stored as numbers or as text. Null, a missing key or a fraction gives -1, and text
// that is no number gives 0, so callers can look up the result without checking the type first.
qint64 reportIdOf(const QJsonValue& value) {
    return value.isString() ? value.toString().toLongLong() : value.toInteger(-1);
}

// The days a report covers, both ends included. A bound that is absent or can't be read as an ISO
// date becomes an invalid QDate, which leaves that end open.
struct Period {
    QDate from;
    QDate to;

    explicit Period(const ApiRequest& request)
        : from(QDate::fromString(request.queryValue("from").value_or(QString()), Qt::ISODate))
        , to(QDate::fromString(request.queryValue("to").value_or(QString()), Qt::ISODate)) {}

    // Cuts the text to its first ten characters so that a date with a time also parses:
    // "2024-03-31T22:15:00" counts as 2024-03-31 and is still held by a `to` of that day.
    bool holds(const QString& dateText) const {
        const QDate date = QDate::fromString(dateText.left(10), Qt::ISODate);
        return (!from.isValid() || date >= from) && (!to.isValid() || date <= to);
    }
};

// Gives an empty string when the record isn't found, which soldUnit's caller takes as having no
// unit.
QString nameOf(const RecordStore& records, const QString& kind, const QJsonValue& id) {
    const auto record = records.find(kind, reportIdOf(id));
    return record ? record->data.value("name").toString() : QString();
}

// With a threshold of 10, a quantity of 10 is "low" and 11 is "ok". Zero and below are tested
// first, so they are "out" whatever the threshold.
QString statusOf(int quantity, int threshold) {
    if (quantity <= 0)
        return QStringLiteral("out");
    return quantity <= threshold ? QStringLiteral("low") : QStringLiteral("ok");
}

// A level that is missing, negative or not a whole number falls back just as zero does, so a
// product can't set a threshold of 0.
int thresholdOf(const QJsonObject& data, int fallback) {
    const int own = data.value("reorder_level").toInt();
    return own > 0 ? own : fallback;
}

// Lists each stocked product with its variants, filtered by the optional "status" query. A
// product's quantity is its own field, not the sum of its variants' quantities.
ApiAnswer inventory(const ApiRequest& request, const RecordStore& records) {
    const QString wanted = request.queryValue("status").value_or(QString());
    // Variants are grouped by product in one pass beforehand, so the loop over products needs a
    // lookup instead of a scan of all variants.
    QHash<qint64, QJsonArray> variantsOf;
    for (const Record& variant : records.all(QStringLiteral("product_variant")))
        variantsOf[reportIdOf(variant.data.value("product_id"))].append(
            QJsonObject{{"name", variant.data.value("name")},
                        {"quantity", variant.data.value("quantity")},
                        {"effective_threshold", thresholdOf(variant.data, defaultThreshold)}});
    QJsonArray data;
    int inStock = 0, low = 0, out = 0, total = 0;
    for (const Record& product : records.all(QStringLiteral("product"))) {
        const QJsonObject& fields = product.data;
        // A service keeps no stock: it is neither in, low nor out of it.
        if (isServiceProduct(fields))
            continue;
        // Parts of a unit are dropped before the status is chosen: 0.8 becomes 0 and is "out", and
        // 10.9 becomes 10 and is "low" at the default threshold.
        const int quantity = int(std::trunc(fields.value("quantity").toDouble()));
        const int threshold = thresholdOf(fields, defaultThreshold);
        const QString status = statusOf(quantity, threshold);
        // Counted before the filter below, so the summary describes the whole stock even when the
        // list holds one status.
        ++total;
        (status == "ok" ? inStock : status == "low" ? low : out) += 1;
        if (!wanted.isEmpty() && wanted != status)
            continue;
        // value() gives an empty array for a product without variants and adds no entry to the
        // hash.
        const QJsonArray variants = variantsOf.value(product.id);
        data.append(QJsonObject{{"id", product.id},
                                {"name", fields.value("name")},
                                {"code", fields.value("code")},
                                {"quantity", quantity},
                                {"effective_threshold", threshold},
                                {"unit", nameOf(records, "unit", fields.value("unit_id"))},
                                {"has_variants", !variants.isEmpty()},
                                {"variants", variants}});
    }
    return ApiAnswer::json(QJsonObject{{"data", data},
                                       {"summary", QJsonObject{{"total_products", total},
                                                               {"in_stock", inStock},
                                                               {"low_stock", low},
                                                               {"out_of_stock", out}}}});
}

// A sale has no number of its own here: it is named as its receipt named it,
// by the first eight characters of the local id it was made under, in
// capitals; one made without a local id (the demo's) by its id, as the
// application names such a sale.
QString orderNumber(const Record& order) {
    // A stored order_number goes before both fallbacks.
    const QString own = order.data.value("order_number").toString();
    if (!own.isEmpty())
        return own;
    // A local id of "3f9a1c2b-77d0" gives "3F9A1C2B".
    if (!order.localId.isEmpty())
        return order.localId.left(8).toUpper();
    return QString::number(order.id);
}

// Leaves out cancelled orders alone: pending ones, and those with no status, are part of the sales
// reports.
bool counts(const Record& order) {
    return order.data.value("order_status").toString() != QLatin1String("cancelled");
}

// The price a sold line's unit went for: what the line brought in (as Sales
// Performance counts it) over its quantity; the list price of a line of no
// quantity.
double soldPrice(const QJsonObject& line) {
    // Four at 5 with a discount of 2 and no tax bring in 18, so 4.5 each. On a refund both figures
    // are negative and the price comes out positive. The zero test avoids a division whose result
    // JSON can't hold.
    const double quantity = line.value("quantity").toDouble();
    return quantity != 0 ? soldAmount(line) / quantity : line.value("base_price").toDouble();
}

// The unit a line was sold in: its own, else its product's; empty when
// neither names one.
QString soldUnit(const RecordStore& records, const QJsonObject& line) {
    // A missing key reads as undefined and a stored null as null, so both are tested. A line whose
    // unit_id names no known unit doesn't fall back to its product's unit.
    QJsonValue unit = line.value("unit_id");
    if (unit.isNull() || unit.isUndefined()) {
        const auto product =
            records.find(QStringLiteral("product"), reportIdOf(line.value("product_id")));
        unit = product ? product->data.value("unit_id") : QJsonValue();
    }
    return nameOf(records, "unit", unit);
}

// A purchase invoice's number: its own, else its id, as a sale is named.
QString invoiceNumber(const Record& invoice) {
    const QString own = invoice.data.value("invoice_number").toString();
    return own.isEmpty() ? QString::number(invoice.id) : own;
}

// Gives one row for each line of the orders that count and fall in the period. Refund lines have
// negative quantities and so lower the totals.
ApiAnswer soldGoods(const ApiRequest& request, const RecordStore& records) {
    const Period period(request);
    QJsonArray data;
    double quantity = 0, revenue = 0;
    for (const Record& order : records.all(QStringLiteral("order"))) {
        const QString date = order.data.value("order_date").toString();
        if (!counts(order) || !period.holds(date))
            continue;
        // An order whose customer is null gets a null name in its rows, while an id that matches
        // no contact gets an empty one.
        const QJsonValue customer = order.data.value("customer_id");
        const QJsonArray lines = order.data.value("order_details").toArray();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QJsonObject line = lines.at(i).toObject();
            const double qty = line.value("quantity").toDouble();
            const double price = soldPrice(line);
            const QString unit = soldUnit(records, line);
            quantity += qty;
            revenue += soldAmount(line);
            // The id rests on the line's position, so it names the same line as long as the
            // order's lines are neither moved nor removed.
            data.append(QJsonObject{{"id", order.id * linesPerRecord + i + 1},
                                    {"product_id", line.value("product_id")},
                                    {"product_name", line.value("name")},
                                    {"customer_name", customer.isNull()
                                                          ? QJsonValue()
                                                          : nameOf(records, "contact", customer)},
                                    {"source", order.data.value("source")},
                                    {"quantity", qty},
                                    {"price", price},
                                    {"unit", unit.isEmpty() ? QJsonValue() : QJsonValue(unit)},
                                    {"date", date},
                                    {"order_number", orderNumber(order)},
                                    {"order_id", order.id},
                                    {"order_status", order.data.value("order_status")}});
        }
    }
    return ApiAnswer::json(
        QJsonObject{{"data", data},
                    {"summary", QJsonObject{{"total_items", data.size()},
                                            {"total_qty", quantity},
                                            {"total_revenue", reportCents(revenue)}}}});
}

// Gathers sales by product in two passes, first adding the orders' lines and then taking approved
// returns back, and sorts the rows by revenue.
ApiAnswer salesPerformance(const ApiRequest& request, const RecordStore& records) {
    const Period period(request);
    struct Row {
        QJsonValue productId;
        QString name;
        double quantity = 0;
        // A set, so an order with two lines of the same product counts as one transaction.
        QSet<qint64> orders;
        double revenue = 0;
        double discount = 0;
    };
    QList<Row> rows;
    // Maps a product to its index in `rows`. An index stays right when the list grows and moves
    // its items, but not after the sort below, so rowOf must not be called from then on.
    QHash<qint64, qsizetype> placeOf;
    // Kept apart from the rows' own sets: an order of three products counts once in three rows but
    // once in the grand total, so adding up the rows' counts would give too many.
    QSet<qint64> allOrders;
    // The product's row, made on its first line under the name `firstName` gives.
    const auto rowOf = [&](const QJsonObject& line, const auto& firstName) -> Row& {
        const qint64 product = reportIdOf(line.value("product_id"));
        if (!placeOf.contains(product)) {
            placeOf.insert(product, rows.size());
            Row first;
            first.productId = line.value("product_id");
            // Called just when the row is made, so the name from the first line stays, and a
            // return looks up its product's name at most once per row.
            first.name = firstName();
            rows.append(first);
        }
        return rows[placeOf.value(product)];
    };
    for (const Record& order : records.all(QStringLiteral("order"))) {
        if (!counts(order) || !period.holds(order.data.value("order_date").toString()))
            continue;
        // Done before the lines are read, so an order without lines still counts as a transaction.
        allOrders.insert(order.id);
        for (const auto& value : order.data.value("order_details").toArray()) {
            const QJsonObject line = value.toObject();
            Row& row = rowOf(line, [&] { return line.value("name").toString(); });
            row.quantity += line.value("quantity").toDouble();
            row.orders.insert(order.id);
            row.revenue += soldAmount(line);
            row.discount += line.value("total_discount").toDouble();
        }
    }
    // An approved sales return of the period takes its goods and its amount
    // back from its products' rows, as a refund's lines do; a product
    // returned but not sold in the period shows what went back.
    for (const Record& back : records.all(QStringLiteral("sales_return"))) {
        if (back.data.value("status").toString() != QLatin1String("approved") ||
            !period.holds(back.data.value("return_date").toString()))
            continue;
        for (const auto& value : back.data.value("items").toArray()) {
            const QJsonObject line = value.toObject();
            Row& row = rowOf(line, [&] {
                const QString named = line.value("product_name").toString();
                return named.isEmpty() ? nameOf(records, "product", line.value("product_id"))
                                       : named;
            });
            // Five sold for 50 and two returned for 20 leave 3 and 30; a product with the return
            // alone shows -2 and -20. The row's transaction count and discount stay as the sales
            // left them.
            row.quantity -= line.value("quantity").toDouble();
            row.revenue -= returnedAmount(line);
        }
    }
    const bool ascending = request.queryValue("sort").value_or(QString()) == "asc";
    // A stable sort keeps products of equal revenue in the order they were first met. Both
    // comparisons must stay strict, as the sort requires. A "sort" other than "asc" gives the
    // highest revenue first.
    std::stable_sort(rows.begin(), rows.end(), [ascending](const Row& a, const Row& b) {
        return ascending ? a.revenue < b.revenue : a.revenue > b.revenue;
    });
    QJsonArray data;
    // Added up from the unrounded rows, so the grand total can differ by a cent or so from the sum
    // of the rounded figures shown.
    double revenue = 0, quantity = 0;
    for (const Row& row : rows) {
        revenue += row.revenue;
        quantity += row.quantity;
        data.append(QJsonObject{{"product_id", row.productId},
                                {"name", row.name},
                                {"total_qty", row.quantity},
                                {"transaction_count", row.orders.size()},
                                {"total_revenue", reportCents(row.revenue)},
                                {"total_discount", reportCents(row.discount)}});
    }
    return ApiAnswer::json(
        QJsonObject{{"data", data},
                    {"summary", QJsonObject{{"grand_total_revenue", reportCents(revenue)},
                                            {"grand_total_qty", quantity},
                                            {"grand_transaction_count", allOrders.size()}}}});
}

// Joins two records: the invoice gives the date, number, supplier and status, while the goods come
// from the purchase order it names.
ApiAnswer purchasedGoods(const ApiRequest& request, const RecordStore& records) {
    const Period period(request);
    QJsonArray data;
    double quantity = 0, value = 0;
    for (const Record& invoice : records.all(QStringLiteral("purchase_invoice"))) {
        const QString date = invoice.data.value("invoice_date").toString();
        const auto order = records.find(QStringLiteral("purchase_order"),
                                        reportIdOf(invoice.data.value("purchase_order_id")));
        // An invoice whose purchase order isn't found has no lines to show and is left out.
        if (!order || !period.holds(date))
            continue;
        // The report knows two statuses, so whatever isn't "draft" is shown as "approved".
        const bool draft = invoice.data.value("status").toString() == QLatin1String("draft");
        const QJsonArray lines = order->data.value("items").toArray();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QJsonObject line = lines.at(i).toObject();
            const double qty = line.value("quantity").toDouble();
            const double price = line.value("unit_price").toDouble();
            quantity += qty;
            // Quantity times unit price alone; a tax or discount on the line isn't counted here.
            value += qty * price;
            // The id is built from the invoice, though the line is stored on its order, so a
            // correction has to go through the invoice again to find it.
            data.append(QJsonObject{
                {"id", invoice.id * linesPerRecord + i + 1},
                {"product_id", line.value("product_id")},
                {"product_name", line.value("product_name").toString().isEmpty()
                                     ? nameOf(records, "product", line.value("product_id"))
                                     : line.value("product_name").toString()},
                {"supplier_name", nameOf(records, "contact", invoice.data.value("supplier_id"))},
                {"quantity", qty},
                {"unit_price", price},
                {"date", date},
                {"invoice_number", invoiceNumber(invoice)},
                {"invoice_id", invoice.id},
                {"purchase_order_id", order->id},
                {"invoice_status", draft ? "draft" : "approved"}});
        }
    }
    return ApiAnswer::json(
        QJsonObject{{"data", data},
                    {"summary", QJsonObject{{"total_items", data.size()},
                                            {"total_qty", quantity},
                                            {"total_value", reportCents(value)}}}});
}

// The record and the place of the line a line id names.
struct LinePlace {
    // The id of the order for a sold line, and of the invoice for a purchased one.
    qint64 record = 0;
    // Counted from zero, while the ids count lines from one.
    qsizetype index = -1;
};

// Undoes the row id: 12003 gives record 12 and index 2. It checks the form of the id alone;
// whether the record and the line exist is for the caller to find out.
std::optional<LinePlace> linePlace(const QString& text) {
    bool isNumber = false;
    const qint64 id = text.toLongLong(&isNumber);
    // The smallest id that names a line is 1001, the first line of record 1. Text that isn't a
    // number, or is too large for one, stops here too.
    if (!isNumber || id <= linesPerRecord)
        return std::nullopt;
    const qint64 place = id % linesPerRecord;
    // An exact multiple such as 12000 names no line. Without this test the index would be -1, and
    // the callers, which check just the upper end, would let it through.
    if (place == 0)
        return std::nullopt;
    return LinePlace{id / linesPerRecord, place - 1};
}

std::optional<double> numberIn(const QJsonObject& body, const char* key) {
    const QJsonValue value = body.value(QLatin1String(key));
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

// Sets the quantity of one line of a pending order. The checks run from finding the line (404) to
// the order's status and the quantity (422), and nothing is written until they have passed.
ApiAnswer correctSoldLine(const ApiRequest& request, RecordStore& records, const QString& id) {
    const auto place = linePlace(id);
    const auto order = place ? records.find(QStringLiteral("order"), place->record) : std::nullopt;
    QJsonArray lines = order ? order->data.value("order_details").toArray() : QJsonArray();
    // An order is found only when the id was well formed, so testing `order` first makes it right
    // to read `place` after it.
    if (!order || place->index >= lines.size())
        return ApiAnswer::message(QStringLiteral("Line not found"), 404);
    if (order->data.value("order_status").toString() != QLatin1String("pending"))
        return ApiAnswer::message(QStringLiteral("Only a pending order's lines can change"), 422);
    const auto quantity = numberIn(request.body, "quantity");
    if (!quantity || *quantity <= 0)
        return ApiAnswer::message(QStringLiteral("The quantity must be above zero"), 422);
    // This is a copy, as is the array, so the line must be put back in the array and the array
    // handed to update for the change to reach the store.
    QJsonObject line = lines.at(place->index).toObject();
    line.insert("quantity", *quantity);
    lines.replace(place->index, line);
    records.update(QStringLiteral("order"), order->id, {{"order_details", lines}});
    return ApiAnswer::json(QJsonObject{{"success", true}, {"data", line}});
}

// Goes from the line id to the invoice and from there to its purchase order, where the lines are
// kept. The invoice must exist for the order to be found, so the test of `order` below covers all
// three lookups.
ApiAnswer correctPurchasedLine(const ApiRequest& request, RecordStore& records, const QString& id) {
    const auto place = linePlace(id);
    const auto invoice =
        place ? records.find(QStringLiteral("purchase_invoice"), place->record) : std::nullopt;
    const auto order = invoice ? records.find(QStringLiteral("purchase_order"),
                                              reportIdOf(invoice->data.value("purchase_order_id")))
                               : std::nullopt;
    QJsonArray lines = order ? order->data.value("items").toArray() : QJsonArray();
    if (!order || place->index >= lines.size())
        return ApiAnswer::message(QStringLiteral("Line not found"), 404);
    // The invoice's status decides whether the change is allowed, although the order is what gets
    // written.
    if (invoice->data.value("status").toString() != QLatin1String("draft"))
        return ApiAnswer::message(QStringLiteral("Only a draft invoice's lines can change"), 422);
    const auto quantity = numberIn(request.body, "quantity");
    const auto price = numberIn(request.body, "unit_price");
    // Both figures must be sent, even when one of them stays the same. A price of zero is
    // accepted, a quantity of zero isn't.
    if (!quantity || *quantity <= 0 || !price || *price < 0)
        return ApiAnswer::message(QStringLiteral("The quantity or the price is not valid"), 422);
    QJsonObject line = lines.at(place->index).toObject();
    line.insert("quantity", *quantity);
    line.insert("unit_price", *price);
    // Kept in step with the two figures it comes from: 3 at 2.35 store a total of 7.05.
    line.insert("total", reportCents(*quantity * *price));
    lines.replace(place->index, line);
    records.update(QStringLiteral("purchase_order"), order->id, {{"items", lines}});
    return ApiAnswer::json(QJsonObject{{"success", true}, {"data", line}});
}

} // namespace

// None means that no route here matches the request, which differs from a 404 answer, given when a
// line route matches but its line isn't found.
std::optional<ApiAnswer> answerReport(const ApiRequest& request, RecordStore& records) {
    if (!request.path.startsWith(QLatin1String("/report/")))
        return std::nullopt;
    if (request.method == "GET") {
        if (request.path == QLatin1String("/report/inventory"))
            return inventory(request, records);
        if (request.path == QLatin1String("/report/sales-performance"))
            return salesPerformance(request, records);
        if (request.path == QLatin1String("/report/sold-goods"))
            return soldGoods(request, records);
        if (request.path == QLatin1String("/report/purchased-goods"))
            return purchasedGoods(request, records);
        return std::nullopt;
    }
    // Static, so the pattern is built once. The id part takes any text without a slash, so an id
    // such as "abc" reaches linePlace and is answered with 404.
    static const QRegularExpression line(
        QStringLiteral("^/report/(sold-goods|purchased-goods)/([^/]+)/line$"));
    const auto match = line.match(request.path);
    if (request.method != "PATCH" || !match.hasMatch())
        return std::nullopt;
    // Tested after the route has matched, so a bad body is refused here just for line corrections,
    // and before a handler reads the body.
    if (request.badBody)
        return ApiAnswer::message(QStringLiteral("The body must be a JSON object"), 422);
    // The pattern lets through two names, so whatever isn't "sold-goods" here is
    // "purchased-goods".
    return match.captured(1) == QLatin1String("sold-goods")
               ? correctSoldLine(request, records, match.captured(2))
               : correctPurchasedLine(request, records, match.captured(2));
}
