/*
 * Works out how many units of each product and variant a stored sale still has to give back, and
 * answers a write that would take more with a 422. takeBackRefusal sorts the write into a return's
 * creation, its approval or a refund, loads the sale and passes the table from leftOf to
 * firstExcess, which walks the lines and stops at the first excess. Both sides build their keys
 * with goodsKey, so the same goods meet in one entry. The store is only read, and an empty result
 * means this check has no objection.
 */
#include "take_back_bounds.h"

#include <QHash>
#include <QJsonArray>

#include <cmath>

// Named, not anonymous: the simulator's sources are built in batches, and
// the other files' helpers of the same names would meet these.
namespace takeBackBounds {

using Action = WriteTarget::Action;

// A JSON number counts only when it is whole: 5.0 gives 5, 5.5 gives none. Text must parse
// entirely as an integer, so "5" gives 5 while "5.5" gives none. Null and a missing value read as
// empty text and give none too.
std::optional<qint64> idNumber(const QJsonValue& value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number == static_cast<double>(static_cast<qint64>(number)))
            return static_cast<qint64>(number);
        return std::nullopt;
    }
    bool ok = false;
    const qint64 number = value.toString().toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

// The fallback stands in for a missing, null or unparsable value, while the text "2.5" still gives
// 2.5. Sale and refund lines fall back to 1, a return's lines to 0.
double amountOf(const QJsonValue& value, double fallback) {
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double parsed = value.toString().toDouble(&ok);
    return ok ? parsed : fallback;
}

// Ids compare by their text: 5 and "5" are one product.
QString idKey(const QJsonValue& value) {
    // Going through the number evens out spellings: 7, "7" and "007" all become "7". Text that is
    // no number stays as it is, and null gives an empty key part.
    if (const auto number = idNumber(value))
        return QString::number(*number);
    return value.isString() ? value.toString() : QString();
}

// The goods a line counts against: its product and its variant.
QString goodsKey(const QJsonObject& line) {
    // A line without a variant gets "5|" and one with variant 3 gets "5|3", so each variant is
    // bounded apart from the others and from the plain product.
    return idKey(line.value("product_id")) + '|' + idKey(line.value("variant_id"));
}

// The sale a value names: its server id, or the local id it was made under.
std::optional<qint64> saleId(const RecordStore& store, const QJsonValue& value) {
    // The number is tried first, so text made of digits is taken as a server id and never looked
    // up as a local one.
    if (const auto number = idNumber(value))
        return number;
    if (value.isString() && !value.toString().isEmpty())
        if (const auto sale = store.findByLocalId("order", value.toString()))
            return sale->id;
    return std::nullopt;
}

// "items" wins whenever the key is present, even with an empty list; the other name is read only
// when it is absent. Request bodies and stored returns both pass through here.
QJsonArray returnLines(const QJsonObject& data) {
    return data.contains("items") ? data.value("items").toArray()
                                  : data.value("sales_return_items").toArray();
}

// A line's quantity in base units: times the factor of the unit it names.
double baseUnits(const RecordStore& store, const QJsonObject& line) {
    const auto productId = idNumber(line.value("product_id"));
    const auto product = productId ? store.find("product", *productId) : std::nullopt;
    // The sign is dropped, so a quantity of -2 in a unit with factor 12 counts as 24, the same as
    // 2 would.
    return std::fabs(amountOf(line.value("quantity"), 1)) *
           unitFactor(store, product, line.value("unit_id"));
}

// What the sale has left of each of its goods, in base units, leaving out
// the return `exceptReturn`.
QHash<QString, double> leftOf(const RecordStore& store, const Record& sale,
                              std::optional<qint64> exceptReturn) {
    QHash<QString, double> left;
    for (const auto& value : sale.data.value("order_details").toArray()) {
        const QJsonObject line = value.toObject();
        // Only lines with a positive quantity count as sold. Several lines of the same goods add
        // up in one entry.
        if (amountOf(line.value("quantity"), 1) > 0)
            left[goodsKey(line)] += baseUnits(store, line);
    }
    // Goods that are not on the sale stay out of the table. Writing through left[key] without the
    // check would create an entry, and firstExcess would then take those goods for sold.
    const auto takeOff = [&left](const QString& key, double units) {
        if (left.contains(key))
            left[key] -= units;
    };
    // Refunds are stored as orders that point back to the sale. An order without original_order_id
    // yields no number, which equals no id, and is passed over. With 10 sold, 3 refunded and 2 on
    // a draft return, 5 are left.
    for (const Record& refund : store.all("order")) {
        if (idNumber(refund.data.value("original_order_id")) != sale.id)
            continue;
        for (const auto& value : refund.data.value("order_details").toArray())
            takeOff(goodsKey(value.toObject()), baseUnits(store, value.toObject()));
    }
    for (const Record& other : store.all("sales_return")) {
        // An empty exceptReturn equals no id, so nothing is left out then. A return being approved
        // is already stored and must be left out, or its lines would be counted twice: once here
        // and once in firstExcess.
        if (other.id == exceptReturn ||
            other.data.value("status").toString() == QLatin1String("reversed") ||
            saleId(store, other.data.value("order_id")) != sale.id)
            continue;
        for (const auto& value : returnLines(other.data))
            takeOff(goodsKey(value.toObject()),
                    std::fabs(amountOf(value.toObject().value("quantity"), 0)));
    }
    return left;
}

