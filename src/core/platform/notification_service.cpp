/*
 * Provides one shared notification object whose coroutines finish without showing anything.
 */
#include "core/platform/notification_service.h"

#include "core/utils/log_categories.h"

#include <QDebug>

NotificationService& NotificationService::instance() {
    static NotificationService service;
    return service;
}

QCoro::Task<void> NotificationService::initialize() {
    if (m_initialized)
        co_return;
    // Set here so that later calls return early without logging again.
    m_initialized = true;
    qCDebug(lcPlatform).noquote() << "NotificationService: skipped (unsupported platform)";
}

QCoro::Task<void> NotificationService::notifyBackOnline() {
    co_return;
}
