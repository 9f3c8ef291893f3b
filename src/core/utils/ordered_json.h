#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

// JSON that keeps object members in the order they were written or received.
// QJsonObject sorts its keys; payloads, the JSON form of rows and some server
// answers (the first member of `errors`, change feeds) need the order kept.
//
// Numbers keep their kind: "3" parses as an integer and "3.0" as a real, and a
// real is written in its shortest exact form with ".0" when it is whole.

class JsonValue;

// An object whose members keep their order. Keys are unique: setting a key
// that is present replaces its value in place (so when a text names a key
// twice, the member stays at its first place with the last value). From a
// few members on, an index finds a key's place, so lookups and inserts take
// constant time whatever the size of the object.
class JsonObject {
public:
    using Member = std::pair<QString, JsonValue>;

    JsonObject() = default;
    JsonObject(std::initializer_list<Member> members);

    void insert(QString key, JsonValue value);
    void reserve(qsizetype size);
    bool contains(const QString& key) const;
    // The member's value, or null when absent.
    JsonValue value(const QString& key) const;
    JsonValue operator[](const QString& key) const;
    bool remove(const QString& key);

    qsizetype size() const { return m_members.size(); }
    bool isEmpty() const { return m_members.isEmpty(); }
    QStringList keys() const;
    const QList<Member>& members() const { return m_members; }
    auto begin() const { return m_members.begin(); }
    auto end() const { return m_members.end(); }

    bool operator==(const JsonObject& other) const;

private:
    // Objects smaller than this are searched member by member.
    static constexpr qsizetype kIndexFrom = 16;

    static quint32 hashKey(QStringView key);
    qsizetype indexOf(const QString& key) const;
    // Sizes the index for `size` members and fills it from m_members.
    void rebuildIndex(qsizetype size);
    void placeInIndex(quint32 hash, qsizetype place);

    QList<Member> m_members;
    // From kIndexFrom members on, an open-addressed table (a power of two,
    // at most half full) of every member: a slot holds the key's hash in its
    // high half and the member's place + 1 in its low half, 0 when empty.
    QList<quint64> m_index;
};

using JsonArray = QList<JsonValue>;

class JsonValue {
public:
    enum class Type { Null, Bool, Integer, Real, String, Array, Object };

    JsonValue() = default; // null
    JsonValue(std::nullptr_t) {}
    JsonValue(bool b)
        : m_value(b) {}
    JsonValue(int i)
        : m_value(qint64(i)) {}
    JsonValue(qint64 i)
        : m_value(i) {}
    JsonValue(double d)
        : m_value(d) {}
    JsonValue(const char* s)
        : m_value(QString::fromUtf8(s)) {}
    JsonValue(const QString& s)
        : m_value(s) {}
    JsonValue(JsonArray a);
    JsonValue(JsonObject o);

    Type type() const;
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isObject() const { return type() == Type::Object; }

    bool toBool(bool fallback = false) const;
    // Integers as they are; reals truncated toward zero when they fit.
    qint64 toInteger(qint64 fallback = 0) const;
    double toDouble(double fallback = 0.0) const;
    QString toString(const QString& fallback = {}) const;
    JsonArray toArray() const;
    JsonObject toObject() const;

    // Member access on an object; null for anything else or a missing key.
    JsonValue operator[](const QString& key) const;

    // Compact UTF-8 text.
    QByteArray serialize() const;
    // Conversion to and from Qt's JSON types (Qt's objects lose the order).
    QJsonValue toQJson() const;
    static JsonValue fromQJson(const QJsonValue& value);

    bool operator==(const JsonValue& other) const;

private:
    using Storage =
        std::variant<std::monostate, bool, qint64, double, QString,
                     std::shared_ptr<const JsonArray>, std::shared_ptr<const JsonObject>>;
    Storage m_value;
};

class JsonParseError : public std::runtime_error {
public:
    JsonParseError(const std::string& what, qsizetype offset)
        : std::runtime_error(what)
        , offset(offset) {}
    qsizetype offset;
};

// Parses a complete JSON text (RFC 8259); throws JsonParseError. Time and
// memory are linear in the text; containers nest at most 512 levels deep.
// Texts keep every character, U+FEFF included; a byte order mark is skipped
// only at the very start of the text. Bytes that are not valid UTF-8 and
// `\u` escapes naming a lone surrogate each read as U+FFFD. A `\u` escape
// takes exactly four hex digits.
// A text value as it is; any other value as compact JSON ("17", "true", "null").
QString jsonText(const JsonValue& value);

JsonValue parseJson(const QByteArray& text);
// Parses, or returns nothing for text that is not JSON.
std::optional<JsonValue> tryParseJson(const QByteArray& text);

// A real in its shortest exact form, with ".0" when whole ("12.0", "2.5", "0.1").
QByteArray formatJsonReal(double value);
