/*
 * Turns column descriptions into SQLite text and holds the helpers that the table templates share
 * whatever their row type. Defaults, types and constraints meet in definitionSql(), whose results
 * createTableSql() joins into one statement. The db_detail functions take a FieldValue, the
 * generic form a typed column gives, and derive text, JSON, equality and hash from it by the kind
 * of value held.
 */
#include "core/db/table.h"

#include <QHashFunctions>

// Quotes are doubled as SQL requires: O'Neil becomes 'O''Neil'.
QString defaultLiteral(const QString& text) {
    QString escaped = text;
    escaped.replace('\'', QStringLiteral("''"));
    return '\'' + escaped + '\'';
}
QString defaultLiteral(const char* text) {
    return defaultLiteral(QString::fromUtf8(text));
}
QString defaultLiteral(double value) {
    return QString::fromLatin1(formatJsonReal(value));
}
QString defaultLiteral(qint64 value) {
    return QString::number(value);
}
QString defaultLiteral(int value) {
    return QString::number(value);
}
QString defaultLiteral(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// SQLite takes an expression as a default only in parentheses. strftime() returns text, so the
// cast is what yields the integer a DateTime column stores.
ColumnDefault defaultNow() {
    return {QStringLiteral("(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))")};
}

QString camelCaseOf(const QString& snakeCase) {
    QString result;
    result.reserve(snakeCase.size());
    bool upper = false;
    for (const QChar c : snakeCase) {
        // An underscore is dropped and only marks the next character for upper case: selling_price
        // gives sellingPrice, and two underscores in a row act as one.
        if (c == '_') {
            upper = true;
            continue;
        }
        result.append(upper ? c.toUpper() : c);
        upper = false;
    }
    return result;
}

static QString sqlTypeOf(ColumnType type) {
    switch (type) {
    case ColumnType::Text:
        return QStringLiteral("TEXT");
    case ColumnType::Real:
        return QStringLiteral("REAL");
    case ColumnType::Integer:
    case ColumnType::Boolean:
    case ColumnType::DateTime:
        return QStringLiteral("INTEGER");
    }
    return {};
}

QString ColumnInfo::constraintSql() const {
    // SQLite allows AUTOINCREMENT only within the column's own PRIMARY KEY clause, so this key is
    // declared here and not at the end of the table.
    if (autoIncrement)
        return QStringLiteral("PRIMARY KEY AUTOINCREMENT");
    // A CHECK that evaluates to NULL passes in SQLite, so a nullable Boolean column still accepts
    // NULL.
    if (type == ColumnType::Boolean)
        return QStringLiteral("CHECK (\"%1\" IN (0, 1))").arg(sqlName);
    return {};
}

// A Boolean column "active" with default true gives "active" INTEGER NOT NULL DEFAULT 1 CHECK
// ("active" IN (0, 1)).
QString ColumnInfo::definitionSql() const {
    QString sql = '"' + sqlName + "\" " + sqlTypeOf(type) + (nullable ? " NULL" : " NOT NULL");
    if (defaultSql)
        sql += " DEFAULT " + *defaultSql;
    const QString constraint = constraintSql();
    if (!constraint.isEmpty())
        sql += ' ' + constraint;
    return sql;
}

// The match is exact, including case; an unknown name gives nullptr, which the caller must test
// for.
const ColumnInfo* TableInfo::column(const QString& sqlName) const {
    for (const ColumnInfo* info : m_columnInfos)
        if (info->sqlName == sqlName)
            return info;
    return nullptr;
}

QString TableInfo::createTableSql() const {
    QStringList definitions;
    for (const ColumnInfo* info : m_columnInfos)
        definitions.append(info->definitionSql());
    // hasRowid() is false when the first column already carries its own PRIMARY KEY, and a table
    // may have only one. Otherwise the first column listed becomes the key, so reordering the list
    // changes it.
    if (hasRowid())
        definitions.append(QStringLiteral("PRIMARY KEY (\"%1\")").arg(primaryKey().sqlName));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2)")
        .arg(m_name, definitions.join(QStringLiteral(", ")));
}

