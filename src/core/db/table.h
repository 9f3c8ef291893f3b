#pragma once

// The table machinery: one declarative column list per table gives the CREATE
// TABLE text, the row mapper, the change set's column map and its integrity
// check, and the JSON and text forms, equality and hash of rows.
//
// A table is declared as a row struct, a change-set struct and a list of
// columns, each binding a SQL name to a row member and a change-set member:
//
//     col("selling_price", &Product::sellingPrice, &ProductsCompanion::sellingPrice)
//     col("active", &Product::active, &ProductsCompanion::active, withDefault(true))
//
// The value type follows from the member's C++ type (QString text, qint64
// integer, double real, bool boolean, QDateTime date-time); a std::optional
// member makes the column nullable.

#include "core/db/result_row.h"
#include "core/db/sql_value.h"
#include "core/db/statement_binder.h"
#include "core/db/value.h"
#include "core/utils/ordered_json.h"

#include <QStringList>

#include <memory>
#include <vector>

enum class ColumnType { Text, Integer, Real, Boolean, DateTime };

// The SQL form of a column default: a literal or "(expression)".
struct ColumnDefault {
    QString sql;
};
struct AutoIncrement {};

QString defaultLiteral(const QString& text);
QString defaultLiteral(const char* text);
QString defaultLiteral(double value);
QString defaultLiteral(qint64 value);
QString defaultLiteral(int value);
QString defaultLiteral(bool value);

template <class T> ColumnDefault withDefault(T value) {
    return {defaultLiteral(value)};
}
// The time of the insert, in whole Unix seconds.
ColumnDefault defaultNow();

// What a column is, independent of the row type.
struct ColumnInfo {
    QString sqlName;
    QString fieldName; // lower camel case form of the SQL name
    QString tableName;
    ColumnType type = ColumnType::Text;
    bool nullable = false;
    std::optional<QString> defaultSql;
    bool autoIncrement = false;

    bool required() const { return !nullable && !defaultSql && !autoIncrement; }
    QString constraintSql() const;
    // `"name" TYPE NULL|NOT NULL [DEFAULT x] [constraint]`
    QString definitionSql() const;
};

QString camelCaseOf(const QString& snakeCase);

// A field's value in a generic form, for the JSON and text forms, equality and hash.
using FieldValue = std::variant<std::monostate, QString, qint64, double, bool, QDateTime>;

template <class Row, class Companion> class ColumnDef {
public:
    explicit ColumnDef(ColumnInfo info)
        : m_info(std::move(info)) {}
    virtual ~ColumnDef() = default;
    const ColumnInfo& info() const { return m_info; }

    virtual void assign(Row& row, const SqlValue& value) const = 0;
    virtual bool isPresent(const Companion& companion) const = 0;
    virtual bool isPresentNull(const Companion& companion) const = 0;
    virtual SqlValue sqlValue(const Companion& companion) const = 0;
    // Binds the change set's value (or NULL) to variable `index`.
    virtual void bind(StatementBinder& binder, int index, const Companion& companion) const = 0;
    virtual FieldValue field(const Row& row) const = 0;
    virtual FieldValue companionField(const Companion& companion) const = 0;

protected:
    ColumnInfo m_info;
};

namespace db_detail {

template <class T> struct FieldTraits {
    using Base = T;
    static constexpr bool nullable = false;
};
template <class T> struct FieldTraits<std::optional<T>> {
    using Base = T;
    static constexpr bool nullable = true;
};

template <class T> constexpr ColumnType columnTypeOf();
template <> constexpr ColumnType columnTypeOf<QString>() {
    return ColumnType::Text;
}
template <> constexpr ColumnType columnTypeOf<qint64>() {
    return ColumnType::Integer;
}
template <> constexpr ColumnType columnTypeOf<double>() {
    return ColumnType::Real;
}
template <> constexpr ColumnType columnTypeOf<bool>() {
    return ColumnType::Boolean;
}
template <> constexpr ColumnType columnTypeOf<QDateTime>() {
    return ColumnType::DateTime;
}

template <class T> T fromSql(const SqlValue& v);
template <> inline QString fromSql<QString>(const SqlValue& v) {
    return sqlToText(v);
}
template <> inline qint64 fromSql<qint64>(const SqlValue& v) {
    return sqlToInteger(v);
}
template <> inline double fromSql<double>(const SqlValue& v) {
    return sqlToReal(v);
}
template <> inline bool fromSql<bool>(const SqlValue& v) {
    return sqlToBool(v);
}
template <> inline QDateTime fromSql<QDateTime>(const SqlValue& v) {
    return sqlToDateTime(v);
}

[[noreturn]] void throwNullInNonNullable(const ColumnInfo& info);

template <class Row, class Companion, class Field>
class TypedColumn final : public ColumnDef<Row, Companion> {
    using Base = typename FieldTraits<Field>::Base;

public:
    TypedColumn(ColumnInfo info, Field Row::*rowMember, Value<Base> Companion::*companionMember)
        : ColumnDef<Row, Companion>(std::move(info))
        , m_row(rowMember)
        , m_companion(companionMember) {}

