/*
 * Turns stored records into the JSON that clients receive, and holds the table that ties a kind of
 * record to its name in the change feed. wireForm starts from a copy of the stored fields, adds
 * the id, version and times, and then lets the function registered for the record's kind rework
 * the fields that differ. Those functions read from record.data and write to the copy, so the
 * stored fields stay as they were. A new kind needs an entry in recordKinds, and one in shapes
 * only when its wire form needs more than the common fields.
 */
#include "record_kinds.h"

#include <QHash>
#include <QJsonArray>

#include <functional>

namespace {

// Goes by whether name_ar is text, so an empty Arabic name is sent as "" and only a missing, null
// or non-text one as null. A missing name becomes "".
QJsonValue nameObject(const QJsonObject& data) {
    return QJsonObject{{"en", data.value("name").toString()},
                       {"ar", data.value("name_ar").isString() ? data.value("name_ar")
                                                               : QJsonValue(QJsonValue::Null)}};
}

// {"id": the linked record's id}, or null without a link.
QJsonValue linkObject(const QJsonObject& data, const QString& key) {
    // A missing key reads as undefined and a cleared field as null; both mean that there is no
    // link.
    const QJsonValue id = data.value(key);
    if (id.isNull() || id.isUndefined())
        return QJsonValue::Null;
    return QJsonObject{{"id", id}};
}

// Nested calls form a chain of fallbacks: the first field that is neither missing nor null wins.
// An empty string or a 0 counts as a value and is kept.
QJsonValue valueOr(const QJsonObject& data, const QString& key, const QJsonValue& fallback) {
    const QJsonValue value = data.value(key);
    return value.isNull() || value.isUndefined() ? fallback : value;
}

// The number of a document the client sent without one. A number the client
// gave (under the wire's name or the client's own) is kept and served as given.
QString numbered(const QString& prefix, qint64 id, int width) {
    // The width is a minimum: id 7 with width 4 gives "PO-0007", while id 12345 gives "PO-12345"
    // uncut. As the number derives from the id alone, a record gets the same one each time it is
    // sent, without it being stored.
    return prefix + QStringLiteral("%1").arg(id, width, 10, QLatin1Char('0'));
}

using Shape = std::function<void(QJsonObject& wire, const Record& record)>;

// The link objects are added beside the stored category_id, brand_id and supplier_id, which stay
// in the answer. The status is 1 whatever the stored fields say.
void shapeProduct(QJsonObject& wire, const Record& record) {
    const QJsonObject& data = record.data;
    wire.insert("name", nameObject(data));
    wire.insert("product_code", valueOr(data, "product_code", valueOr(data, "code", "")));
    wire.insert("category", linkObject(data, "category_id"));
    wire.insert("brand", linkObject(data, "brand_id"));
    wire.insert("supplier", linkObject(data, "supplier_id"));
    wire.insert("item_type", valueOr(data, "item_type", "product"));
    wire.insert("status", 1);
}

void shapeVariant(QJsonObject& wire, const Record& record) {
    // Variants are active unless the server was told otherwise.
    const QJsonValue status = record.data.value("status");
    // Only a boolean or a number counts as having been told, so a stored false or 0 is sent as it
    // is, while null or text gives 1.
    wire.insert("status", status.isBool() || status.isDouble() ? status : QJsonValue(1));
}

void shapeCategory(QJsonObject& wire, const Record& record) {
    wire.insert("name", nameObject(record.data));
    // A category without a parent is sent with parent_id 0 rather than null.
    wire.insert("parent_id", valueOr(record.data, "parent_id", 0));
    wire.insert("position", valueOr(record.data, "sort_order", 0));
    wire.insert("status", 1);
}

void shapeNamed(QJsonObject& wire, const Record& record) {
    wire.insert("name", nameObject(record.data));
    // The copy already holds the stored fields, so a stored status is kept here, even one stored
    // as null; 1 is only for a record that has none.
    if (!wire.contains("status"))
        wire.insert("status", 1);
}

// Unlike most named kinds, a contact without an Arabic name is sent with plain text as its name,
// not an object.
void shapeContact(QJsonObject& wire, const Record& record) {
    wire.insert("name", localizedName(record.data));
}

void shapeAccount(QJsonObject& wire, const Record& record) {
    wire.insert("name", nameObject(record.data));
    if (!wire.contains("status"))
        wire.insert("status", 1);
}

void shapeOrder(QJsonObject& wire, const Record& record) {
    // The customer is read from record.data, so dropping customer_id from the copy afterwards
    // loses nothing. An order without a customer is sent with a null customer.
    wire.insert("customer", linkObject(record.data, "customer_id"));
    wire.remove("customer_id");
}

void shapePurchaseOrder(QJsonObject& wire, const Record& record) {
    // The fallback number is built even when po_number is set, as arguments are evaluated first;
    // this costs little and changes nothing.
    wire.insert("po_number", valueOr(record.data, "po_number", numbered("PO-", record.id, 4)));
    wire.insert("supplier", linkObject(record.data, "supplier_id"));
}

void shapeGoodsReceivedNote(QJsonObject& wire, const Record& record) {
    wire.insert("grn_number", valueOr(record.data, "grn_number", numbered("GRN-", record.id, 4)));
}

void shapeStockTake(QJsonObject& wire, const Record& record) {
    // Tries reference_number, then reference, and only then makes a number: stock take 12 with
    // neither is sent as "ST-0012".
    wire.insert("reference_number",
                valueOr(record.data, "reference_number",
                        valueOr(record.data, "reference", numbered("ST-", record.id, 4))));
    QJsonArray items;
    // The items are copied, extended and collected in a new array, which then replaces the one in
    // the answer. Without stored items the client still gets an empty array.
    for (const auto& value : record.data.value("items").toArray()) {
        QJsonObject item = value.toObject();
        item.insert("product", QJsonObject{{"id", item.value("product_id")},
                                           {"name", item.value("product_name")}});
        // The variant's name decides, not its id: an item with a variant_id but no text in
        // variant_name gets no variant object.
        if (item.value("variant_name").isString())
            item.insert("variant", QJsonObject{{"id", item.value("variant_id")},
                                               {"name", item.value("variant_name")}});
        items.append(item);
    }
    wire.insert("items", items);
}

void shapeSalesReturn(QJsonObject& wire, const Record& record) {
    wire.insert("return_number",
                valueOr(record.data, "return_number", numbered("SR-", record.id, 5)));
    wire.insert("contact", linkObject(record.data, "contact_id"));
    const QJsonValue order = record.data.value("order_id");
    // A numeric order id goes out as text, 42 as "42". A null or an id already stored as text is
    // left as the copy has it.
    if (order.isDouble())
        wire.insert("order_id", QString::number(order.toInteger()));
}

void shapePurchaseReturn(QJsonObject& wire, const Record& record) {
    wire.insert("return_number",
                valueOr(record.data, "return_number", numbered("PR-", record.id, 5)));
    wire.insert("supplier", linkObject(record.data, "supplier_id"));
}

void shapeVoucher(QJsonObject& wire, const Record& record) {
    wire.insert("voucher_no",
                valueOr(record.data, "voucher_no",
                        valueOr(record.data, "voucher_number", numbered("V-", record.id, 5))));
    wire.insert("contact", linkObject(record.data, "contact_id"));
    QJsonArray lines;
    // Each line keeps its flat account fields and gains an account object made from them; a line
    // without an Arabic account name gets null under "ar".
    for (const auto& value : record.data.value("voucher_items").toArray()) {
        QJsonObject line = value.toObject();
        QJsonObject account{{"id", line.value("account_id")}};
        account.insert("name",
                       QJsonObject{{"en", line.value("account_name")},
                                   {"ar", valueOr(line, "account_name_ar", QJsonValue::Null)}});
        line.insert("account", account);
        lines.append(line);
    }
    wire.insert("voucher_items", lines);
}

void shapePayroll(QJsonObject& wire, const Record& record) {
    wire.insert("reference",
                valueOr(record.data, "reference",
                        valueOr(record.data, "reference_number", numbered("PAY-", record.id, 5))));
}

// Built on the first call and shared by later ones. A kind that is not listed, such as
// "attendance", is sent with its stored fields and the common ones only.
const QHash<QString, Shape>& shapes() {
    static const QHash<QString, Shape> table{
        {"product", shapeProduct},
        {"product_variant", shapeVariant},
        {"category", shapeCategory},
        {"brand", shapeNamed},
        {"unit", shapeNamed},
        {"currency", shapeNamed},
        {"cost_center", shapeNamed},
        {"subscription_type", shapeNamed},
        {"fixed_asset", shapeNamed},
        {"contact", shapeContact},
        {"account", shapeAccount},
        {"order", shapeOrder},
        {"purchase_order", shapePurchaseOrder},
        {"goods_received_note", shapeGoodsReceivedNote},
        {"stock_take", shapeStockTake},
        {"sales_return", shapeSalesReturn},
        {"purchase_return", shapePurchaseReturn},
        {"voucher", shapeVoucher},
        {"payroll", shapePayroll},
    };
    return table;
}

} // namespace

