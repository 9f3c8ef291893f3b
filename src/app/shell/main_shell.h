#pragma once

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppContext;
class LButton;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class SidebarTile;
class TapFrame;
class BottomNavItem;

// The frame around every screen of the signed-in application: a sidebar at
// the start edge when the window is at least 600 logical pixels wide, else a
// bottom bar with a round point-of-sale button in its middle. Menus list what
// the signed-in role permits and whose screens exist.
class MainShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideThreshold = 600;

    explicit MainShell(AppContext& context, QWidget* parent = nullptr);

    // Replaces every screen with this one.
    void setChild(QWidget* screen);
    void pushChild(QWidget* screen);
    void popChild();
    QWidget* currentChild() const;

    bool isWideLayout() const { return m_wide; }
    void setPendingSyncCount(int count);
    void setFailedSyncCount(int count);
    void setPendingOrdersCount(int count);
    // The narrow layout's back action once nothing is pushed: home first,
    // then a second press within two seconds asks to close the application.
    // The root view calls it for the back key, Alt with the arrow against the
    // reading direction and the mouse's back button.
    void handleBack();

    // Re-reads the location, the profile, the language and the colours.
    void refresh();

signals:
    void exitRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildSidebar();
    QWidget* buildBottomBar();
    QWidget* buildProfileBand();
    TapFrame* buildSyncAlertBand();
    void refreshProfileBand();
    void retryProfile();
    void rebuildSidebarItems();
    void refreshBottomBar();
    void refreshSyncRow();
    // The sync row's count of changes that failed for good leads to them, and
    // its word that the last sync was incomplete to the sync log.
    void openSyncRow();
    std::optional<QString> syncRowLocation() const;
    bool lastSyncIncomplete() const;
    void updateLayout();
    void placeFloatingButton();
    void confirmSignOut();

    AppContext& m_context;
    bool m_wide = true;
    int m_pendingSyncCount = 0;
    int m_failedSyncCount = 0;
    int m_pendingOrdersCount = 0;
    std::optional<QDateTime> m_lastBackPress;

    QWidget* m_sidebar = nullptr;
    QWidget* m_sidebarEdge = nullptr;
    QLabel* m_appName = nullptr;
    QLabel* m_userName = nullptr;
    TapFrame* m_syncRow = nullptr;
    QLabel* m_syncIcon = nullptr;
    QLabel* m_syncText = nullptr;
    QLabel* m_headerIcon = nullptr;
    LButton* m_posButton = nullptr;
    QWidget* m_posDivider = nullptr;
    QVBoxLayout* m_itemsLayout = nullptr;
    QList<SidebarTile*> m_itemTiles;
    SidebarTile* m_logoutTile = nullptr;

    QWidget* m_bottomBar = nullptr;
    QList<BottomNavItem*> m_navItems;
    QPushButton* m_floatingPos = nullptr;

    // The narrow layout's word of what the sidebar's sync row tells in its
    // error tone (changes failed for good, a sync left incomplete, a queue
    // that cannot be read), above the screen; a tap opens what the row opens.
    TapFrame* m_syncAlertBand = nullptr;
    QLabel* m_syncAlertIcon = nullptr;
    QLabel* m_syncAlertText = nullptr;
    bool m_syncAlert = false;

    // Signed in without a profile: says so and offers Retry.
    QWidget* m_profileBand = nullptr;
    QLabel* m_profileText = nullptr;
    LButton* m_profileRetry = nullptr;

    QStackedWidget* m_content = nullptr;
};
