#include "core/l10n/sync_log_texts.h"

#include <QLocale>

const SyncLogTexts& SyncLogTexts::english() {
    static const SyncLogTexts texts{
        .syncLog = "Sync Log",
        .recent = "Recent",
        .failed = "Failed",
        .noSyncActivity = "No sync activity",
        .lastHourHint = "Operations from the last hour will appear here",
        .allSynced = "All synced!",
        .nothingFailed = "No failed operations — everything is up to date",
        .retryAll = "Retry All",
        .archiveAll = "Archive All",
        .archiveAllQuestion =
            "This will archive all failed items. You can view them later for debugging.",
        .archive = "Archive",
        .retry = "Retry",
        .syncing = "Syncing...",
        .pullOperation = "Sync",
        .itemsSeparator = " items · ",
        .statusSynced = "Synced",
        .statusFailed = "Failed",
        .statusSyncing = "Syncing",
        .statusPending = "Pending",
        .retries = "Retries: ",
        .back = "Back",
        .justNow = "Just now",
        .minutesAgo = "%1m ago",
        .hoursAgo = "%1h ago",
        .daysAgo = "%1d ago",
    };
    return texts;
}

const SyncLogTexts& SyncLogTexts::arabic() {
    static const SyncLogTexts texts{
        .syncLog = "سجل المزامنة",
        .recent = "الأخيرة",
        .failed = "الفاشلة",
        .noSyncActivity = "لا يوجد نشاط مزامنة",
        .lastHourHint = "عمليات الساعة الأخيرة ستظهر هنا",
        .allSynced = "الكل متزامن!",
        .nothingFailed = "لا توجد عمليات فاشلة — كل شيء محدّث",
        .retryAll = "إعادة محاولة الكل",
        .archiveAll = "أرشفة الكل",
        .archiveAllQuestion = "سيتم أرشفة جميع العناصر الفاشلة. يمكنك مراجعتها لاحقاً.",
        .archive = "أرشفة",
        .retry = "إعادة المحاولة",
        .syncing = "جاري المزامنة...",
        .pullOperation = "تحميل",
        .itemsSeparator = " عنصر · ",
        .statusSynced = "تم",
        .statusFailed = "فشل",
        .statusSyncing = "جاري",
        .statusPending = "بانتظار",
        .retries = "المحاولات: ",
        .back = "رجوع",
        .justNow = "الآن",
        .minutesAgo = "منذ %1 دقيقة",
        .hoursAgo = "منذ %1 ساعة",
        .daysAgo = "منذ %1 يوم",
    };
    return texts;
}

bool SyncLogTexts::arabicInForce() {
    return QLocale().language() == QLocale::Arabic;
}

const SyncLogTexts& SyncLogTexts::current() {
    return arabicInForce() ? arabic() : english();
}
