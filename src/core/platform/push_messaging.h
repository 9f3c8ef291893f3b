#pragma once

#include <QCoroTask>
#include <QVariantMap>

// Push messaging is not offered on the desktop: set-up only says so in the
// debug log and reports false.
QCoro::Task<bool> initializeFirebase();

// Where push messages arriving in the background would be handled. Nothing
// registers it on the desktop; it only logs the message's data.
QCoro::Task<void> firebaseMessagingBackgroundHandler(QVariantMap messageData);
