#pragma once

#include "core/sync/sync_activity_log.h"

#include <QWidget>

#include <functional>

class FailedSyncProvider;
class LButton;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class RecentSyncProvider;
class Router;
class SyncEngine;
class SyncItemDelegate;
class SyncLogListProvider;
class SyncLogModel;
class SyncLogStreamProvider;
class SyncQueueDao;
struct SyncLogListState;

// What the sync did lately and which changes failed (route "sync-log"): a
// Recent tab with the newest queued changes and sync events, and a Failed
// tab with every failed change, where they can be retried or archived (the
// location "/settings/sync-log?tab=failed" opens on it).
class SyncLogScreen : public QWidget {
    Q_OBJECT

public:
    enum class Tab { recent, failed };

    // What the screen reads and acts on.
    struct Services {
        SyncLogStreamProvider& stream;
        FailedSyncProvider& failed;
        RecentSyncProvider& recent;
        SyncQueueDao& queue;
        // The engine that pushes the retried changes, built on first use.
        std::function<SyncEngine&()> syncEngine;
        Router& router;
    };

    explicit SyncLogScreen(Services services, QWidget* parent = nullptr);
    ~SyncLogScreen() override;

    Tab currentTab() const { return m_tab; }
    void showTab(Tab tab);
    // The tab's list: its model, view and delegate.
    SyncLogModel& model(Tab tab) const;
    QListView* view(Tab tab) const;
    SyncItemDelegate* delegate(Tab tab) const;

    // Puts the first failed queue row of the entry's record back to pending
    // and pushes at once; then says so.
    void retryOne(const SyncLogEntry& entry);
    // Puts every failed row back to pending and pushes at once.
    void retryAll();
    // Asks, then moves every failed row to the archive.
    void archiveAll();

protected:
    void changeEvent(QEvent* event) override;

private:
    // One tab's body: a progress indicator, the failure text, the empty
    // placeholder or the list.
    struct Page {
        QStackedWidget* body = nullptr;
        QWidget* loading = nullptr;
        QLabel* error = nullptr;
        QWidget* empty = nullptr;
        SyncLogModel* model = nullptr;
        QListView* view = nullptr;
        SyncItemDelegate* delegate = nullptr;
    };

    void buildHeader(QVBoxLayout* layout);
    void buildTabs(QVBoxLayout* layout);
    void buildPages(QVBoxLayout* layout);
    Page makePage(QWidget* parent, SyncLogListProvider& list, bool showRetry);
    void retranslate();
    void renderTabs();
    void renderRecent();
    void renderFailed();
    void render(Page& page, const SyncLogListState& state);

    Services m_services;
    Tab m_tab = Tab::recent;
    bool m_retranslating = false;

    QToolButton* m_back;
    QLabel* m_title;
    QPushButton* m_recentTab;
    QLabel* m_recentTabIcon;
    QLabel* m_recentTabLabel;
    QPushButton* m_failedTab;
    QLabel* m_failedTabIcon;
    QLabel* m_failedTabLabel;
    QLabel* m_failedBadge;
    QStackedWidget* m_pages;
    QWidget* m_failedActions;
    LButton* m_retryAll;
    LButton* m_archiveAll;
    Page m_recentPage;
    Page m_failedPage;
};
