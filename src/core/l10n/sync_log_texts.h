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
    // Between a pull's record count and the time text.
    QString itemsSeparator;
    QString statusSynced;
    QString statusFailed;
    QString statusSyncing;
    QString statusPending;
    QString retries;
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
