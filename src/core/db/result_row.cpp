/*
 * Reads one cell of a row by its column label, as an optional of the wanted type. The getters go
 * through value(), so an unknown label throws, while nullopt means the column exists and holds
 * NULL.
 */
#include "core/db/result_row.h"

const SqlValue& ResultRow::value(const QString& label) const {
    const int index = indexOf(label);
    if (index < 0)
        throw DatabaseException(
            QStringLiteral("No column labelled \"%1\" in the result").arg(label));
    // The reference points into m_values and lives no longer than the row.
    return m_values[index];
}

std::optional<QString> ResultRow::textOrNull(const QString& label) const {
    const SqlValue& v = value(label);
    return ::isNull(v) ? std::nullopt : std::optional(sqlToText(v));
}

std::optional<qint64> ResultRow::integerOrNull(const QString& label) const {
    const SqlValue& v = value(label);
    return ::isNull(v) ? std::nullopt : std::optional(sqlToInteger(v));
}

std::optional<double> ResultRow::realOrNull(const QString& label) const {
    const SqlValue& v = value(label);
    return ::isNull(v) ? std::nullopt : std::optional(sqlToReal(v));
}

std::optional<QDateTime> ResultRow::dateTimeOrNull(const QString& label) const {
    const SqlValue& v = value(label);
    return ::isNull(v) ? std::nullopt : std::optional(sqlToDateTime(v));
}
