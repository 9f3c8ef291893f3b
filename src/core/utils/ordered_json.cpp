/*
 * Holds JSON as a tree of values whose objects keep their members in insertion order, and reads
 * and writes that tree as UTF-8 text. An object stores its members in a list and, once large
 * enough, adds a hash table from keys to places in the list, so a change to the list has to keep
 * the table in step. Parser walks the bytes by recursive descent and closes containers from the
 * innermost outwards; writeValue walks a finished tree back to text. Whole numbers and reals are
 * separate types on this path, so 1 and 1.0 stay distinct when read and written again.
 */
#include "core/utils/ordered_json.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringDecoder>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// Goes through insert, so a key listed twice ends up as one member, at its first place with its
// last value.
JsonObject::JsonObject(std::initializer_list<Member> members) {
    reserve(qsizetype(members.size()));
    for (const auto& [key, value] : members)
        insert(key, value);
}

// A multiply-and-shift hash of the key's UTF-16 units, seeded per process
// like QHash (Qt's own string hash costs more than the rest of a read).
quint32 JsonObject::hashKey(QStringView key) {
    // The seed is fixed on first use, so hashes can be compared within one process but must not be
    // stored or sent outside it.
    static const quint64 seed = quint64(qGlobalQHashSeed()) * 0x9E3779B97F4A7C15ULL + 1;
    constexpr quint64 kMul = 0xFF51AFD7ED558CCDULL;
    const char* bytes = reinterpret_cast<const char*>(key.utf16());
    std::size_t left = std::size_t(key.size()) * sizeof(char16_t);
    // The length goes into the start value because the tail is padded with zero bytes: without it,
    // a key and the same key followed by a U+0000 unit could give the same words and so the same
    // hash.
    quint64 h = seed ^ (left * 0xC4CEB9FE1A85EC53ULL);
    for (; left >= 8; left -= 8, bytes += 8) {
        quint64 word;
        std::memcpy(&word, bytes, 8);
        h = (h ^ word) * kMul;
        h ^= h >> 29;
    }
    quint64 tail = 0;
    // An empty key may have no data at all: memcpy takes no null pointer,
    // even for no bytes.
    if (left > 0)
        std::memcpy(&tail, bytes, left);
    h = (h ^ tail) * kMul;
    h ^= h >> 32;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 29;
    return quint32(h);
}

// Returns the place in m_members, or -1. While the table is empty the members are compared one by
// one; otherwise the search starts at the slot the hash picks and steps forward, wrapping round,
// until it meets the key or an empty slot.
qsizetype JsonObject::indexOf(const QString& key) const {
    if (m_index.isEmpty()) {
        for (qsizetype i = 0; i < m_members.size(); ++i)
            if (m_members[i].first == key)
                return i;
        return -1;
    }
    const quint32 hash = hashKey(key);
    const quint64* table = m_index.constData();
    // Masking works as a remainder only because the table size is a power of two: 64 slots give
    // the mask 63.
    const qsizetype mask = m_index.size() - 1;
    for (qsizetype i = hash & mask;; i = (i + 1) & mask) {
        const quint64 slot = table[i];
        // An empty slot ends the search. The loop has no other bound, so the table must keep at
        // least one slot empty; insert does this by growing it as soon as members fill more than
        // half.
        if (slot == 0)
            return -1;
        // A slot holds the hash in its upper 32 bits and the place plus one in its lower 32. The
        // plus one keeps the slot of place 0 from looking empty even when its hash is 0.
        const qsizetype place = qsizetype(quint32(slot)) - 1;
        // Comparing the stored hash first avoids most text comparisons; the key itself still
        // decides, since different keys can share a hash.
        if (quint32(slot >> 32) == hash && m_members[place].first == key)
            return place;
    }
}

// Writes into the first empty slot from the hash onwards without looking for the key. The caller
// must already know that the key has no slot and that the table has room, or the loop would not
// end.
void JsonObject::placeInIndex(quint32 hash, qsizetype place) {
    quint64* table = m_index.data();
    const qsizetype mask = m_index.size() - 1;
    qsizetype i = hash & mask;
    while (table[i] != 0)
        i = (i + 1) & mask;
    table[i] = (quint64(hash) << 32) | quint64(place + 1);
}

