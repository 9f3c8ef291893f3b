/*
 * Keeps one identifier per preferences store, creating it on first request.
 */
#include "core/utils/device_info.h"

#include "core/utils/preferences.h"

#include <QUuid>

QString DeviceInfo::loadOrCreateDeviceId(Preferences& preferences) {
    // A missing text becomes an empty one, so one check covers both.
    const QString stored = preferences.text(Preferences::deviceIdKey).value_or(QString());
    if (!stored.isEmpty())
        return stored;
    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces);
    preferences.setText(Preferences::deviceIdKey, created);
    return created;
}
