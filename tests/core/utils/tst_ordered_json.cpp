#include "core/utils/ordered_json.h"

#include <QTest>

class TestOrderedJson : public QObject {
    Q_OBJECT
private slots:
    void keepsMemberOrderThroughReadAndWrite() {
        const QByteArray text = R"({"zeta":1,"alpha":{"y":true,"b":null},"mid":[3,"x",2.5]})";
        const JsonValue value = parseJson(text);
        QCOMPARE(value.toObject().keys(), QStringList({"zeta", "alpha", "mid"}));
        QCOMPARE(value["alpha"].toObject().keys(), QStringList({"y", "b"}));
        QCOMPARE(value.serialize(), text);
    }

    void writesRealsInShortestFormWithPointZero_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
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

    void refusesText_data() {
        QTest::addColumn<QByteArray>("text");
        for (const char* bad : {"", "<html>", "{\"a\":}", "[1,]", "01", "1.", "\"open", "nul",
                                "{\"a\":1} x", "[1e999]"})
            QTest::newRow(bad) << QByteArray(bad);
    }
    void refusesText() {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(JsonParseError, parseJson(text));
        QVERIFY(!tryParseJson(text).has_value());
    }
};

QTEST_GUILESS_MAIN(TestOrderedJson)
#include "tst_ordered_json.moc"
