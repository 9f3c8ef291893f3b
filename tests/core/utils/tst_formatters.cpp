/*
 * Checks the text that Formatters makes of amounts, compact amounts, dates and date-times. Each
 * data function fills a table of inputs and exact expected texts, and the slot it is named after
 * runs once per row and compares. The date tests also depend on QLocale's default, which is state
 * of the whole process, so they set it before formatting and put English back by a scope guard.
 */
#include "core/utils/formatters.h"
#include "support/test_main.h"

#include <QScopeGuard>
#include <QTest>

namespace {

// Arabic-Indic digits back to 0..9, to check the shape of a date.
QString westernDigits(QString text) {
    // Works in place on the by-value copy: U+0665 minus U+0660 is 5, which becomes '5'. Characters
    // outside the ten digits, such as slashes and direction marks, stay, so a comparison still
    // sees them.
    for (QChar& c : text) {
        if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669)
            c = QChar('0' + (c.unicode() - 0x0660));
    }
    return text;
}

} // namespace

class TestFormatters : public QObject {
    Q_OBJECT
private slots:
    void amounts_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("text");
        QTest::newRow("grouping") << 1234.5 << 2 << QString() << "1,234.50";
        QTest::newRow("negative") << -1234.5 << 2 << QString() << "-1,234.50";
        // Exact halves tell the rounding rule apart: 1234.5 gives 1,235 and -2.5 gives -3, where
        // rounding halves to even would give 1,234 and -2.
        QTest::newRow("half away from zero") << 1234.5 << 0 << QString() << "1,235";
        QTest::newRow("negative half") << -2.5 << 0 << QString() << "-3";
        QTest::newRow("zero whole") << 0.0 << 0 << QString() << "0";
        QTest::newRow("small") << 0.05 << 2 << QString() << "0.05";
        QTest::newRow("millions") << 1234567.891 << 2 << QString() << "1,234,567.89";
        QTest::newRow("symbol") << 99.0 << 2 << "$"
                                << "$99.00";
        // The minus goes before the symbol here, while compactAmount puts it after the prefix, as
        // in $-2.5K.
        QTest::newRow("symbol and minus") << -1000.0 << 1 << "SAR "
                                          << "-SAR 1,000.0";
        QTest::newRow("three decimals") << 1.0005 << 3 << QString() << "1.001";
    }
    void amounts() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, symbol);
        QFETCH(QString, text);
        // An empty column stands for no symbol at all, so the rows without one pass nullopt and
        // not an empty text.
        const auto sym = symbol.isEmpty() ? std::nullopt : std::optional<QString>(symbol);
        QCOMPARE(Formatters::amount(value, decimals, sym), text);
    }

    void compactAmounts_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("below a thousand") << "" << 999.0 << "999";
        // The unit follows the unrounded value: 999.6 is below 1000, so it gets no K and then
        // rounds to 1000; likewise 999999 is 999.999 thousand and shows as 1000.0K.
        QTest::newRow("rounds up to 1000") << "" << 999.6 << "1000";
        QTest::newRow("one thousand") << "" << 1000.0 << "1.0K";
        QTest::newRow("no promotion to M") << "" << 999999.0 << "1000.0K";
        QTest::newRow("millions") << "" << 1500000.0 << "1.5M";
        QTest::newRow("negative keeps sign") << "$" << -2500.0 << "$-2.5K";
        QTest::newRow("prefix") << "SAR " << 12.0 << "SAR 12";
    }
    void compactAmounts() {
        QFETCH(QString, prefix);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Formatters::compactAmount(prefix, value), text);
    }

    // English dates are written with the digits 0 to 9, Arabic ones with the
    // Saudi Arabic data's Arabic-Indic digits; the pattern is the same.
    void datesInTheLanguagesDigits_data() {
        QTest::addColumn<QLocale>("language");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("dateTime");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "2025/01/05"
                                 << "2025/12/31 23:05";
        // The interface's Arabic has Egypt's data; dates still take Saudi Arabia's.
        QTest::newRow("Arabic") << QLocale(QLocale::Arabic) << "٢٠٢٥/٠١/٠٥"
                                << "٢٠٢٥/١٢/٣١ ٢٣:٠٥";
    }
    void datesInTheLanguagesDigits() {
        QFETCH(QLocale, language);
        QFETCH(QString, date);
        QFETCH(QString, dateTime);
        QLocale::setDefault(language);
        // QCOMPARE returns from the function when it fails, so a guard is needed to put the
        // default back on that path too.
        const auto english = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English)); });
        QCOMPARE(Formatters::date(QDateTime(QDate(2025, 1, 5), QTime(7, 9))), date);
        QCOMPARE(Formatters::dateTime(QDateTime(QDate(2025, 12, 31), QTime(23, 5))), dateTime);
    }

    // Between two runs of Arabic-Indic digits a left-to-right line keeps the
    // date before the time by marks around the space.
    void arabicDateTimeInALeftToRightLine() {
        QLocale::setDefault(QLocale(QLocale::Arabic));
        const auto english = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English)); });
        const QDateTime value(QDate(2025, 12, 31), QTime(23, 5));
        QCOMPARE(westernDigits(Formatters::dateTime(value, Qt::LeftToRight)),
                 QString("2025/12/31\u200E \u200E23:05"));
        QCOMPARE(Formatters::dateTime(value), Formatters::dateTime(value, Qt::RightToLeft));
    }
};

LUMORA_TEST_GUILESS_MAIN(TestFormatters)
#include "tst_formatters.moc"
