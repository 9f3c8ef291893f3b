#include "core/utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <limits>

JsonObject::JsonObject(std::initializer_list<Member> members) {
    for (const auto& [key, value] : members)
        insert(key, value);
}

void JsonObject::insert(const QString& key, JsonValue value) {
    for (auto& member : m_members) {
        if (member.first == key) {
            member.second = std::move(value);
            return;
        }
    }
    m_members.append({key, std::move(value)});
}

bool JsonObject::contains(const QString& key) const {
    for (const auto& member : m_members)
        if (member.first == key)
            return true;
    return false;
}

JsonValue JsonObject::value(const QString& key) const {
    for (const auto& member : m_members)
        if (member.first == key)
            return member.second;
    return {};
}

JsonValue JsonObject::operator[](const QString& key) const {
    return value(key);
}

bool JsonObject::remove(const QString& key) {
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (m_members[i].first == key) {
            m_members.removeAt(i);
            return true;
        }
    }
    return false;
}

QStringList JsonObject::keys() const {
    QStringList result;
    result.reserve(m_members.size());
    for (const auto& member : m_members)
        result.append(member.first);
    return result;
}

bool JsonObject::operator==(const JsonObject& other) const {
    return m_members == other.m_members;
}

JsonValue::JsonValue(JsonArray a)
    : m_value(std::make_shared<const JsonArray>(std::move(a))) {}
JsonValue::JsonValue(JsonObject o)
    : m_value(std::make_shared<const JsonObject>(std::move(o))) {}

JsonValue::Type JsonValue::type() const {
    return static_cast<Type>(m_value.index());
}

bool JsonValue::toBool(bool fallback) const {
    if (auto b = std::get_if<bool>(&m_value))
        return *b;
    return fallback;
}

qint64 JsonValue::toInteger(qint64 fallback) const {
    if (auto i = std::get_if<qint64>(&m_value))
        return *i;
    if (auto d = std::get_if<double>(&m_value)) {
        if (std::isfinite(*d) && std::abs(*d) < 9.2e18)
            return static_cast<qint64>(*d);
    }
    return fallback;
}

double JsonValue::toDouble(double fallback) const {
    if (auto d = std::get_if<double>(&m_value))
        return *d;
    if (auto i = std::get_if<qint64>(&m_value))
        return static_cast<double>(*i);
    return fallback;
}

QString JsonValue::toString(const QString& fallback) const {
    if (auto s = std::get_if<QString>(&m_value))
        return *s;
    return fallback;
}

JsonArray JsonValue::toArray() const {
    if (auto a = std::get_if<std::shared_ptr<const JsonArray>>(&m_value))
        return **a;
    return {};
}

JsonObject JsonValue::toObject() const {
    if (auto o = std::get_if<std::shared_ptr<const JsonObject>>(&m_value))
        return **o;
    return {};
}

JsonValue JsonValue::operator[](const QString& key) const {
    if (auto o = std::get_if<std::shared_ptr<const JsonObject>>(&m_value))
        return (*o)->value(key);
    return {};
}

bool JsonValue::operator==(const JsonValue& other) const {
    if (type() != other.type())
        return false;
    switch (type()) {
    case Type::Null:
        return true;
    case Type::Bool:
        return toBool() == other.toBool();
    case Type::Integer:
        return toInteger() == other.toInteger();
    case Type::Real:
        return toDouble() == other.toDouble();
    case Type::String:
        return toString() == other.toString();
    case Type::Array:
        return *std::get<std::shared_ptr<const JsonArray>>(m_value) ==
               *std::get<std::shared_ptr<const JsonArray>>(other.m_value);
    case Type::Object:
        return *std::get<std::shared_ptr<const JsonObject>>(m_value) ==
               *std::get<std::shared_ptr<const JsonObject>>(other.m_value);
    }
    return false;
}

// ---- writing ---------------------------------------------------------------

QByteArray formatJsonReal(double value) {
    if (!std::isfinite(value))
        return "null"; // JSON has no infinities or NaN
    QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains('.') && !text.contains('e'))
        text.append(".0");
    return text;
}

