#pragma once

#include <QCoroTask>

// Local notifications. The desktop offers none: initialisation writes one
// debug line the first time and the notices do nothing.
class NotificationService {
public:
    static NotificationService& instance();

    QCoro::Task<void> initialize();
    // The device is online again.
    QCoro::Task<void> notifyBackOnline();

    bool isInitialized() const { return m_initialized; }

private:
    NotificationService() = default;

    bool m_initialized = false;
};
