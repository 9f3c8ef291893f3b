#pragma once

#include "core/utils/ordered_json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Lenient readers of the tenant server's JSON. The server is loosely typed:
// one field may come as a number or a text, a name as a plain text, an object
// of languages or the JSON text of such an object. No reader throws: a value
// of an unexpected type gives nothing (numbers, dates) or its text form (texts).
namespace PayloadReaders {

// The key of a record's name.
inline const QString nameKey = QStringLiteral("name");

// An English and an Arabic name, each possibly missing.
struct LocalizedNames {
    std::optional<QString> en;
    std::optional<QString> ar;
};

// The text form of any value: a text as it is, 17 as "17", 3.0 as "3.0",
// true as "true", null as "null", lists and objects as compact JSON.
QString textForm(const JsonValue& value);

// The server id of an item; empty when the item has none that is usable.
using IdReader = QString (*)(const JsonValue& item);

// The server id that an id value gives: a text as it is, an integer, or a
// whole real as its integer text (17.0 gives "17"). Null, a text no request
// path can carry as a segment (empty, "." or ".."), a real with a fraction
// and any other value give nothing: every pull and every answer reads its
// ids here, so such an id never names a record.
std::optional<QString> idText(const JsonValue& value);

// The item list of a body: body[key] when a list; else body.data[key] when
// data is an object holding a list there; else body.data when a list.
// Only the objects of the list with a usable server id (`idOf`) are kept, in
// order; the others are skipped, and logged under `key`.
struct ListReading {
    std::optional<JsonArray> items;
    // No list was found and something other than a list stands where one
    // belongs: a list member that is a text, a number or an object, or a
    // "data" that is neither a list nor an object. A pull then treats the
    // answer as incomplete.
    bool malformed = false;
    // The ids, as sent, of the items skipped for an id no record can have
    // ("", "." or ".."): the pull tells of each.
    QStringList unreadableIds = {};
    // Every element skipped (not an object, or without a usable id), as its
    // compact JSON text: the server still counted it in its total.
    QList<QByteArray> skipped = {};
};
ListReading readList(const JsonValue& body, const QString& key, IdReader idOf = nullptr);
// readList with `key`, then with `fallbackKey`.
ListReading readList(const JsonValue& body, const QString& key, const QString& fallbackKey,
                     IdReader idOf = nullptr);
// The first reading that found a list; else none, malformed when either was.
ListReading eitherList(const ListReading& first, const ListReading& second);

// A text: a non-empty text itself; of an object its "en", else its "ar",
// else its first value; any other value its text form. Null gives nothing.
std::optional<QString> str(const JsonValue& item, const QString& key);
std::optional<QString> str(const JsonValue& value);

// A floating-point number: numbers as they are, texts that parse as a
// finite number; anything else gives nothing.
std::optional<double> number(const JsonValue& item, const QString& key);
std::optional<double> number(const JsonValue& value);

LocalizedNames localizedNames(const JsonValue& item, const QString& key);

// A status word (str) as the status tables store it: without surrounding
// spaces and in lower case, whatever case the server writes ("APPROVED"
// reads "approved"); `fallback` when there is none.
QString statusWord(const JsonValue& item, const QString& key, const QString& fallback);

// The decoded object of a JSON text, or nothing.
std::optional<JsonObject> tryParseJsonMap(const QString& text);

// An ISO-8601 date-time; without a zone part it is local time.
std::optional<QDateTime> parseDate(const JsonValue& value);

// An integer as it is, a real truncated toward zero, a text holding a whole
// number; anything else gives nothing.
std::optional<qint64> integer(const JsonValue& value);
// A whole number parsed from the text form of a value (3 and "3" give 3;
// 3.0, "3.5" and null give nothing).
std::optional<qint64> integerFromText(const JsonValue& value);

// The whole number in the text form of item "version", else 1.
qint64 version(const JsonValue& item);
// False only when item "status" is the number 0.
bool activeFromStatus(const JsonValue& item);
// True when the value is the boolean true or the number 1.
bool flag(const JsonValue& value);

// The id text (idText) of item "id"; empty when it has none that is usable.
QString serverId(const JsonValue& item);

} // namespace PayloadReaders
