/*
 * Checks how loosely typed JSON from a server becomes texts, numbers, names, versions, dates and
 * lists, and which forms are refused with an empty optional instead of a guess. The table tests
 * build a small JSON text per row, parse it and hand it to one reader; the others call the readers
 * directly. Refusal and content are checked apart: first whether there is a value, then what it
 * is. Versions, the active state and flags have no refused form and fall back to a fixed answer.
 */
#include "core/sync/payload_readers.h"
#include "support/test_main.h"

#include <QTest>
#include <QTimeZone>

using namespace PayloadReaders;

namespace {

// One JSON object holding `value` under "v", parsed from text so that the
// number forms (3 against 3.0) are those a server answer would carry.
JsonValue itemWith(const QByteArray& valueJson) {
    // The value is pasted in as it stands, so it must be valid JSON by itself: a text brings its
    // own quotes, as in "Tea" with them.
    return parseJson("{\"v\":" + valueJson + "}");
}

// Must stay the key that itemWith writes, or the readers find nothing.
const QString v = QStringLiteral("v");

// The JSON text literal that holds `text`.
QByteArray jsonTextOf(const char* text) {
    // Serializing a text adds the outer quotes and escapes the inner ones, so JSON given here
    // becomes a JSON text that merely contains JSON. The bytes are read as UTF-8, which the Arabic
    // names need.
    return JsonValue(QString::fromUtf8(text)).serialize();
}

} // namespace

// Qt Test runs the private slots, and pairs a slot with its rows by name: the one ending in _data
// fills the table for the slot without that ending, so the two must be renamed together.
class TestPayloadReaders : public QObject {
    Q_OBJECT
private slots:
    void textOfValues_data();
    void textOfValues();
    void missingKeyGivesNothing();
    void numbers_data();
    void numbers();
    void localized_data();
    void localized();
    void versions_data();
    void versions();
    void integers_data();
    void integers();
    void activeAndFlags_data();
    void activeAndFlags();
    void dates();
    void lists_data();
    void lists();
    void serverIdIsTextForm();
    void jsonMaps();
};

// For an object the order is "en", then "ar", then the first value. Where `present` is false,
// `expected` is not looked at.
void TestPayloadReaders::textOfValues_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain text") << QByteArray(R"("Tea")") << true << "Tea";
    QTest::newRow("empty text is kept") << QByteArray(R"("")") << true << "";
    // The key decides, not its content: an empty "en" still wins over a filled "ar".
    QTest::newRow("en present though empty") << QByteArray(R"({"en":"","ar":"x"})") << true << "";
    QTest::newRow("ar when no en") << QByteArray(R"({"ar":"x"})") << true << "x";
    QTest::newRow("first value") << QByteArray(R"({"fr":"y"})") << true << "y";
    QTest::newRow("empty object") << QByteArray("{}") << false << "";
    // A null inside the object counts as no text; it does not become the word "null".
    QTest::newRow("first value null") << QByteArray(R"({"fr":null})") << false << "";
    QTest::newRow("integer") << QByteArray("12") << true << "12";
    QTest::newRow("real keeps its point") << QByteArray("3.0") << true << "3.0";
    QTest::newRow("boolean") << QByteArray("true") << true << "true";
    QTest::newRow("list") << QByteArray("[1,2]") << true << "[1,2]";
    QTest::newRow("null") << QByteArray("null") << false << "";
}

void TestPayloadReaders::textOfValues() {
    QFETCH(QByteArray, json);
    QFETCH(bool, present);
    QFETCH(QString, expected);
    const auto text = str(itemWith(json), v);
    // A failed QCOMPARE returns from the test, so the optional is read below only when it holds a
    // value.
    QCOMPARE(text.has_value(), present);
    if (present)
        QCOMPARE(*text, expected);
}

// The item does hold a readable 1, but under "v", so only the key can be the reason for getting
// nothing.
void TestPayloadReaders::missingKeyGivesNothing() {
    QVERIFY(!str(itemWith("1"), QStringLiteral("other")));
    QVERIFY(!number(itemWith("1"), QStringLiteral("other")));
}

