/*
 * Checks the JSON reader and writer together: what parseJson accepts, how it decodes texts and
 * numbers, what serialize writes, and that members keep their order. Many tables pair an input
 * with the exact bytes or characters expected, and several slots read the written text again, so a
 * change on one side shows up against the other. Refused input is tested on both entries, the one
 * that throws and the one that returns an optional. The helpers build inputs that a literal cannot
 * show well, such as deep nesting and single UTF-16 units.
 */
#include "core/utils/ordered_json.h"
#include "support/test_main.h"

#include <QTest>

namespace {

// With 3 levels of "[" and "]" this gives [[[]]]. The openers come first, so levels times the
// opener's length is the offset of the middle, where callers insert the innermost value.
QByteArray nested(int levels, const char* open, const char* close) {
    return QByteArray(open).repeated(levels) + QByteArray(close).repeated(levels);
}

// Built by hand: QString::fromUcs4 would drop a leading U+FEFF.
QString chars(std::initializer_list<char32_t> codes) {
    QString text;
    for (const char32_t code : codes) {
        // Codes above U+FFFF need two units: U+1F600 becomes D83D and DE00. A lone surrogate code
        // such as 0xD800 would go through the other branch as it stands.
        if (QChar::requiresSurrogates(code)) {
            text.append(QChar(QChar::highSurrogate(code)));
            text.append(QChar(QChar::lowSurrogate(code)));
        } else {
            text.append(QChar(char16_t(code)));
        }
    }
    return text;
}

// The JSON escape of a UTF-16 unit: a backslash, "u" and four hex digits.
QByteArray escaped(char16_t unit) {
    return "\\u" + QByteArray::number(unit, 16).rightJustified(4, '0');
}

} // namespace

class TestOrderedJson : public QObject {
    Q_OBJECT
private slots:
    void keepsMemberOrderThroughReadAndWrite() {
        // The names are not in alphabetical order, so a store that sorts its keys, as QJsonObject
        // does, would fail. The text has no spaces because serialize writes none.
        const QByteArray text = R"({"zeta":1,"alpha":{"y":true,"b":null},"mid":[3,"x",2.5]})";
        const JsonValue value = parseJson(text);
        QCOMPARE(value.toObject().keys(), QStringList({"zeta", "alpha", "mid"}));
        QCOMPARE(value["alpha"].toObject().keys(), QStringList({"y", "b"}));
        QCOMPARE(value.serialize(), text);
    }

