#include "record_writes.h"

#include "contact_balances.h"
#include "record_kinds.h"
#include "take_back_bounds.h"

#include <QDate>
#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Action = WriteTarget::Action;

// Paths of the write endpoints under the API root, longest first, and the
// kind each one writes.
struct PathKind {
    const char* prefix;
    const char* kind;
};

const QList<PathKind>& pathKinds() {
    static const QList<PathKind> table{
        {"/product/stock-adjustment", "product"},
        {"/product-variant", "product_variant"},
        {"/product", "product"},
        {"/category", "category"},
        {"/brand", "brand"},
        {"/unit/conversions", "unit_conversion"},
        {"/unit", "unit"},
        {"/contacts", "contact"},
        {"/accounts", "account"},
        {"/vouchers", "voucher"},
        {"/currency", "currency"},
        {"/asset", "fixed_asset"},
        {"/pos/place/order", "order"},
        {"/order/details", "order"},
        {"/order/refund", "order"},
        {"/purchase/order", "purchase_order"},
        {"/purchase/invoice", "purchase_invoice"},
        {"/purchase/payment", "supplier_payment"},
        {"/purchase/grn", "goods_received_note"},
        {"/sales-returns", "sales_return"},
        {"/purchase-returns", "purchase_return"},
        {"/stock-take", "stock_take"},
        {"/hr/attendance", "attendance"},
        {"/hr/salary", "employee_salary"},
        {"/hr/payroll", "payroll"},
        {"/tax-configurations", "tax_configuration"},
        {"/cost-centers", "cost_center"},
        {"/subscriptions/invoices", "subscription_invoice"},
        {"/subscriptions/types", "subscription_type"},
        {"/subscriptions", "customer_subscription"},
    };
    return table;
}

// Action words that set a document's status.
QString statusOfAction(const QString& word) {
    static const QHash<QString, QString> statuses{
        {"approve", "approved"},   {"reverse", "reversed"}, {"cancel", "cancelled"},
        {"complete", "completed"}, {"dispose", "disposed"}, {"pay", "paid"},
        {"refund", "refunded"},
    };
    return statuses.value(word);
}

std::optional<qint64> wholeNumber(const QJsonValue& value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number == static_cast<double>(static_cast<qint64>(number)))
            return static_cast<qint64>(number);
        return std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// A record named by a value: its server id, or the local id it was created under.
std::optional<qint64> recordId(const RecordStore& store, const QString& kind,
                               const QJsonValue& value) {
    if (const auto number = wholeNumber(value))
        return number;
    if (value.isString() && !value.toString().isEmpty()) {
        if (const auto record = store.findByLocalId(kind, value.toString()))
            return record->id;
    }
    return std::nullopt;
}

std::optional<qint64> bodyRecordId(const RecordStore& store, const QString& kind,
                                   const QJsonObject& body) {
    for (const QString& key : {QStringLiteral("id"), QStringLiteral("server_id"), kind + "_id"}) {
        if (const auto id = recordId(store, kind, body.value(key)))
            return id;
    }
    return std::nullopt;
}

double number(const QJsonValue& value, double fallback = 0) {
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double parsed = value.toString().toDouble(&ok);
    return ok ? parsed : fallback;
}

QString isoNow() {
    return changeTimeText(QDateTime::currentDateTimeUtc());
}

QJsonObject answer(bool created, qint64 id, const QJsonObject& wire, const QString& message) {
    return QJsonObject{
        {"success", true}, {"message", message}, {"id", id}, {"data", wire}, {"created", created}};
}

QJsonObject failure(const QString& message) {
    return QJsonObject{{"success", false}, {"message", message}};
}

// Amounts of an order kept as the application keeps them: in whole smallest
// units of the base currency (its decimal places, 2 without one), each line
// rounded half away from zero, the totals their exact sums.
struct MoneyDigits {
    double scale = 100;

    explicit MoneyDigits(const RecordStore& store) {
        for (const Record& currency : store.all("currency"))
            if (currency.data.value("is_base").toBool()) {
                const int places = std::clamp(currency.data.value("decimal_places").toInt(2), 0, 9);
                scale = std::pow(10.0, places);
                break;
            }
    }
    // A few units in the last place toward the typed decimal, so 1.005 gives
    // 101 hundredths, as the application rounds it.
    double whole(double amount) const {
        const double scaled = amount * scale;
        const double nudge =
            4 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(scaled));
        return std::round(scaled + std::copysign(nudge, scaled));
    }
    double value(double whole) const { return whole / scale; }
};

} // namespace

void postVoucherToAccounts(RecordStore& store, const QJsonObject& voucher) {
    const MoneyDigits money(store);
    // Several lines on one account add up: each reads the balance afresh.
    for (const auto& value : voucher.value("voucher_items").toArray()) {
        const QJsonObject line = value.toObject();
        const auto accountId = wholeNumber(line.value("account_id"));
        const auto account = accountId ? store.find("account", *accountId) : std::nullopt;
        if (!account)
            continue;
        const double debit = money.whole(number(line.value("debit")));
        const double credit = money.whole(number(line.value("credit")));
        const bool debitNature =
            account->data.value("nature").toString() != QLatin1String("credit");
        const double balance = money.whole(number(account->data.value("current_balance"))) +
                               (debitNature ? debit - credit : credit - debit);
        store.update("account", *accountId, {{"current_balance", money.value(balance)}});
    }
}

