#include "core/sync/sync_timestamps.h"

#include <QTimeZone>

std::optional<QString> SyncTimestamps::get(const QString& key) const {
    return m_preferences.text(keyPrefix + key);
}

void SyncTimestamps::touch(const QString& key, const std::optional<QString>& serverTime) {
    m_preferences.setText(keyPrefix + key,
                          serverTime.value_or(isoText(QDateTime::currentDateTimeUtc())));
}

QString SyncTimestamps::isoText(const QDateTime& time) {
    // QDateTime keeps milliseconds only, so the optional microseconds never show.
    return time.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QLatin1Char('Z');
}
