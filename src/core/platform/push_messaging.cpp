/*
 * Both coroutines write a debug line and finish without awaiting anything.
 */
#include "core/platform/push_messaging.h"

#include "core/utils/log_categories.h"

#include <QDebug>

QCoro::Task<bool> initializeFirebase() {
    qCDebug(lcPlatform).noquote() << "Firebase: skipped on windows";
    co_return false;
}

// Taken by value, so the coroutine frame owns the map.
QCoro::Task<void> firebaseMessagingBackgroundHandler(QVariantMap messageData) {
    qCDebug(lcPlatform).noquote() << "FCM: background message:" << messageData;
    co_return;
}
