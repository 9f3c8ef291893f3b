#pragma once

#include "core/utils/preferences.h"

#include <optional>

// When each kind of server record was last pulled, under "sync_ts_" and the
// kind's key in the preferences. Survives restarts.
class SyncTimestamps {
public:
    static inline const QString keyPrefix = QStringLiteral("sync_ts_");

    explicit SyncTimestamps(Preferences preferences);

    std::optional<QString> get(const QString& key) const;
    // Stores `serverTime` verbatim when given (even empty), else the current
    // time in UTC as ISO-8601 with milliseconds and "Z".
    void touch(const QString& key, const std::optional<QString>& serverTime = std::nullopt);

private:
    Preferences m_preferences;
};
