// The print dialog's ways with a stand-in printer: skip, a printed A4
// receipt, a failure and the thermal search that finds no printer.

#include "core/utils/preferences.h"
#include "features/pos/providers/checkout_placement.h"
#include "features/pos/ui/screens/sale_receipt.h"
#include "features/printing/ui/print_dialog.h"
#include "features/printing/ui/printing_texts.h"
#include "receipt_samples.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/message_bar.h"
#include "support/test_main.h"

#include <QApplication>
#include <QLocale>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Prints into a PDF file, fails with a given text, or is cancelled as the
// system's print dialog is; `during` runs while the job is printing.
class StandInPrinter : public PrinterBackend {
public:
    explicit StandInPrinter(QString file)
        : m_file(std::move(file)) {}

    // While set, a print that is not cancelled ends as a failure with this text. The cancel flag
    // is looked at first, so it wins when both are set.
    std::optional<QString> failWith;
    bool cancel = false;
    std::function<void()> during;
    QStringList jobs;

    // The job name is recorded before anything else, so `jobs` counts attempts, cancelled and
    // failed ones included. `during` comes next, while the outcome is still open, and only then is
    // the ending chosen.
    PrintResult print(const QString& jobName, const Layout& layout) override {
        jobs.append(jobName);
        if (during)
            during();
        if (cancel)
            return PrintResult::cancelled();
        if (failWith)
            return PrintResult::failedWith(*failWith);
        // The writer is made only once neither cancel nor failure applies, so those endings leave
        // no PDF behind and tests can take the file as proof of a real print. The result is
        // whatever the layout reports for this writer.
        QPdfWriter writer(m_file);
        return PrintResult::of(layout(writer));
    }

private:
    QString m_file;
};

// Searches all descendants by object name. Callers use the result unchecked, so the name must
// exist in the dialog.
QWidget* child(QWidget* dialog, const char* name) {
    return dialog->findChild<QWidget*>(QString::fromLatin1(name));
}

} // namespace

// Lets a PrintResult be a test data column: printerTypeChoosesTheWay_data stores one in each row
// and QFETCH takes it out again.
Q_DECLARE_METATYPE(PrintResult)

