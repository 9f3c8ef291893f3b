/*
 * Builds the period query of a statement request and turns the server's answer into StatementEntry
 * values. answerBody takes the JSON out of the response, statementData finds the "data" object in
 * it, and statementLine reads one line through isoDate, textAt and numberAt. An unusable shape
 * throws StatementFormatError, while a missing text or balance falls back to a default.
 */
#include "features/accounting/data/statement_json.h"

#include "core/api/http_response.h"
#include "features/accounting/data/statement.h"

namespace statement_json {

namespace {

QString dayText(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QList<QPair<QString, QString>> rangeQuery(const std::optional<QDate>& from,
                                          const std::optional<QDate>& to) {
    QList<QPair<QString, QString>> query;
    if (from)
        query.append({QStringLiteral("from"), dayText(*from)});
    if (to)
        query.append({QStringLiteral("to"), dayText(*to)});
    return query;
}

JsonValue answerBody(const HttpResponse& response) {
    const std::optional<JsonValue> body = response.anyJson();
    if (!body)
        throw StatementFormatError(QStringLiteral("statement answer is not JSON"));
    return *body;
}

double numberAt(const JsonValue& object, const QString& key, double missing) {
    const JsonValue value = object[key];
    if (value.isNull())
        return missing;
    // A number sent as text, such as "12.50", is refused too instead of being read as 0.
    if (!value.isNumber())
        throw StatementFormatError(QStringLiteral("%1 is not a number").arg(key));
    return value.toDouble();
}

QString textAt(const JsonValue& object, const QString& key) {
    const JsonValue value = object[key];
    return value.isString() ? value.toString() : QString();
}

QDateTime isoDate(const JsonValue& value) {
    if (!value.isString())
        throw StatementFormatError(QStringLiteral("statement line without a date"));
    const QString text = value.toString();
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    // A text that does not read as a date-time is tried as a day alone, which then stands for that
    // day's first moment in local time.
    if (!date.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid())
            date = day.startOfDay();
    }
    if (!date.isValid())
        throw StatementFormatError(QStringLiteral("unreadable statement date: %1").arg(text));
    // An offset in the text is turned into local time: "2024-03-05T22:30:00Z" becomes 01:30 on 6
    // March at UTC+3.
    return date.toLocalTime();
}

JsonValue statementData(const JsonValue& body) {
    const JsonValue data = body[QStringLiteral("data")];
    if (!body.isObject() || !data.isObject())
        throw StatementFormatError(QStringLiteral("statement answer without a data object"));
    const JsonValue entries = data[QStringLiteral("entries")];
    if (!entries.isNull() && !entries.isArray())
        throw StatementFormatError(QStringLiteral("statement entries are not a list"));
    return data;
}

StatementEntry statementLine(const JsonValue& line) {
    if (!line.isObject())
        throw StatementFormatError(QStringLiteral("statement line is not an object"));
    // Only the date is required. Absent texts stay empty, an absent balance is 0, and debit,
    // credit and effect keep their defaults here.
    StatementEntry entry;
    entry.date = isoDate(line[QStringLiteral("date")]);
    entry.voucherNumber = textAt(line, QStringLiteral("voucher_number"));
    entry.description = textAt(line, QStringLiteral("description"));
    entry.voucherType = textAt(line, QStringLiteral("voucher_type"));
    entry.balance = numberAt(line, QStringLiteral("balance"), 0.0);
    return entry;
}

} // namespace statement_json
