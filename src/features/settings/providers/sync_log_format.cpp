/*
 * Words sync log entries for display: an entry's age from two times, and a failure text from what
 * the server or client reported. Both work only on their arguments and take the language as a
 * flag.
 */
#include "features/settings/providers/sync_log_format.h"

#include "core/l10n/sync_log_texts.h"
#include "core/sync/sync_error_classifier.h"

#include <QRegularExpression>

QString syncLogTimeText(const QDateTime& timestamp, const QDateTime& now, bool arabic) {
    const SyncLogTexts& texts = arabic ? SyncLogTexts::arabic() : SyncLogTexts::english();
    // Negative when the timestamp lies after now; such an entry also reads as just now.
    const qint64 seconds = timestamp.secsTo(now);
    if (seconds < 60)
        return texts.justNow;
    // Whole units, rounded down: 3599 seconds give 59 minutes, 3600 give 1 hour.
    if (seconds < 3600)
        return texts.minutesAgo(seconds / 60);
    if (seconds < 24 * 3600)
        return texts.hoursAgo(seconds / 3600);
    if (seconds < 7 * 24 * 3600)
        return texts.daysAgo(seconds / (24 * 3600));
    const QDate date = timestamp.date();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString friendlySyncError(const QString& errorText, bool arabic, bool failedForGood) {
    // Only a status named as one: other numbers (an amount, the digits of a
    // local id) say nothing of how the server answered.
    static const QRegularExpression namedStatus(
        QStringLiteral("\\b(?:error|HTTP|status) \\(?(\\d{3})\\b"));
    // Only the first named status counts: "Server error (422)" captures 422, while "amount 500"
    // has no match.
    const auto match = namedStatus.match(errorText);
    if (match.hasMatch()) {
        const int status = match.captured(1).toInt();
        if (status >= 400) {
            const SyncErrorInfo info = SyncErrorClassifier::classify(status, errorText);
            // A permanent class keeps its worded message even after the last try, as it fits a
            // change that will not be sent again.
            if (!failedForGood || info.type == SyncErrorType::permanent)
                return arabic ? info.messageAr : info.messageEn;
            return SyncErrorClassifier::reasonOf(errorText);
        }
    }
    // A text of 151 characters becomes 150 plus three dots.
    if (errorText.size() <= 150)
        return errorText;
    return errorText.left(150) + QStringLiteral("...");
}