class TestPrintDialog : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    // Borrowed: the backend itself is moved into `service`, so this pointer is good only until
    // `service` is reset or replaced.
    StandInPrinter* printer = nullptr;
    std::unique_ptr<PrintService> service;
    std::unique_ptr<QWidget> window;
    // Turns null by itself when the dialog is destroyed, which is how the tests see that it has
    // closed.
    QPointer<PrintDialog> dialog;

    void open(const QString& language) {
        // The locale is set before the labels are read and the dialog is built, so both find the
        // language already in force. Any value other than "en" gives Arabic.
        QLocale::setDefault(QLocale(language == "en" ? QLocale::English : QLocale::Arabic));
        auto backend = std::make_unique<StandInPrinter>(folder.filePath("printed.pdf"));
        printer = backend.get();
        service = std::make_unique<PrintService>(std::move(backend));
        window = std::make_unique<QWidget>();
        window->resize(600, 500);
        window->show();
        // The receipt is marked left to right in both languages; only its labels follow the
        // locale. The window is the dialog's parent and the place where messages are looked for
        // after closing.
        dialog =
            new PrintDialog(*service, sampleReceipt(ReceiptLabels::current(), false), window.get());
        // Without this a closed dialog would only be hidden, `dialog` would never turn null and
        // the waits for `!dialog` would time out. Qt deletes it later from the event loop, hence
        // QTRY_VERIFY in those waits.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    }
    void tap(const char* name) { QTest::mouseClick(child(dialog, name), Qt::LeftButton); }

private slots:
    // The folder is shared by all tests in the class, so an earlier PDF is removed to let a check
    // of the file speak for the current test only.
    void init() { QFile::remove(folder.filePath("printed.pdf")); }
    // The dialog goes first, as it was built on the service and is a child of the window. If it
    // has already closed, the pointer is null and the delete does nothing.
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
        // With another message already showing, the last comparison proves that the success
        // message replaces it.
        MessageBar::show(window.get(), "an earlier message");
        QList<bool> enabledWhilePrinting;
        // Runs inside the click below, from StandInPrinter::print. A failing QVERIFY leaves only
        // this lambda, but the list then stays empty and the comparison after the click ends the
        // test.
        printer->during = [this, &enabledWhilePrinting] {
            QVERIFY(dialog->isPrinting());
            for (const char* name :
                 {"printSkip", "printDialogClose", "printA4Option", "printThermalOption"})
                enabledWhilePrinting.append(child(dialog, name)->isEnabled());
        };
        // The job has run by the time the click returns, so the list and the job name are checked
        // without waiting; only the closing of the dialog is waited for.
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
        // A starting value that is neither empty nor a real error: the later comparison with
        // nullopt can pass only if `during` ran and found the error cleared.
        std::optional<QString> errorDuringRetry = QStringLiteral("unset");
        // Clearing the failure lets the second click print, so the dialog closes this time.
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
        // The second round shows that a search which found nothing does not block the next one.
        // The message is expected as soon as the click returns, with no wait.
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
        QTest::addColumn<QString>("language");
        QTest::addColumn<PrinterType>("type");
        QTest::addColumn<PrintResult>("result");
        QTest::addColumn<int>("jobs");
        // The last column is the number of jobs that reach the backend: 0 for bluetooth, which is
        // refused before any job is sent, and 1 for usb and network.
        QTest::newRow("bluetooth") << "en" << PrinterType::bluetooth
                                   << PrintResult::failedWith("Not connected to a printer") << 0;
        QTest::newRow("bluetooth, arabic")
            << "ar" << PrinterType::bluetooth << PrintResult::failedWith("غير متصل بطابعة") << 0;
        QTest::newRow("usb") << "en" << PrinterType::usb << PrintResult::printed() << 1;
        QTest::newRow("network") << "en" << PrinterType::network << PrintResult::printed() << 1;
    }
    void printerTypeChoosesTheWay() {
        QFETCH(QString, language);
        QFETCH(PrinterType, type);
        QFETCH(PrintResult, result);
        QFETCH(int, jobs);
        open(language);
        // Asks the service directly, without the dialog. The receipt has English labels even in
        // the Arabic row, so the Arabic failure text there must come from the language in force
        // and not from the receipt.
        const PrintResult ended =
            service->printWith(type, sampleReceipt(ReceiptLabels::english(), false));
        QCOMPARE(int(ended.ending), int(result.ending));
        QCOMPARE(ended.failure, result.failure);
        QCOMPARE(printer->jobs.size(), jobs);
    }

    // Cancelling the system's print dialog is no failure and no print: no
    // message anywhere, and the dialog offers both ways again.
    void cancelledPrintOffersTheChoicesAgain_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << "en";
        QTest::newRow("arabic") << "ar";
    }
    void cancelledPrintOffersTheChoicesAgain() {
        QFETCH(QString, language);
        open(language);
        printer->cancel = true;
        tap("printA4Option");
        // A cancelled attempt is still recorded as a job, so the count is 1 here and 2 after the
        // attempt that prints.
        QCOMPARE(printer->jobs.size(), 1);
        QVERIFY(dialog);
        QVERIFY(!dialog->isPrinting());
        QCOMPARE(dialog->errorText(), std::nullopt);
        QVERIFY(!child(dialog, "printErrorBox")->isVisible());
        for (const char* name :
             {"printSkip", "printDialogClose", "printA4Option", "printThermalOption"})
            QVERIFY2(child(dialog, name)->isEnabled(), name);
        QCOMPARE(MessageBar::currentText(window.get()), QString());
        QVERIFY(!QFileInfo::exists(folder.filePath("printed.pdf")));

        // The second attempt prints.
        printer->cancel = false;
        tap("printA4Option");
        QTRY_VERIFY(!dialog);
        QCOMPARE(printer->jobs.size(), 2);
    }

    // The automatic print after a sale (an A4 printer type): printed and
    // failed are said in the language in force; a cancelled choice of
    // printer says nothing.
    void automaticPrintAfterASale_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("message");
        QTest::newRow("printed") << "en"
                                 << "printed"
                                 << "Receipt printed successfully";
        QTest::newRow("printed, arabic") << "ar"
                                         << "printed"
                                         << "تمت طباعة الإيصال بنجاح";
        QTest::newRow("failed") << "en"
                                << "failed"
                                << "Print failed: Printer jammed";
        QTest::newRow("failed, arabic") << "ar"
                                        << "failed"
                                        << "فشلت الطباعة: Printer jammed";
        // An empty message means that the window shows none at all.
        QTest::newRow("cancelled") << "en"
                                   << "cancelled"
                                   << "";
        QTest::newRow("cancelled, arabic") << "ar"
                                           << "cancelled"
                                           << "";
    }
    void automaticPrintAfterASale() {
        QFETCH(QString, language);
        QFETCH(QString, ending);
        QFETCH(QString, message);
        open(language);
        // Only the window and the service are needed here. The pointer becomes null, so the delete
        // in cleanup() has nothing left to do.
        delete dialog;
        printer->cancel = ending == "cancelled";
        if (ending == "failed")
            printer->failWith = QStringLiteral("Printer jammed");
        Preferences preferences(folder.filePath("settings.ini"));
        PrintSettingsStore settings(preferences);
        settings.setPrinterType(PrinterType::usb);
        // The settings file outlives a row, because init() removes only the PDF. The first row
        // switches automatic printing on and later rows find it on already; toggling without the
        // check would switch it off in every second row.
        if (!settings.state().autoPrint)
            settings.toggleAutoPrint();
        PlacedSale sale;
        sale.orderId = QStringLiteral("8b1f2c3d-0000");
        printSaleReceipt(sale, window.get(), settings, *service);
        // The job is waited for, as it need not have run when the call returns. Events are then
        // processed once more, so that a message shown late is seen, also where none is expected.
        QTRY_COMPARE(printer->jobs.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(MessageBar::currentText(window.get()), message);
    }
};

LUMORA_TEST_MAIN(TestPrintDialog)
#include "tst_print_dialog.moc"