void TestPayloadReaders::numbers_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("present");
    QTest::addColumn<double>("expected");
    QTest::newRow("text with point") << QByteArray(R"("12.5")") << true << 12.5;
    // Refused whole, neither cut to 12 nor read as 125.
    QTest::newRow("text with comma") << QByteArray(R"("12,5")") << false << 0.0;
    QTest::newRow("boolean") << QByteArray("true") << false << 0.0;
    QTest::newRow("integer") << QByteArray("7") << true << 7.0;
    QTest::newRow("real") << QByteArray("1500.5") << true << 1500.5;
    QTest::newRow("text 1500.50") << QByteArray(R"("1500.50")") << true << 1500.5;
    QTest::newRow("not a number") << QByteArray(R"("abc")") << false << 0.0;
    // Qt's own conversion from text to double accepts "inf" and "nan", so a reader built on it has
    // to refuse them itself.
    QTest::newRow("infinity refused") << QByteArray(R"("inf")") << false << 0.0;
    QTest::newRow("nan refused") << QByteArray(R"("nan")") << false << 0.0;
    QTest::newRow("list") << QByteArray("[1]") << false << 0.0;
}

void TestPayloadReaders::numbers() {
    QFETCH(QByteArray, json);
    QFETCH(bool, present);
    QFETCH(double, expected);
    const auto parsed = number(itemWith(json), v);
    QCOMPARE(parsed.has_value(), present);
    if (present)
        QCOMPARE(*parsed, expected);
}

void TestPayloadReaders::localized_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("en");
    QTest::addColumn<QString>("ar");
    // An empty expectation stands for a missing name.
    QTest::newRow("object") << QByteArray(R"({"en":"Tea","ar":"شاي"})") << "Tea"
                            << QString::fromUtf8("شاي");
    // The names arrive as a text that holds an object, so it takes a second parse to reach them.
    QTest::newRow("JSON text of an object")
        << jsonTextOf(R"({"en":"Tea","ar":"شاي"})") << "Tea" << QString::fromUtf8("شاي");
    // A text that only looks like an object is kept unchanged as the English name.
    QTest::newRow("brace and colon but not JSON") << QByteArray(R"("{a: b")") << "{a: b"
                                                  << "";
    QTest::newRow("braces that are not JSON") << QByteArray(R"("{:}")") << "{:}"
                                              << "";
    QTest::newRow("number") << QByteArray("5") << "5"
                            << "";
    QTest::newRow("plain text") << QByteArray(R"("Box")") << "Box"
                                << "";
    QTest::newRow("null") << QByteArray("null") << ""
                          << "";
}

void TestPayloadReaders::localized() {
    QFETCH(QByteArray, json);
    QFETCH(QString, en);
    QFETCH(QString, ar);
    const LocalizedNames names = localizedNames(itemWith(json), v);
    QCOMPARE(names.en.value_or(QString()), en);
    QCOMPARE(names.ar.value_or(QString()), ar);
    // The comparisons above treat a missing name and an empty one alike; these two demand that it
    // is really missing.
    QCOMPARE(names.en.has_value(), !en.isEmpty());
    QCOMPARE(names.ar.has_value(), !ar.isEmpty());
}

// 1 is the answer for whatever is not a whole number, a missing key included.
void TestPayloadReaders::versions_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("number 3") << QByteArray(R"({"version":3})") << qint64(3);
    QTest::newRow("text 3") << QByteArray(R"({"version":"3"})") << qint64(3);
    // Equal to 3 in value, yet the written point makes it fall back to 1.
    QTest::newRow("number 3.0") << QByteArray(R"({"version":3.0})") << qint64(1);
    QTest::newRow("text 3.5") << QByteArray(R"({"version":"3.5"})") << qint64(1);
    QTest::newRow("text abc") << QByteArray(R"({"version":"abc"})") << qint64(1);
    QTest::newRow("empty text") << QByteArray(R"({"version":""})") << qint64(1);
    QTest::newRow("missing") << QByteArray("{}") << qint64(1);
}

void TestPayloadReaders::versions() {
    QFETCH(QByteArray, json);
    QFETCH(qint64, expected);
    QCOMPARE(version(parseJson(json)), expected);
}

void TestPayloadReaders::integers_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("present");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("real truncated") << QByteArray("36.9") << true << qint64(36);
    // Rounding down would give -4; cutting toward zero gives -3.
    QTest::newRow("negative real toward zero") << QByteArray("-3.7") << true << qint64(-3);
    QTest::newRow("text") << QByteArray(R"("48")") << true << qint64(48);
    // Only a JSON real is cut; a text with a fraction is refused.
    QTest::newRow("text with point") << QByteArray(R"("4.5")") << false << qint64(0);
    QTest::newRow("boolean") << QByteArray("true") << false << qint64(0);
}

void TestPayloadReaders::integers() {
    QFETCH(QByteArray, json);
    QFETCH(bool, present);
    QFETCH(qint64, expected);
    // Unlike str and number, this reader takes the value itself, not an item and a key.
    const auto parsed = integer(itemWith(json)[v]);
    QCOMPARE(parsed.has_value(), present);
    if (present)
        QCOMPARE(*parsed, expected);
}

