/*
 * Turns loosely typed server JSON into the item lists, texts, numbers, dates and ids that a sync
 * works with. A body goes through readList, which finds the list in one of three places and hands
 * it to objectsWithIds; that splits it into usable items and skipped ones. The scalar readers rest
 * on two shared steps: textForm, which gives any value a text, and idText, which decides what may
 * serve as an id. They report unusable input as an empty optional or a default, so callers must
 * test the result. No state passes between calls; just the compiled date pattern is kept.
 */
#include "core/sync/payload_readers.h"

#include "core/api/endpoints.h"
#include "core/utils/log_categories.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace PayloadReaders {

QString textForm(const JsonValue& value) {
    switch (value.type()) {
    case JsonValue::Type::Null:
        return QStringLiteral("null");
    case JsonValue::Type::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonValue::Type::Integer:
        return QString::number(value.toInteger());
    case JsonValue::Type::Real:
        return QString::fromLatin1(formatJsonReal(value.toDouble()));
    case JsonValue::Type::String:
        return value.toString();
    case JsonValue::Type::Array:
    case JsonValue::Type::Object:
        return QString::fromUtf8(value.serialize());
    }
    // Reached only by a type value outside the cases above; without a default label, a compiler
    // can still warn when a new type is not handled.
    return {};
}

namespace {

// The id as sent of an item whose id is a text no record can have.
std::optional<QString> unreadableId(const JsonValue& element) {
    // "order_id" is tried before "id", and only a text that idText refuses is reported. An item
    // whose id is missing, null or a number such as 1.5 gives nothing here, though objectsWithIds
    // still lists it as skipped.
    for (const char* key : {"order_id", "id"}) {
        const JsonValue id = element[QString::fromLatin1(key)];
        if (id.isString() && !idText(id))
            return id.toString();
    }
    return std::nullopt;
}

// Sorts the elements in one pass and keeps their order. `items` is set from the start, so an empty
// list still counts as a list found, which is what readList and eitherList test for.
ListReading objectsWithIds(const JsonArray& list, const QString& key, IdReader idOf) {
    ListReading reading{JsonArray{}};
    JsonArray& objects = *reading.items;
    objects.reserve(list.size());
    int withoutId = 0;
    for (const JsonValue& element : list) {
        // A non-object is recorded as skipped but stays out of `withoutId`, so the warning below
        // counts objects alone.
        if (!element.isObject()) {
            reading.skipped.append(element.serialize());
            continue;
        }
        if (idOf(element).isEmpty()) {
            if (const auto id = unreadableId(element))
                reading.unreadableIds.append(*id);
            reading.skipped.append(element.serialize());
            ++withoutId;
            continue;
        }
        objects.append(element);
    }
    if (withoutId > 0)
        qCWarning(lcSync).noquote()
            << QStringLiteral("DataSync: %1 skipped: %2 items without a usable id")
                   .arg(key)
                   .arg(withoutId);
    return reading;
}

// A value present where a list belongs that is no list.
bool isNotList(const JsonValue& value) {
    return !value.isNull() && !value.isArray();
}

std::optional<QString> presentText(const JsonObject& object, const QString& key) {
    const JsonValue value = object.value(key);
    if (value.isNull())
        return std::nullopt;
    return textForm(value);
}

} // namespace

std::optional<QString> idText(const JsonValue& value) {
    switch (value.type()) {
    case JsonValue::Type::Integer:
        return QString::number(value.toInteger());
    case JsonValue::Type::Real: {
        const double real = value.toDouble();
        // The bound lies just under 2^63 (about 9.22e18), so the cast below cannot overflow; NaN
        // and infinities are refused first. 17.0 passes and gives "17", 17.5 gives nothing.
        if (!std::isfinite(real) || std::trunc(real) != real || std::abs(real) >= 9.2e18)
            return std::nullopt;
        return QString::number(static_cast<qint64>(real));
    }
    case JsonValue::Type::String:
        // An id that a request path cannot carry names no record here.
        if (!Endpoints::isPathIdentifier(value.toString()))
            return std::nullopt;
        return value.toString();
    default:
        return std::nullopt;
    }
}

