#include "core/platform/push_messaging.h"

#include <QDebug>

QCoro::Task<bool> initializeFirebase() {
    qDebug().noquote() << "Firebase: skipped on windows";
    co_return false;
}

QCoro::Task<void> firebaseMessagingBackgroundHandler(QVariantMap messageData) {
    qDebug().noquote() << "FCM: background message:" << messageData;
    co_return;
}
