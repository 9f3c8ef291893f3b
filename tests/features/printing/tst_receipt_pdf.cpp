// Receipts rendered to PDF files and read back with pdftotext: what is
// printed, in which order, on which side, and over how many pages.

#include "features/printing/ui/a4_printer_service.h"
#include "receipt_samples.h"
#include "support/test_main.h"

#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// A text without blanks, direction marks and Arabic vowel signs, Arabic
// presentation forms as plain letters: what pdftotext reads back of it.
QString compact(const QString& text) {
    static const QRegularExpression ignored(
        QStringLiteral("[\\s\\x{200e}\\x{200f}\\x{202a}-\\x{202e}\\x{064b}-\\x{065f}]"));
    return text.normalized(QString::NormalizationForm_KC).remove(ignored);
}

// The lines of a PDF file, page by page, as pdftotext lays them out, each
// compact (pdftotext splits Arabic words at non-joining letters).
QList<QStringList> pdfPages(const QString& file) {
    QProcess process;
    process.start("pdftotext", {"-layout", "-enc", "UTF-8", file, "-"});
    if (!process.waitForFinished(30000))
        return {};
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    QList<QStringList> pages;
    for (const QString& page : text.split(QChar('\f'))) {
        QStringList lines;
        for (QString line : page.split(QChar('\n'))) {
            line = compact(line);
            if (!line.isEmpty())
                lines.append(line);
        }
        if (!lines.isEmpty())
            pages.append(lines);
    }
    return pages;
}

// Where each word of one line lies across the page (pdftotext -bbox).
QList<std::pair<QString, double>> wordsAcross(const QString& file) {
    QProcess process;
    process.start("pdftotext", {"-bbox", file, "-"});
    process.waitForFinished(30000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)"[^>]*>([^<]*)</word>)re"));
    QList<std::pair<QString, double>> words;
    for (const auto& match : word.globalMatch(html))
        words.append({match.captured(2), match.captured(1).toDouble()});
    return words;
}

double xOf(const QList<std::pair<QString, double>>& words, const QString& text) {
    for (const auto& [word, x] : words) {
        if (word == text)
            return x;
    }
    return -1;
}

} // namespace

class TestReceiptPdf : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    A4PrinterService service;

    QString render(const ReceiptData& data, const QString& name = QStringLiteral("r.pdf")) {
        const QString file = folder.filePath(name);
        const auto failure = service.writePdf(data, file);
        return failure ? QString() : file;
    }

