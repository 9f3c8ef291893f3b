// The print dialog's ways with a stand-in printer: skip, a printed A4
// receipt, a failure and the thermal search that finds no printer.

#include "features/printing/ui/print_dialog.h"
#include "features/printing/ui/printing_texts.h"
#include "receipt_samples.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/message_bar.h"

#include <QApplication>
#include <QLocale>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Prints into a PDF file, or fails with a given text; `during` runs while
// the job is printing.
class StandInPrinter : public PrinterBackend {
public:
    explicit StandInPrinter(QString file)
        : m_file(std::move(file)) {}

    std::optional<QString> failWith;
    std::function<void()> during;
    QStringList jobs;

    std::optional<QString> print(const QString& jobName, const Layout& layout) override {
        jobs.append(jobName);
        if (during)
            during();
        if (failWith)
            return failWith;
        QPdfWriter writer(m_file);
        return layout(writer);
    }

private:
    QString m_file;
};

QWidget* child(QWidget* dialog, const char* name) {
    return dialog->findChild<QWidget*>(QString::fromLatin1(name));
}

} // namespace

class TestPrintDialog : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    StandInPrinter* printer = nullptr;
    std::unique_ptr<PrintService> service;
    std::unique_ptr<QWidget> window;
    QPointer<PrintDialog> dialog;

    void open(const QString& language) {
        QLocale::setDefault(QLocale(language == "en" ? QLocale::English : QLocale::Arabic));
        auto backend = std::make_unique<StandInPrinter>(folder.filePath("printed.pdf"));
        printer = backend.get();
        service = std::make_unique<PrintService>(std::move(backend));
        window = std::make_unique<QWidget>();
        window->resize(600, 500);
        window->show();
        dialog =
            new PrintDialog(*service, sampleReceipt(ReceiptLabels::current(), false), window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    }
    void tap(const char* name) { QTest::mouseClick(child(dialog, name), Qt::LeftButton); }

private slots:
    void init() { QFile::remove(folder.filePath("printed.pdf")); }
    void cleanup() {
        delete dialog;
        window.reset();
        service.reset();
    }

    void skipClosesWithoutPrinting() {
        open("en");
        static_cast<LButton*>(child(dialog, "printSkip"))->click();
        QTRY_VERIFY(!dialog);
        QVERIFY(printer->jobs.isEmpty());
        QCOMPARE(MessageBar::currentText(window.get()), QString());
    }

    // A printed receipt closes the dialog with the message on the window
    // under it; while it prints, nothing else can be chosen.
    void printedReceiptClosesTheDialog_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("message");
        QTest::newRow("english") << "en"
                                 << "Receipt-8B1F2C3D"
                                 << "Receipt printed successfully";
        QTest::newRow("arabic") << "ar"
                                << "إيصال-8B1F2C3D"
                                << "تمت طباعة الإيصال بنجاح";
    }
    void printedReceiptClosesTheDialog() {
        QFETCH(QString, language);
        QFETCH(QString, job);
        QFETCH(QString, message);
        open(language);
        MessageBar::show(window.get(), "an earlier message");
        QList<bool> enabledWhilePrinting;
        printer->during = [this, &enabledWhilePrinting] {
            QVERIFY(dialog->isPrinting());
            for (const char* name :
                 {"printSkip", "printDialogClose", "printA4Option", "printThermalOption"})
                enabledWhilePrinting.append(child(dialog, name)->isEnabled());
        };
        tap("printA4Option");
        QCOMPARE(enabledWhilePrinting, QList<bool>({false, false, false, false}));
        QCOMPARE(printer->jobs, QStringList{job});
        QTRY_VERIFY(!dialog);
        QVERIFY(QFileInfo(folder.filePath("printed.pdf")).size() > 0);
        QCOMPARE(MessageBar::currentText(window.get()), message);
    }

    // A failure stays in the dialog's error box with both ways offered
    // again; the next attempt clears it first.
    void failedPrintKeepsTheDialogOpen() {
        open("en");
        printer->failWith = QStringLiteral("Printer jammed");
        tap("printA4Option");
        QVERIFY(dialog);
        QCOMPARE(dialog->errorText(), std::optional<QString>("Print failed: Printer jammed"));
        QVERIFY(child(dialog, "printErrorBox")->isVisible());
        QVERIFY(child(dialog, "printA4Option")->isEnabled());
        QVERIFY(child(dialog, "printSkip")->isEnabled());
        std::optional<QString> errorDuringRetry = QStringLiteral("unset");
        printer->failWith.reset();
        printer->during = [this, &errorDuringRetry] { errorDuringRetry = dialog->errorText(); };
        tap("printA4Option");
        QCOMPARE(errorDuringRetry, std::nullopt);
        QTRY_VERIFY(!dialog);
    }

    // Each search starts afresh and ends with "No printer found"; nothing
    // is printed.
    void thermalSearchFindsNoPrinter_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("english") << "en"
                                 << "No printer found";
        QTest::newRow("arabic") << "ar"
                                << "لم يتم العثور على طابعة";
    }
    void thermalSearchFindsNoPrinter() {
        QFETCH(QString, language);
        QFETCH(QString, message);
        open(language);
        for (int search = 0; search < 2; ++search) {
            tap("printThermalOption");
            QCOMPARE(dialog->errorText(), std::optional(message));
            QVERIFY(child(dialog, "printErrorBox")->isVisible());
            QVERIFY(!child(dialog, "printerList")->isVisible());
        }
        QVERIFY(printer->jobs.isEmpty());
        QVERIFY(child(dialog, "printSkip")->isEnabled());
    }

    // Automatic printing goes by the printer type; the thermal printer is
    // never connected on this desktop.
    void printerTypeChoosesTheWay_data() {
        QTest::addColumn<PrinterType>("type");
        QTest::addColumn<std::optional<QString>>("failure");
        QTest::addColumn<int>("jobs");
        QTest::newRow("bluetooth")
            << PrinterType::bluetooth << std::optional<QString>("Not connected to a printer") << 0;
        QTest::newRow("usb") << PrinterType::usb << std::optional<QString>() << 1;
        QTest::newRow("network") << PrinterType::network << std::optional<QString>() << 1;
    }
    void printerTypeChoosesTheWay() {
        QFETCH(PrinterType, type);
        QFETCH(std::optional<QString>, failure);
        QFETCH(int, jobs);
        open("en");
        QCOMPARE(service->printWith(type, sampleReceipt(ReceiptLabels::english(), false)), failure);
        QCOMPARE(printer->jobs.size(), jobs);
    }
};

QTEST_MAIN(TestPrintDialog)
#include "tst_print_dialog.moc"