    void assign(Row& row, const SqlValue& value) const override {
        if (isNull(value)) {
            if constexpr (FieldTraits<Field>::nullable)
                row.*m_row = std::nullopt;
            else
                throwNullInNonNullable(this->m_info);
            return;
        }
        row.*m_row = fromSql<Base>(value);
    }
    bool isPresent(const Companion& c) const override { return (c.*m_companion).present(); }
    bool isPresentNull(const Companion& c) const override {
        const auto& v = c.*m_companion;
        return v.present() && !v.hasValue();
    }
    SqlValue sqlValue(const Companion& c) const override {
        const auto& v = c.*m_companion;
        return v.hasValue() ? toSql(v.value()) : SqlValue{};
    }
    void bind(StatementBinder& binder, int index, const Companion& c) const override {
        const auto& v = c.*m_companion;
        if (v.hasValue())
            binder.bind(index, v.value());
        else
            binder.bindNull(index);
    }
    FieldValue field(const Row& row) const override {
        if constexpr (FieldTraits<Field>::nullable) {
            const auto& v = row.*m_row;
            return v ? FieldValue(*v) : FieldValue{};
        } else {
            return FieldValue(row.*m_row);
        }
    }
    FieldValue companionField(const Companion& c) const override {
        const auto& v = c.*m_companion;
        return v.hasValue() ? FieldValue(v.value()) : FieldValue{};
    }

private:
    Field Row::*m_row;
    Value<Base> Companion::*m_companion;
};

ColumnInfo makeColumnInfo(const char* sqlName, ColumnType type, bool nullable);
QString fieldText(const FieldValue& value);
JsonValue fieldJson(const FieldValue& value);
bool fieldsEqual(const FieldValue& a, const FieldValue& b);
size_t fieldHash(const FieldValue& value, size_t seed);
QString invalidDataMessage(const QString& companionText,
                           const QList<QPair<QString, QString>>& failures);

} // namespace db_detail

template <class Row, class Companion>
using ColumnPtr = std::shared_ptr<const ColumnDef<Row, Companion>>;

template <class Row, class Companion, class Field>
ColumnPtr<Row, Companion>
col(const char* sqlName, Field Row::*rowMember,
    Value<typename db_detail::FieldTraits<Field>::Base> Companion::*companionMember) {
    using Traits = db_detail::FieldTraits<Field>;
    ColumnInfo info = db_detail::makeColumnInfo(
        sqlName, db_detail::columnTypeOf<typename Traits::Base>(), Traits::nullable);
    return std::make_shared<db_detail::TypedColumn<Row, Companion, Field>>(
        std::move(info), rowMember, companionMember);
}

template <class Row, class Companion, class Field>
ColumnPtr<Row, Companion>
col(const char* sqlName, Field Row::*rowMember,
    Value<typename db_detail::FieldTraits<Field>::Base> Companion::*companionMember,
    ColumnDefault def) {
    using Traits = db_detail::FieldTraits<Field>;
    ColumnInfo info = db_detail::makeColumnInfo(
        sqlName, db_detail::columnTypeOf<typename Traits::Base>(), Traits::nullable);
    info.defaultSql = def.sql;
    return std::make_shared<db_detail::TypedColumn<Row, Companion, Field>>(
        std::move(info), rowMember, companionMember);
}

