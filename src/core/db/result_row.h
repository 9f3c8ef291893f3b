#pragma once

#include "core/db/sql_value.h"

#include <QHash>

#include <memory>
#include <optional>

// One row of a custom select, read by column label.
class ResultRow {
public:
    using Labels = std::shared_ptr<const QHash<QString, int>>;

    ResultRow() = default;
    ResultRow(Labels labels, QList<SqlValue> values)
        : m_labels(std::move(labels))
        , m_values(std::move(values)) {}

    bool has(const QString& label) const { return m_labels && m_labels->contains(label); }
    // The value under a label; an unknown label is an error.
    const SqlValue& value(const QString& label) const;
    bool isNull(const QString& label) const { return ::isNull(value(label)); }

    // Typed getters; the plain forms read NULL as an empty or zero value.
    QString text(const QString& label) const { return sqlToText(value(label)); }
    qint64 integer(const QString& label) const { return sqlToInteger(value(label)); }
    double real(const QString& label) const { return sqlToReal(value(label)); }
    bool boolean(const QString& label) const { return sqlToBool(value(label)); }
    QDateTime dateTime(const QString& label) const { return sqlToDateTime(value(label)); }

    std::optional<QString> textOrNull(const QString& label) const;
    std::optional<qint64> integerOrNull(const QString& label) const;
    std::optional<double> realOrNull(const QString& label) const;
    std::optional<QDateTime> dateTimeOrNull(const QString& label) const;

    const QList<SqlValue>& values() const { return m_values; }
    int indexOf(const QString& label) const { return m_labels ? m_labels->value(label, -1) : -1; }

private:
    Labels m_labels;
    QList<SqlValue> m_values;
};
