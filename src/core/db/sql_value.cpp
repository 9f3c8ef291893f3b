/*
 * Reads a stored value back as a C++ type, converting between integer, real and text when the
 * kinds differ. NULL falls through to an empty or zero result, so a caller that must tell them
 * apart tests isNull() first.
 */
#include "core/db/sql_value.h"

#include <cmath>

QString sqlToText(const SqlValue& v) {
    if (auto s = std::get_if<QString>(&v))
        return *s;
    if (auto i = std::get_if<qint64>(&v))
        return QString::number(*i);
    if (auto d = std::get_if<double>(&v))
        return QString::number(*d, 'g', QLocale::FloatingPointShortest);
    return {};
}

qint64 sqlToInteger(const SqlValue& v) {
    if (auto i = std::get_if<qint64>(&v))
        return *i;
    // NaN and the infinities have no integer form and give 0; 2.9 is cut to 2.
    if (auto d = std::get_if<double>(&v))
        return std::isfinite(*d) ? static_cast<qint64>(*d) : 0;
    // Text that is not a whole number, such as "abc" or "1.5", gives 0.
    if (auto s = std::get_if<QString>(&v))
        return s->toLongLong();
    return 0;
}

double sqlToReal(const SqlValue& v) {
    if (auto d = std::get_if<double>(&v))
        return *d;
    if (auto i = std::get_if<qint64>(&v))
        return static_cast<double>(*i);
    if (auto s = std::get_if<QString>(&v))
        return s->toDouble();
    return 0.0;
}

bool sqlToBool(const SqlValue& v) {
    if (auto i = std::get_if<qint64>(&v))
        return *i != 0;
    if (auto d = std::get_if<double>(&v))
        return *d != 0.0;
    if (auto s = std::get_if<QString>(&v))
        return s->toLongLong() != 0;
    return false;
}

// NULL would read as 0 seconds, the start of 1970 in UTC, and not as an invalid date-time.
QDateTime sqlToDateTime(const SqlValue& v) {
    return QDateTime::fromSecsSinceEpoch(sqlToInteger(v));
}
