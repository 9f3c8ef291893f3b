// Counted texts: the plural category of each count in English and Arabic, and
// the cart's item count as each language shows it.

#include "core/l10n/counted_text.h"
#include "features/pos/ui/pos_texts.h"
#include "support/test_main.h"

#include <QTest>

// Lets the enum travel through the QVariant that a test's data columns are stored in. It has to
// stand at global scope, ahead of the first use as a column type.
Q_DECLARE_METATYPE(PluralForm)

class TestCountedTexts : public QObject {
    Q_OBJECT
private slots:
    // The counts sit at the edges of the Arabic categories: 0, 1 and 2 have their own, then the
    // last two digits decide, 3 to 10 giving few, 11 to 99 many and the rest other. So 103 leaves
    // 3 and is few, and 111 leaves 11 and is many.
    void itemCounts_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<PluralForm>("englishForm");
        QTest::addColumn<PluralForm>("arabicForm");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        using enum PluralForm;
        QTest::newRow("0") << qint64(0) << other << zero << "0 items"
                           << QString::fromUtf8("لا منتجات");
        QTest::newRow("1") << qint64(1) << one << one << "1 item" << QString::fromUtf8("منتج واحد");
        QTest::newRow("2") << qint64(2) << other << two << "2 items" << QString::fromUtf8("منتجان");
        QTest::newRow("3") << qint64(3) << other << few << "3 items"
                           << QString::fromUtf8("3 منتجات");
        QTest::newRow("10") << qint64(10) << other << few << "10 items"
                            << QString::fromUtf8("10 منتجات");
        QTest::newRow("11") << qint64(11) << other << many << "11 items"
                            << QString::fromUtf8("11 منتجًا");
        QTest::newRow("99") << qint64(99) << other << many << "99 items"
                            << QString::fromUtf8("99 منتجًا");
        QTest::newRow("100") << qint64(100) << other << other << "100 items"
                             << QString::fromUtf8("100 منتج");
        // The singular belongs to exactly 1: 101 ends in 01 yet is other, just as 102 is other and
        // not two.
        QTest::newRow("101") << qint64(101) << other << other << "101 items"
                             << QString::fromUtf8("101 منتج");
        // Past a hundred the last two digits choose again.
        QTest::newRow("102") << qint64(102) << other << other << "102 items"
                             << QString::fromUtf8("102 منتج");
        QTest::newRow("103") << qint64(103) << other << few << "103 items"
                             << QString::fromUtf8("103 منتجات");
        QTest::newRow("111") << qint64(111) << other << many << "111 items"
                             << QString::fromUtf8("111 منتجًا");
        // 1000 leaves 0 as its last two digits, but zero is kept for the count 0 itself, so this
        // is other.
        QTest::newRow("1000") << qint64(1000) << other << other << "1000 items"
                              << QString::fromUtf8("1000 منتج");
    }
    // The category and the finished text are compared separately, so a wrong choice of form can be
    // told from a wrong wording.
    void itemCounts() {
        QFETCH(qint64, count);
        QFETCH(PluralForm, englishForm);
        QFETCH(PluralForm, arabicForm);
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        QCOMPARE(englishPluralForm(count), englishForm);
        QCOMPARE(arabicPluralForm(count), arabicForm);
        QCOMPARE(PosTexts::english().itemCount(count), english);
        QCOMPARE(PosTexts::arabic().itemCount(count), arabic);
    }

    // English keeps two forms: whichever Arabic category a count falls in,
    // the English text is "other" unless the count is one.
    void englishTakesOneOrOther() {
        const CountedText text = EnglishCount{.one = "%1 day", .other = "%1 days"};
        // Zero takes the plural in English, "0 days", and 101 does too, although it ends in one.
        for (qint64 count : {0, 1, 2, 5, 12, 100, 101})
            QCOMPARE(text(count), count == 1 ? QStringLiteral("1 day")
                                             : QString::number(count) + QStringLiteral(" days"));
    }

    // A form without the number is shown as written.
    void aFormMayLeaveTheNumberOut() {
        // Each form has its own letter, so the result shows which one was chosen: 4 falls in few
        // and gives "4 f", with the number put in place of %1.
        const CountedText text = ArabicCount{
            .zero = "z", .one = "o", .two = "t", .few = "%1 f", .many = "%1 m", .other = "%1 x"};
        QCOMPARE(text(0), "z");
        QCOMPARE(text(2), "t");
        QCOMPARE(text(4), "4 f");
    }
};

LUMORA_TEST_MAIN(TestCountedTexts)
#include "tst_counted_texts.moc"