// The plain list comes ready from setColumns(); a prefixed one is built on each call.
QString TableInfo::selectList(const QString& prefix) const {
    return prefix.isEmpty() ? m_plainSelectList : buildSelectList(prefix);
}

QString TableInfo::buildSelectList(const QString& prefix) const {
    QStringList parts;
    for (const ColumnInfo* info : m_columnInfos) {
        // Joined tables often share names such as "id". The alias "p.id" keeps them apart and is
        // the label Table::map() looks up for the prefix p, so both must change together.
        if (prefix.isEmpty())
            parts.append('"' + info->sqlName + '"');
        else
            parts.append(QStringLiteral("%1.\"%2\" AS \"%1.%2\"").arg(prefix, info->sqlName));
    }
    return parts.join(QStringLiteral(", "));
}

namespace db_detail {

void throwNullInNonNullable(const ColumnInfo& info) {
    throw DatabaseException(QStringLiteral("Null value in the non-nullable column %1.%2")
                                .arg(info.tableName, info.sqlName));
}

// tableName stays empty until the Table constructor sets it; the col() overloads add the default
// or the autoincrement flag.
ColumnInfo makeColumnInfo(const char* sqlName, ColumnType type, bool nullable) {
    ColumnInfo info;
    info.sqlName = QString::fromLatin1(sqlName);
    info.fieldName = camelCaseOf(info.sqlName);
    info.type = type;
    info.nullable = nullable;
    return info;
}

QString fieldText(const FieldValue& value) {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return QStringLiteral("null");
            else if constexpr (std::is_same_v<T, QString>)
                return v;
            else if constexpr (std::is_same_v<T, qint64>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, double>)
                return QString::fromLatin1(formatJsonReal(v));
            else if constexpr (std::is_same_v<T, bool>)
                return v ? QStringLiteral("true") : QStringLiteral("false");
            else
                return v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        },
        value);
}

// Date-times leave as milliseconds since the epoch, while the database holds seconds: a stored
// 1700000000 becomes 1700000000000.
JsonValue fieldJson(const FieldValue& value) {
    return std::visit(
        [](const auto& v) -> JsonValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return nullptr;
            else if constexpr (std::is_same_v<T, QDateTime>)
                return qint64(v.toMSecsSinceEpoch());
            else
                return v;
        },
        value);
}

bool fieldsEqual(const FieldValue& a, const FieldValue& b) {
    // Values of different kinds are unequal even when they look alike, such as integer 1 and real
    // 1.0, or NULL and an empty text.
    if (a.index() != b.index())
        return false;
    // Reals compare by numeric value (0.0 == -0.0) and date-times by instant,
    // which is what the variant's own comparison does.
    return a == b;
}

// Must agree with fieldsEqual(): equal values need equal hashes. Date-times are therefore hashed
// by instant, so one moment expressed in two time zones hashes the same.
size_t fieldHash(const FieldValue& value, size_t seed) {
    return std::visit(
        [seed](const auto& v) -> size_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return qHashMulti(seed, 0);
            else if constexpr (std::is_same_v<T, double>)
                return qHashMulti(seed, v == 0.0 ? 0.0 : v); // -0.0 hashes as 0.0
            else if constexpr (std::is_same_v<T, QDateTime>)
                return qHashMulti(seed, v.toMSecsSinceEpoch());
            else
                return qHashMulti(seed, v);
        },
        value);
}

QString invalidDataMessage(const QString& companionText,
                           const QList<QPair<QString, QString>>& failures) {
    QString message = QStringLiteral("Sorry, ") + companionText +
                      QStringLiteral(" cannot be used for that because: \n");
    // Gives one bulleted line per failure, in the order validateIntegrity() found them, which is
    // column order.
    for (const auto& [field, reason] : failures)
        message += QStringLiteral("• ") + field + QStringLiteral(": ") + reason + '\n';
    return message;
}

} // namespace db_detail
