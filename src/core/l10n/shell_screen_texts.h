#pragma once

#include "core/l10n/counted_text.h"

#include <QString>

// The English and Arabic texts of the navigation shell, the menus, the
// not-found page and the shared components (each feature's own screens have
// their texts next to them, as <area>_texts).
struct ShellScreenTexts {
    // The name in the sidebar and the window title.
    QString appName;
    // Navigation
    QString home;
    QString orders;
    QString accounts;
    QString products;
    QString contacts;
    QString vouchers;
    QString purchase;
    QString reports;
    QString stockTake;
    QString hrPayroll;
    QString fixedAssets;
    QString partners;
    QString currency;
    QString tax;
    QString users;
    QString serviceItems;
    QString settings;
    QString categories;
    QString brands;
    QString units;
    QString salesReturns;
    QString purchaseReturns;
    QString stockManagement;
    QString more;
    QString pointOfSale;
    QString logout;
    QString logoutConfirm;
    // "%1" is the number of changes waiting.
    QString pendingSyncCount;
    QString syncComplete;
    // The changes that failed for good, in the sidebar's sync row.
    CountedText failedSyncCount;
    // The last full sync left lists not read whole.
    QString lastSyncIncomplete;
    QString pressAgainToExit;
    // Signed in without a profile: only the pages that need no module open.
    QString profileUnreadable;
    // A pushed screen's way back to the one below it.
    QString back;
    // Shared components
    QString cancel;
    QString confirm;
    QString search;
    // The date-range dialog
    QString dateRange;
    QString startDate;
    QString endDate;
    // The page of a location without a screen; "%1" is the location.
    QString pageNotFound;
    QString noScreenFor;
    QString noRoutesFor;
    // Shown while the open fills the search index of an older file.
    QString preparingSearch;

    static const ShellScreenTexts& english();
    static const ShellScreenTexts& arabic();
    // English for "en", Arabic for every other language.
    static const ShellScreenTexts& forLanguage(const QString& languageCode);
    // The texts of the language in force (the default QLocale's).
    static const ShellScreenTexts& current();
};