    void writesRealsInShortestFormWithPointZero_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        // The point and zero mark a real: 12 alone would be read back as an integer. A text with
        // an exponent, such as 1e+21, is already read as a real and gets no such ending.
        QTest::newRow("whole") << 12.0 << QByteArray("12.0");
        QTest::newRow("half") << 2.5 << QByteArray("2.5");
        QTest::newRow("tenth") << 0.1 << QByteArray("0.1");
        QTest::newRow("zero") << 0.0 << QByteArray("0.0");
        QTest::newRow("negative") << -3.0 << QByteArray("-3.0");
        QTest::newRow("sum is not rounded") << 0.1 + 0.2 << QByteArray("0.30000000000000004");
        QTest::newRow("large") << 1e21 << QByteArray("1e+21");
    }
    void writesRealsInShortestFormWithPointZero() {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        QCOMPARE(JsonValue(value).serialize(), text);
    }

    void keepsTheKindOfNumbers() {
        // 9007199254740993 is 2 to the 53rd plus 1, which a double cannot hold and would turn into
        // 9007199254740992, so it has to stay an integer all the way. The minus zero is written as
        // 0, and 1e2 is a real despite its whole value, written as 100.0.
        const JsonValue value = parseJson(R"([3, 3.0, -0, 1e2, 9007199254740993])");
        const JsonArray array = value.toArray();
        QVERIFY(array[0].isInteger());
        QVERIFY(array[1].isReal());
        QVERIFY(array[3].isReal());
        QCOMPARE(array[4].toInteger(), Q_INT64_C(9007199254740993));
        QCOMPARE(value.serialize(), QByteArray("[3,3.0,0,100.0,9007199254740993]"));
    }

    void escapesTexts() {
        const JsonObject object{{"t", QString("a\"b\\c\nd\x01") + QChar(0x0645)}};
        const QByteArray text = JsonValue(object).serialize();
        QCOMPARE(text, QByteArray("{\"t\":\"a\\\"b\\\\c\\nd\\u0001\xd9\x85\"}"));
        QCOMPARE(parseJson(text), JsonValue(object));
        QCOMPARE(parseJson(R"("\u0645\ud83d\ude00")").toString(),
                 QString(QChar(0x0645)) + QString::fromUtf8("\xF0\x9F\x98\x80"));
    }

    void replacingAKeyKeepsItsPlace() {
        JsonObject object{{"a", 1}, {"b", 2}};
        object.insert("a", 3);
        QCOMPARE(object.keys(), QStringList({"a", "b"}));
        QCOMPARE(object["a"].toInteger(), 3);
    }

    void readsTexts_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        // U+FFFD stands in where the input holds a broken sequence or a lone surrogate; such texts
        // are still accepted, not refused.
        const QChar bad = QChar::ReplacementCharacter;
        QTest::newRow("arabic") << QByteArray("\"\xd9\x85\xd8\xb1\"") << chars({0x645, 0x631});
        QTest::newRow("emoji") << QByteArray("\"\xf0\x9f\x98\x80\"") << chars({0x1F600});
        QTest::newRow("escaped pair") << QByteArray(R"("\ud83d\ude00")") << chars({0x1F600});
        QTest::newRow("escapes") << QByteArray("\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"")
                                 << QString("\"\\/\b\f\n\r\t");
        QTest::newRow("upper-case hex") << QByteArray(R"("\u00E9\u00e9")") << chars({0xE9, 0xE9});
        QTest::newRow("escaped nul")
            << QByteArray(R"("a\u0000b")") << QString(QChar(0)).prepend('a') + 'b';
        QTest::newRow("lone high then escape")
            << QByteArray(R"("\ud800\u0041")") << QString(bad) + 'A';
        QTest::newRow("lone high then presentation form")
            << QByteArray(R"("\ud800\ufefb")") << chars({0xFFFD, 0xFEFB});
        // The first D83D is followed by another high surrogate and becomes U+FFFD, while the
        // second must still be free to pair with DE00. A reader that used up both at once would
        // lose the emoji.
        QTest::newRow("lone high then pair")
            << QByteArray(R"("\ud83d\ud83d\ude00")") << chars({0xFFFD, 0x1F600});
        QTest::newRow("lone high then newline")
            << QByteArray(R"("\ud800\n")") << QString(bad) + '\n';
        QTest::newRow("lone high at end") << QByteArray(R"("x\udbff")") << QString("x") + bad;
        QTest::newRow("lone low") << QByteArray(R"("\udc00x")") << QString(bad) + 'x';
        QTest::newRow("escaped BOM inside")
            << QByteArray(R"("A\ufeffB")") << chars({'A', 0xFEFF, 'B'});
        QTest::newRow("escaped BOM first")
            << QByteArray(R"("\ufeffid")") << chars({0xFEFF, 'i', 'd'});
        // The literal is split after the byte BF, since the B that follows is a hex digit and
        // would be taken into the escape.
        QTest::newRow("raw BOM inside") << QByteArray("\"A\xef\xbb\xbf"
                                                      "B\"")
                                        << chars({'A', 0xFEFF, 'B'});
        QTest::newRow("raw BOM first")
            << QByteArray("\"\xef\xbb\xbfid\"") << chars({0xFEFF, 'i', 'd'});
        QTest::newRow("raw BOM after escape")
            << QByteArray("\"\\n\xef\xbb\xbf\"") << chars({'\n', 0xFEFF});
        QTest::newRow("invalid byte") << QByteArray("\"a\xffz\"") << QString("a") + bad + 'z';
        QTest::newRow("cut sequence before escape")
            << QByteArray("\"\xd9\\n\"") << QString(bad) + '\n';
        QTest::newRow("cut sequence at end") << QByteArray("\"a\xd9\"") << QString("a") + bad;
        // ED A0 80 would be U+D800 in UTF-8, where surrogates are not allowed; each of the three
        // bytes is replaced separately, hence three marks.
        QTest::newRow("encoded surrogate") << QByteArray("\"\xed\xa0\x80\"") << QString(3, bad);
    }
    void readsTexts() {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QCOMPARE(parseJson(text).toString(), expected);
        // As a member name too, and what the writer makes of it reads back the same.
        const JsonValue object = parseJson("{" + text + ":1}");
        QCOMPARE(object.toObject().keys(), QStringList{expected});
        QCOMPARE(parseJson(JsonValue(expected).serialize()).toString(), expected);
        QCOMPARE(parseJson(object.serialize()), object);
    }

    void keepsEveryCharacter_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("raw") << false;
        QTest::newRow("escaped") << true;
    }
    void keepsEveryCharacter() {
        QFETCH(bool, escape);
        QString all;
        // Goes through U+0001 to U+FFFF one by one without the surrogates, then takes every 63rd
        // code up to U+10FFFF, which keeps the text short. Zero is left out here; the row with the
        // escaped nul covers it.
        for (char32_t code = 1; code <= 0x10FFFF; code += code < 0x10000 ? 1 : 0x3F) {
            if (code < 0xD800 || code > 0xDFFF)
                all.append(chars({code}));
        }
        QByteArray text;
        if (escape) {
            text = "\"";
            // Escapes each UTF-16 unit by itself, so U+10000 goes in as two escapes, d800 and
            // dc00, and the reader has to join the pair.
            for (const QChar unit : all)
                text += escaped(unit.unicode());
            text += "\"";
        } else {
            text = JsonValue(all).serialize();
        }
        const QString read = parseJson(text).toString();
        // Equal sizes come first so that the index in the loop stays inside both texts; the loop
        // then names the first unit that differs, in hex.
        QCOMPARE(read.size(), all.size());
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (read[i] != all[i])
                QFAIL(qPrintable(QString("unit %1 differs: %2 read as %3")
                                     .arg(i)
                                     .arg(all[i].unicode(), 4, 16)
                                     .arg(read[i].unicode(), 4, 16)));
        }
    }

    void keepsMembers_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("escaped BOM before a name") << QByteArray(R"({"id":1,"\ufeffid":2})")
                                                   << QStringList{"id", chars({0xFEFF, 'i', 'd'})}
                                                   << QByteArray("{\"id\":1,\"\xef\xbb\xbfid\":2}");
        QTest::newRow("raw BOM before a name") << QByteArray("{\"id\":1,\"\xef\xbb\xbfid\":2}")
                                               << QStringList{"id", chars({0xFEFF, 'i', 'd'})}
                                               << QByteArray("{\"id\":1,\"\xef\xbb\xbfid\":2}");
        // The later value goes into the earlier place. The next row shows that names are compared
        // after decoding, since an escaped 0062 is the letter b.
        QTest::newRow("name given twice: first place, last value")
            << QByteArray(R"({"a":1,"b":2,"a":3})") << QStringList{"a", "b"}
            << QByteArray(R"({"a":3,"b":2})");
        QTest::newRow("same name once escaped") << QByteArray(R"({"ab":1,"a\u0062":2})")
                                                << QStringList{"ab"} << QByteArray(R"({"ab":2})");
    }
    void keepsMembers() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, keys);
        QFETCH(QByteArray, written);
        const JsonValue value = parseJson(text);
        QCOMPARE(value.toObject().keys(), keys);
        QCOMPARE(value.serialize(), written);
        QCOMPARE(parseJson(written), value);
    }

    // Large enough that a scan per member would not finish in the test's time.
    void readsAWideObjectInOrder() {
        constexpr int kCount = 100'000;
        QByteArray text = "{";
        QStringList keys;
        // Names run down from k100000 to k1, so name kN stands at index 100000 minus N. The extra
        // k77 at the end replaces the value at index 99923 and does not add a member, so the size
        // stays 100000.
        for (int i = kCount; i > 0; --i) {
            keys.append(QString("k%1").arg(i));
            text += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
        }
        text += "\"k77\":-1}";
        JsonObject object = parseJson(text).toObject();
        QCOMPARE(object.size(), kCount);
        QCOMPARE(object.keys(), keys);
        QCOMPARE(object["k1"].toInteger(), 1);
        QCOMPARE(object["k77"].toInteger(), -1);
        QCOMPARE(object.members()[kCount - 77].first, QString("k77"));
        QVERIFY(!object.contains("k0"));

        // Removing keeps every other member findable at its place.
        QVERIFY(object.remove("k50000"));
        QVERIFY(!object.contains("k50000"));
        // k49999 was at index 50001 and moves to 50000 when k50000 goes, so a stale index would
        // find its neighbour k49998.
        QCOMPARE(object["k49999"].toInteger(), 49999);
        object.insert("k1", 10);
        QCOMPARE(object.members().constLast(), JsonObject::Member("k1", 10));
        QCOMPARE(object.size(), kCount - 1);
    }

    // An empty name is a name like any other once an object is wide enough
    // to be looked up by hash; a null text and an empty one are the same key
    // (a null one has no characters to hash at all).
    void findsAnEmptyNameInAWideObject() {
        QByteArray text = R"({"":0)";
        for (int i = 1; i < 20; ++i)
            text += ",\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i);
        text += "}";
        JsonObject object = parseJson(text).toObject();
        QCOMPARE(object.size(), 20);
        QCOMPARE(object[QString()].toInteger(), 0);
        QCOMPARE(object[QString("")].toInteger(), 0);
        object.insert(QString(), 5);
        QCOMPARE(object.size(), 20);
        QCOMPARE(object[QString("")].toInteger(), 5);
        QVERIFY(object.remove(QString()));
        QVERIFY(!object.contains(QString("")));
        QCOMPARE(object["k19"].toInteger(), 19);
    }

    void acceptsText_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("512 arrays") << nested(512, "[", "]") << nested(512, "[", "]");
        QTest::newRow("512 arrays around a value")
            << nested(511, "[", "]").insert(511, "[7]") << nested(511, "[", "]").insert(511, "[7]");
        // Each opener is five bytes long, so offset 511 * 5 is the middle; the {} put there is the
        // 512th level, the deepest accepted.
        QTest::newRow("512 objects") << nested(511, "{\"a\":", "}").insert(511 * 5, "{}")
                                     << nested(511, "{\"a\":", "}").insert(511 * 5, "{}");
        QTest::newRow("byte order mark before the text")
            << QByteArray("\xef\xbb\xbf{\"a\":1}") << QByteArray(R"({"a":1})");
        QTest::newRow("integer limits")
            << QByteArray("[9223372036854775807,-9223372036854775808,-0]")
            << QByteArray("[9223372036854775807,-9223372036854775808,0]");
        // The neighbours of the 64-bit limits are kept as doubles and written in the shortest
        // digits that read back the same, hence the zeros at the end.
        QTest::newRow("integers past the limits read as reals")
            << QByteArray("[9223372036854775808,-9223372036854775809]")
            << QByteArray("[9223372036854776000.0,-9223372036854776000.0]");
        // 1e-320 is below the smallest normal double but is still a nonzero one, so it is
        // accepted; 1e-400 in the refused list would become 0.
        QTest::newRow("reals") << QByteArray("[0.5,-1.25e-3,2E+2,1e-320]")
                               << QByteArray("[0.5,-0.00125,200.0,1e-320]");
        QTest::newRow("spaces") << QByteArray(" \t\r\n[ 1 , { \"a\" : null } ]\n")
                                << QByteArray(R"([1,{"a":null}])");
    }
    void acceptsText() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, written);
        QCOMPARE(parseJson(text).serialize(), written);
    }

    void refusesText_data() {
        QTest::addColumn<QByteArray>("text");
        // The rows with a bad hex escape hold signs, spaces, 0x and too few digits, some of which
        // general number conversions accept, so the reader has to insist on four hex digits
        // itself. A byte order mark is allowed only at the very start: after a space or inside an
        // array it is refused, and alone it leaves no value.
        for (const char* bad : {"",
                                "<html>",
                                "{\"a\":}",
                                "[1,]",
                                "01",
                                "1.",
                                "\"open",
                                "nul",
                                "{\"a\":1} x",
                                "[1e999]",
                                "[1e-400]",
                                "-",
                                "1e",
                                "+1",
                                ".5",
                                "{\"a\" 1}",
                                "{1:2}",
                                "[1 2]",
                                "\"tab\there\"",
                                "\"\\x\"",
                                "\"\\",
                                R"("\u+123")",
                                R"("\u 123")",
                                R"("\u0x12")",
                                R"("\u-123")",
                                R"("\u12")",
                                R"("\u12g4")",
                                R"("\ud800\u12")",
                                "[1,\xef\xbb\xbf"
                                "2]",
                                " \xef\xbb\xbf"
                                "1",
                                "\xef\xbb\xbf"})
            QTest::newRow(bad) << QByteArray(bad);
        QTest::newRow("513 arrays") << nested(513, "[", "]");
        QTest::newRow("513 objects") << nested(512, "{\"a\":", "}").insert(512 * 5, "{}");
        // Objects and arrays share one depth count: 512 objects around an array are 513 levels.
        QTest::newRow("513 levels, the last an array")
            << nested(512, "{\"a\":", "}").insert(512 * 5, "[]");
    }
    void refusesText() {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(JsonParseError, parseJson(text));
        QVERIFY(!tryParseJson(text).has_value());
    }
};

LUMORA_TEST_GUILESS_MAIN(TestOrderedJson)
#include "tst_ordered_json.moc"