// The kind is the key by which records are stored and looked up, so it must be unique here, while
// a feed name may repeat, as "units" does.
const QList<KindInfo>& recordKinds() {
    static const QList<KindInfo> kinds{
        {"product", "products"},
        {"product_variant", "product_variants"},
        {"category", "categories"},
        {"brand", "brands"},
        {"unit", "units"},
        // The application pulls conversions together with the units.
        {"unit_conversion", "units"},
        {"currency", "currencies"},
        {"tax_configuration", "tax_configurations"},
        {"cost_center", "cost_centers"},
        {"subscription_type", ""},
        {"customer_subscription", ""},
        {"subscription_invoice", ""},
        {"contact", "contacts"},
        {"account", "accounts"},
        {"fixed_asset", "fixed_assets"},
        {"order", "orders"},
        {"purchase_order", "purchase_orders"},
        {"goods_received_note", "goods_received_notes"},
        {"stock_take", "stock_takes"},
        {"sales_return", "sales_returns"},
        {"purchase_return", "purchase_returns"},
        {"voucher", "vouchers"},
        {"purchase_invoice", "purchase_invoices"},
        {"supplier_payment", "supplier_payments"},
        {"employee_salary", "employee_salaries"},
        {"attendance", "attendances"},
        {"payroll", "payrolls"},
    };
    return kinds;
}

