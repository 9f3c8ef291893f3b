/*
 * Counts in base units how much of each product or variant of a sale can still be taken back, and
 * finds the first goods asked for beyond that. leftOf adds up the sold lines, then takes off
 * refund orders and sales returns, in the caller's session; firstExcess runs a list of takes
 * against its result, and refusalText words the excess found. leftOf sees local rows alone, so
 * readFromServer has to be awaited first if take-backs known to the server are to count.
 */
#include "features/orders/data/sale_take_back.h"

#include "core/db/app_database.h"
#include "core/l10n/language_texts.h"
#include "core/utils/log_categories.h"
#include "core/utils/stock_units.h"

#include <algorithm>

const TakeBackTexts& TakeBackTexts::english() {
    static const TakeBackTexts texts{
        .moreThanSold = QStringLiteral("Cannot return more than was sold: %2 of %1 left to return"),
        .notOnSale = QStringLiteral("Cannot return %1: it is not on this sale"),
    };
    return texts;
}

const TakeBackTexts& TakeBackTexts::arabic() {
    static const TakeBackTexts texts{
        .moreThanSold = QStringLiteral("لا يمكن إرجاع أكثر مما بيع: المتبقي للإرجاع من %1 هو %2"),
        .notOnSale = QStringLiteral("لا يمكن إرجاع %1: ليس ضمن هذا البيع"),
    };
    return texts;
}

const TakeBackTexts& TakeBackTexts::current() {
    return textsInForce<TakeBackTexts>();
}

namespace saleTakeBack {

// The separator keeps product "a" with variant "bc" apart from product "ab" with variant "c". A
// null variant and an empty one give the same key, so their rows add up in one entry of leftOf.
QString goodsKey(const QString& productId, const std::optional<QString>& variantId) {
    return productId + QChar(0x1F) + variantId.value_or(QString());
}

// The value is pasted into the SQL text as it stands, so pass a placeholder such as ?1 and bind
// the id beside it.
QString countedRefunds(const QString& customerValue) {
    return QStringLiteral("SELECT id FROM orders WHERE customer_id = %1 AND refusal IS NULL")
        .arg(customerValue);
}

QHash<QString, double> leftOf(Session& s, const QString& orderId,
                              const std::optional<QString>& exceptReturnId) {
    QHash<QString, double> left;
    // Adds the rows to the map with the given sign. The sold rows must go in first, since a
    // negative sign touches only keys already there: 2 boxes of 12 sold give 24, a refunded box
    // leaves 12, and a return of 5 leaves 7. An entry can fall below zero; firstExcess reads that
    // as nothing left.
    const auto add = [&left](const QList<ResultRow>& rows, double sign) {
        for (const ResultRow& row : rows) {
            const QString key = goodsKey(row.text(QStringLiteral("product_id")),
                                         row.textOrNull(QStringLiteral("variant_id")));
            // Absent goods stay absent when only taken, never sold.
            if (sign > 0 || left.contains(key))
                left[key] += sign * row.real(QStringLiteral("units"));
        }
    };
    // A factor not above zero counts as one base unit, as the refund does.
    const QString units = QStringLiteral(
        "ABS(quantity) * (CASE WHEN conversion_factor > 0 THEN conversion_factor ELSE 1 END)");
    add(s.customSelect(QStringLiteral("SELECT product_id, variant_id, TOTAL(%1) AS units "
                                      "FROM order_items WHERE order_id = ?1 AND quantity > 0 "
                                      "GROUP BY product_id, variant_id")
                           .arg(units),
                       {orderId}),
        1.0);
    // A refund or a return the server refused never reaches it, nor takes
    // anything back.
    add(s.customSelect(QStringLiteral("SELECT product_id, variant_id, TOTAL(%1) AS units "
                                      "FROM order_items WHERE order_id IN (%2) "
                                      "GROUP BY product_id, variant_id")
                           .arg(units, countedRefunds(QStringLiteral("?1"))),
                       {QStringLiteral("refund:") + orderId}),
        -1.0);
    // Return lines are summed without a factor because they are already in base units. IS NOT
    // compares with null as a value: with no return to leave out ?2 is null and the stored ids
    // still pass, where <> would yield null and drop every return.
    add(s.customSelect(
            QStringLiteral("SELECT i.product_id, i.variant_id, TOTAL(i.quantity) AS units "
                           "FROM sales_return_items i JOIN sales_returns r "
                           "ON r.id = i.sales_return_id WHERE r.order_id = ?1 "
                           "AND r.status <> 'reversed' AND r.id IS NOT ?2 "
                           "AND r.refusal IS NULL GROUP BY i.product_id, i.variant_id"),
            {orderId, exceptReturnId ? SqlValue(*exceptReturnId) : SqlValue()}),
        -1.0);
    return left;
}

// Draws the takes down one after another on a copy, so that lines of the same goods share what is
// left. With 5 left and two takes of 3, the first leaves 2 and the second is the excess, reported
// with 2 left rather than 5.
std::optional<Excess> firstExcess(const QHash<QString, double>& left, const QList<Taken>& taken) {
    QHash<QString, double> remaining = left;
    for (const Taken& item : taken) {
        const QString key = goodsKey(item.productId, item.variantId);
        // Goods missing from the map read as 0, and a negative rest counts as 0, so a refusal
        // never names a negative amount.
        const double before = std::max(remaining.value(key), 0.0);
        if (!stockUnits::covers(before, item.units))
            return Excess{item.productName, stockUnits::rounded(before), left.contains(key)};
        remaining[key] = before - item.units;
    }
    return std::nullopt;
}

QString refusalText(const Excess& excess) {
    const TakeBackTexts& texts = TakeBackTexts::current();
    if (!excess.sold)
        return texts.notOnSale.arg(excess.productName);
    // Both values go in by one arg call, so a %2 inside a product name is not replaced. Twelve
    // significant digits in 'g' form show 3 as "3" and 2.5 as "2.5".
    return texts.moreThanSold.arg(excess.productName, QString::number(excess.left, 'g', 12));
}

// The reader and the id are taken by value because the coroutine outlives the call that starts it;
// db is a reference and must live until the task ends.
QCoro::Task<void> readFromServer(AppDatabase& db, TakeBackReader reader, QString orderId) {
    if (!reader)
        co_return;
    struct Sale {
        QString serverId;
        QDateTime madeAt;
    };
    // The lookup is over before the reader starts, so its session is not held during the server
    // read. It stands outside the try, so a database error here reaches the caller, unlike an
    // error of the reader.
    auto finding = db.run([orderId](Session& s) -> std::optional<Sale> {
        const auto order =
            s.selectSingle(Order::table(), {.where = QStringLiteral("id = ?"), .args = {orderId}});
        if (!order || !order->serverId || order->serverId->isEmpty())
            return std::nullopt;
        return Sale{*order->serverId, order->createdAt};
    });
    const std::optional<Sale> sale = co_await std::move(finding);
    if (!sale)
        co_return;
    bool read = false;
    // A std::exception from the reader ends like a false answer: read stays false, the line below
    // is logged, and the task completes normally.
    try {
        auto reading = reader(sale->serverId, sale->madeAt);
        read = co_await std::move(reading);
    } catch (const std::exception& error) {
        qCDebug(lcSync).noquote() << "TakeBack: " + QString::fromUtf8(error.what());
    }
    if (!read)
        qCDebug(lcSync).noquote() << "TakeBack: the server's take-backs of sale " + sale->serverId +
                                         " not read; what is left counts this till's";
}

} // namespace saleTakeBack