static void writeString(QByteArray& out, const QString& s) {
    out.append('"');
    const QByteArray utf8 = s.toUtf8();
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (u < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
                out.append(buffer);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

static void writeValue(QByteArray& out, const JsonValue& value) {
    switch (value.type()) {
    case JsonValue::Type::Null:
        out.append("null");
        break;
    case JsonValue::Type::Bool:
        out.append(value.toBool() ? "true" : "false");
        break;
    case JsonValue::Type::Integer:
        out.append(QByteArray::number(value.toInteger()));
        break;
    case JsonValue::Type::Real:
        out.append(formatJsonReal(value.toDouble()));
        break;
    case JsonValue::Type::String:
        writeString(out, value.toString());
        break;
    case JsonValue::Type::Array: {
        out.append('[');
        bool first = true;
        for (const auto& element : value.toArray()) {
            if (!first)
                out.append(',');
            first = false;
            writeValue(out, element);
        }
        out.append(']');
        break;
    }
    case JsonValue::Type::Object: {
        out.append('{');
        bool first = true;
        for (const auto& [key, member] : value.toObject()) {
            if (!first)
                out.append(',');
            first = false;
            writeString(out, key);
            out.append(':');
            writeValue(out, member);
        }
        out.append('}');
        break;
    }
    }
}

QByteArray JsonValue::serialize() const {
    QByteArray out;
    writeValue(out, *this);
    return out;
}

QJsonValue JsonValue::toQJson() const {
    switch (type()) {
    case Type::Null:
        return QJsonValue::Null;
    case Type::Bool:
        return toBool();
    case Type::Integer:
        return toInteger();
    case Type::Real:
        return toDouble();
    case Type::String:
        return toString();
    case Type::Array: {
        QJsonArray array;
        for (const auto& element : toArray())
            array.append(element.toQJson());
        return array;
    }
    case Type::Object: {
        QJsonObject object;
        for (const auto& [key, member] : toObject())
            object.insert(key, member.toQJson());
        return object;
    }
    }
    return {};
}

JsonValue JsonValue::fromQJson(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        const QVariant v = value.toVariant();
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return v.toLongLong();
        return value.toDouble();
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        JsonArray array;
        for (const auto& element : value.toArray())
            array.append(fromQJson(element));
        return array;
    }
    case QJsonValue::Object: {
        JsonObject object;
        const QJsonObject source = value.toObject();
        for (auto it = source.begin(); it != source.end(); ++it)
            object.insert(it.key(), fromQJson(it.value()));
        return object;
    }
    default:
        return {};
    }
}

// ---- reading ---------------------------------------------------------------

namespace {

class Parser {
public:
    explicit Parser(const QByteArray& text)
        : m_text(text) {}

    JsonValue parseDocument() {
        skipSpace();
        JsonValue value = parseValue(0);
        skipSpace();
        if (m_pos != m_text.size())
            fail("unexpected text after the JSON value");
        return value;
    }

private:
    static constexpr int kMaxDepth = 512;

    [[noreturn]] void fail(const char* what) const { throw JsonParseError(what, m_pos); }

    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }

    void skipSpace() {
        while (!atEnd()) {
            const char c = m_text[m_pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++m_pos;
        }
    }

    void expectWord(const char* word) {
        for (const char* p = word; *p; ++p) {
            if (peek() != *p)
                fail("invalid literal");
            ++m_pos;
        }
    }

    JsonValue parseValue(int depth) {
        if (depth > kMaxDepth)
            fail("nesting too deep");
        switch (peek()) {
        case '{':
            return parseObject(depth);
        case '[':
            return parseArray(depth);
        case '"':
            return parseString();
        case 't':
            expectWord("true");
            return true;
        case 'f':
            expectWord("false");
            return false;
        case 'n':
            expectWord("null");
            return nullptr;
        default:
            return parseNumber();
        }
    }

    JsonValue parseObject(int depth) {
        ++m_pos; // '{'
        JsonObject object;
        skipSpace();
        if (peek() == '}') {
            ++m_pos;
            return object;
        }
        for (;;) {
            skipSpace();
            if (peek() != '"')
                fail("expected a member name");
            QString key = parseString();
            skipSpace();
            if (peek() != ':')
                fail("expected ':'");
            ++m_pos;
            skipSpace();
            object.insert(key, parseValue(depth + 1));
            skipSpace();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == '}') {
                ++m_pos;
                return object;
            }
            fail("expected ',' or '}'");
        }
    }

