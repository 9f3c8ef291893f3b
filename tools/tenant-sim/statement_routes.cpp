#include "statement_routes.h"

#include "record_kinds.h"
#include "record_store.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

// The effect of a voucher type on the contact's account.
QString effectOf(const QString& type) {
    static const QStringList invoices{"POS_RV", "PURCHASE_PV", "DN", "SALE", "PURCHASE"};
    static const QStringList payments{"RV", "PV", "CN"};
    const QString upper = type.toUpper();
    if (invoices.contains(upper))
        return QStringLiteral("invoice");
    if (payments.contains(upper))
        return QStringLiteral("payment");
    return QString();
}

bool isPartyAccount(const QJsonObject& account) {
    static const QStringList roles{"accounts_receivable", "accounts_payable"};
    static const QStringList subTypes{"asset_receivable", "liability_payable"};
    return roles.contains(account.value("default_for").toString()) ||
           subTypes.contains(account.value("sub_type").toString());
}

// What a voucher moved on the accounts of what parties owe and are owed:
// a debit on a receivable or a credit on a payable raises what stands
// between the business and the contact. None when no line posts there (a
// voucher told by its amount alone).
std::optional<double> partyMovement(const QJsonObject& voucher, const RecordStore& records) {
    std::optional<double> movement;
    for (const auto& value : voucher.value("voucher_items").toArray()) {
        const QJsonObject line = value.toObject();
        const auto account =
            records.find(QStringLiteral("account"), line.value("account_id").toInteger(-1));
        if (!account || !isPartyAccount(account->data))
            continue;
        const double side = account->data.value("nature").toString() == QLatin1String("credit")
                                ? line.value("credit").toDouble() - line.value("debit").toDouble()
                                : line.value("debit").toDouble() - line.value("credit").toDouble();
        movement = movement.value_or(0.0) + side;
    }
    return movement;
}

double amountOf(const QJsonObject& voucher) {
    double debits = 0;
    for (const auto& line : voucher.value("voucher_items").toArray())
        debits += line.toObject().value("debit").toDouble();
    return debits > 0 ? debits : voucher.value("amount").toDouble();
}

qint64 idIn(const QJsonValue& value);

// The contact a voucher names: a number, or its text when a client sent one.
qint64 contactOf(const QJsonObject& voucher) {
    return idIn(voucher.value("contact_id"));
}

double cents(double amount) {
    return std::round(amount * 100.0) / 100.0;
}

// The approved and posted vouchers (and reversed ones when `withReversed`)
// `keeps` accepts within the request's period, by date.
QList<Record> vouchersOf(const ApiRequest& request, const RecordStore& records,
                         const std::function<bool(const QJsonObject&)>& keeps,
                         bool withReversed = false) {
    const QDate from =
        QDate::fromString(request.queryValue("from").value_or(QString()), Qt::ISODate);
    const QDate to = QDate::fromString(request.queryValue("to").value_or(QString()), Qt::ISODate);
    QList<Record> vouchers;
    for (const Record& voucher : records.all(QStringLiteral("voucher"))) {
        const QJsonObject& data = voucher.data;
        const QString status = data.value("status").toString();
        const QDate date =
            QDate::fromString(data.value("voucher_date").toString().left(10), Qt::ISODate);
        const bool counted = status == QLatin1String("approved") ||
                             status == QLatin1String("posted") ||
                             (withReversed && status == QLatin1String("reversed"));
        if (!keeps(data) || !counted || (from.isValid() && date < from) ||
            (to.isValid() && date > to))
            continue;
        vouchers.append(voucher);
    }
    std::stable_sort(vouchers.begin(), vouchers.end(), [](const Record& a, const Record& b) {
        return a.data.value("voucher_date").toString() < b.data.value("voucher_date").toString();
    });
    return vouchers;
}

// The record id a statement path names, when it is one of that kind.
std::optional<qint64> statementRecord(const ApiRequest& request, const RecordStore& records,
                                      const QRegularExpression& route, const QString& kind) {
    const auto match = route.match(request.path);
    if (request.method != "GET" || !match.hasMatch())
        return std::nullopt;
    bool isNumber = false;
    const qint64 id = match.captured(1).toLongLong(&isNumber);
    if (!isNumber || !records.find(kind, id))
        return -1;
    return id;
}

qint64 idIn(const QJsonValue& value) {
    return value.isString() ? value.toString().toLongLong() : value.toInteger(-1);
}

} // namespace

