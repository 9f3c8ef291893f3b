#pragma once

#include <QWidget>

class AppContext;
class QLabel;

// What the "dashboard" route shows until the dashboard with its statistics
// exists: the signed-in user, the tenant and the sync state.
class InterimDashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit InterimDashboardScreen(AppContext& context, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    AppContext& m_context;
    int m_pendingSyncCount = 0;
    QLabel* m_heading;
    QLabel* m_userLabel;
    QLabel* m_user;
    QLabel* m_tenantLabel;
    QLabel* m_tenant;
    QLabel* m_syncLabel;
    QLabel* m_sync;
    QLabel* m_note;
};
