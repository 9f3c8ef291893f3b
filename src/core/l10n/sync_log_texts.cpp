/*
 * Holds the wording of the sync log as two constant tables, each built on first use. Plain entries
 * are finished strings, while entries that depend on a number carry one form per plural category,
 * two in English and six in Arabic. arabicInForce() reads the default QLocale anew at each call
 * and current() chooses the table from it, so a reference taken earlier does not follow a language
 * change.
 */
#include "core/l10n/sync_log_texts.h"

#include <QLocale>

const SyncLogTexts& SyncLogTexts::english() {
    // The ages have the same text for one and other because the short forms m, h and d do not
    // change with the number. The retries text has two placeholders, and their order matters when
    // they are filled: the attempts made go into %1 and the maximum into %2, so 3 and 10 give
    // "Retries: 3/10".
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
        .recordCount = EnglishCount{.one = "%1 item", .other = "%1 items"},
        .statusSynced = "Synced",
        .statusFailed = "Failed",
        .statusSyncing = "Syncing",
        .statusPending = "Pending",
        .retries = "Retries: %1/%2",
        .failedForGood = "Failed permanently — will not be retried",
        .back = "Back",
        .justNow = "Just now",
        .minutesAgo = EnglishCount{.one = "%1m ago", .other = "%1m ago"},
        .hoursAgo = EnglishCount{.one = "%1h ago", .other = "%1h ago"},
        .daysAgo = EnglishCount{.one = "%1d ago", .other = "%1d ago"},
        .retriedCount =
            EnglishCount{.one = "%1 operation retried", .other = "%1 operations retried"},
        .archivedCount =
            EnglishCount{.one = "%1 operation archived", .other = "%1 operations archived"},
    };
    return texts;
}

const SyncLogTexts& SyncLogTexts::arabic() {
    // The forms for one and two have no %1, since the Arabic noun itself says how many there are;
    // the zero forms of the record, retried and archived counts have none either. QString::arg()
    // on a text without a placeholder logs a warning and leaves the text as it is. The six names
    // are the CLDR plural categories: under its Arabic rules 5 is few ("%1 عناصر"), 25 is many and
    // 100 is other.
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
        .recordCount = ArabicCount{.zero = "لا عناصر",
                                   .one = "عنصر واحد",
                                   .two = "عنصران",
                                   .few = "%1 عناصر",
                                   .many = "%1 عنصرًا",
                                   .other = "%1 عنصر"},
        .statusSynced = "تم",
        .statusFailed = "فشل",
        .statusSyncing = "جاري",
        .statusPending = "بانتظار",
        .retries = "المحاولات: %1/%2",
        .failedForGood = "فشل نهائي — لن تُعاد المحاولة",
        .back = "رجوع",
        .justNow = "الآن",
        .minutesAgo = ArabicCount{.zero = "منذ %1 دقيقة",
                                  .one = "منذ دقيقة",
                                  .two = "منذ دقيقتين",
                                  .few = "منذ %1 دقائق",
                                  .many = "منذ %1 دقيقة",
                                  .other = "منذ %1 دقيقة"},
        .hoursAgo = ArabicCount{.zero = "منذ %1 ساعة",
                                .one = "منذ ساعة",
                                .two = "منذ ساعتين",
                                .few = "منذ %1 ساعات",
                                .many = "منذ %1 ساعة",
                                .other = "منذ %1 ساعة"},
        .daysAgo = ArabicCount{.zero = "منذ %1 يوم",
                               .one = "منذ يوم",
                               .two = "منذ يومين",
                               .few = "منذ %1 أيام",
                               .many = "منذ %1 يومًا",
                               .other = "منذ %1 يوم"},
        .retriedCount = ArabicCount{.zero = "لا عمليات لإعادة المحاولة",
                                    .one = "أُعيدت محاولة عملية واحدة",
                                    .two = "أُعيدت محاولة عمليتين",
                                    .few = "أُعيدت محاولة %1 عمليات",
                                    .many = "أُعيدت محاولة %1 عملية",
                                    .other = "أُعيدت محاولة %1 عملية"},
        .archivedCount = ArabicCount{.zero = "لا عمليات للأرشفة",
                                     .one = "أُرشفت عملية واحدة",
                                     .two = "أُرشفت عمليتان",
                                     .few = "أُرشفت %1 عمليات",
                                     .many = "أُرشفت %1 عملية",
                                     .other = "أُرشفت %1 عملية"},
    };
    return texts;
}

// QLocale() without arguments is the locale given to QLocale::setDefault(), or the system's if
// none was set. Only the language is compared, so Arabic of any territory counts.
bool SyncLogTexts::arabicInForce() {
    return QLocale().language() == QLocale::Arabic;
}

const SyncLogTexts& SyncLogTexts::current() {
    return arabicInForce() ? arabic() : english();
}
