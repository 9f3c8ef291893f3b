/*
 * Sets TZ on Linux only; a TZ already set, even empty, stays.
 */
#include "core/utils/time_zone.h"

#include <QFile>

#include <cstdlib>

void cacheLocalTimeZone() {
#ifdef Q_OS_LINUX
    if (qEnvironmentVariableIsSet("TZ") || !QFile::exists(QStringLiteral("/etc/localtime")))
        return;
    qputenv("TZ", ":/etc/localtime");
#endif
}
