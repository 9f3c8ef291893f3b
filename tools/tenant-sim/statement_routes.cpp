/*
 * Answers statement requests for a contact or an account by going through the store's vouchers in
 * date order and carrying a running balance. Both handlers take the same path: the route pattern
 * yields a record id, a test picks the vouchers that concern that record, and a loop turns them
 * into entries and totals. A request with another path or method gets no answer here, while a
 * fitting path whose id is unknown gets a 404. The store is only read.
 */
#include "statement_routes.h"

#include "contact_balances.h"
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

// Rounds to two decimals, halves away from zero: 12.346 becomes 12.35. It also clears the small
// drift that adding doubles leaves, as in 0.1 + 0.2.
double cents(double amount) {
    return std::round(amount * 100.0) / 100.0;
}

// The vouchers that stand in statements (countsForContact: approved, posted,
// and reversed ones beside their reversals) `keeps` accepts within the
// request's period, by date.
QList<Record> vouchersOf(const ApiRequest& request, const RecordStore& records,
                         const std::function<bool(const QJsonObject&)>& keeps) {
    // A date that is missing or does not parse leaves an invalid QDate, and the period is then
    // open on that side.
    const QDate from =
        QDate::fromString(request.queryValue("from").value_or(QString()), Qt::ISODate);
    const QDate to = QDate::fromString(request.queryValue("to").value_or(QString()), Qt::ISODate);
    QList<Record> vouchers;
    for (const Record& voucher : records.all(QStringLiteral("voucher"))) {
        const QJsonObject& data = voucher.data;
        // The first ten characters are the day, so "2024-03-05T10:00:00" counts as 2024-03-05.
        // Both ends of the period are included: a voucher dated on `from` or on `to` is kept.
        const QDate date =
            QDate::fromString(data.value("voucher_date").toString().left(10), Qt::ISODate);
        const bool counted = countsForContact(data);
        if (!keeps(data) || !counted || (from.isValid() && date < from) ||
            (to.isValid() && date > to))
            continue;
        vouchers.append(voucher);
    }
    // The running balances depend on this order. ISO dates sort correctly as text, and the stable
    // sort leaves vouchers with the same date text in the order the store gave them.
    std::stable_sort(vouchers.begin(), vouchers.end(), [](const Record& a, const Record& b) {
        return a.data.value("voucher_date").toString() < b.data.value("voucher_date").toString();
    });
    return vouchers;
}

// The record id a statement path names, when it is one of that kind.
std::optional<qint64> statementRecord(const ApiRequest& request, const RecordStore& records,
                                      const QRegularExpression& route, const QString& kind) {
    // There are three outcomes: nullopt when the request is not this route, -1 when the route fits
    // but names no record of the kind, and otherwise the id. Callers must test for nullopt first,
    // then for a negative id.
    const auto match = route.match(request.path);
    if (request.method != "GET" || !match.hasMatch())
        return std::nullopt;
    // The pattern accepts any text between the slashes, so "/contacts/abc/statement" gets this far
    // and ends as -1, not as an unmatched route.
    bool isNumber = false;
    const qint64 id = match.captured(1).toLongLong(&isNumber);
    if (!isNumber || !records.find(kind, id))
        return -1;
    return id;
}

// Ids may be held as text or as numbers: "17" and 17 both give 17. A missing value gives -1, which
// equals no id that passed the handlers' check for negative ones.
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
    // The statement's closing balance over the whole period is the balance the
    // contact's record holds (contactBalance).
    const QList<Record> vouchers = vouchersOf(request, records, [&](const QJsonObject& data) {
        return contactOfVoucher(data) == *contactId;
    });

    QJsonArray entries;
    // The sums stay unrounded while they grow and are rounded as they are written out, so rounding
    // errors do not add up from entry to entry.
    double balance = 0, owed = 0, paid = 0;
    for (const Record& voucher : vouchers) {
        const ContactMovement movement = contactMovement(voucher.data, records);
        // The movement is added before the entry is built, so an entry's balance already includes
        // its own voucher. An effect other than invoice or payment still gets an entry but goes
        // into neither total.
        balance += movement.change();
        if (movement.effect == QLatin1String("invoice"))
            owed += movement.amount;
        else if (movement.effect == QLatin1String("payment"))
            paid += movement.amount;
        entries.append(QJsonObject{{"voucher_id", voucher.id},
                                   {"date", voucher.data.value("voucher_date").toString()},
                                   {"voucher_number", voucher.data.value("voucher_no").toString()},
                                   {"description", voucher.data.value("description").toString()},
                                   {"voucher_type", voucher.data.value("type").toString()},
                                   {"effect", movement.effect},
                                   {"effect_amount", movement.amount},
                                   {"balance", cents(balance)}});
    }
    // The opening balance is fixed at 0, so with a `from` date the closing balance is the net
    // change within the period.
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
    // Used twice: first to pick vouchers with at least one line on the account, then to skip those
    // vouchers' lines on other accounts.
    const auto postsTo = [&](const QJsonValue& line) {
        return idIn(line.toObject().value("account_id")) == *accountId;
    };
    const QList<Record> vouchers = vouchersOf(request, records, [&](const QJsonObject& data) {
        const QJsonArray lines = data.value("voucher_items").toArray();
        return std::any_of(lines.begin(), lines.end(), postsTo);
    });
    // The balance rises on the side of the account's nature, as its current
    // balance does.
    const QJsonObject account = records.find(QStringLiteral("account"), *accountId)->data;
    // With a debit of 30 and a credit of 100, an account of credit nature rises by 70 and one of
    // any other nature falls by 70.
    const double rising = account.value("nature").toString() == QLatin1String("credit") ? -1 : 1;
    QJsonArray entries;
    double balance = 0, debits = 0, credits = 0;
    for (const Record& voucher : vouchers) {
        // A voucher with several lines on this account gives one entry for each of them, in the
        // voucher's own line order.
        for (const auto& value : voucher.data.value("voucher_items").toArray()) {
            if (!postsTo(value))
                continue;
            const QJsonObject line = value.toObject();
            // Amounts are rounded before they are summed, so the totals agree with the debits and
            // credits shown in the entries. An amount that is absent or not a JSON number counts
            // as 0.
            const double debit = cents(line.value("debit").toDouble());
            const double credit = cents(line.value("credit").toDouble());
            debits += debit;
            credits += credit;
            balance += rising * (debit - credit);
            // The line's own description is preferred; the voucher's stands in when the line has
            // none.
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