ListReading readList(const JsonValue& body, const QString& key, IdReader idOf) {
    // A null reader stands for serverId. The overload with a fallback key hands its null on to
    // here, so the default is settled in this one place.
    if (!idOf)
        idOf = serverId;
    const QString dataKey = QStringLiteral("data");
    const JsonValue direct = body[key];
    if (direct.isArray())
        return objectsWithIds(direct.toArray(), key, idOf);
    const JsonValue data = body[dataKey];
    if (data.isObject() && data[key].isArray())
        return objectsWithIds(data[key].toArray(), key, idOf);
    if (data.isArray())
        return objectsWithIds(data.toArray(), key, idOf);
    // "data" as an object is the usual holder of the list, not a list itself.
    const bool directIsHolder = key == dataKey && direct.isObject();
    // An absent or null member is no fault, just no list. With key "items", {"items": 5} and
    // {"data": "x"} are malformed, while {} and {"data": {"items": null}} are not.
    const bool malformed =
        (isNotList(direct) && !directIsHolder) ||
        (data.isObject() ? isNotList(data[key]) : isNotList(data) && !data.isObject());
    return {std::nullopt, malformed};
}

ListReading readList(const JsonValue& body, const QString& key, const QString& fallbackKey,
                     IdReader idOf) {
    // A list found under `key` wins even when it is empty; the fallback key is read only when
    // there was no list at all.
    ListReading first = readList(body, key, idOf);
    if (first.items)
        return first;
    return eitherList(first, readList(body, fallbackKey, idOf));
}

ListReading eitherList(const ListReading& first, const ListReading& second) {
    if (first.items)
        return first;
    if (second.items)
        return second;
    // A malformed flag survives only when neither reading has a list: a text under the first key
    // does not matter once the second key gives one.
    return {std::nullopt, first.malformed || second.malformed};
}

QString statusWord(const JsonValue& item, const QString& key, const QString& fallback) {
    // str passes an empty text through, so blank words are caught here. The fallback is returned
    // exactly as given, neither trimmed nor put in lower case.
    const std::optional<QString> word = str(item, key);
    if (!word || word->trimmed().isEmpty())
        return fallback;
    return word->trimmed().toLower();
}

std::optional<QString> str(const JsonValue& value) {
    if (value.isNull())
        return std::nullopt;
    if (value.isObject()) {
        const JsonObject object = value.toObject();
        if (auto en = presentText(object, QStringLiteral("en")))
            return en;
        if (auto ar = presentText(object, QStringLiteral("ar")))
            return ar;
        // Emptiness is tested first because front() needs a member. Only the first member is
        // considered: {"fr": "Nom"} gives "Nom", but a null in first place gives nothing even if
        // later members hold texts.
        if (object.isEmpty() || object.members().front().second.isNull())
            return std::nullopt;
        return textForm(object.members().front().second);
    }
    return textForm(value);
}

std::optional<QString> str(const JsonValue& item, const QString& key) {
    return str(item[key]);
}

std::optional<double> number(const JsonValue& value) {
    if (value.isNumber())
        return value.toDouble();
    if (!value.isString())
        return std::nullopt;
    bool ok = false;
    const double parsed = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return std::nullopt;
    return parsed;
}

std::optional<double> number(const JsonValue& item, const QString& key) {
    return number(item[key]);
}

namespace {

// Unlike str, this has no fallback to the first member: an object with neither language gives two
// missing names.
LocalizedNames namesOfObject(const JsonObject& object) {
    return {presentText(object, QStringLiteral("en")), presentText(object, QStringLiteral("ar"))};
}

} // namespace

LocalizedNames localizedNames(const JsonValue& item, const QString& key) {
    const JsonValue value = item[key];
    if (value.isNull())
        return {};
    if (value.isObject())
        return namesOfObject(value.toObject());
    if (!value.isString())
        return {textForm(value), std::nullopt};
    const QString text = value.toString();
    // A cheap test that spares plain names a JSON parse. A text that looks like an object but does
    // not parse falls through and is taken whole as the English name.
    if (text.startsWith(QLatin1Char('{')) && text.contains(QLatin1Char(':'))) {
        if (auto object = tryParseJsonMap(text))
            return namesOfObject(*object);
    }
    return {text, std::nullopt};
}