// Builds the table anew from m_members, sized for whichever is larger, `size` or the present
// count. Below kIndexFrom the table is dropped and lookups go back to the plain scan.
void JsonObject::rebuildIndex(qsizetype size) {
    size = std::max(size, m_members.size());
    if (size < kIndexFrom) {
        m_index.clear();
        return;
    }
    // Doubling from 64 until at least two slots exist per member: 100 members need 200 slots, so
    // the capacity goes 64, 128, 256.
    qsizetype capacity = 64;
    while (capacity < size * 2)
        capacity *= 2;
    m_index = QList<quint64>(capacity, 0);
    for (qsizetype i = 0; i < m_members.size(); ++i)
        placeInIndex(hashKey(m_members[i].first), i);
}

void JsonObject::reserve(qsizetype size) {
    m_members.reserve(size);
    // Builds the table before the members arrive, so filling an object of a known large size
    // causes no growth on the way.
    if (size >= kIndexFrom && m_index.size() < size * 2)
        rebuildIndex(size);
}

// An existing key keeps its place and gets the new value; a new key goes to the end. Both branches
// must behave alike, as an object passes from the scan to the table while it grows.
void JsonObject::insert(QString key, JsonValue value) {
    if (m_index.isEmpty()) {
        const qsizetype at = indexOf(key);
        if (at >= 0) {
            m_members[at].second = std::move(value);
            return;
        }
        m_members.emplaceBack(std::move(key), std::move(value));
        // The new member is already in the list here, so the rebuild gives it its slot too.
        if (m_members.size() >= kIndexFrom)
            rebuildIndex(m_members.size());
        return;
    }
    // Taken before the key is moved into the list, because the hash is needed again for the slot
    // at the end.
    const quint32 hash = hashKey(key);
    const quint64* table = m_index.constData();
    const qsizetype mask = m_index.size() - 1;
    for (qsizetype i = hash & mask; table[i] != 0; i = (i + 1) & mask) {
        const qsizetype place = qsizetype(quint32(table[i])) - 1;
        if (quint32(table[i] >> 32) == hash && m_members[place].first == key) {
            m_members[place].second = std::move(value);
            return;
        }
    }
    m_members.emplaceBack(std::move(key), std::move(value));
    // Keeps the table at most half full: with 64 slots the 33rd member triggers the growth to 128.
    // The old table does not hold the new member yet, so it is placed once, after the growth.
    if (m_members.size() * 2 > m_index.size()) {
        // Doubles the table from the hashes it holds.
        const QList<quint64> old = std::exchange(m_index, QList<quint64>(m_index.size() * 2, 0));
        for (const quint64 slot : old)
            if (slot != 0)
                placeInIndex(quint32(slot >> 32), qsizetype(quint32(slot)) - 1);
    }
    placeInIndex(hash, m_members.size() - 1);
}

bool JsonObject::contains(const QString& key) const {
    return indexOf(key) >= 0;
}

// A missing key and a member that holds null both give a null value; contains tells them apart.
JsonValue JsonObject::value(const QString& key) const {
    const qsizetype at = indexOf(key);
    return at >= 0 ? m_members[at].second : JsonValue();
}

JsonValue JsonObject::operator[](const QString& key) const {
    return value(key);
}

bool JsonObject::remove(const QString& key) {
    const qsizetype at = indexOf(key);
    if (at < 0)
        return false;
    m_members.removeAt(at);
    // Every member after the removed one has moved down a place, so the stored places are stale
    // and the table is rebuilt. A removal therefore costs time in proportion to the size of the
    // object.
    rebuildIndex(m_members.size());
    return true;
}

QStringList JsonObject::keys() const {
    QStringList result;
    result.reserve(m_members.size());
    for (const auto& member : m_members)
        result.append(member.first);
    return result;
}

// Compares the member lists, so order counts: {"a":1,"b":2} and {"b":2,"a":1} are not equal.
bool JsonObject::operator==(const JsonObject& other) const {
    return m_members == other.m_members;
}

