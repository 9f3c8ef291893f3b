/*
 * Reads values out of server JSON whose fields may appear under more than one key name, and turns
 * server references into local ids. The first-of-keys functions walk the key list in the caller's
 * order and stop at the first key that yields a reading, so that order sets the preference. They
 * keep no state and report a missing value through an empty result, which leaves the fallback to
 * the caller.
 */
#include "core/sync/document_readers.h"

#include "core/sync/payload_readers.h"

namespace DocumentReaders {

// The optional is tested, not the number inside it, so a reading of 0 under the first key ends the
// search.
std::optional<double> firstNumber(const JsonValue& item, const QStringList& keys) {
    for (const QString& key : keys)
        if (auto value = PayloadReaders::number(item, key))
            return value;
    return std::nullopt;
}

std::optional<QString> firstText(const JsonValue& item, const QStringList& keys) {
    for (const QString& key : keys)
        if (auto value = PayloadReaders::str(item, key))
            return value;
    return std::nullopt;
}

std::optional<QDateTime> firstDate(const JsonValue& item, const QStringList& keys) {
    for (const QString& key : keys)
        if (auto value = PayloadReaders::parseDate(item[key]))
            return value;
    return std::nullopt;
}

// Only null is passed over: an empty list, false or 0 under an earlier key still hides the later
// keys.
JsonValue firstPresent(const JsonValue& item, const QStringList& keys) {
    for (const QString& key : keys) {
        const JsonValue value = item[key];
        if (!value.isNull())
            return value;
    }
    return {};
}

std::optional<QString> linked(const ServerIdMap& map, const JsonValue& serverId) {
    // A reference sent as 17.0 names the record stored under "17".
    const auto found = map.constFind(PayloadReaders::idText(serverId).value_or(QString()));
    return found == map.constEnd() ? std::nullopt : std::optional(*found);
}

std::optional<JsonValue> objectId(const JsonValue& item, const QString& key) {
    const JsonValue object = item[key];
    if (!object.isObject())
        return std::nullopt;
    const JsonValue id = object[QStringLiteral("id")];
    return id.isNull() ? std::nullopt : std::optional(id);
}

JsonArray linesOf(const JsonValue& item, const QStringList& keys) {
    const JsonValue list = firstPresent(item, keys);
    JsonArray lines;
    if (!list.isArray())
        return lines;
    for (const JsonValue& line : list.toArray())
        if (line.isObject())
            lines.append(line);
    return lines;
}

// `words` must bring its own opening bracket, as only the closing one is added here: 3 with "
// salaries (delta=" and true gives "DataSync: synced 3 salaries (delta=true)".
QString syncedLine(qsizetype count, const QString& words, bool delta) {
    return QStringLiteral("DataSync: synced %1%2%3)")
        .arg(count)
        .arg(words, delta ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace DocumentReaders
