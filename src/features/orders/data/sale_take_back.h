#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

class AppDatabase;
class Session;

// Reads the take-backs (sales returns and refunds) of a sale the server
// knows, by its server id and the time it was made, from the server into the
// local tables, so that what is left of the sale counts every till's. False
// when it could not (offline, signed out, a request failed): what is left
// then counts what this till holds.
using TakeBackReader =
    std::function<QCoro::Task<bool>(QString saleServerId, std::optional<QDateTime> madeAt)>;

// The refusals of goods taken back from a sale, in both languages. The
// repositories throw them inside their transaction, so the message is the
// one of the language in force when the write ran.
struct TakeBackTexts {
    // %1 the product's name, %2 what is left to return of it.
    QString moreThanSold;
    // %1 the product's name.
    QString notOnSale;

    static const TakeBackTexts& english();
    static const TakeBackTexts& arabic();
    static const TakeBackTexts& current();
};

// What a sale's refunds and returns may still take back of each of its goods
// (a product, or one variant of it), in base units: a line sold in a larger
// unit counts its quantity times that unit's factor, as its stock left. What
// a refund gives back, and what each of the sale's sales returns that is not
// reversed takes back, comes off it; draft returns count, so two drafts of
// one sale cannot take its goods back twice, but neither a return nor a
// refund whose creation the server refused (it never reaches the server).
namespace saleTakeBack {

// A query of the local ids of the refunds of a sale that count, to stand in
// "id IN (...)": the orders rows whose customer is the SQL value
// `customerValue` (a variable bound to "refund:" and the sale's local id),
// but not a refund whose creation the server refused.
QString countedRefunds(const QString& customerValue);

// The key goods are counted by: the product and its variant.
QString goodsKey(const QString& productId, const std::optional<QString>& variantId);

// What is left of each of the order's goods; goods the order never sold are
// absent (nothing is left of them). The return `exceptReturnId` is left out
// (a return being approved counts its own lines once).
QHash<QString, double> leftOf(Session& session, const QString& orderId,
                              const std::optional<QString>& exceptReturnId = std::nullopt);

// One product or variant a return or refund takes back.
struct Taken {
    QString productId;
    std::optional<QString> variantId;
    QString productName;
    // Base units.
    double units = 0.0;
};

// The goods over what is left, with what was left of them; none when all fit.
// Goods the sale never sold are not `sold`.
struct Excess {
    QString productName;
    double left = 0.0;
    bool sold = true;
};
std::optional<Excess> firstExcess(const QHash<QString, double>& left, const QList<Taken>& taken);

// The refusal's text for an excess, in the language in force.
QString refusalText(const Excess& excess);

// Before goods of the sale `orderId` (a local id) are taken back: its
// take-backs read from the server through `reader` when the server knows
// the sale. Nothing without a reader or a server id; a read that fails is
// logged, and what is left then counts what this till holds.
QCoro::Task<void> readFromServer(AppDatabase& db, TakeBackReader reader, QString orderId);

} // namespace saleTakeBack