// The integer key of sync_queue, sync_archive and unit_conversions.
template <class Row, class Companion>
ColumnPtr<Row, Companion> col(const char* sqlName, qint64 Row::*rowMember,
                              Value<qint64> Companion::*companionMember, AutoIncrement) {
    ColumnInfo info = db_detail::makeColumnInfo(sqlName, ColumnType::Integer, false);
    info.autoIncrement = true;
    return std::make_shared<db_detail::TypedColumn<Row, Companion, qint64>>(
        std::move(info), rowMember, companionMember);
}

// What every table offers without knowing its row type: its name, columns and SQL.
class TableInfo {
public:
    virtual ~TableInfo() = default;

    const QString& actualTableName() const { return m_name; }
    const QList<const ColumnInfo*>& columns() const { return m_columnInfos; }
    const ColumnInfo* column(const QString& sqlName) const;
    const ColumnInfo& primaryKey() const { return *m_columnInfos.front(); }
    bool hasRowid() const { return !m_columnInfos.front()->autoIncrement; }

    // CREATE TABLE IF NOT EXISTS "name" (...)
    QString createTableSql() const;
    // The column list of a select: `"id", "name"`, or with a table prefix
    // `p."id" AS "p.id", p."name" AS "p.name"` for joins.
    QString selectList(const QString& prefix = {}) const;

protected:
    void setColumns(QString name, QList<const ColumnInfo*> infos) {
        m_name = std::move(name);
        m_columnInfos = std::move(infos);
        m_plainSelectList = buildSelectList({});
    }

private:
    QString buildSelectList(const QString& prefix) const;

    QString m_name;
    QList<const ColumnInfo*> m_columnInfos;
    // The list without prefix, built once: every typed select names it.
    QString m_plainSelectList;
};