// Each row feeds both readers. Only a numeric zero makes a record inactive, so "0" as text, false
// and null leave it active; only the number 1 and true set a flag.
void TestPayloadReaders::activeAndFlags_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("isFlag");
    QTest::newRow("number 0") << QByteArray("0") << false << false;
    QTest::newRow("number 0.0") << QByteArray("0.0") << false << false;
    QTest::newRow("text 0") << QByteArray(R"("0")") << true << false;
    QTest::newRow("number 1") << QByteArray("1") << true << true;
    QTest::newRow("true") << QByteArray("true") << true << true;
    QTest::newRow("false") << QByteArray("false") << true << false;
    QTest::newRow("text 1") << QByteArray(R"("1")") << true << false;
    QTest::newRow("null") << QByteArray("null") << true << false;
}

void TestPayloadReaders::activeAndFlags() {
    QFETCH(QByteArray, json);
    QFETCH(bool, active);
    QFETCH(bool, isFlag);
    QCOMPARE(activeFromStatus(parseJson("{\"status\":" + json + "}")), active);
    QCOMPARE(flag(parseJson(json)), isFlag);
}

void TestPayloadReaders::dates() {
    QVERIFY(!parseDate(JsonValue(QString())));
    QVERIFY(!parseDate(JsonValue()));
    QVERIFY(!parseDate(JsonValue("yesterday")));
    // Month 13 is refused, not carried over into January 2025.
    QVERIFY(!parseDate(JsonValue("2024-13-01")));
    // A date without a time or zone means midnight in local time.
    QCOMPARE(*parseDate(JsonValue("2024-03-01")),
             QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::LocalTime));
    QCOMPARE(*parseDate(JsonValue("20240301")),
             QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::LocalTime));
    // The texts below name this one instant: 13:30:15 at +03:00 and 05:30:15 at -05:00 are both
    // 10:30:15 UTC, and QDateTime compares instants whatever the offset. The fraction is a part of
    // a second, so 25 after the point or comma is 250 ms.
    const QDateTime instant(QDate(2024, 3, 1), QTime(10, 30, 15, 250), QTimeZone::utc());
    QCOMPARE(*parseDate(JsonValue("2024-03-01T10:30:15.250Z")), instant);
    QCOMPARE(*parseDate(JsonValue("2024-03-01 13:30:15,25+03:00")), instant);
    QCOMPARE(*parseDate(JsonValue("2024-03-01T0530:15.25-0500")), instant);
    // This text has no fraction, so only whole seconds can match.
    QCOMPARE(parseDate(JsonValue("2024-03-01T10:30:15z"))->toSecsSinceEpoch(),
             instant.toSecsSinceEpoch());
}

// A count of -1 means no list at all, which is not the same as an empty one.
void TestPayloadReaders::lists_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("count");
    // The bare 2 is not an object and is dropped, leaving two of three elements.
    QTest::newRow("under the key") << QByteArray(R"({"brands":[{"id":1},2,{"id":3}]})") << 2;
    QTest::newRow("under data.key") << QByteArray(R"({"data":{"brands":[{"id":1}]}})") << 1;
    QTest::newRow("data list") << QByteArray(R"({"data":[{"id":1},{"id":2}]})") << 2;
    QTest::newRow("key not a list") << QByteArray(R"({"brands":{"id":1}})") << -1;
    QTest::newRow("nothing") << QByteArray(R"({"total":3})") << -1;
}

void TestPayloadReaders::lists() {
    QFETCH(QByteArray, body);
    QFETCH(int, count);
    const auto list = readList(parseJson(body), QStringLiteral("brands")).items;
    QCOMPARE(list.has_value(), count >= 0);
    if (list)
        QCOMPARE(list->size(), count);
}

void TestPayloadReaders::serverIdIsTextForm() {
    QCOMPARE(serverId(parseJson(R"({"id":17})")), QStringLiteral("17"));
    QCOMPARE(serverId(parseJson(R"({"id":"a-1"})")), QStringLiteral("a-1"));
}

// A list is valid JSON but no map, so it is refused just like broken text.
void TestPayloadReaders::jsonMaps() {
    QVERIFY(tryParseJsonMap(QStringLiteral(R"({"a":1})")));
    QVERIFY(!tryParseJsonMap(QStringLiteral("[1]")));
    QVERIFY(!tryParseJsonMap(QStringLiteral("{oops")));
}

LUMORA_TEST_GUILESS_MAIN(TestPayloadReaders)
#include "tst_payload_readers.moc"
