/*
 * Checks how typed text becomes a number and how amounts are bounded and rounded. The parsing
 * tests expect an empty optional for a refusal, while the money helpers refuse by throwing
 * AmountOutOfRange with a message that is compared in full. Tables of rows feed these slots; the
 * last test uses a temporary database instead, because the number of digits there comes from the
 * base currency stored in it.
 */
#include "core/db/app_database.h"
#include "core/utils/money.h"
#include "core/utils/number_parser.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <QLocale>

#include <cmath>
#include <functional>
#include <limits>

// QTest::addColumn accepts only types known to the meta-type system, so the two optionals used as
// columns are declared here, outside the class and before their first use.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)

class TestNumbersAndMoney : public QObject {
    Q_OBJECT

private slots:
    void wholeNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::newRow("plain") << "12" << std::optional<qint64>(12);
        QTest::newRow("spaces and sign") << " -3 " << std::optional<qint64>(-3);
        // What counts is the value and not the spelling: 4.0 is whole and gives 4, while 2.5 is
        // refused rather than cut to 2.
        QTest::newRow("whole with a point") << "4.0" << std::optional<qint64>(4);
        QTest::newRow("fraction") << "2.5" << std::optional<qint64>();
        QTest::newRow("letters") << "12a" << std::optional<qint64>();
        QTest::newRow("empty") << "" << std::optional<qint64>();
        QTest::newRow("inf") << "inf" << std::optional<qint64>();
        QTest::newRow("nan") << "nan" << std::optional<qint64>();
        // 1e19 is above the largest signed 64-bit value, about 9.22e18, while the next row's
        // figure is the lowest one and has to be accepted, so the range includes its lower end.
        QTest::newRow("too large") << "1e19" << std::optional<qint64>();
        QTest::newRow("lowest") << "-9223372036854775808"
                                << std::optional<qint64>(std::numeric_limits<qint64>::min());
    }
    void wholeNumbers() {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(parseUserWholeNumber(text), expected);
    }

    // Typed on either keyboard, read the same whatever the language in
    // force; grouping (Latin or Arabic), misplaced signs and non-finite
    // values stay refused.
    void typedNumbers_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("expected");
        const auto none = std::optional<double>();
        for (const QString language : {"en", "ar"}) {
            const QByteArray in = " (" + language.toLatin1() + ")";
            QTest::newRow("latin" + in) << language << " 12.5 " << std::optional(12.5);
            QTest::newRow("arabic-indic" + in) << language << "٣" << std::optional(3.0);
            QTest::newRow("arabic decimal separator" + in)
                << language << "١٢٫٥" << std::optional(12.5);
            QTest::newRow("arabic digits, latin point" + in)
                << language << "١٢.٥" << std::optional(12.5);
            QTest::newRow("extended arabic-indic" + in)
                << language << "۱۲۳۴٫۵۶" << std::optional(1234.56);
            QTest::newRow("mixed digits" + in) << language << "1٢3" << std::optional(123.0);
            QTest::newRow("arabic with a sign" + in) << language << "-٣" << std::optional(-3.0);
            QTest::newRow("arabic thousands separator" + in) << language << "١٬٢٣٤" << none;
            QTest::newRow("latin grouping" + in) << language << "1,234.50" << none;
            QTest::newRow("arabic comma" + in) << language << "١٢،٥" << none;
            QTest::newRow("sign after" + in) << language << "٣-" << none;
            QTest::newRow("two signs" + in) << language << "--٣" << none;
            QTest::newRow("two separators" + in) << language << "١٫٢٫٣" << none;
            QTest::newRow("letters" + in) << language << "١٢a" << none;
            QTest::newRow("inf" + in) << language << "inf" << none;
            QTest::newRow("empty" + in) << language << "  " << none;
        }
    }
    void typedNumbers() {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(std::optional<double>, expected);
        QLocale::setDefault(QLocale(language == "en" ? QLocale::English : QLocale::Arabic));
        QCOMPARE(parseUserNumber(text), expected);
        // The expected whole number is derived from the same column: 123.0 equals its truncation
        // and gives 123, 12.5 does not and gives none. The test for an empty optional comes first
        // because reading its value would be undefined.
        const std::optional<qint64> whole = expected && *expected == std::trunc(*expected)
                                                ? std::optional(qint64(*expected))
                                                : std::nullopt;
        QCOMPARE(parseUserWholeNumber(text), whole);
        QLocale::setDefault(QLocale::c());
    }

    // Amounts beyond the helper's bound are refused with their figure, never
    // wrapped; the bound itself and everything below it keep their cents.
    void amountsBeyondTheBound_data() {
        // An empty error means that the amount is accepted. The messages spell out the bound,
        // 1000000000000.00, so a change of money::largestAmount needs new texts here.
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("error");
        QTest::newRow("5e16 × 2")
            << 5e16 * 2
            << "Amount out of range: 100000000000000000.00 is beyond the largest amount kept, "
               "1000000000000.00";
        QTest::newRow("negative") << -2e12
                                  << "Amount out of range: -2000000000000.00 is beyond the "
                                     "largest amount kept, 1000000000000.00";
        QTest::newRow("beyond 64 bits")
            << 1e300
            << QString("Amount out of range: ") + QString::number(1e300, 'f', 2) +
                   " is beyond the largest amount kept, "
                   "1000000000000.00";
        QTest::newRow("not a number")
            << std::numeric_limits<double>::quiet_NaN() << "Amount is not a number: nan";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity()
                                  << "Amount is not a number: inf";
        QTest::newRow("the bound") << money::largestAmount << "";
        QTest::newRow("below, with cents") << 999999999999.99 << "";
    }
    void amountsBeyondTheBound() {
        QFETCH(double, amount);
        QFETCH(QString, error);
        // Turns a call into a text to compare: the message when AmountOutOfRange is thrown, an
        // empty text when the call returns. An exception of another type passes through and leaves
        // the test function.
        const auto refusal = [](const std::function<void()>& call) {
            try {
                call();
            } catch (const money::AmountOutOfRange& e) {
                return QString::fromUtf8(e.what());
            }
            return QString();
        };
        QCOMPARE(refusal([&] { money::toUnits(amount); }), error);
        QCOMPARE(refusal([&] { money::rounded(amount); }), error);
        // Nine places is the hard case: 1e12 scaled by 1e9 is 1e21, more than 64 bits hold, yet
        // the bound itself has to pass.
        QCOMPARE(refusal([&] { money::roundedTo(amount, 9); }), error);
        QCOMPARE(refusal([&] { money::requireInRange(amount); }), error);
        if (error.isEmpty()) {
            QCOMPARE(money::fromUnits(money::toUnits(amount)), amount);
            QCOMPARE(money::rounded(amount), amount);
            // Both accepted rows are positive, so a figure of zero or below would mean that the
            // conversion went wrong; a negative or zero row would need another check.
            QVERIFY(money::toUnits(amount) > 0);
        }
    }

    void roundingToPlaces_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("expected");
        // 1.005 is stored as slightly less than 1.005, so plain scaling and rounding would give
        // 1.0; the expected 1.01 follows the decimal that was typed.
        QTest::newRow("half up") << 1.005 << 2 << 1.01;
        QTest::newRow("half away from zero") << -2.5 << 0 << -3.0;
        QTest::newRow("three places") << 1.2345 << 3 << 1.235;
        QTest::newRow("none") << 7.49 << 0 << 7.0;
        // The correction toward the typed decimal moves no other value.
        QTest::newRow("a million and four tenths of a cent") << 1000000.004 << 2 << 1000000.0;
        // The half cent has to go up while the 0.4 cent of the row before stays down, so the
        // correction must be strong enough for the one and too weak to lift the other.
        QTest::newRow("a million and a half cent") << 1000000.005 << 2 << 1000000.01;
        QTest::newRow("a trillion") << 1e12 << 2 << 1e12;
        QTest::newRow("a trillion to nine places") << 1e12 << 9 << 1e12;
        QTest::newRow("negative half") << -1.005 << 2 << -1.01;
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
        // A currency that is not the base must have no say: its 0 places would turn 1.2345 into 1,
        // but the result stays 1.23 until a base with 3 places gives 1.235.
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

LUMORA_TEST_GUILESS_MAIN(TestNumbersAndMoney)
#include "tst_numbers_and_money.moc"