    JsonValue parseArray(int depth) {
        ++m_pos; // '['
        JsonArray array;
        skipSpace();
        if (peek() == ']') {
            ++m_pos;
            return array;
        }
        for (;;) {
            skipSpace();
            array.append(parseValue(depth + 1));
            skipSpace();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == ']') {
                ++m_pos;
                return array;
            }
            fail("expected ',' or ']'");
        }
    }

    uint parseHex4() {
        if (m_pos + 4 > m_text.size())
            fail("short \\u escape");
        bool ok = false;
        const uint code = m_text.mid(m_pos, 4).toUInt(&ok, 16);
        if (!ok)
            fail("invalid \\u escape");
        m_pos += 4;
        return code;
    }

    QString parseString() {
        ++m_pos; // opening quote
        QByteArray utf8;
        for (;;) {
            if (atEnd())
                fail("unterminated string");
            const char c = m_text[m_pos++];
            if (c == '"')
                break;
            if (static_cast<unsigned char>(c) < 0x20)
                fail("control character in string");
            if (c != '\\') {
                utf8.append(c);
                continue;
            }
            if (atEnd())
                fail("unterminated escape");
            const char e = m_text[m_pos++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                utf8.append(e);
                break;
            case 'b':
                utf8.append('\b');
                break;
            case 'f':
                utf8.append('\f');
                break;
            case 'n':
                utf8.append('\n');
                break;
            case 'r':
                utf8.append('\r');
                break;
            case 't':
                utf8.append('\t');
                break;
            case 'u': {
                char32_t code = parseHex4();
                if (code >= 0xD800 && code <= 0xDBFF && m_pos + 1 < m_text.size() &&
                    m_text[m_pos] == '\\' && m_text[m_pos + 1] == 'u') {
                    m_pos += 2;
                    const uint low = parseHex4();
                    if (low >= 0xDC00 && low <= 0xDFFF)
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    else
                        code = 0xFFFD;
                } else if (code >= 0xD800 && code <= 0xDFFF) {
                    code = 0xFFFD;
                }
                utf8.append(QString::fromUcs4(&code, 1).toUtf8());
                break;
            }
            default:
                fail("invalid escape");
            }
        }
        return QString::fromUtf8(utf8);
    }

    JsonValue parseNumber() {
        const qsizetype start = m_pos;
        bool isReal = false;
        if (peek() == '-')
            ++m_pos;
        if (peek() == '0') {
            ++m_pos;
        } else if (peek() >= '1' && peek() <= '9') {
            while (peek() >= '0' && peek() <= '9')
                ++m_pos;
        } else {
            fail("invalid value");
        }
        if (peek() == '.') {
            isReal = true;
            ++m_pos;
            if (!(peek() >= '0' && peek() <= '9'))
                fail("digit expected after '.'");
            while (peek() >= '0' && peek() <= '9')
                ++m_pos;
        }
        if (peek() == 'e' || peek() == 'E') {
            isReal = true;
            ++m_pos;
            if (peek() == '+' || peek() == '-')
                ++m_pos;
            if (!(peek() >= '0' && peek() <= '9'))
                fail("digit expected in exponent");
            while (peek() >= '0' && peek() <= '9')
                ++m_pos;
        }
        const QByteArray token = m_text.mid(start, m_pos - start);
        bool ok = false;
        if (!isReal) {
            const qint64 integer = token.toLongLong(&ok);
            if (ok)
                return integer;
        }
        const double real = token.toDouble(&ok);
        if (!ok || !std::isfinite(real))
            fail("number out of range");
        return real;
    }

    const QByteArray& m_text;
    qsizetype m_pos = 0;
};

} // namespace

JsonValue parseJson(const QByteArray& text) {
    return Parser(text).parseDocument();
}

std::optional<JsonValue> tryParseJson(const QByteArray& text) {
    try {
        return parseJson(text);
    } catch (const JsonParseError&) {
        return std::nullopt;
    }
}
