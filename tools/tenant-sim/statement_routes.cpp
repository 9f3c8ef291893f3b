#include "statement_routes.h"

#include "record_store.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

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

double amountOf(const QJsonObject& voucher) {
    double debits = 0;
    for (const auto& line : voucher.value("voucher_items").toArray())
        debits += line.toObject().value("debit").toDouble();
    return debits > 0 ? debits : voucher.value("amount").toDouble();
}

// The contact a voucher names: a number, or its text when a client sent one.
qint64 contactOf(const QJsonObject& voucher) {
    const QJsonValue value = voucher.value("contact_id");
    return value.isString() ? value.toString().toLongLong() : value.toInteger(-1);
}

double cents(double amount) {
    return std::round(amount * 100.0) / 100.0;
}

} // namespace

std::optional<ApiAnswer> answerStatement(const ApiRequest& request, const RecordStore& records) {
    static const QRegularExpression route(QStringLiteral("^/contacts/([^/]+)/statement$"));
    const auto match = route.match(request.path);
    if (request.method != "GET" || !match.hasMatch())
        return std::nullopt;
    bool isNumber = false;
    const qint64 contactId = match.captured(1).toLongLong(&isNumber);
    if (!isNumber || !records.find(QStringLiteral("contact"), contactId))
        return ApiAnswer::message(QStringLiteral("Contact not found"), 404);
    const QDate from =
        QDate::fromString(request.queryValue("from").value_or(QString()), Qt::ISODate);
    const QDate to = QDate::fromString(request.queryValue("to").value_or(QString()), Qt::ISODate);

    QList<Record> vouchers;
    for (const Record& voucher : records.all(QStringLiteral("voucher"))) {
        const QJsonObject& data = voucher.data;
        const QString status = data.value("status").toString();
        const QDate date =
            QDate::fromString(data.value("voucher_date").toString().left(10), Qt::ISODate);
        if (contactOf(data) != contactId ||
            (status != QLatin1String("approved") && status != QLatin1String("posted")) ||
            (from.isValid() && date < from) || (to.isValid() && date > to))
            continue;
        vouchers.append(voucher);
    }
    std::stable_sort(vouchers.begin(), vouchers.end(), [](const Record& a, const Record& b) {
        return a.data.value("voucher_date").toString() < b.data.value("voucher_date").toString();
    });

    QJsonArray entries;
    double balance = 0, owed = 0, paid = 0;
    for (const Record& voucher : vouchers) {
        const QString type = voucher.data.value("type").toString();
        const QString effect = effectOf(type);
        const double amount = cents(amountOf(voucher.data));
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
