#pragma once

#include "core/utils/ordered_json.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>

#include <optional>

struct HttpResponse;
struct StatementEntry;

// Reading the server's statement answers (contacts and accounts): each
// failure throws StatementFormatError.
namespace statement_json {

// The query of a period: "from" and "to" as local calendar days, each when given.
QList<QPair<QString, QString>> rangeQuery(const std::optional<QDate>& from,
                                          const std::optional<QDate>& to);
// The answer's JSON body.
JsonValue answerBody(const HttpResponse& response);
// A number member; `missing` when absent or null, any other value refused.
double numberAt(const JsonValue& object, const QString& key, double missing);
// A text member; the empty text when absent or not a text.
QString textAt(const JsonValue& object, const QString& key);
// An ISO date or date-time text, in local time.
QDateTime isoDate(const JsonValue& value);

// The "data" object of a statement answer, whose "entries" is a list or null.
JsonValue statementData(const JsonValue& body);
// What every server statement line holds: date, voucher number, description,
// voucher type and running balance; the caller adds the amounts.
StatementEntry statementLine(const JsonValue& line);

} // namespace statement_json
