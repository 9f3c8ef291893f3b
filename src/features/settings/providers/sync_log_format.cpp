#include "features/settings/providers/sync_log_format.h"

#include "core/sync/sync_error_classifier.h"

#include <QRegularExpression>

QString syncLogTimeText(const QDateTime& timestamp, const QDateTime& now, bool arabic) {
    const qint64 seconds = timestamp.secsTo(now);
    if (seconds < 60)
        return arabic ? QStringLiteral("الآن") : QStringLiteral("Just now");
    if (seconds < 3600) {
        const QString minutes = QString::number(seconds / 60);
        return arabic ? QStringLiteral("منذ ") + minutes + QStringLiteral(" دقيقة")
                      : minutes + QStringLiteral("m ago");
    }
    if (seconds < 24 * 3600) {
        const QString hours = QString::number(seconds / 3600);
        return arabic ? QStringLiteral("منذ ") + hours + QStringLiteral(" ساعة")
                      : hours + QStringLiteral("h ago");
    }
    if (seconds < 7 * 24 * 3600) {
        const QString days = QString::number(seconds / (24 * 3600));
        return arabic ? QStringLiteral("منذ ") + days + QStringLiteral(" يوم")
                      : days + QStringLiteral("d ago");
    }
    const QDate date = timestamp.date();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString friendlySyncError(const QString& errorText, bool arabic) {
    static const QRegularExpression threeDigits(QStringLiteral("(\\d{3})"));
    const auto match = threeDigits.match(errorText);
    if (match.hasMatch()) {
        const int status = match.captured(1).toInt();
        if (status >= 400) {
            const SyncErrorInfo info = SyncErrorClassifier::classify(status, errorText);
            return arabic ? info.messageAr : info.messageEn;
        }
    }
    if (errorText.size() <= 150)
        return errorText;
    return errorText.left(150) + QStringLiteral("...");
}
