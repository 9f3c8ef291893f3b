#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <stdexcept>
#include <variant>

// A value as SQLite stores it: NULL, a 64-bit integer, a real or a text.
using SqlValue = std::variant<std::monostate, qint64, double, QString>;
using SqlArgs = QList<SqlValue>;

inline bool isNull(const SqlValue& value) {
    return std::holds_alternative<std::monostate>(value);
}

// How the column value types are stored: booleans as 1 or 0, date-times as
// whole Unix seconds (the fraction of a second is dropped).
inline SqlValue toSql(const QString& v) {
    return v;
}
inline SqlValue toSql(qint64 v) {
    return v;
}
inline SqlValue toSql(int v) {
    return qint64(v);
}
inline SqlValue toSql(double v) {
    return v;
}
inline SqlValue toSql(bool v) {
    return qint64(v ? 1 : 0);
}
inline SqlValue toSql(const char* v) {
    return QString::fromUtf8(v);
}
inline SqlValue toSql(const QDateTime& v) {
    if (!v.isValid())
        return std::monostate{};
    return qint64(v.toSecsSinceEpoch());
}
template <class T> SqlValue toSql(const std::optional<T>& v) {
    return v ? toSql(*v) : SqlValue{};
}

// Conversions used by the row mapper; a NULL must be handled by the caller.
QString sqlToText(const SqlValue& v);
qint64 sqlToInteger(const SqlValue& v);
double sqlToReal(const SqlValue& v);
bool sqlToBool(const SqlValue& v);          // 0 is false, any other value true
QDateTime sqlToDateTime(const SqlValue& v); // local date-time, whole seconds

// An error of SQLite or of the database engine (open failure, constraint,
// closed database). `code` is SQLite's extended result code when known.
class DatabaseException : public std::runtime_error {
public:
    explicit DatabaseException(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString())
        , code(code) {}
    int code;
};

// A change set refused by a table's integrity check, before any SQL ran.
class InvalidDataException : public std::runtime_error {
public:
    explicit InvalidDataException(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};