// Returns a copy of the matching entry. The match is exact, so a feed name such as "products"
// finds nothing.
std::optional<KindInfo> kindInfo(const QString& kind) {
    for (const KindInfo& info : recordKinds())
        if (info.kind == kind)
            return info;
    return std::nullopt;
}

QString deletionTypeOf(const QString& kind) {
    // Conversions share the units' feed name but not their ids.
    if (kind == QLatin1String("unit_conversion"))
        return QStringLiteral("unit_conversions");
    // A kind without a feed name still needs a type for its deletions, so an "s" is added:
    // "customer_subscription" gives "customer_subscriptions". A kind missing from the table is
    // treated the same way.
    const QString feed = kindInfo(kind) ? kindInfo(kind)->feed : QString();
    return feed.isEmpty() ? kind + QLatin1Char('s') : feed;
}

// Two short names are translated first; otherwise the entity type must itself be a kind. "grn" and
// "goods_received_note" thus lead to the same kind, and an unknown type gives none.
std::optional<QString> kindOfEntityType(const QString& entityType) {
    if (entityType == QLatin1String("grn"))
        return QStringLiteral("goods_received_note");
    if (entityType == QLatin1String("subscription"))
        return QStringLiteral("customer_subscription");
    if (kindInfo(entityType))
        return entityType;
    return std::nullopt;
}

// A product without an item_type is no service, which agrees with the "product" that shapeProduct
// sends for it.
bool isServiceProduct(const QJsonObject& product) {
    return product.value("item_type").toString() == QLatin1String("service");
}

QJsonValue localizedName(const QJsonObject& data) {
    const QString arabic = data.value("name_ar").toString();
    // An empty Arabic name counts as none here, although nameObject would send it as "".
    if (arabic.isEmpty())
        return data.value("name").toString();
    return nameObject(data);
}

QJsonObject wireForm(const Record& record) {
    // The order matters: the common fields go in after the stored ones, so a stored field called
    // "id" or "version" cannot hide the record's own, and the kind's function runs last, so it
    // sees the complete copy.
    QJsonObject wire = record.data;
    wire.insert("id", record.id);
    wire.insert("version", record.version);
    wire.insert("created_at", record.createdAt);
    wire.insert("updated_at", record.updatedAt);
    // The id the application created the record under, so that a device
    // whose answer to the creation was lost knows the record for its own.
    if (!record.localId.isEmpty())
        wire.insert("local_id", record.localId);
    const auto shape = shapes().constFind(record.kind);
    if (shape != shapes().constEnd())
        (*shape)(wire, record);
    return wire;
}
