#include "core/sync/server_time.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace server_time {

std::optional<QString> earlier(const QString& time, std::chrono::seconds by) {
    static const QRegularExpression isoForm(QStringLiteral(
        R"(^(\d{4}-\d{2}-\d{2})([T ])(\d{2}:\d{2}:\d{2})(\.\d+)?(Z|[+-]\d{2}(?::?\d{2})?)?$)"));
    static const QRegularExpression numberForm(QStringLiteral(R"(^(\d+)(\.\d+)?$)"));
    if (const QRegularExpressionMatch match = isoForm.match(time); match.hasMatch()) {
        // Read and written as UTC whatever the zone says: only the digits move.
        const QDateTime parsed = QDateTime::fromString(match.captured(1) + QLatin1Char('T') +
                                                           match.captured(3) + QLatin1Char('Z'),
                                                       Qt::ISODate);
        if (!parsed.isValid())
            return std::nullopt;
        const QString format =
            QStringLiteral("yyyy-MM-dd") + match.captured(2) + QStringLiteral("HH:mm:ss");
        return parsed.addSecs(-by.count()).toUTC().toString(format) + match.captured(4) +
               match.captured(5);
    }
    if (const QRegularExpressionMatch match = numberForm.match(time); match.hasMatch()) {
        bool read = false;
        const qint64 whole = match.captured(1).toLongLong(&read);
        if (!read)
            return std::nullopt;
        return QString::number(std::max<qint64>(0, whole - by.count())) + match.captured(2);
    }
    return std::nullopt;
}

std::optional<QString> fromHttpDate(const QByteArray& header) {
    QDateTime date = QLocale::c().toDateTime(QString::fromLatin1(header.trimmed()),
                                             QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!date.isValid())
        return std::nullopt;
    date.setTimeSpec(Qt::UTC);
    return date.toString(Qt::ISODate);
}

} // namespace server_time
