#pragma once

#include "core/utils/preferences.h"

#include <QDateTime>
#include <QString>

#include <optional>

// When each kind of record was last pulled: one text per kind key in the
// preferences under "sync_ts_" + key, sent back to the server unchanged.
class SyncTimestamps {
public:
    static inline const QString keyPrefix = QStringLiteral("sync_ts_");

    explicit SyncTimestamps(Preferences preferences)
        : m_preferences(std::move(preferences)) {}

    // The stored text, or none before the first stored pull of the key.
    std::optional<QString> get(const QString& key) const;
    // Stores `serverTime` when given, else the current UTC time.
    void touch(const QString& key, const std::optional<QString>& serverTime = std::nullopt);

    // ISO-8601 UTC with milliseconds and "Z", e.g. "2024-03-01T10:30:15.250Z".
    static QString isoText(const QDateTime& time);

private:
    Preferences m_preferences;
};