namespace {

// The kinds whose records need a name.
bool needsName(const QString& kind) {
    static const QStringList kinds{"product",    "product_variant", "category", "brand",
                                   "unit",       "contact",         "account",  "fixed_asset",
                                   "cost_center"};
    return kinds.contains(kind);
}

// When a sale was made: the time its body names (a till sends a sale made
// offline later), else now.
QString saleTime(const QJsonObject& body) {
    const QDateTime made = QDateTime::fromString(body.value("order_date").toString(), Qt::ISODate);
    return made.isValid() && made.timeSpec() != Qt::LocalTime ? changeTimeText(made) : isoNow();
}

// A point-of-sale order as the server keeps it, from the cart the
// application places: one line per cart line with the product's name and the
// totals worked out.
QJsonObject orderFromCart(const RecordStore& store, const QJsonObject& body) {
    const MoneyDigits money(store);
    QJsonArray details;
    // In whole smallest units.
    double total = 0;
    double tax = 0;
    double discount = 0;
    for (const auto& value : body.value("cart").toArray()) {
        const QJsonObject line = value.toObject();
        const auto productId = wholeNumber(line.value("id"));
        const double quantity = number(line.value("quantity"), 1);
        const double price = number(line.value("price"));
        const double lineTax = number(line.value("tax"));
        const double lineDiscount = number(line.value("discount"));
        const auto product = productId ? store.find("product", *productId) : std::nullopt;
        QJsonObject detail{{"product_id", productId ? QJsonValue(*productId) : QJsonValue()},
                           {"name", product ? product->data.value("name") : QJsonValue("")},
                           {"quantity", quantity},
                           {"base_price", price},
                           {"cost_price", number(line.value("purchase_price"))},
                           {"total_tax", lineTax},
                           {"total_discount", lineDiscount}};
        if (line.contains("variant_id"))
            detail.insert("variant_id", line.value("variant_id"));
        if (line.contains("unit_id"))
            detail.insert("unit_id", line.value("unit_id"));
        details.append(detail);
        total += money.whole(price * quantity) - money.whole(lineDiscount) + money.whole(lineTax);
        tax += money.whole(lineTax);
        discount += money.whole(lineDiscount);
    }
    const double coupon = money.value(money.whole(number(body.value("coupon_discount"))));
    const auto customer = wholeNumber(body.value("user_id"));
    // The cash account the sale was paid into, as "type" names it.
    const auto cashAccount = wholeNumber(body.value("type"));
    return QJsonObject{
        {"customer_id", customer && *customer > 0 ? QJsonValue(*customer) : QJsonValue()},
        {"type", cashAccount && *cashAccount > 0 ? QJsonValue(*cashAccount) : QJsonValue()},
        {"order_total", money.value(total) - coupon},
        {"order_tax", money.value(tax)},
        {"discount", money.value(discount)},
        {"order_status", "completed"},
        {"payment_method", body.value("payment_method").toString("cash")},
        {"source", body.value("source").toString("pos")},
        {"coupon_code", body.value("coupon_code")},
        {"order_coupon_discount_amount", coupon},
        {"paid_amount", number(body.value("paid_amount"))},
        {"order_date", saleTime(body)},
        {"order_details", details},
    };
}

} // namespace

double unitFactor(const RecordStore& store, const std::optional<Record>& product,
                  const QJsonValue& unitId) {
    const auto unit = wholeNumber(unitId);
    if (!unit)
        return 1;
    const auto baseUnit = product ? wholeNumber(product->data.value("unit_id")) : std::nullopt;
    std::optional<double> anyFactor;
    for (const Record& conversion : store.all("unit_conversion")) {
        if (wholeNumber(conversion.data.value("to_unit_id")) != unit)
            continue;
        const double factor = number(conversion.data.value("conversion_factor"), 1);
        if (baseUnit && wholeNumber(conversion.data.value("from_unit_id")) == baseUnit)
            return factor;
        if (!anyFactor)
            anyFactor = factor;
    }
    return anyFactor.value_or(1);
}