private slots:
    // Every block in its place, top to bottom, in both languages.
    void rowsComeInOrder_data() {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("english") << false;
        QTest::newRow("arabic") << true;
    }
    void rowsComeInOrder() {
        QFETCH(bool, arabic);
        const ReceiptLabels& l = arabic ? ReceiptLabels::arabic() : ReceiptLabels::english();
        ReceiptData data = sampleReceipt(l, arabic);
        // pdftotext reads a left-to-right amount and symbol inside a
        // right-to-left line in either order: the Arabic receipt has none.
        // Its minus sign stands at the right of the number, read first.
        if (arabic)
            data.currencySymbol.clear();
        const QString sar = arabic ? QString() : QStringLiteral("SAR");
        const QString file = render(data);
        QVERIFY(!file.isEmpty());
        const QList<QStringList> pages = pdfPages(file);
        QCOMPARE(pages.size(), 1);
        // Each printed line with what it holds, in either order within it.
        const QList<QStringList> expected{{"Corner Shop"},
                                          {"300123456700003"},
                                          {l.receipt, "8B1F2C3D"},
                                          {l.customer, "Huda"},
                                          {l.item, l.qty, l.price, l.total},
                                          {"Green tea", "2", "12.50" + sar, "25.00" + sar},
                                          {"Basmati rice", "1.50", "9.80" + sar, "14.70" + sar},
                                          {l.subtotal, "39.70" + sar},
                                          {l.tax, "5.96" + sar},
                                          {l.discount, (arabic ? "2.00-" : "-2.00") + sar},
                                          {l.grandTotal, "43.66" + sar},
                                          {l.paymentMethod, l.cash},
                                          {l.received, "50.00" + sar},
                                          {l.changeDue, "6.34" + sar},
                                          {l.coupon, "WINTER5"},
                                          {"Come again"},
                                          {l.poweredBy}};
        const QStringList& lines = pages.first();
        qsizetype at = 0;
        for (const QStringList& pieces : expected) {
            const auto holds = [&pieces](const QString& line) {
                return std::all_of(pieces.begin(), pieces.end(), [&line](const QString& piece) {
                    return line.contains(compact(piece));
                });
            };
            while (at < lines.size() && !holds(lines[at]))
                ++at;
            QVERIFY2(at < lines.size(), qPrintable(pieces.join(" | ")));
            ++at;
        }
        QVERIFY(!lines.join(QString()).contains(compact(l.thankYou)));
    }

    // Rows whose value is absent, zero or empty are left out.
    void absentRowsAreLeftOut_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("card sale") << "card" << QStringList{"Payment Method", "Card"}
                                   << QStringList{"Received", "Change Due"};
        QTest::newRow("cash with nothing received")
            << "nothing received" << QStringList{"Received", "0.00 SAR"}
            << QStringList{"Change Due"};
        QTest::newRow("change of exactly 0")
            << "no change" << QStringList{"Received"} << QStringList{"Change Due"};
        QTest::newRow("no tax, no discount")
            << "no tax" << QStringList{"Subtotal"} << QStringList{"Tax", "Discount"};
        QTest::newRow("bare receipt")
            << "bare" << QStringList{"Thank you for your purchase!", "Receipt #8B1F2C3D"}
            << QStringList{"Corner Shop", "300123456700003", "Customer", "Coupon", "SAR"};
    }
    void absentRowsAreLeftOut() {
        QFETCH(QString, change);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        ReceiptData data = sampleReceipt(ReceiptLabels::english(), false);
        if (change == "card") {
            data.paymentLabel = data.labels.card;
            data.receivedAmount.reset();
            data.changeAmount.reset();
        } else if (change == "nothing received") {
            data.receivedAmount = 0;
            data.changeAmount.reset();
        } else if (change == "no change") {
            data.changeAmount = 0;
        } else if (change == "no tax") {
            data.tax = 0;
            data.discount = 0;
        } else {
            data.header.reset();
            data.taxRegNumber.reset();
            data.customerName.reset();
            data.couponCode.reset();
            data.footer.reset();
            data.currencySymbol.clear();
        }
        QString text;
        for (const QStringList& page : pdfPages(render(data)))
            text += page.join(QString());
        for (const QString& piece : present)
            QVERIFY2(text.contains(compact(piece)), qPrintable(piece));
        for (const QString& piece : absent)
            QVERIFY2(!text.contains(compact(piece)), qPrintable(piece));
    }

    // Right to left: captions at the right, amounts at the left, the item
    // column at the right of the table; the reverse left to right.
    void directionPlacesCaptionsAndColumns_data() {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void directionPlacesCaptionsAndColumns() {
        QFETCH(bool, rtl);
        // English captions laid out right to left, as "always Arabic" does
        // in an English application.
        ReceiptData data = sampleReceipt(ReceiptLabels::english(), rtl);
        const auto words = wordsAcross(render(data));
        const double subtotal = xOf(words, "Subtotal");
        const double amount = xOf(words, "39.70");
        const double item = xOf(words, "Item");
        const double total = xOf(words, "Total");
        QVERIFY(subtotal >= 0 && amount >= 0 && item >= 0 && total >= 0);
        QCOMPARE(subtotal > amount, rtl);
        QCOMPARE(item > total, rtl);
        QCOMPARE(xOf(words, "Huda") > 300, rtl);
    }

    // Another paper lays the same content out on its own width, within the
    // same 40-point margins.
    void paperSizeSetsTheWidth_data() {
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::addColumn<double>("width");
        QTest::newRow("A4") << QPageSize::A4 << 595.0;
        QTest::newRow("A5") << QPageSize::A5 << 420.0;
        QTest::newRow("Letter") << QPageSize::Letter << 612.0;
    }
    void paperSizeSetsTheWidth() {
        QFETCH(QPageSize::PageSizeId, paper);
        QFETCH(double, width);
        const QString file = folder.filePath("paper.pdf");
        QVERIFY(!service.writePdf(sampleReceipt(ReceiptLabels::english(), false), file,
                                  QPageSize(paper)));
        const auto words = wordsAcross(file);
        QVERIFY(std::abs(xOf(words, "Subtotal") - 40) < 1);
        // The amount's right edge is at most the right margin; pdftotext
        // gives the left edge, so it stands within the last 60 points.
        const double amount = xOf(words, "39.70");
        QVERIFY2(amount > width - 40 - 60 && amount < width - 40,
                 qPrintable(QString::number(amount)));
    }

    void longReceiptContinuesOnFurtherPages() {
        ReceiptData data = sampleReceipt(ReceiptLabels::english(), false);
        data.items.clear();
        for (int line = 1; line <= 80; ++line)
            data.items.append({QStringLiteral("Line%1.").arg(line), 1, 2.5, 2.5});
        const QList<QStringList> pages = pdfPages(render(data));
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        QStringList lines;
        for (const QStringList& page : pages) {
            lines += page;
            // Every page with lines of the table starts them under its heading.
            const auto firstLine = std::find_if(page.begin(), page.end(), [](const QString& line) {
                return line.startsWith("Line");
            });
            if (firstLine != page.end())
                QCOMPARE(*(firstLine - 1), "ItemQtyPriceTotal");
        }
        qsizetype at = 0;
        for (int line = 1; line <= 80; ++line) {
            const QString name = QStringLiteral("Line%1.").arg(line);
            while (at < lines.size() && !lines[at].startsWith(name))
                ++at;
            QVERIFY2(at < lines.size(), qPrintable(name));
        }
        QCOMPARE(lines.first(), "CornerShop");
        QCOMPARE(lines.last(), "PoweredbyLumora");
    }

    // The failure is said in the language in force, whatever the receipt's.
    void logoThatIsNotAnImageFails_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("failure");
        QTest::newRow("english") << "en"
                                 << "The logo is not an image";
        QTest::newRow("arabic") << "ar"
                                << "الشعار ليس صورة";
    }
    void logoThatIsNotAnImageFails() {
        QFETCH(QString, language);
        QFETCH(QString, failure);
        QLocale::setDefault(QLocale(language == "en" ? QLocale::English : QLocale::Arabic));
        ReceiptData data = sampleReceipt(ReceiptLabels::english(), false);
        data.logo = QByteArray("not a picture");
        QCOMPARE(service.writePdf(data, folder.filePath("bad.pdf")), std::optional(failure));
        QLocale::setDefault(QLocale::c());
    }

    void quantitiesPrintAsSold_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2.0 << "2";
        QTest::newRow("half") << 1.5 << "1.50";
        QTest::newRow("third") << 0.333 << "0.33";
    }
    void quantitiesPrintAsSold() {
        QFETCH(double, quantity);
        QFETCH(QString, text);
        QCOMPARE(receiptQuantityText(quantity), text);
    }
};

LUMORA_TEST_MAIN(TestReceiptPdf)
#include "tst_receipt_pdf.moc"
