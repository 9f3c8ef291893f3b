#pragma once

#include "core/db/open_failure.h"

#include <QString>

// The English and Arabic texts of the screen shown when the data file cannot
// be opened, and of a pending-change count that cannot be read.
struct StorageTexts {
    QString title;
    QString fileLabel;
    QString causeLabel;
    QString damaged;
    QString readOnly;
    QString diskFull;
    QString locked;
    QString cannotOpen;
    QString other;
    QString unchanged;
    QString retry;
    // The shell's sync row when the queue cannot be counted.
    QString syncStateUnreadable;

    QString causeText(OpenFailureCause cause) const;

    static const StorageTexts& english();
    static const StorageTexts& arabic();
    // Arabic while the language in force (the default QLocale's) is Arabic.
    static const StorageTexts& current();
};