namespace {

bool isService(const std::optional<Record>& product) {
    return product && isServiceProduct(product->data);
}

// A product with variants holds the sum of its active variants' stock.
void sumVariantStock(RecordStore& store, qint64 productId) {
    double sum = 0;
    for (const Record& variant : store.all("product_variant")) {
        if (wholeNumber(variant.data.value("product_id")) == productId &&
            number(variant.data.value("status"), 1) != 0)
            sum += number(variant.data.value("quantity"));
    }
    store.update("product", productId, {{"quantity", sum}});
}

// A sale takes its quantities out of stock and a purchase invoice adds its
// own, as the application does locally: a line in a larger unit moves its
// quantity times that unit's factor, and a variant line moves the variant. A
// service's line moves nothing. `sign` is -1 to take out, 1 to add.
void moveLineStock(RecordStore& store, const QJsonArray& details, double sign) {
    for (const auto& value : details) {
        const QJsonObject line = value.toObject();
        const auto productId = wholeNumber(line.value("product_id"));
        const auto product = productId ? store.find("product", *productId) : std::nullopt;
        if (isService(product))
            continue;
        const double taken = -sign * number(line.value("quantity"), 1) *
                             unitFactor(store, product, line.value("unit_id"));
        if (const auto variantId = wholeNumber(line.value("variant_id"))) {
            if (const auto variant = store.find("product_variant", *variantId)) {
                store.update("product_variant", *variantId,
                             {{"quantity", number(variant->data.value("quantity")) - taken}});
                if (product)
                    sumVariantStock(store, *productId);
                continue;
            }
        }
        if (product)
            store.update("product", *productId,
                         {{"quantity", number(product->data.value("quantity")) - taken}});
    }
}

// A return's approval moves its lines' stock as the application does: a
// sales return puts the goods back, a purchase return takes them out, and a
// reversal undoes that; a variant line moves the variant, leaving the product
// at its variants' sum. A service's line moves nothing.
void moveReturnStock(RecordStore& store, const Record& document, const QString& status) {
    const QString before = document.data.value("status").toString();
    const bool approving = status == QLatin1String("approved") && before == QLatin1String("draft");
    const bool reversing =
        status == QLatin1String("reversed") && before == QLatin1String("approved");
    if (!approving && !reversing)
        return;
    const bool sales = document.kind == QLatin1String("sales_return");
    const double sign = sales == approving ? 1 : -1;
    for (const auto& value : document.data.value("items").toArray()) {
        const QJsonObject line = value.toObject();
        const auto productId = wholeNumber(line.value("product_id"));
        const auto product = productId ? store.find("product", *productId) : std::nullopt;
        if (isService(product))
            continue;
        const double moved = sign * number(line.value("quantity"));
        if (const auto variantId = wholeNumber(line.value("variant_id"))) {
            if (const auto variant = store.find("product_variant", *variantId)) {
                store.update("product_variant", *variantId,
                             {{"quantity", number(variant->data.value("quantity")) + moved}});
                if (product)
                    sumVariantStock(store, *productId);
                continue;
            }
        }
        if (product)
            store.update("product", *productId,
                         {{"quantity", number(product->data.value("quantity")) + moved}});
    }
}

QJsonObject voucherLine(const RecordStore& store, const QJsonObject& line) {
    QJsonObject stored{{"account_id", line.value("account_id")},
                       {"debit", number(line.value("debit"))},
                       {"credit", number(line.value("credit"))},
                       {"description", line.value("description")}};
    if (line.contains("cost_center_id"))
        stored.insert("cost_center_id", line.value("cost_center_id"));
    if (const auto accountId = wholeNumber(line.value("account_id"))) {
        if (const auto account = store.find("account", *accountId)) {
            stored.insert("account_name", account->data.value("name"));
            stored.insert("account_name_ar", account->data.value("name_ar"));
        }
    }
    return stored;
}

// A voucher as the server keeps it: its lines from "items", or, for the
// simple voucher types, from "amount", "account_id" and "contra_account_id";
// a new voucher is a draft of today unless told otherwise.
void shapeVoucher(const RecordStore& store, QJsonObject& data, bool creating) {
    const QString type = data.value("type").toString(data.value("voucher_type").toString("JV"));
    if (creating || data.contains("type") || data.contains("voucher_type"))
        data.insert("type", type);
    QJsonArray lines;
    if (data.value("items").isArray()) {
        for (const auto& item : data.value("items").toArray())
            lines.append(voucherLine(store, item.toObject()));
        data.remove("items");
    } else if (data.contains("amount")) {
        const double amount = number(data.value("amount"));
        const bool accountIsDebited = QStringList{"RV", "DN", "EV"}.contains(type);
        const QJsonValue debited =
            accountIsDebited ? data.value("account_id") : data.value("contra_account_id");
        const QJsonValue credited =
            accountIsDebited ? data.value("contra_account_id") : data.value("account_id");
        lines.append(voucherLine(store, {{"account_id", debited}, {"debit", amount}}));
        lines.append(voucherLine(store, {{"account_id", credited}, {"credit", amount}}));
    }
    if (!lines.isEmpty())
        data.insert("voucher_items", lines);
    if (!creating)
        return;
    double debit = 0;
    for (const auto& line : lines)
        debit += line.toObject().value("debit").toDouble();
    if (!data.contains("amount"))
        data.insert("amount", debit);
    if (!data.contains("status"))
        data.insert("status", "draft");
    if (!data.contains("voucher_date"))
        data.insert("voucher_date", QDate::currentDate().toString(Qt::ISODate));
}

// A stock take keeps its counted quantities as "physical_quantity" and its
// start as "started_at", the names its list sends.
void shapeStockTake(QJsonObject& data) {
    if (data.contains("date") && !data.contains("started_at"))
        data.insert("started_at", data.value("date"));
    if (!data.value("items").isArray())
        return;
    QJsonArray items;
    for (const auto& value : data.value("items").toArray()) {
        QJsonObject item = value.toObject();
        if (item.contains("counted_quantity") && !item.contains("physical_quantity"))
            item.insert("physical_quantity", item.take("counted_quantity"));
        items.append(item);
    }
    data.insert("items", items);
}

// A completed stock take brings the stock in line with its counts: a
// variant's line sets the variant (its product then holds its variants'
// sum), any other line the product, so the next pull brings them back.
void applyStockTakeCounts(RecordStore& store, const QJsonArray& items) {
    for (const auto& value : items) {
        const QJsonObject item = value.toObject();
        const QJsonValue counted = item.contains("physical_quantity")
                                       ? item.value("physical_quantity")
                                       : item.value("counted_quantity");
        if (counted.isUndefined() || counted.isNull())
            continue;
        const double quantity = number(counted);
        const auto productId = recordId(store, "product", item.value("product_id"));
        if (item.contains("variant_id")) {
            const auto variantId = recordId(store, "product_variant", item.value("variant_id"));
            if (variantId && store.find("product_variant", *variantId)) {
                store.update("product_variant", *variantId, {{"quantity", quantity}});
                if (productId)
                    sumVariantStock(store, *productId);
            }
            continue;
        }
        if (productId && store.find("product", *productId))
            store.update("product", *productId, {{"quantity", quantity}});
    }
}

// A return's figures as the server keeps them, whatever the client sent of
// them, computed as the application computes its own: each line's tax
// rounded to the base currency's digits, its total its quantity × unit price
// plus that tax, rounded; the return's total and tax the sums of its lines'.
// Each line is named by its product (the name sent stands for a product
// the server does not hold).
void figureReturn(const RecordStore& store, QJsonObject& data) {
    const MoneyDigits money(store);
    QJsonArray items;
    // In whole smallest units.
    double total = 0;
    double tax = 0;
    for (const auto& value : data.value("items").toArray()) {
        QJsonObject line = value.toObject();
        const double lineTax = money.whole(number(line.value("tax")));
        const double lineTotal =
            money.whole(number(line.value("quantity")) * number(line.value("unit_price")) +
                        money.value(lineTax));
        line.insert("tax", money.value(lineTax));
        line.insert("total", money.value(lineTotal));
        const auto productId = wholeNumber(line.value("product_id"));
        if (const auto product = productId ? store.find("product", *productId) : std::nullopt)
            line.insert("product_name", product->data.value("name"));
        items.append(line);
        total += lineTotal;
        tax += lineTax;
    }
    data.insert("items", items);
    data.insert("total_amount", money.value(total));
    data.insert("tax_amount", money.value(tax));
}

// A purchase order's goods come into stock once, by its own lines, as an
// invoice's would: what each line ordered and has not yet received (its
// quantity less its "received_quantity"), in its unit, on its variant; each
// line then holds its whole quantity as received.
void receiveOrderGoods(RecordStore& store, qint64 orderId) {
    const auto order = store.find("purchase_order", orderId);
    if (!order)
        return;
    QJsonArray lines = order->data.value("items").toArray();
    QJsonArray arriving;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QJsonObject line = lines.at(i).toObject();
        const double ordered = number(line.value("quantity"));
        const double due = ordered - number(line.value("received_quantity"));
        if (due > 0) {
            QJsonObject part = line;
            part.insert("quantity", due);
            arriving.append(part);
        }
        line.insert("received_quantity", ordered);
        lines[i] = line;
    }
    if (arriving.isEmpty())
        return;
    moveLineStock(store, arriving, 1);
    store.update("purchase_order", orderId, {{"items", lines}});
}