// The container is held through a shared pointer to const, so copies of a value share one
// container and none of them can change it through that pointer.
JsonValue::JsonValue(JsonArray a)
    : m_value(std::make_shared<const JsonArray>(std::move(a))) {}
JsonValue::JsonValue(JsonObject o)
    : m_value(std::make_shared<const JsonObject>(std::move(o))) {}

JsonValue::Type JsonValue::type() const {
    // The variant's index is the type, so the order of the enumerators in Type must match the
    // order of the variant's alternatives.
    return static_cast<Type>(m_value.index());
}

bool JsonValue::toBool(bool fallback) const {
    if (auto b = std::get_if<bool>(&m_value))
        return *b;
    return fallback;
}

// A real is cut toward zero, so 2.9 gives 2 and -2.9 gives -2. Other types give the fallback
// without conversion; a string "5" is not read as a number.
qint64 JsonValue::toInteger(qint64 fallback) const {
    if (auto i = std::get_if<qint64>(&m_value))
        return *i;
    if (auto d = std::get_if<double>(&m_value)) {
        // The bound lies just under 2^63 (about 9.223e18). Casting a double outside the range of
        // qint64 is undefined, so such values give the fallback instead.
        if (std::isfinite(*d) && std::abs(*d) < 9.2e18)
            return static_cast<qint64>(*d);
    }
    return fallback;
}

// Accepts whole numbers too; beyond 2^53 in magnitude they may be rounded to the nearest double.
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

// Looks the key up in the shared object without copying it. Anything but an object gives null, so
// lookups can be chained through absent levels.
JsonValue JsonValue::operator[](const QString& key) const {
    if (auto o = std::get_if<std::shared_ptr<const JsonObject>>(&m_value))
        return (*o)->value(key);
    return {};
}

// The types must match first, so the integer 1 and the real 1.0 are not equal. A real NaN is not
// equal even to itself.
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
        // Both pointers are dereferenced so that contents are compared, not whether the two values
        // share one container.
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
    // Uses the fewest digits that read back as the same double. A whole result gets ".0" so that
    // the parser takes it as a real again: 3.0 is first "3", then "3.0".
    QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains('.') && !text.contains('e'))
        text.append(".0");
    return text;
}

static void writeString(QByteArray& out, const QString& s) {
    out.append('"');
    const QByteArray utf8 = s.toUtf8();
    // Escaping byte by byte works on UTF-8 because every byte of a multi-byte character is 0x80 or
    // above and so matches no case; such characters are written as they are.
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

// Appends the value in compact form to one shared buffer, calling itself for each element and
// member. Members come out in the order the object holds them.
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

// QJsonObject orders its members by key, so the insertion order is lost in this direction.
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
        // QJsonValue reports whole numbers and reals alike as Double; the type of the variant
        // shows which of them it holds, so that large integers are not rounded through a double.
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
    // Null and undefined both become null.
    default:
        return {};
    }
}

// ---- reading ---------------------------------------------------------------

namespace {

// Bytes that end a run of plain text inside a string: the quote, the
// backslash and the control characters.
constexpr std::array<bool, 256> kStringStop = [] {
    std::array<bool, 256> stop{};
    for (int c = 0; c < 0x20; ++c)
        stop[c] = true;
    stop['"'] = true;
    stop['\\'] = true;
    return stop;
}();

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads one document from bytes it does not own: it keeps bare pointers into the text, which must
// outlive it. m_p moves forward as input is accepted, and an error leaves by exception, with the
// stacks left as they are, so a parser serves for one parse.
class Parser {
public:
    explicit Parser(const QByteArray& text)
        : m_begin(text.constData())
        , m_end(text.constData() + text.size())
        , m_p(m_begin) {}

    JsonValue parseDocument() {
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3; // a byte order mark before the text
        skipSpace();
        // An empty text also ends up in parseNumber, which refuses it as an invalid value.
        JsonValue value = parseValue(0);
        skipSpace();
        if (m_p != m_end)
            fail("unexpected text after the JSON value");
        return value;
    }

private:
    // Bounds the recursion, and with it the use of the call stack: 512 nested containers are read,
    // the 513th is refused.
    static constexpr int kMaxDepth = 512;

