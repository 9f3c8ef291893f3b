/*
 * Keeps each pull position as unparsed text, so "deletions" is written and read back under
 * "sync_ts_deletions".
 */
#include "core/sync/sync_timestamps.h"

#include <QDateTime>

SyncTimestamps::SyncTimestamps(Preferences preferences)
    : m_preferences(std::move(preferences)) {}

std::optional<QString> SyncTimestamps::get(const QString& key) const {
    return m_preferences.text(keyPrefix + key);
}

void SyncTimestamps::touch(const QString& key, const std::optional<QString>& serverTime) {
    // Converted to UTC before formatting, since Qt writes a local time without its offset.
    const QString value =
        serverTime.value_or(QDateTime::currentDateTime().toUTC().toString(Qt::ISODateWithMs));
    m_preferences.setText(keyPrefix + key, value);
}