// An invoice receives its goods: those of the order it names, once (the
// order's receipt may have brought them already), the order then saying it
// is invoiced, each line's quantity invoiced; an invoice that names no order
// brings its own lines.
void receiveInvoicedGoods(RecordStore& store, const QJsonObject& invoice) {
    const auto orderId = recordId(store, "purchase_order", invoice.value("purchase_order_id"));
    if (!orderId || !store.find("purchase_order", *orderId)) {
        moveLineStock(store, invoice.value("items").toArray(), 1);
        return;
    }
    receiveOrderGoods(store, *orderId);
    QJsonArray lines = store.find("purchase_order", *orderId)->data.value("items").toArray();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QJsonObject line = lines.at(i).toObject();
        line.insert("qty_invoiced", number(line.value("quantity")));
        lines[i] = line;
    }
    store.update("purchase_order", *orderId, {{"items", lines}, {"invoice_status", "yes"}});
}

// The fields of a write body as the server keeps them for the kind.
QJsonObject storedFields(const RecordStore& store, const QString& kind, QJsonObject data,
                         bool creating) {
    for (const char* key : {"local_id", "id", "server_id", "version"})
        data.remove(key);
    if (kind == QLatin1String("contact") && data.contains("name_en")) {
        data.insert("name", data.value("name_en"));
        data.remove("name_en");
    }
    // A contact's balance is what its vouchers give (contact_balances.h): one
    // sent is not kept, and a new contact has none yet.
    if (kind == QLatin1String("contact")) {
        data.remove("balance");
        if (creating)
            data.insert("balance", 0);
    }
    if (kind == QLatin1String("order") && data.value("cart").isArray())
        return orderFromCart(store, data);
    if (kind == QLatin1String("voucher"))
        shapeVoucher(store, data, creating);
    if (kind == QLatin1String("stock_take"))
        shapeStockTake(data);
    if ((kind == QLatin1String("sales_return") || kind == QLatin1String("purchase_return")) &&
        data.value("items").isArray())
        figureReturn(store, data);
    if (creating && kind == QLatin1String("product_variant") && !data.contains("status"))
        data.insert("status", 1);
    // An invoice sent without its date is dated the day it is received.
    if (creating && kind == QLatin1String("purchase_invoice") &&
        data.value("invoice_date").toString().isEmpty())
        data.insert("invoice_date", QDate::currentDate().toString(Qt::ISODate));
    // A new return is a draft until its approval.
    if (creating &&
        (kind == QLatin1String("sales_return") || kind == QLatin1String("purchase_return")) &&
        !data.contains("status"))
        data.insert("status", "draft");
    return data;
}

WriteAnswer notFound(const WriteTarget& target) {
    return {404, failure(QStringLiteral("No %1 with that id.").arg(target.kind))};
}

// A document that only its drafts may edit or delete: once approved (or any
// status after it) such a change is refused with 403 "Only draft ...", so a
// till that has not seen the approval yet cannot undo it. Its status actions
// (approval, reversal, receipt, cancellation) are not refused here.
std::optional<WriteAnswer> notDraftRefusal(const WriteTarget& target, const Record& stored,
                                           bool deleting) {
    static const QHash<QString, QString> nouns{{"voucher", "vouchers"},
                                               {"purchase_order", "purchase orders"},
                                               {"sales_return", "sales returns"},
                                               {"purchase_return", "purchase returns"}};
    const QString noun = nouns.value(target.kind);
    if (noun.isEmpty() || (!deleting && !target.status.isEmpty()) ||
        stored.data.value("status").toString() == QLatin1String("draft"))
        return std::nullopt;
    return WriteAnswer{
        403,
        failure(
            QStringLiteral("Only draft %1 can be %2").arg(noun, deleting ? "deleted" : "updated"))};
}

