#pragma once

#include <QWidget>

class AuthNotifier;
class CurrentUserProfileNotifier;
class QLabel;

// What the "dashboard" route shows until the dashboard with its statistics
// exists: the signed-in user, the tenant and the sync state.
class InterimDashboardScreen : public QWidget {
    Q_OBJECT
public:
    InterimDashboardScreen(const CurrentUserProfileNotifier& profile, const AuthNotifier& auth,
                           QWidget* parent = nullptr);

    // The number of queued changes waiting to be pushed; `unreadable` when
    // the queue could not be counted (shown as an error, never as complete).
    void setPendingSyncCount(int count, bool unreadable = false);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    const CurrentUserProfileNotifier& m_profile;
    const AuthNotifier& m_auth;
    int m_pendingSyncCount = 0;
    bool m_pendingSyncCountUnreadable = false;
    QLabel* m_heading;
    QLabel* m_userLabel;
    QLabel* m_user;
    QLabel* m_tenantLabel;
    QLabel* m_tenant;
    QLabel* m_syncLabel;
    QLabel* m_sync;
    QLabel* m_note;
};
