#include "core/sync/server_time.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <cstdlib>
#include <limits>

namespace server_time {

namespace {

// An ISO time as the server wrote it: its digits read as UTC whatever the
// zone says (only the digits move), and what is written around them.
struct IsoTime {
    QDateTime at;
    QString separator;
    bool seconds = false;
    QString point;
    QString fraction;
    QString zone;

    QString written() const {
        const QString clock = seconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
        return at.toString(QStringLiteral("yyyy-MM-dd")) + separator + at.toString(clock) +
               (fraction.isEmpty() ? QString() : point + fraction) + zone;
    }
};

// A date, "T", "t" or a space, hours and minutes, seconds when written, a
// fraction of up to nine digits, then "Z", an offset or nothing.
std::optional<IsoTime> readIso(const QString& time) {
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2})([Tt ])(\d{2}:\d{2})(:\d{2})?(?:([.,])(\d{1,9}))?)"
                       R"((\s*(?:[Zz]|[+-]\d{2}(?::?\d{2})?))?$)"));
    const QRegularExpressionMatch match = form.match(time);
    if (!match.hasMatch())
        return std::nullopt;
    IsoTime read;
    read.seconds = match.hasCaptured(4);
    const QDate date = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
    const QTime clock =
        QTime::fromString(match.captured(3) + match.captured(4),
                          read.seconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
    read.at = QDateTime(date, clock, QTimeZone::utc());
    if (!read.at.isValid())
        return std::nullopt;
    read.separator = match.captured(2);
    read.point = match.captured(5);
    read.fraction = match.captured(6);
    read.zone = match.captured(7);
    return read;
}

// Counts a run of decimal digits down by one, in place: true when it was all
// zeros (it then reads all nines, and the unit before it must give one).
bool countDown(QString& digits) {
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('0')) {
            digits[i] = QChar(digits[i].unicode() - 1);
            return false;
        }
        digits[i] = QLatin1Char('9');
    }
    return true;
}

// A number's digits without its point, and where the point falls among
// them; an exponent is written out in full.
struct Number {
    QString digits;
    qsizetype point = 0;

    QString written() const {
        QString whole = digits.left(point);
        while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
            whole.remove(0, 1);
        const QString fraction = digits.mid(point);
        return fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
    }
};

std::optional<Number> readNumber(const QString& time) {
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d+)(?:\.(\d+))?(?:[eE]([+-]?\d+))?$)"));
    const QRegularExpressionMatch match = form.match(time);
    if (!match.hasMatch())
        return std::nullopt;
    Number read{match.captured(1) + match.captured(2), match.captured(1).size()};
    if (match.hasCaptured(3)) {
        bool ok = false;
        const int exponent = match.captured(3).toInt(&ok);
        if (!ok || std::abs(exponent) > 64)
            return std::nullopt;
        read.point += exponent;
        if (read.point < 1) {
            read.digits.prepend(QString(1 - read.point, QLatin1Char('0')));
            read.point = 1;
        }
        if (read.point > read.digits.size())
            read.digits.append(QString(read.point - read.digits.size(), QLatin1Char('0')));
    }
    return read;
}

// The units a number of the server's clock counts in a second, told by
// its size: a time since 1970 in seconds stays below 10^11 (the year 5138),
// one in milliseconds between 10^11 (1973) and 10^14, in microseconds
// between 10^14 and 10^17, in nanoseconds from 10^17 on. A small count
// (a position that is no time) is taken as seconds.
qint64 unitsPerSecond(qint64 whole) {
    if (whole < 100'000'000'000LL)
        return 1;
    if (whole < 100'000'000'000'000LL)
        return 1'000;
    if (whole < 100'000'000'000'000'000LL)
        return 1'000'000;
    return 1'000'000'000;
}

} // namespace

std::optional<QString> earlier(const QString& time, std::chrono::seconds by) {
    if (std::optional<IsoTime> iso = readIso(time)) {
        iso->at = iso->at.addSecs(-by.count());
        return iso->written();
    }
    if (std::optional<Number> number = readNumber(time)) {
        bool read = false;
        const qint64 whole = number->digits.left(number->point).toLongLong(&read);
        if (!read)
            return std::nullopt;
        const qint64 perSecond = unitsPerSecond(whole);
        if (by.count() > std::numeric_limits<qint64>::max() / perSecond)
            return std::nullopt;
        const QString units = QString::number(std::max<qint64>(0, whole - by.count() * perSecond));
        number->digits = units + number->digits.mid(number->point);
        number->point = units.size();
        return number->written();
    }
    return std::nullopt;
}

std::optional<QString> oneTickBefore(const QString& time) {
    if (std::optional<IsoTime> iso = readIso(time)) {
        if (iso->fraction.isEmpty() || countDown(iso->fraction))
            iso->at = iso->at.addSecs(iso->seconds ? -1 : -60);
        return iso->written();
    }
    if (std::optional<Number> number = readNumber(time)) {
        if (countDown(number->digits))
            return std::nullopt;
        return number->written();
    }
    return std::nullopt;
}

std::optional<QDateTime> instantOf(const QString& time) {
    const auto milliseconds = [](const QString& fraction) {
        return fraction.leftJustified(3, QLatin1Char('0')).left(3).toInt();
    };
    if (const std::optional<IsoTime> iso = readIso(time)) {
        QDateTime at = iso->at.addMSecs(milliseconds(iso->fraction));
        const QString zone = iso->zone.trimmed();
        if (zone.size() > 1) {
            const QString digits = zone.mid(1).remove(QLatin1Char(':'));
            const int minutes = digits.left(2).toInt() * 60 + digits.mid(2).toInt();
            at = at.addSecs((zone.front() == QLatin1Char('-') ? 60 : -60) * minutes);
        }
        return at;
    }
    if (const std::optional<Number> number = readNumber(time)) {
        bool read = false;
        const qint64 seconds = number->digits.left(number->point).toLongLong(&read);
        if (!read || seconds > std::numeric_limits<qint64>::max() / 1000 - 1)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(
            seconds * 1000 + milliseconds(number->digits.mid(number->point)), QTimeZone::utc());
    }
    const QDateTime mail = QDateTime::fromString(time, Qt::RFC2822Date);
    if (mail.isValid())
        return mail.toUTC();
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