// A generated run's items: one per active salary, from the employee's
// attendance of the run's month (present, late and half days worked; each
// absent day takes a 30th of the base salary; a net below 0 is paid as 0),
// and the run's total their sum. Items are numbered after the run.
void fillPayroll(RecordStore& store, qint64 runId) {
    const Record run = *store.find("payroll", runId);
    const int month = run.data.value("month").toInt();
    const int year = run.data.value("year").toInt();
    QHash<qint64, QHash<QString, int>> days;
    for (const Record& attendance : store.all("attendance")) {
        const QDate date =
            QDate::fromString(attendance.data.value("date").toString().left(10), Qt::ISODate);
        const auto employee = wholeNumber(attendance.data.value("admin_id"));
        if (employee && date.month() == month && date.year() == year)
            ++days[*employee][attendance.data.value("status").toString()];
    }
    QJsonArray items;
    qint64 totalCents = 0;
    for (const Record& salary : store.all("employee_salary")) {
        if (salary.data.value("status").toString() == QLatin1String("inactive") ||
            salary.data.value("active") == QJsonValue(false))
            continue;
        const auto employee = wholeNumber(salary.data.value("admin_id"));
        if (!employee)
            continue;
        const QHash<QString, int> counts = days.value(*employee);
        const double base = number(salary.data.value("basic_salary"));
        const int absent = counts.value("absent");
        const double net = base + number(salary.data.value("allowances")) -
                           number(salary.data.value("deductions")) - absent * (base / 30.0);
        const qint64 cents = net > 0 ? std::llround(net * 100) : 0;
        totalCents += cents;
        items.append(QJsonObject{{"id", runId * 1000 + items.size() + 1},
                                 {"admin_id", *employee},
                                 {"basic_salary", base},
                                 {"allowances", number(salary.data.value("allowances"))},
                                 {"deductions", number(salary.data.value("deductions"))},
                                 {"net_salary", double(cents) / 100},
                                 {"days_worked", counts.value("present") + counts.value("late") +
                                                     counts.value("half_day")},
                                 {"days_absent", absent},
                                 {"status", "pending"}});
    }
    store.update("payroll", runId, {{"items", items}, {"total_amount", double(totalCents) / 100}});
}

// Pays the item of a run with this id; the run is paid once none is pending.
WriteAnswer payPayrollItem(RecordStore& store, const WriteTarget& target) {
    if (!target.id)
        return notFound(target);
    for (const Record& run : store.all("payroll")) {
        QJsonArray items = run.data.value("items").toArray();
        for (qsizetype i = 0; i < items.size(); ++i) {
            QJsonObject item = items[i].toObject();
            if (wholeNumber(item.value("id")) != target.id)
                continue;
            item.insert("status", "paid");
            items[i] = item;
            bool pending = false;
            for (const QJsonValue& other : items)
                pending = pending || other.toObject().value("status") != QJsonValue("paid");
            QJsonObject changes{{"items", items}};
            if (!pending)
                changes.insert("status", "paid");
            store.update("payroll", run.id, changes);
            return {200, answer(false, *target.id, item, "Paid")};
        }
    }
    return notFound(target);
}

// Whether a voucher of this status has its lines in its accounts' balances.
bool postsToAccounts(const QJsonValue& status) {
    return status.toString() == QLatin1String("approved") ||
           status.toString() == QLatin1String("posted");
}

// A sale whose cart names a product this server does not hold (deleted
// since the till read it) is refused, as the server validates every line.
std::optional<WriteAnswer> unheldProductRefusal(const RecordStore& store, const QJsonObject& body) {
    const QJsonArray cart = body.value("cart").toArray();
    for (qsizetype i = 0; i < cart.size(); ++i) {
        const auto productId = wholeNumber(cart[i].toObject().value("id"));
        if (productId && store.find("product", *productId))
            continue;
        const QString field = QStringLiteral("cart.%1.id").arg(i);
        const QString message = QStringLiteral("The selected %1 is invalid.").arg(field);
        return WriteAnswer{422, QJsonObject{{"message", message},
                                            {"errors", QJsonObject{{field, QJsonArray{message}}}}}};
    }
    return std::nullopt;
}

// An account whose code another account of the chart holds is refused, as
// the server keeps each code once.
std::optional<WriteAnswer> takenCodeRefusal(const RecordStore& store, const QJsonObject& body) {
    const QString code = body.value("code").toString().trimmed();
    for (const Record& account : store.all("account"))
        if (!code.isEmpty() && account.data.value("code").toString().trimmed() == code) {
            const QString message = QStringLiteral("The code has already been taken.");
            return WriteAnswer{422,
                               QJsonObject{{"message", message},
                                           {"errors", QJsonObject{{"code", QJsonArray{message}}}}}};
        }
    return std::nullopt;
}

