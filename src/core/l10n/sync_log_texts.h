#pragma once

#include "core/l10n/counted_text.h"

#include <QString>

// The English and Arabic texts of the sync log screen.
struct SyncLogTexts {
    QString syncLog;
    QString recent;
    QString failed;
    QString noSyncActivity;
    QString lastHourHint;
    QString allSynced;
    QString nothingFailed;
    QString retryAll;
    QString archiveAll;
    QString archiveAllQuestion;
    QString archive;
    QString retry;
    QString syncing;
    // The operation label of a pull.
    QString pullOperation;
    // The records a pull brought ("12 items"), before its time text.
    CountedText recordCount;
    QString statusSynced;
    QString statusFailed;
    QString statusSyncing;
    QString statusPending;
    // "Retries: 3/10": the attempts made and the most there are.
    QString retries;
    // In its place for a change that failed for good (refused by the server,
    // its tries used up, or never sendable): it is not sent again.
    QString failedForGood;
    QString back;
    // The age of an entry.
    QString justNow;
    CountedText minutesAgo;
    CountedText hoursAgo;
    CountedText daysAgo;
    // The message after Retry All and Archive All.
    CountedText retriedCount;
    CountedText archivedCount;

    static const SyncLogTexts& english();
    static const SyncLogTexts& arabic();
    // Arabic while the language in force (the default QLocale's) is Arabic,
    // English otherwise.
    static bool arabicInForce();
    static const SyncLogTexts& current();
};