std::optional<ApiAnswer> answerStatement(const ApiRequest& request, const RecordStore& records) {
    static const QRegularExpression route(QStringLiteral("^/contacts/([^/]+)/statement$"));
    const auto contactId = statementRecord(request, records, route, QStringLiteral("contact"));
    if (!contactId)
        return std::nullopt;
    if (*contactId < 0)
        return ApiAnswer::message(QStringLiteral("Contact not found"), 404);
    const QList<Record> vouchers = vouchersOf(
        request, records, [&](const QJsonObject& data) { return contactOf(data) == *contactId; });

    QJsonArray entries;
    double balance = 0, owed = 0, paid = 0;
    for (const Record& voucher : vouchers) {
        const QString type = voucher.data.value("type").toString();
        // A voucher counts by what it moved on the contact's account where
        // its lines tell it (a sale on credit and the receipt settling it are
        // both receipts), by its type otherwise.
        const std::optional<double> moved = partyMovement(voucher.data, records);
        const QString effect =
            !moved ? effectOf(type)
                   : (*moved > 0 ? QStringLiteral("invoice")
                                 : (*moved < 0 ? QStringLiteral("payment") : QString()));
        const double amount = cents(moved ? std::abs(*moved) : amountOf(voucher.data));
        if (effect == QLatin1String("invoice")) {
            owed += amount;
            balance += amount;
        } else if (effect == QLatin1String("payment")) {
            paid += amount;
            balance -= amount;
        }
        entries.append(QJsonObject{{"voucher_id", voucher.id},
                                   {"date", voucher.data.value("voucher_date").toString()},
                                   {"voucher_number", voucher.data.value("voucher_no").toString()},
                                   {"description", voucher.data.value("description").toString()},
                                   {"voucher_type", type},
                                   {"effect", effect},
                                   {"effect_amount", amount},
                                   {"balance", cents(balance)}});
    }
    return ApiAnswer::json(QJsonObject{{"data", QJsonObject{{"opening_balance", 0},
                                                            {"entries", entries},
                                                            {"closing_balance", cents(balance)},
                                                            {"total_owed", cents(owed)},
                                                            {"total_paid", cents(paid)}}}});
}

std::optional<ApiAnswer> answerAccountStatement(const ApiRequest& request,
                                                const RecordStore& records) {
    static const QRegularExpression route(QStringLiteral("^/accounts/([^/]+)/statement$"));
    const auto accountId = statementRecord(request, records, route, QStringLiteral("account"));
    if (!accountId)
        return std::nullopt;
    if (*accountId < 0)
        return ApiAnswer::message(QStringLiteral("Account not found"), 404);
    const auto postsTo = [&](const QJsonValue& line) {
        return idIn(line.toObject().value("account_id")) == *accountId;
    };
    const QList<Record> vouchers = vouchersOf(
        request, records,
        [&](const QJsonObject& data) {
            const QJsonArray lines = data.value("voucher_items").toArray();
            return std::any_of(lines.begin(), lines.end(), postsTo);
        },
        true);
    // The balance rises on the side of the account's nature, as its current
    // balance does.
    const QJsonObject account = records.find(QStringLiteral("account"), *accountId)->data;
    const double rising = account.value("nature").toString() == QLatin1String("credit") ? -1 : 1;
    QJsonArray entries;
    double balance = 0, debits = 0, credits = 0;
    for (const Record& voucher : vouchers) {
        for (const auto& value : voucher.data.value("voucher_items").toArray()) {
            if (!postsTo(value))
                continue;
            const QJsonObject line = value.toObject();
            const double debit = cents(line.value("debit").toDouble());
            const double credit = cents(line.value("credit").toDouble());
            debits += debit;
            credits += credit;
            balance += rising * (debit - credit);
            const QString text = line.value("description").toString();
            entries.append(
                QJsonObject{{"date", voucher.data.value("voucher_date").toString()},
                            {"voucher_number", wireForm(voucher).value("voucher_no").toString()},
                            {"description",
                             text.isEmpty() ? voucher.data.value("description").toString() : text},
                            {"voucher_type", voucher.data.value("type").toString()},
                            {"debit", debit},
                            {"credit", credit},
                            {"balance", cents(balance)}});
        }
    }
    return ApiAnswer::json(QJsonObject{
        {"data", QJsonObject{{"account", QJsonObject{{"name", account.value("name")},
                                                     {"code", account.value("code")},
                                                     {"type", account.value("type")},
                                                     {"nature", account.value("nature")}}},
                             {"opening_balance", 0},
                             {"entries", entries},
                             {"closing_balance", cents(balance)},
                             {"total_debit", cents(debits)},
                             {"total_credit", cents(credits)}}}});
}
