#pragma once

#include "core/l10n/counted_text.h"

#include <QString>

#include <optional>

// The English and Arabic texts of the settings screen.
struct SettingsTexts {
    QString title;
    QString account;
    QString tenantDomain;
    QString email;
    QString none;
    QString hidden;
    QString logout;
    QString logoutQuestion;
    QString cancel;
    QString language;
    QString selectLanguage;
    QString englishName;
    QString arabicName;
    QString theme;
    QString themeSystem;
    QString themeLight;
    QString themeDark;
    QString sync;
    QString lastSync;
    QString neverSynced;
    QString syncNow;
    // Sync Now within the pause after the last sync: when the next one pulls.
    CountedText syncAgainIn;
    // "%1 %2": "Syncing..." and the phase.
    QString syncing;
    QString pendingSync;
    CountedText pendingCount;
    QString retry;
    QString clear;
    QString clearQuestion;
    CountedText resetCount;
    CountedText clearedCount;
    QString autoSync;
    QString autoSyncNote;
    QString autoSyncNoteOn;
    // "Last Sync: %1".
    QString lastSyncAt;
    QString syncLog;
    QString stockSettings;
    QString lowStockThreshold;
    QString lowStockNote;
    QString decrease;
    QString increase;
    QString printerStatus;
    QString notConnected;
    QString about;
    QString productName;
    // "Version %1  •  Build %2".
    QString versionLine;
    QString support;
    QString visitWebsite;
    QString privacyPolicy;
    QString termsOfService;

    // A sync's stage as the sync state names it (a full sync's group, or the
    // kind a targeted sync pulls) in words of the language in force; nothing
    // for a stage without a name.
    static QString syncStage(const std::optional<QString>& stage);

    static const SettingsTexts& english();
    static const SettingsTexts& arabic();
    // The texts of the language in force (the default QLocale's).
    static const SettingsTexts& current();
};