std::optional<JsonObject> tryParseJsonMap(const QString& text) {
    const auto parsed = tryParseJson(text.toUtf8());
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    return parsed->toObject();
}

namespace {

const QRegularExpression& isoDatePattern() {
    // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the whole zone and 9 to 11
    // its sign, hours and minutes; parseDate reads them by number, so a new group shifts its
    // indexes. Separators are optional: "20240305" reads as 2024-03-05. The zone sits inside the
    // time part, so a date followed directly by "Z" does not match.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
                       R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                       R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    return pattern;
}

int capturedInt(const QRegularExpressionMatch& match, int group) {
    return match.captured(group).isEmpty() ? 0 : match.captured(group).toInt();
}

} // namespace

std::optional<QDateTime> parseDate(const JsonValue& value) {
    if (value.isNull())
        return std::nullopt;
    const QString text = textForm(value);
    if (text.isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch match = isoDatePattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    // The digits are read as a decimal fraction: "25" gives 250 ms. Rounding can reach 1000
    // ("9996"), which QTime would refuse, so the milliseconds are added to the finished date-time,
    // where they carry into the next second.
    const int fractionMs = qRound(QStringLiteral("0.%1").arg(match.captured(7)).toDouble() * 1000);
    const QTime time(capturedInt(match, 4), capturedInt(match, 5), capturedInt(match, 6));
    // The pattern checks digits only; month 13 or hour 24 is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    if (match.captured(8).isEmpty()) {
        const QDateTime local(date, time, Qt::LocalTime);
        return local.isValid() ? std::optional(local.addMSecs(fractionMs)) : std::nullopt;
    }
    QDateTime utc(date, time, QTimeZone::utc());
    if (!match.captured(9).isEmpty()) {
        // The written time is first taken as UTC and then moved back by its offset: 14:30+02:00 is
        // 120 minutes ahead, so it becomes 12:30 UTC. "Z" leaves group 9 empty and needs no shift.
        const int offsetMinutes = capturedInt(match, 10) * 60 + capturedInt(match, 11);
        const int sign = match.captured(9) == QLatin1String("-") ? -1 : 1;
        utc = utc.addSecs(-sign * offsetMinutes * 60);
    }
    return utc.addMSecs(fractionMs);
}

namespace {

std::optional<qint64> wholeNumber(const QString& text) {
    bool ok = false;
    // Base 10 is fixed, and the whole trimmed text must be a number that fits 64 bits: " 12 "
    // gives 12, while "", "3.5" and an overflowing text give nothing.
    const qint64 parsed = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional(parsed) : std::nullopt;
}

} // namespace

std::optional<qint64> integer(const JsonValue& value) {
    if (value.isInteger())
        return value.toInteger();
    if (value.isReal()) {
        const double real = value.toDouble();
        // The same bound as in idText keeps the cast below in range. The cast drops the fraction,
        // so 3.9 gives 3 and -3.9 gives -3, whereas the text "3.9" gives nothing.
        if (!std::isfinite(real) || std::abs(real) >= 9.2e18)
            return std::nullopt;
        return static_cast<qint64>(real);
    }
    if (value.isString())
        return wholeNumber(value.toString());
    return std::nullopt;
}

std::optional<qint64> integerFromText(const JsonValue& value) {
    if (value.isNull())
        return std::nullopt;
    return wholeNumber(textForm(value));
}

qint64 version(const JsonValue& item) {
    return integerFromText(item[QStringLiteral("version")]).value_or(1);
}

bool activeFromStatus(const JsonValue& item) {
    const JsonValue status = item[QStringLiteral("status")];
    // A missing status, the text "0" and the boolean false all leave the item active.
    return !(status.isNumber() && status.toDouble() == 0.0);
}

bool flag(const JsonValue& value) {
    if (value.isBool())
        return value.toBool();
    // 1 and 1.0 count as true; the texts "1" and "true" do not.
    return value.isNumber() && value.toDouble() == 1.0;
}

QString serverId(const JsonValue& item) {
    // An empty text stands for no id because objectsWithIds tests an IdReader's result with
    // isEmpty.
    return idText(item[QStringLiteral("id")]).value_or(QString());
}

} // namespace PayloadReaders
