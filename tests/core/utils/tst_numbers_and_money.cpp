#include "core/db/app_database.h"
#include "core/utils/money.h"
#include "core/utils/number_parser.h"
#include "support/db_test_support.h"

#include <limits>

Q_DECLARE_METATYPE(std::optional<qint64>)

class TestNumbersAndMoney : public QObject {
    Q_OBJECT

private slots:
    void wholeNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::newRow("plain") << "12" << std::optional<qint64>(12);
        QTest::newRow("spaces and sign") << " -3 " << std::optional<qint64>(-3);
        QTest::newRow("whole with a point") << "4.0" << std::optional<qint64>(4);
        QTest::newRow("fraction") << "2.5" << std::optional<qint64>();
        QTest::newRow("letters") << "12a" << std::optional<qint64>();
        QTest::newRow("empty") << "" << std::optional<qint64>();
        QTest::newRow("inf") << "inf" << std::optional<qint64>();
        QTest::newRow("nan") << "nan" << std::optional<qint64>();
        QTest::newRow("too large") << "1e19" << std::optional<qint64>();
        QTest::newRow("lowest") << "-9223372036854775808"
                                << std::optional<qint64>(std::numeric_limits<qint64>::min());
    }
    void wholeNumbers() {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(parseUserWholeNumber(text), expected);
    }

    void roundingToPlaces_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("expected");
        QTest::newRow("half up") << 1.005 << 2 << 1.01;
        QTest::newRow("half away from zero") << -2.5 << 0 << -3.0;
        QTest::newRow("three places") << 1.2345 << 3 << 1.235;
        QTest::newRow("none") << 7.49 << 0 << 7.0;
    }
    void roundingToPlaces() {
        QFETCH(double, amount);
        QFETCH(int, places);
        QFETCH(double, expected);
        QCOMPARE(money::roundedTo(amount, places), expected);
    }

    void roundingFollowsTheBaseCurrency() {
        TempDatabaseFile file;
        AppDatabase db{file.path()};
        const auto rounded = [&db](double amount) {
            return await(db.run([amount](Session& s) { return money::roundedToBase(s, amount); }));
        };
        // Without a base currency: two digits.
        QCOMPARE(rounded(1.2345), 1.23);
        auto other = CurrenciesCompanion::insert("c1", "USD", "$");
        other.decimalPlaces = 0;
        await(db.insert(db.currencies(), other));
        QCOMPARE(rounded(1.2345), 1.23);
        auto base = CurrenciesCompanion::insert("c2", "KWD", "KD");
        base.decimalPlaces = 3;
        base.isBase = true;
        await(db.insert(db.currencies(), base));
        QCOMPARE(rounded(1.2345), 1.235);
    }
};

QTEST_GUILESS_MAIN(TestNumbersAndMoney)
#include "tst_numbers_and_money.moc"