WriteAnswer create(RecordStore& store, const WriteTarget& target, const QJsonObject& body) {
    const QString localId = body.value("local_id").toString();
    if (!localId.isEmpty()) {
        if (const auto earlier = store.findByLocalId(target.kind, localId))
            return {200, answer(false, earlier->id, wireForm(*earlier), "Already created")};
    }
    if (target.kind == QLatin1String("order") && body.value("cart").isArray())
        if (auto refused = unheldProductRefusal(store, body))
            return *refused;
    if (target.kind == QLatin1String("account"))
        if (auto refused = takenCodeRefusal(store, body))
            return *refused;
    const QJsonObject data = storedFields(store, target.kind, body, true);
    if (needsName(target.kind) && data.value("name").toString().trimmed().isEmpty())
        return {422,
                QJsonObject{
                    {"message", "The name field is required."},
                    {"errors", QJsonObject{{"name", QJsonArray{"The name field is required."}}}}}};
    const qint64 id = store.create(target.kind, data, localId);
    if (target.kind == QLatin1String("voucher") && postsToAccounts(data.value("status")))
        postVoucherToAccounts(store, data);
    if (target.kind == QLatin1String("voucher"))
        settleContactBalance(store, contactOfVoucher(data));
    if (target.kind == QLatin1String("payroll") && !data.contains("items"))
        fillPayroll(store, id);
    if (target.kind == QLatin1String("order"))
        moveLineStock(store, data.value("order_details").toArray(), -1);
    if (target.kind == QLatin1String("purchase_invoice"))
        receiveInvoicedGoods(store, data);
    // A new variant's product holds its variants' stock from then on.
    if (target.kind == QLatin1String("product_variant")) {
        if (const auto parent = wholeNumber(data.value("product_id"))) {
            store.update("product", *parent, {{"has_variants", true}});
            sumVariantStock(store, *parent);
        }
    }
    QJsonObject reply = answer(true, id, wireForm(*store.find(target.kind, id)), "Created");
    if (target.kind == QLatin1String("order"))
        reply.insert("order_id", id);
    return {201, reply};
}

// The reversal of a voucher: an approved voucher of today with the lines'
// sides swapped, posted to the accounts' balances, which takes the original
// back out of them.
qint64 createReversal(RecordStore& store, const Record& source) {
    QJsonObject data = source.data;
    QJsonArray lines;
    for (const auto& value : data.value("voucher_items").toArray()) {
        QJsonObject line = value.toObject();
        const QJsonValue debit = line.value("debit");
        line.insert("debit", line.value("credit"));
        line.insert("credit", debit);
        lines.append(line);
    }
    data.insert("voucher_items", lines);
    data.insert("status", "approved");
    data.insert("description", "Reversal of " + wireForm(source).value("voucher_no").toString());
    data.insert("voucher_date", QDate::currentDate().toString(Qt::ISODate));
    data.remove("voucher_no");
    const qint64 id = store.create("voucher", data);
    postVoucherToAccounts(store, data);
    return id;
}

WriteAnswer update(RecordStore& store, const WriteTarget& target, const QJsonObject& body) {
    const auto before = target.id ? store.find(target.kind, *target.id) : std::nullopt;
    if (!before)
        return notFound(target);
    if (auto refused = notDraftRefusal(target, *before, false))
        return *refused;
    // Reversing an approved voucher answers with its new reversal voucher.
    if (target.kind == QLatin1String("voucher") && target.status == QLatin1String("reversed") &&
        before->data.value("status").toString() == QLatin1String("approved")) {
        store.update(target.kind, *target.id, {{"status", target.status}});
        const qint64 reversal = createReversal(store, *before);
        settleContactBalance(store, contactOfVoucher(before->data));
        return {200,
                answer(true, reversal, wireForm(*store.find(target.kind, reversal)), "Reversed")};
    }
    if (target.kind == QLatin1String("sales_return") ||
        target.kind == QLatin1String("purchase_return"))
        moveReturnStock(store, *before, target.status);
    QJsonObject changes = storedFields(store, target.kind, body, false);
    const QString statusKey = target.kind == QLatin1String("order") ? "order_status" : "status";
    if (!target.status.isEmpty() && !changes.contains(statusKey))
        changes.insert(statusKey, target.status);
    const bool completingStockTake =
        target.kind == QLatin1String("stock_take") &&
        changes.value(statusKey).toString() == QLatin1String("completed") &&
        before->data.value(statusKey).toString() != QLatin1String("completed");
    if (target.kind == QLatin1String("payroll") && target.status == QLatin1String("paid")) {
        QJsonArray items;
        for (const QJsonValue& value : before->data.value("items").toArray()) {
            QJsonObject item = value.toObject();
            item.insert("status", "paid");
            items.append(item);
        }
        changes.insert("items", items);
    }
    store.update(target.kind, *target.id, changes);
    // An approval posts the voucher's lines to its accounts' balances.
    if (target.kind == QLatin1String("voucher") && !postsToAccounts(before->data.value("status")) &&
        postsToAccounts(store.find(target.kind, *target.id)->data.value("status")))
        postVoucherToAccounts(store, store.find(target.kind, *target.id)->data);
    // A variant's stock set by an edit leaves its product at the variants' sum.
    if (target.kind == QLatin1String("product_variant") && changes.contains("quantity")) {
        if (const auto parent = wholeNumber(before->data.value("product_id")))
            sumVariantStock(store, *parent);
    }
    if (completingStockTake)
        applyStockTakeCounts(store,
                             store.find(target.kind, *target.id)->data.value("items").toArray());
    // The contacts a voucher named before and after the change.
    if (target.kind == QLatin1String("voucher")) {
        settleContactBalance(store, contactOfVoucher(before->data));
        settleContactBalance(store, contactOfVoucher(store.find(target.kind, *target.id)->data));
    }
    // Goods marked received come into stock, as a server receiving them.
    if (target.kind == QLatin1String("purchase_order") &&
        before->data.value("status").toString() != QLatin1String("received") &&
        store.find(target.kind, *target.id)->data.value("status").toString() ==
            QLatin1String("received"))
        receiveOrderGoods(store, *target.id);
    return {200,
            answer(false, *target.id, wireForm(*store.find(target.kind, *target.id)), "Updated")};
}

