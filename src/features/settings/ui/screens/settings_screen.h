#pragma once

#include "features/settings/providers/about_links.h"

#include <QWidget>

#include <functional>

class AuthNotifier;
class AutoSyncNotifier;
class LButton;
class LocaleNotifier;
class LowStockThresholdNotifier;
class PrintSettingsStore;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class Router;
class SyncEngine;
class SyncQueueDao;
class SyncStateHolder;
class TapFrame;
class ThemeModeNotifier;

// One scrolling page of the settings and the state they govern: the account
// (with sign-out), language and theme (applied live), sync (last sync, Sync
// Now with its progress, the waiting changes with Retry and Clear, automatic
// sync, the sync log), the low-stock threshold, the printer (and its settings
// page) and the about links. It keeps nothing of its own: every row shows
// the setting or state it watches and calls its owner when used.
class SettingsScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        AuthNotifier& auth;
        LocaleNotifier& locale;
        ThemeModeNotifier& themeMode;
        SyncStateHolder& syncState;
        AutoSyncNotifier& autoSync;
        LowStockThresholdNotifier& threshold;
        PrintSettingsStore& print;
        SyncQueueDao& queue;
        Router& router;
        AboutLinks links;
        std::function<SyncEngine&()> syncEngine;
        // Clears the sign-in and opens the login screen.
        std::function<void()> signOutToLogin;
        // Opens a web or mail link outside the application.
        std::function<void(const QUrl&)> openUrl;
        // The queued changes waiting, as last counted, and whether that count failed.
        int pendingCount = 0;
        bool pendingUnreadable = false;
    };

    explicit SettingsScreen(Services services, QWidget* parent = nullptr);

    // The count of waiting changes, as the context announces it.
    void setPendingSyncCount(int count, bool unreadable);

    // "2025-03-05 09:07" in local time.
    static QString formatDateTime(const QDateTime& time);
    // "09:07:05" of the time as it is.
    static QString formatClock(const QDateTime& time);

    void confirmLogout();
    void confirmClear();
    void retryFailed();
    void syncNow();

private:
    QWidget* section(class QVBoxLayout* column, const QString& title,
                     const QString& name = QString());
    void buildAccount(class QVBoxLayout* column);
    void buildLanguageAndTheme(class QVBoxLayout* column);
    void buildSync(class QVBoxLayout* column);
    void buildStock(class QVBoxLayout* column);
    void buildPrinter(class QVBoxLayout* column);
    void buildAbout(class QVBoxLayout* column);
    void saveThreshold();
    void refresh();

    Services m_services;
    QLabel* m_domain = nullptr;
    QLabel* m_email = nullptr;
    QPushButton* m_english = nullptr;
    QPushButton* m_arabic = nullptr;
    QLabel* m_themeIcon = nullptr;
    QList<QPushButton*> m_themes;
    QLabel* m_lastSync = nullptr;
    TapFrame* m_syncNowRow = nullptr;
    QLabel* m_syncIcon = nullptr;
    QProgressBar* m_syncSpinner = nullptr;
    QLabel* m_syncPhase = nullptr;
    QLabel* m_syncProgress = nullptr;
    QLabel* m_pendingChip = nullptr;
    QWidget* m_pendingActions = nullptr;
    QCheckBox* m_autoSync = nullptr;
    QLabel* m_autoSyncNote = nullptr;
    QLabel* m_clockRow = nullptr;
    LButton* m_decrease = nullptr;
    QLineEdit* m_threshold = nullptr;
    LButton* m_increase = nullptr;
    QComboBox* m_printerType = nullptr;
    QCheckBox* m_autoPrint = nullptr;
};
