#pragma once

#include "core/sync/pull_support.h"

#include <QStringList>

// Readings the document pulls share: the first of several keys that yields
// a value, links through server-id maps, and a document's line list.
namespace DocumentReaders {

// The first of `keys` whose number reading (PayloadReaders::number) gives a value.
std::optional<double> firstNumber(const JsonValue& item, const QStringList& keys);
// The first of `keys` whose text reading (PayloadReaders::str) gives a value.
std::optional<QString> firstText(const JsonValue& item, const QStringList& keys);
// The first of `keys` that reads as a date-time (PayloadReaders::parseDate).
std::optional<QDateTime> firstDate(const JsonValue& item, const QStringList& keys);
// The value of the first of `keys` that is present and not null; null when none is.
JsonValue firstPresent(const JsonValue& item, const QStringList& keys);

// The local id `map` holds for the text form of `serverId`; a missing or
// null id looks up the empty text.
std::optional<QString> linked(const ServerIdMap& map, const JsonValue& serverId);
// The "id" of item[key] when that is an object whose "id" is not null.
std::optional<JsonValue> objectId(const JsonValue& item, const QString& key);

// The JSON objects of the list under the first of `keys` that is present;
// empty when that value is not a list or no key is present.
JsonArray linesOf(const JsonValue& item, const QStringList& keys);

// "DataSync: synced N<words>(delta=true|false)".
QString syncedLine(qsizetype count, const QString& words, bool delta);

} // namespace DocumentReaders