WriteAnswer remove(RecordStore& store, const WriteTarget& target) {
    if (!target.id)
        return notFound(target);
    const auto before = store.find(target.kind, *target.id);
    if (before)
        if (auto refused = notDraftRefusal(target, *before, true))
            return *refused;
    const bool removed = store.remove(target.kind, *target.id, deletionTypeOf(target.kind));
    if (removed && target.kind == QLatin1String("voucher"))
        settleContactBalance(store, contactOfVoucher(before->data));
    // A product's variants go with it, each named by the deletion feed.
    if (removed && target.kind == QLatin1String("product"))
        for (const Record& variant : store.all("product_variant"))
            if (wholeNumber(variant.data.value("product_id")) == *target.id)
                store.remove(variant.kind, variant.id, deletionTypeOf(variant.kind));
    return {200, QJsonObject{{"success", true},
                             {"id", *target.id},
                             {"message", removed ? "Deleted" : "Already deleted"}}};
}

// One counted line of a stock take: the line of that product (and variant),
// added when the stock take has none.
WriteAnswer countStock(RecordStore& store, const WriteTarget& target, const QJsonObject& body) {
    const auto take = target.id ? store.find(target.kind, *target.id) : std::nullopt;
    if (!take)
        return notFound(target);
    const QJsonValue product = body.value("product_id");
    const QJsonValue variant = body.value("variant_id");
    const double counted = number(body.value("physical_quantity"));
    // Ids compare by their text: 5 and "5" are one product.
    const auto sameId = [](const QJsonValue& a, const QJsonValue& b) {
        const auto text = [](const QJsonValue& v) {
            const auto id = wholeNumber(v);
            return id ? QString::number(*id) : v.toString();
        };
        return text(a) == text(b);
    };
    QJsonArray items = take->data.value("items").toArray();
    bool found = false;
    for (qsizetype i = 0; i < items.size() && !found; ++i) {
        QJsonObject item = items.at(i).toObject();
        if (!sameId(item.value("product_id"), product) ||
            !sameId(item.value("variant_id"), variant))
            continue;
        item.insert("physical_quantity", counted);
        item.insert("variance", counted - number(item.value("system_quantity")));
        items[i] = item;
        found = true;
    }
    if (!found) {
        QJsonObject item{{"product_id", product},
                         {"system_quantity", 0},
                         {"physical_quantity", counted},
                         {"variance", counted}};
        if (!variant.isUndefined())
            item.insert("variant_id", variant);
        items.append(item);
    }
    store.update(target.kind, *target.id, {{"items", items}});
    return {200,
            answer(false, *target.id, wireForm(*store.find(target.kind, *target.id)), "Counted")};
}

WriteAnswer adjustStock(RecordStore& store, const QJsonObject& body) {
    const auto productId = recordId(store, "product", body.value("product_id"));
    const auto product = productId ? store.find("product", *productId) : std::nullopt;
    if (!product)
        return {404, failure("No product with that id.")};
    const double quantity =
        number(product->data.value("quantity")) + number(body.value("quantity_delta"));
    store.update("product", *productId, {{"quantity", quantity}});
    return {200, QJsonObject{{"success", true},
                             {"id", *productId},
                             {"new_quantity", quantity},
                             {"product", QJsonObject{{"id", *productId}, {"quantity", quantity}}}}};
}

// What a line of a sale is counted by: its product, variant and unit, ids
// compared by their text (5 and "5" are one).
QString refundLineKey(const QJsonObject& line) {
    const auto text = [&line](const char* key) {
        const QJsonValue value = line.value(QLatin1String(key));
        const auto id = wholeNumber(value);
        return id ? QString::number(*id) : value.toString();
    };
    return text("product_id") + '|' + text("variant_id") + '|' + text("unit_id");
}

// Whether the refunds of the sale gave back every unit of each of its lines.
bool isWhollyRefunded(const RecordStore& store, const Record& sale) {
    QHash<QString, double> left;
    for (const auto& value : sale.data.value("order_details").toArray())
        left[refundLineKey(value.toObject())] += number(value.toObject().value("quantity"), 1);
    if (left.isEmpty())
        return false;
    for (const Record& refund : store.all("order")) {
        if (wholeNumber(refund.data.value("original_order_id")) != sale.id)
            continue;
        for (const auto& value : refund.data.value("order_details").toArray())
            left[refundLineKey(value.toObject())] -=
                qAbs(number(value.toObject().value("quantity")));
    }
    for (const double units : left)
        if (units > 1e-9)
            return false;
    return true;
}

