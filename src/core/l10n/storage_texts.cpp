/*
 * Holds two fixed sets of wording for a data file that will not open, and picks between them. The
 * default QLocale is read on each call to current(), so a reference kept from an earlier call
 * stays in the old language after a switch. causeText() then maps an OpenFailureCause to a
 * sentence of whichever set it is called on.
 */
#include "core/l10n/storage_texts.h"

#include <QLocale>

const StorageTexts& StorageTexts::english() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The designated initialisers have to follow the order of the members in the struct, or
    // the code does not compile.
    static const StorageTexts texts{
        .title = "The data file cannot be opened",
        .fileLabel = "File",
        .causeLabel = "Cause",
        .damaged = "The file is damaged or is not a Lumora data file.",
        .readOnly = "The file or its folder is read-only, so nothing can be saved in it.",
        .diskFull = "The disk is full.",
        .locked = "Another program is using the file.",
        .cannotOpen = "The file cannot be opened or created in its folder.",
        .other = "The file's tables could not be prepared.",
        .unchanged = "The file has not been changed. Remove the cause, then try again.",
        .retry = "Retry",
        .syncStateUnreadable = "Sync state unavailable",
    };
    return texts;
}

const StorageTexts& StorageTexts::arabic() {
    static const StorageTexts texts{
        .title = "تعذّر فتح ملف البيانات",
        .fileLabel = "الملف",
        .causeLabel = "السبب",
        .damaged = "الملف تالف أو ليس ملف بيانات لومورا.",
        .readOnly = "الملف أو مجلده للقراءة فقط، فلا يمكن الحفظ فيه.",
        .diskFull = "القرص ممتلئ.",
        .locked = "برنامج آخر يستخدم الملف.",
        .cannotOpen = "لا يمكن فتح الملف أو إنشاؤه في مجلده.",
        .other = "تعذّر تجهيز جداول الملف.",
        .unchanged = "لم يتغيّر الملف. أزل السبب ثم أعد المحاولة.",
        .retry = "إعادة المحاولة",
        .syncStateUnreadable = "حالة المزامنة غير متاحة",
    };
    return texts;
}

const StorageTexts& StorageTexts::current() {
    return QLocale().language() == QLocale::Arabic ? arabic() : english();
}

QString StorageTexts::causeText(OpenFailureCause cause) const {
    switch (cause) {
    case OpenFailureCause::damaged:
        return damaged;
    case OpenFailureCause::readOnly:
        return readOnly;
    case OpenFailureCause::diskFull:
        return diskFull;
    case OpenFailureCause::locked:
        return locked;
    case OpenFailureCause::cannotOpen:
        return cannotOpen;
    case OpenFailureCause::other:
        // Leaves the switch for the return below it, which also answers a value outside the
        // enumerators.
        break;
    }
    return other;
}