    [[noreturn]] void fail(const char* what) const { throw JsonParseError(what, m_p - m_begin); }

    // Gives a zero byte at the end of the text. No token starts with one, so callers can test the
    // next character without checking the end first.
    char peek() const { return m_p < m_end ? *m_p : '\0'; }

    void skipSpace() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    void expectWord(const char* word) {
        for (const char* w = word; *w; ++w) {
            if (peek() != *w)
                fail("invalid literal");
            ++m_p;
        }
    }

    // `depth` counts the containers around the value.
    JsonValue parseValue(int depth) {
        switch (peek()) {
        case '{':
            return parseObject(depth + 1);
        case '[':
            return parseArray(depth + 1);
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

    // Members and elements are gathered on one stack shared by every level
    // and moved into a container of the exact size when it closes.
    JsonValue parseObject(int depth) {
        if (depth > kMaxDepth)
            fail("nesting too deep");
        ++m_p; // '{'
        // An index, not a pointer, because nested values may make the vector reallocate. Entries
        // from here up belong to this object: each nested object takes its own entries off again
        // before it returns.
        const std::size_t first = m_members.size();
        skipSpace();
        if (peek() == '}') {
            ++m_p;
            return JsonObject();
        }
        for (;;) {
            skipSpace();
            // Also reached after a comma, so a trailing comma before the closing brace is refused
            // here.
            if (peek() != '"')
                fail("expected a member name");
            QString key = parseName();
            skipSpace();
            if (peek() != ':')
                fail("expected ':'");
            ++m_p;
            skipSpace();
            JsonValue value = parseValue(depth);
            m_members.emplace_back(std::move(key), std::move(value));
            skipSpace();
            if (peek() == ',') {
                ++m_p;
                continue;
            }
            if (peek() == '}') {
                ++m_p;
                break;
            }
            fail("expected ',' or '}'");
        }
        JsonObject object;
        object.reserve(qsizetype(m_members.size() - first));
        // insert settles repeated names: {"a":1,"b":2,"a":3} becomes a = 3, then b = 2.
        for (std::size_t i = first; i < m_members.size(); ++i)
            object.insert(std::move(m_members[i].first), std::move(m_members[i].second));
        m_members.resize(first);
        return object;
    }

    JsonValue parseArray(int depth) {
        if (depth > kMaxDepth)
            fail("nesting too deep");
        ++m_p; // '['
        // Works as in parseObject, on the stack of elements. A trailing comma fails in parseValue,
        // since ']' starts no value.
        const std::size_t first = m_elements.size();
        skipSpace();
        if (peek() == ']') {
            ++m_p;
            return JsonArray();
        }
        for (;;) {
            skipSpace();
            JsonValue value = parseValue(depth);
            m_elements.push_back(std::move(value));
            skipSpace();
            if (peek() == ',') {
                ++m_p;
                continue;
            }
            if (peek() == ']') {
                ++m_p;
                break;
            }
            fail("expected ',' or ']'");
        }
        JsonArray array;
        array.reserve(qsizetype(m_elements.size() - first));
        for (std::size_t i = first; i < m_elements.size(); ++i)
            array.append(std::move(m_elements[i]));
        m_elements.resize(first);
        return array;
    }

    // The value of the four hex digits at p, or -1.
    static int hex4(const char* p, const char* end) {
        if (end - p < 4)
            return -1;
        int code = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(p[i]);
            if (digit < 0)
                return -1;
            code = code * 16 + digit;
        }
        return code;
    }

    // After the `\u` of an escape: its character, with a following escaped
    // low surrogate when it names a high one. A surrogate without its other
    // half reads as U+FFFD and leaves what follows it in place.
    char32_t parseUnicodeEscape() {
        const int code = hex4(m_p, m_end);
        if (code < 0)
            fail("invalid \\u escape");
        m_p += 4;
        if (code >= 0xD800 && code <= 0xDBFF && m_end - m_p >= 6 && m_p[0] == '\\' &&
            m_p[1] == 'u') {
            const int low = hex4(m_p + 2, m_end);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                m_p += 6;
                return 0x10000 + ((char32_t(code) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
            }
        }
        if (code >= 0xD800 && code <= 0xDFFF)
            return 0xFFFD;
        return char32_t(code);
    }

    // A member name. Short plain ASCII names come from a small cache, so the
    // names that every item of a list repeats share one text.
    QString parseName() {
        const char* run = m_p + 1;
        const char* end = run;
        unsigned char seen = 0;
        while (end < m_end && end - run <= kCachedName && !kStringStop[uchar(*end)])
            seen |= uchar(*end++);
        // m_p has not moved yet, so parseString can start again from the opening quote. It takes
        // names with escapes, longer ones, and those with bytes from 0x80 up, which a Latin-1 view
        // would misread.
        if (end == m_end || *end != '"' || (seen & 0x80) != 0)
            return parseString();
        const qsizetype size = end - run;
        std::size_t hash = std::size_t(size);
        for (const char* c = run; c < end; ++c)
            hash = hash * 31 + uchar(*c);
        QString& cached = m_names[hash % m_names.size()];
        const QLatin1StringView name(run, size);
        // Names that fall on the same slot replace each other. That only loses sharing: the
        // comparison keeps a wrong name from being returned, and keys handed out earlier keep
        // their text, as QString copies on write.
        if (cached.size() != size || cached != name)
            cached = name;
        m_p = end + 1;
        return cached;
    }

    QString parseString() {
        ++m_p; // opening quote
        // Plain text up to the closing quote: one conversion, no copy.
        const char* run = m_p;
        while (m_p < m_end && !kStringStop[static_cast<unsigned char>(*m_p)])
            ++m_p;
        if (m_p < m_end && *m_p == '"') {
            QString text = decode(run, m_p);
            ++m_p;
            return text;
        }
        // With escapes: the text takes at most one UTF-16 unit per byte up
        // to the closing quote.
        const char* close = m_p;
        // Steps over an escape as two bytes so that an escaped quote does not end the count. The
        // last step can pass the end of the text, hence the std::min below.
        while (close < m_end && *close != '"')
            close += *close == '\\' ? 2 : 1;
        QString text(qsizetype(std::min(close, m_end) - run), Qt::Uninitialized);
        QChar* out = text.data();
        for (;;) {
            // appendToBuffer does not check for room; it relies on the size counted above, so that
            // count and this loop must agree on where the string ends.
            out = m_utf8.appendToBuffer(out, QByteArrayView(run, m_p - run));
            if (m_p >= m_end)
                fail("unterminated string");
            const char c = *m_p++;
            if (c == '"')
                break;
            if (c != '\\')
                fail("control character in string");
            if (m_p >= m_end)
                fail("unterminated escape");
            switch (*m_p++) {
            case '"':
                *out++ = u'"';
                break;
            case '\\':
                *out++ = u'\\';
                break;
            case '/':
                *out++ = u'/';
                break;
            case 'b':
                *out++ = u'\b';
                break;
            case 'f':
                *out++ = u'\f';
                break;
            case 'n':
                *out++ = u'\n';
                break;
            case 'r':
                *out++ = u'\r';
                break;
            case 't':
                *out++ = u'\t';
                break;
            case 'u': {
                const char32_t code = parseUnicodeEscape();
                if (QChar::requiresSurrogates(code)) {
                    *out++ = QChar(QChar::highSurrogate(code));
                    *out++ = QChar(QChar::lowSurrogate(code));
                } else {
                    *out++ = QChar(char16_t(code));
                }
                break;
            }
            default:
                fail("invalid escape");
            }
            run = m_p;
            while (m_p < m_end && !kStringStop[static_cast<unsigned char>(*m_p)])
                ++m_p;
        }
        // The buffer was sized by bytes, and escapes and multi-byte characters take fewer units
        // than bytes, so the unused end is cut off.
        text.truncate(out - text.constData());
        return text;
    }

    // UTF-8 to a text, every character kept (U+FEFF too); invalid bytes
    // become U+FFFD.
    QString decode(const char* from, const char* to) {
        QString text(qsizetype(to - from), Qt::Uninitialized);
        QChar* out = m_utf8.appendToBuffer(text.data(), QByteArrayView(from, to - from));
        text.truncate(out - text.constData());
        return text;
    }

    // Checks the JSON grammar by hand and then makes a qint64 if there is no fraction or exponent
    // and the digits fit, otherwise a double. So 100 is an integer, while 1e2 and 100.0 are reals.
    JsonValue parseNumber() {
        const char* start = m_p;
        const bool negative = peek() == '-';
        if (negative)
            ++m_p;
        // The digits before any fraction, gathered while they fit.
        quint64 magnitude = 0;
        bool fits = true;
        // A leading zero stands alone: for "01" only the 0 is taken, and the caller then refuses
        // the 1 that is left.
        if (peek() == '0') {
            ++m_p;
        } else if (peek() >= '1' && peek() <= '9') {
            while (m_p < m_end && isDigit(*m_p)) {
                const unsigned digit = unsigned(*m_p - '0');
                // Tests for overflow before multiplying, since unsigned arithmetic would wrap
                // silently. Once `fits` is false the magnitude is not used any more.
                if (magnitude > (std::numeric_limits<quint64>::max() - digit) / 10)
                    fits = false;
                else
                    magnitude = magnitude * 10 + digit;
                ++m_p;
            }
        } else {
            fail("invalid value");
        }
        bool isReal = false;
        if (peek() == '.') {
            isReal = true;
            ++m_p;
            if (!isDigit(peek()))
                fail("digit expected after '.'");
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
        }
        if (peek() == 'e' || peek() == 'E') {
            isReal = true;
            ++m_p;
            if (peek() == '+' || peek() == '-')
                ++m_p;
            if (!isDigit(peek()))
                fail("digit expected in exponent");
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
        }
        if (!isReal && fits) {
            constexpr quint64 kMax = quint64(std::numeric_limits<qint64>::max());
            if (!negative && magnitude <= kMax)
                return qint64(magnitude);
            // The negative range reaches one further than the positive. Its last value,
            // -9223372036854775808, is returned as a constant because its magnitude has no
            // positive qint64 to negate.
            if (negative && magnitude <= kMax + 1)
                return magnitude == kMax + 1 ? std::numeric_limits<qint64>::min()
                                             : -qint64(magnitude);
        }
        // Integers too large for qint64 arrive here as well and become the nearest double.
        // from_chars ignores the locale, so the decimal point is always '.'; a value such as 1e999
        // is refused rather than read as infinity.
        double real = 0;
        const auto [end, error] = std::from_chars(start, m_p, real);
        if (error != std::errc() || end != m_p || !std::isfinite(real))
            fail("number out of range");
        return real;
    }

    const char* const m_begin;
    const char* const m_end;
    const char* m_p;
    // Stateless, so an incomplete character at the end of one run is not carried over into the
    // next run or string.
    QStringDecoder m_utf8{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                    QStringDecoder::Flag::ConvertInitialBom};
    std::vector<JsonObject::Member> m_members;
    std::vector<JsonValue> m_elements;
    static constexpr qsizetype kCachedName = 32;
    std::array<QString, 256> m_names;
};

} // namespace

JsonValue parseJson(const QByteArray& text) {
    return Parser(text).parseDocument();
}

// Only parse errors become none; other exceptions pass through. The text "null" gives a result
// that holds a null value, which differs from none.
std::optional<JsonValue> tryParseJson(const QByteArray& text) {
    try {
        return parseJson(text);
    } catch (const JsonParseError&) {
        return std::nullopt;
    }
}

// A string comes back bare, without quotes or escapes, so the string "12" and the number 12 give
// the same text, and the result cannot always be parsed back.
QString jsonText(const JsonValue& value) {
    return value.isString() ? value.toString() : QString::fromUtf8(value.serialize());
}