template <class RowT, class CompanionT> class Table : public TableInfo {
public:
    using Row = RowT;
    using Companion = CompanionT;
    using Column = ColumnPtr<Row, Companion>;

    Table(const char* sqlName, const char* rowClassName, const char* companionClassName,
          std::vector<Column> columns, Value<qint64> Companion::*rowid = nullptr)
        : m_rowClass(QString::fromLatin1(rowClassName))
        , m_companionClass(QString::fromLatin1(companionClassName))
        , m_defs(std::move(columns))
        , m_rowid(rowid) {
        QList<const ColumnInfo*> infos;
        for (auto& def : m_defs) {
            const_cast<ColumnInfo&>(def->info()).tableName = QString::fromLatin1(sqlName);
            infos.append(&def->info());
        }
        setColumns(QString::fromLatin1(sqlName), std::move(infos));
    }

    const std::vector<Column>& columnDefs() const { return m_defs; }

    // Builds a row from values in column order (a plain select of selectList()).
    Row mapValues(const SqlValue* values) const {
        Row row;
        for (size_t i = 0; i < m_defs.size(); ++i)
            m_defs[i]->assign(row, values[i]);
        return row;
    }

    // The row mapper: reads each column under its label (prefix + "." + name).
    Row map(const ResultRow& result, const QString& prefix = {}) const {
        Row row;
        for (const auto& def : m_defs)
            def->assign(row, result.value(label(def->info(), prefix)));
        return row;
    }

    // For the right side of a left join: no row when its key is NULL.
    std::optional<Row> mapOrNull(const ResultRow& result, const QString& prefix = {}) const {
        if (result.isNull(label(primaryKey(), prefix)))
            return std::nullopt;
        return map(result, prefix);
    }

    // Throws InvalidDataException, before any SQL runs, when the change set
    // cannot be written.
    void validateIntegrity(const Companion& c, bool isInserting = false) const {
        QList<QPair<QString, QString>> failures;
        for (const auto& def : m_defs) {
            const ColumnInfo& info = def->info();
            if (def->isPresent(c)) {
                if (def->isPresentNull(c) && !info.nullable)
                    failures.append(
                        {info.fieldName,
                         QStringLiteral("This column is not nullable and doesn't have a "
                                        "default value. Null fields thus can't be inserted.")});
            } else if (isInserting && info.required()) {
                failures.append(
                    {info.fieldName, QStringLiteral("This value was required, but isn't present")});
            }
        }
        if (!failures.isEmpty())
            throw InvalidDataException(db_detail::invalidDataMessage(toString(c), failures));
    }

    // The present values by SQL column name, in column order, `rowid` last.
    QList<QPair<QString, SqlValue>> toColumns(const Companion& c) const {
        QList<QPair<QString, SqlValue>> result;
        for (const auto& def : m_defs)
            if (def->isPresent(c))
                result.append({def->info().sqlName, def->sqlValue(c)});
        if (m_rowid && (c.*m_rowid).present())
            result.append({QStringLiteral("rowid"), toSql((c.*m_rowid).optional())});
        return result;
    }

    // One bit per present column (bit 63: rowid); keys the statement cache.
    quint64 presentMask(const Companion& c) const {
        quint64 mask = 0;
        for (size_t i = 0; i < m_defs.size(); ++i)
            if (m_defs[i]->isPresent(c))
                mask |= quint64(1) << i;
        if (m_rowid && (c.*m_rowid).present())
            mask |= quint64(1) << 63;
        return mask;
    }

    // Binds the columns of `mask` (a presentMask()), in column order and
    // `rowid` last, to variables 1, 2, ...; returns the number bound.
    int bindPresent(StatementBinder& binder, const Companion& c, quint64 mask) const {
        int index = 0;
        for (size_t i = 0; i < m_defs.size(); ++i)
            if (mask & (quint64(1) << i))
                m_defs[i]->bind(binder, ++index, c);
        if (mask & (quint64(1) << 63)) {
            const auto& rowid = c.*m_rowid;
            if (rowid.hasValue())
                binder.bind(++index, rowid.value());
            else
                binder.bindNull(++index);
        }
        return index;
    }

    QString toString(const Companion& c) const {
        QStringList parts;
        for (const auto& def : m_defs)
            parts.append(def->info().fieldName + QStringLiteral(": ") +
                         valueText(def->isPresent(c), def->companionField(c)));
        if (m_rowid) {
            const auto& rowid = c.*m_rowid;
            parts.append(QStringLiteral("rowid: ") +
                         valueText(rowid.present(),
                                   rowid.hasValue() ? FieldValue(rowid.value()) : FieldValue{}));
        }
        return m_companionClass + '(' + parts.join(QStringLiteral(", ")) + ')';
    }

    QString toString(const Row& row) const {
        QStringList parts;
        for (const auto& def : m_defs)
            parts.append(def->info().fieldName + QStringLiteral(": ") +
                         db_detail::fieldText(def->field(row)));
        return m_rowClass + '(' + parts.join(QStringLiteral(", ")) + ')';
    }

    JsonObject toJson(const Row& row) const {
        JsonObject json;
        for (const auto& def : m_defs)
            json.insert(def->info().fieldName, db_detail::fieldJson(def->field(row)));
        return json;
    }

    bool equal(const Row& a, const Row& b) const {
        for (const auto& def : m_defs)
            if (!db_detail::fieldsEqual(def->field(a), def->field(b)))
                return false;
        return true;
    }

    size_t hash(const Row& row, size_t seed = 0) const {
        for (const auto& def : m_defs)
            seed = db_detail::fieldHash(def->field(row), seed);
        return seed;
    }

private:
    static QString label(const ColumnInfo& info, const QString& prefix) {
        return prefix.isEmpty() ? info.sqlName : prefix + '.' + info.sqlName;
    }
    static QString valueText(bool present, const FieldValue& value) {
        if (!present)
            return QStringLiteral("Value.absent()");
        return QStringLiteral("Value(") + db_detail::fieldText(value) + ')';
    }

    QString m_rowClass;
    QString m_companionClass;
    std::vector<Column> m_defs;
    Value<qint64> Companion::*m_rowid;
};

// Base of every row struct: the JSON and text forms, equality and hash come
// from the row's table, `static const XTable& table()`.
template <class R> struct RowBase {
    JsonObject toJson() const { return R::table().toJson(static_cast<const R&>(*this)); }
    QString toString() const { return R::table().toString(static_cast<const R&>(*this)); }
    friend bool operator==(const R& a, const R& b) { return R::table().equal(a, b); }
    friend size_t qHash(const R& row, size_t seed = 0) { return R::table().hash(row, seed); }
};