// The product's name as the refusal gives it: the line's own, else the
// stored product's (and variant's).
QString nameOf(const RecordStore& store, const QJsonObject& line) {
    const QString named = line.value("product_name").toString();
    if (!named.isEmpty())
        return named;
    const auto productId = idNumber(line.value("product_id"));
    const auto product = productId ? store.find("product", *productId) : std::nullopt;
    QString name =
        product ? product->data.value("name").toString() : idKey(line.value("product_id"));
    // The variant's name is added to the stored product's name, or to the product's id when no
    // product is found, as in "Shirt - Red".
    if (const auto variantId = idNumber(line.value("variant_id")))
        if (const auto variant = store.find("product_variant", *variantId))
            name += " - " + variant->data.value("name").toString();
    return name;
}

// Thousandths, as stock is counted: sums of reals that agree to the last few
// digits fit.
qint64 thousandths(double units) {
    // As doubles, 0.1 + 0.2 is slightly more than 0.3, but both round to 300 here and so compare
    // as equal.
    return std::llround(units * 1000);
}

// What is left can fall below zero when more was already taken back than sold; the message and the
// body then show 0.
WriteAnswer refusal(const QJsonObject& line, const QString& name, double left, bool sold) {
    const QString figure = QString::number(std::max(left, 0.0), 'g', 12);
    // Passing both texts in one arg call fills the places in a single pass, so a "%1" inside a
    // product name is not replaced.
    const QString message =
        sold ? QStringLiteral("Cannot return more than was sold: %1 of %2 left to return")
                   .arg(figure, name)
             : QStringLiteral("Cannot return %1: it is not on this sale").arg(name);
    QJsonObject body{{"success", false},
                     {"message", message},
                     {"errors", QJsonObject{{"items", QJsonArray{message}}}},
                     {"product_id", line.value("product_id")},
                     {"product_name", name},
                     {"left", std::max(left, 0.0)}};
    if (line.contains("variant_id"))
        body.insert("variant_id", line.value("variant_id"));
    return {422, body};
}

// The first line that takes more than is left, each line taking its units
// off what is left for the next.
std::optional<WriteAnswer> firstExcess(const RecordStore& store, QHash<QString, double> left,
                                       const QJsonArray& lines, bool inBaseUnits) {
    for (const auto& value : lines) {
        const QJsonObject line = value.toObject();
        const QString key = goodsKey(line);
        const double units =
            inBaseUnits ? std::fabs(amountOf(line.value("quantity"), 0)) : baseUnits(store, line);
        const bool sold = left.contains(key);
        const double before = left.value(key);
        if (!sold || thousandths(units) > thousandths(before))
            return refusal(line, nameOf(store, line), before, sold);
        // The table is this function's own copy, so the deduction ends with the call. With 5 left
        // and two lines of 3 of the same goods, the first passes and leaves 2, and the second is
        // refused with 2 left.
        left[key] = before - units;
    }
    return std::nullopt;
}

} // namespace takeBackBounds

std::optional<WriteAnswer> takeBackRefusal(const RecordStore& store, const WriteTarget& target,
                                           const QJsonObject& body) {
    using namespace takeBackBounds;
    const bool salesReturn = target.kind == QLatin1String("sales_return");
    if (salesReturn && target.action == Action::create) {
        const QString localId = body.value("local_id").toString();
        // The return stored by the first attempt is already counted by leftOf, so checking a
        // repeat could refuse it because of its own lines.
        if (!localId.isEmpty() && store.findByLocalId(target.kind, localId))
            return std::nullopt;
        const auto sale = saleId(store, body.value("order_id"));
        const auto saleRecord = sale ? store.find("order", *sale) : std::nullopt;
        // Without a stored sale there are no quantities to measure against, so the write passes
        // this check.
        if (!saleRecord)
            return std::nullopt;
        return firstExcess(store, leftOf(store, *saleRecord, std::nullopt), returnLines(body),
                           true);
    }
    if (salesReturn && target.action == Action::update &&
        target.status == QLatin1String("approved") && target.id) {
        const auto stored = store.find(target.kind, *target.id);
        // Only the step from draft to approved is checked. The lines come from the stored return,
        // not from the request's body.
        if (!stored || stored->data.value("status").toString() != QLatin1String("draft"))
            return std::nullopt;
        const auto sale = saleId(store, stored->data.value("order_id"));
        const auto saleRecord = sale ? store.find("order", *sale) : std::nullopt;
        if (!saleRecord)
            return std::nullopt;
        return firstExcess(store, leftOf(store, *saleRecord, stored->id), returnLines(stored->data),
                           true);
    }
    // A refund's lines may name a larger unit, so firstExcess is told to convert them, unlike a
    // return's lines. The refund's own local id arrives as refund_order_id, and a repeat passes as
    // it does for a return.
    if (target.action == Action::refund && target.id) {
        const QString localId = body.value("refund_order_id").toString();
        if (!localId.isEmpty() && store.findByLocalId(target.kind, localId))
            return std::nullopt;
        const auto saleRecord = store.find(target.kind, *target.id);
        if (!saleRecord)
            return std::nullopt;
        return firstExcess(store, leftOf(store, *saleRecord, std::nullopt),
                           body.value("items").toArray(), false);
    }
    return std::nullopt;
}