// A refund of a sale: an order of its own (status "refunded", negative
// quantities, its amount minus what was paid back, tax included, as the
// application keeps it),
// whose units go back into stock as the sale took them; the sale turns
// "refunded" once all of it has come back.
WriteAnswer refundOrder(RecordStore& store, const WriteTarget& target, const QJsonObject& body) {
    const QString localId = body.value("refund_order_id").toString();
    if (!localId.isEmpty()) {
        if (const auto earlier = store.findByLocalId(target.kind, localId))
            return {200, answer(false, earlier->id, wireForm(*earlier), "Already refunded")};
    }
    const auto sale = target.id ? store.find(target.kind, *target.id) : std::nullopt;
    if (!sale)
        return notFound(target);
    const MoneyDigits money(store);
    QJsonArray details;
    double subtotal = 0;
    double tax = 0;
    for (const auto& value : body.value("items").toArray()) {
        const QJsonObject item = value.toObject();
        const double quantity = number(item.value("quantity"), 1);
        const double price = number(item.value("price"));
        const double unitTax = number(item.value("tax"));
        QJsonObject detail{{"product_id", item.value("product_id")},
                           {"name", item.value("product_name")},
                           {"quantity", -quantity},
                           {"base_price", price},
                           {"total_tax", -unitTax * quantity},
                           {"total_discount", 0}};
        for (const char* key : {"variant_id", "unit_id"})
            if (item.contains(QLatin1String(key)))
                detail.insert(QLatin1String(key), item.value(QLatin1String(key)));
        details.append(detail);
        subtotal += price * quantity;
        tax += unitTax * quantity;
    }
    const qint64 id =
        store.create(target.kind,
                     {{"customer_id", QJsonValue()},
                      {"original_order_id", sale->id},
                      {"order_total", -money.value(money.whole(subtotal) + money.whole(tax))},
                      {"order_tax", -money.value(money.whole(tax))},
                      {"discount", 0},
                      {"order_status", "refunded"},
                      {"payment_method", "cash"},
                      {"source", "pos"},
                      {"reason", body.value("reason")},
                      {"note", body.value("note")},
                      {"order_date", isoNow()},
                      {"order_details", details}},
                     localId);
    // Negative quantities: taking them out puts the units back.
    moveLineStock(store, details, -1);
    if (isWhollyRefunded(store, *store.find(target.kind, sale->id)))
        store.update(target.kind, sale->id, {{"order_status", "refunded"}});
    QJsonObject reply = answer(true, id, wireForm(*store.find(target.kind, id)), "Refunded");
    reply.insert("order_id", id);
    return {201, reply};
}

} // namespace

std::optional<WriteTarget> resolveWrite(const QByteArray& method, const QString& path,
                                        const QJsonObject& body, const RecordStore& store) {
    for (const PathKind& entry : pathKinds()) {
        const QString prefix = QString::fromLatin1(entry.prefix);
        if (path != prefix && !path.startsWith(prefix + QLatin1Char('/')))
            continue;
        WriteTarget target;
        target.kind = QString::fromLatin1(entry.kind);
        if (prefix == QLatin1String("/product/stock-adjustment")) {
            target.action = Action::stockAdjustment;
            return target;
        }
        QString word;
        bool wholeRun = false;
        for (const QString& segment : path.mid(prefix.size()).split('/', Qt::SkipEmptyParts)) {
            bool isNumber = false;
            const qint64 id = segment.toLongLong(&isNumber);
            if (isNumber)
                target.id = id;
            else if (segment == QLatin1String("all"))
                wholeRun = true;
            // "/hr/payroll/list/<id>/approve": the list names no action.
            else if (word.isEmpty() &&
                     (segment != QLatin1String("list") || target.kind != QLatin1String("payroll")))
                word = segment;
        }
        // A payment of one item names the item; ".../all" pays the run.
        if (target.kind == QLatin1String("payroll") && word == QLatin1String("pay") && !wholeRun) {
            target.action = Action::payPayrollItem;
            target.status = statusOfAction(word);
            return target;
        }
        if (prefix == QLatin1String("/order/refund")) {
            target.action = Action::refund;
            target.id = recordId(store, target.kind, body.value("original_order_id"));
            return target;
        }
        static const QStringList otherWords{"store", "update", "delete", "generate", "count"};
        if (!word.isEmpty() && !otherWords.contains(word) && statusOfAction(word).isEmpty())
            return std::nullopt;
        if (!target.id)
            target.id = bodyRecordId(store, target.kind, body);
        target.status = statusOfAction(word);
        if (target.kind == QLatin1String("stock_take") && word == QLatin1String("count")) {
            target.action = Action::stockCount;
            target.id = recordId(store, target.kind, body.value("stock_take_id"));
            return target;
        }

        if (method == "DELETE" || word == QLatin1String("delete"))
            target.action = Action::remove;
        else if (word == QLatin1String("update") || !target.status.isEmpty() || method == "PUT" ||
                 method == "PATCH")
            target.action = Action::update;
        else if (word == QLatin1String("store") || word.isEmpty() ||
                 word == QLatin1String("generate") || prefix == QLatin1String("/pos/place/order"))
            // A store that names a record it already has changes that record.
            target.action = target.id && store.find(target.kind, *target.id) &&
                                    prefix != QLatin1String("/pos/place/order")
                                ? Action::update
                                : Action::create;
        else
            target.action = target.id ? Action::update : Action::create;
        if (target.action == Action::create)
            target.id.reset();
        return target;
    }
    return std::nullopt;
}

WriteAnswer applyWrite(RecordStore& store, const WriteTarget& target, const QJsonObject& body) {
    if (auto refused = takeBackRefusal(store, target, body))
        return *refused;
    switch (target.action) {
    case Action::create:
        return create(store, target, body);
    case Action::update:
        return update(store, target, body);
    case Action::remove:
        return remove(store, target);
    case Action::stockAdjustment:
        return adjustStock(store, body);
    case Action::stockCount:
        return countStock(store, target, body);
    case Action::refund:
        return refundOrder(store, target, body);
    case Action::payPayrollItem:
        return payPayrollItem(store, target);
    }
    return notFound(target);
}
