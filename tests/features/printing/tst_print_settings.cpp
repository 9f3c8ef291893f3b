// The printer and receipt settings over a real preferences file, and the
// print settings screen opened from its card on the More screen.

#include "core/theme/locale_notifier.h"
#include "core/utils/preferences.h"
#include "features/printing/providers/print_settings_store.h"
#include "features/printing/ui/print_settings_screen.h"
#include "features/printing/ui/printing_feature.h"
#include "features/printing/ui/printing_texts.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "support/app_fixture.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The user that openFromSettings signs in with.
const QString administrator = R"({"id":1,"f_name":"Sara","l_name":"Admin","role_id":1})";

// Encodes the same small picture on each call. Tests store the result of one call and compare it
// with that of another, so the picture must stay free of anything that varies.
QByteArray pngBytes() {
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The file is closed when `file` goes out of scope, so the content is complete on disk before the
// caller gets the path.
QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace

class TestPrintSettings : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    // The file for tests that build a store directly. Tests that open the screen use a different
    // one, in the fixture's own folder, read through fixtureStored.
    QString iniFile() const { return folder.filePath("settings.ini"); }
    // The temporary QSettings writes its change out when it is destroyed at the end of the
    // statement. Call this before creating the Preferences that is to read the value.
    void store(const QString& key, const QVariant& value) {
        QSettings(iniFile(), QSettings::IniFormat).setValue(key, value);
    }
    // Asks the settings file through a new QSettings instead of the store under test. A missing
    // key gives an invalid QVariant, which tells a removed key from one that holds an empty text.
    QVariant stored(const QString& key) {
        return QSettings(iniFile(), QSettings::IniFormat).value(key);
    }

    // `root` is built on this fixture's context, so the fixture has to outlive it. It is declared
    // first for that reason too, since members are destroyed in reverse order.
    std::unique_ptr<AppFixture> fixture;
    std::unique_ptr<LumoraApp> root;

    // Signs in, opens the settings screen and its print settings row; the
    // page that opens over it.
    PrintSettingsScreen* openFromSettings(const QString& language,
                                          const std::function<void(QSettings&)>& prepare = {}) {
        // Returns null when the settings row is not visible or no page opens after the click, so
        // each caller checks the result before using it.
        fixture = std::make_unique<AppFixture>(language);
        // Values are written before the features are added, because a print settings store takes
        // its values when it is created. The inner scope destroys the QSettings, which writes the
        // file, before anything else goes on.
        if (prepare) {
            QSettings settings(fixture->folder.filePath("settings.ini"), QSettings::IniFormat);
            prepare(settings);
        }
        fixture->addFeatures();
        fixture->signIn(administrator);
        root = std::make_unique<LumoraApp>(fixture->ctx());
        root->resize(900, 700);
        root->show();
        // The row is looked for only after the window is shown and the route is set, as
        // findVisible would not accept it earlier.
        fixture->router().go("/settings");
        auto* entry = findVisible<QWidget>(root.get(), "printSettingsRow");
        if (!entry)
            return nullptr;
        QTest::mouseClick(entry, Qt::LeftButton);
        return shownPrintSettings();
    }
    // Looks for a visible page and not just the first one, since an old page may still exist for a
    // while after a language switch. Returns null when none is showing; `root` must be set.
    PrintSettingsScreen* shownPrintSettings() const {
        for (auto* screen : root->findChildren<PrintSettingsScreen*>())
            if (screen->isVisible())
                return screen;
        return nullptr;
    }
    QVariant fixtureStored(const QString& key) {
        return QSettings(fixture->folder.filePath("settings.ini"), QSettings::IniFormat).value(key);
    }

private slots:
    // The folder lasts for the whole class, so without this a test would start with the values
    // stored by the one before.
    void init() { QFile::remove(iniFile()); }
    // The window goes before the fixture whose context it uses.
    void cleanup() {
        root.reset();
        fixture.reset();
    }

    // The settings file does not exist at this point, so whatever the state holds is a default.
    void freshInstallationHasTheDefaults() {
        Preferences preferences(iniFile());
        PrintSettingsStore settings(preferences);
        const PrintSettings& s = settings.state();
        QCOMPARE(s.printerType, PrinterType::bluetooth);
        QCOMPARE(s.autoPrint, false);
        QCOMPARE(QStringList({s.header, s.footer, s.taxRegNumber, s.currencySymbol}),
                 QStringList({"", "", "", ""}));
        QVERIFY(!s.logo);
        for (PrintSwitch which : {PrintSwitch::showLogo, PrintSwitch::showOrderNumber,
                                  PrintSwitch::showDate, PrintSwitch::showCustomerName,
                                  PrintSwitch::showTaxNumber, PrintSwitch::showPaymentDetails})
            QVERIFY(s.isOn(which));
        QCOMPARE(s.paperSize, ThermalPaperSize::mm58);
        QCOMPARE(s.receiptLanguage, ReceiptLanguage::followApp);
    }

    // Stored names are read as the value they name; anything else is the
    // default. Nothing waits: the values are there once the store exists.
    void storedChoicesAreReadAtOnce_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");
        QTest::newRow("printer usb") << "printer_type"
                                     << "usb"
                                     << "usb";
        QTest::newRow("printer network") << "printer_type"
                                         << "network"
                                         << "network";
        // Names are matched exactly: "laser" names no printer type, and "USB" differs from "usb"
        // in case, so both read as bluetooth.
        QTest::newRow("printer unknown") << "printer_type"
                                         << "laser"
                                         << "bluetooth";
        QTest::newRow("printer wrong case") << "printer_type"
                                            << "USB"
                                            << "bluetooth";
        QTest::newRow("paper mm80") << "print_paper_size"
                                    << "mm80"
                                    << "mm80";
        QTest::newRow("paper other") << "print_paper_size"
                                     << "mm112"
                                     << "mm58";
        QTest::newRow("language arabic") << "print_receipt_language"
                                         << "alwaysArabic"
                                         << "alwaysArabic";
        QTest::newRow("language unknown") << "print_receipt_language"
                                          << "french"
                                          << "followApp";
    }
    void storedChoicesAreReadAtOnce() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, read);
        store(key, text);
        Preferences preferences(iniFile());
        PrintSettingsStore settings(preferences);
        const PrintSettings& s = settings.state();
        // Turns the value read back into its stored spelling, so one text column serves three
        // enums. Any key other than the first two is taken as the receipt language; rows for a
        // further key would need a branch of their own.
        const QString name = key == "printer_type"       ? printerTypeName(s.printerType)
                             : key == "print_paper_size" ? paperSizeName(s.paperSize)
                                                         : receiptLanguageName(s.receiptLanguage);
        QCOMPARE(name, read);
    }

    void storedTextsAndLogoAreReadAtOnce() {
        store("print_receipt_header", "Corner Shop");
        store("print_currency_symbol", "SAR");
        // This value and the next are the opposite of the defaults (date shown, automatic printing
        // off), so the checks cannot pass on defaults alone.
        store("print_show_date", false);
        store("auto_print_after_sale", true);
        store("print_logo_base64", QString::fromLatin1(pngBytes().toBase64()));
        Preferences preferences(iniFile());
        PrintSettingsStore settings(preferences);
        QCOMPARE(settings.state().header, "Corner Shop");
        QCOMPARE(settings.state().currencySymbol, "SAR");
        QVERIFY(!settings.state().showDate);
        QVERIFY(settings.state().autoPrint);
        QCOMPARE(settings.state().logo, std::optional(pngBytes()));
    }

    void logoThatIsNotBase64IsNoLogoAndStays() {
        // Qt's default decoding skips characters outside the Base64 alphabet and would make bytes
        // out of the letters that remain. "No logo" therefore holds only while decoding is strict.
        // Reading must not erase the stored text either.
        store("print_logo_base64", "%%% not base64 %%%");
        Preferences preferences(iniFile());
        PrintSettingsStore settings(preferences);
        QVERIFY(!settings.state().logo);
        QCOMPARE(stored("print_logo_base64").toString(), "%%% not base64 %%%");
    }

    // Save stores the texts trimmed; an empty one is never written as an
    // empty value (its key goes), and reads back empty.
    void saveTrimsAndNeverWritesEmpties() {
        // Both keys hold old values, so the test sees them removed by the save and not merely left
        // unwritten.
        store("print_receipt_footer", "Old footer");
        store("print_tax_reg_number", "300111");
        Preferences preferences(iniFile());
        PrintSettingsStore settings(preferences);
        QSignalSpy changed(&settings, &PrintSettingsStore::changed);
        // "  Corner Shop " is stored as "Corner Shop" and " SAR " as "SAR". The three spaces of
        // the tax number trim down to nothing, so it is treated like the empty footer and its key
        // with "300111" goes.
        settings.saveTexts({.header = "  Corner Shop ",
                            .footer = "",
                            .currencySymbol = " SAR ",
                            .taxRegNumber = "   "});
        // The four texts are saved as one change, so listeners are told once.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(stored("print_receipt_header").toString(), "Corner Shop");
        QCOMPARE(stored("print_currency_symbol").toString(), "SAR");
        QVERIFY(!stored("print_receipt_footer").isValid());
        QVERIFY(!stored("print_tax_reg_number").isValid());
        Preferences again(iniFile());
        PrintSettingsStore reread(again);
        QCOMPARE(reread.state().header, "Corner Shop");
        QCOMPARE(reread.state().footer, "");
        // In the state an absent text is an empty string; in the receipt settings it is no value
        // at all.
        const ReceiptSettings receipt = reread.receiptSettings(false);
        QCOMPARE(receipt.header, std::optional<QString>("Corner Shop"));
        QVERIFY(!receipt.footer && !receipt.taxRegNumber);
    }

    void changesAreStoredAndSurviveARestart() {
        Preferences preferences(iniFile());
        PrintSettingsStore settings(preferences);
        settings.setPrinterType(PrinterType::network);
        settings.toggleAutoPrint();
        settings.toggle(PrintSwitch::showTaxNumber);
        // Switched off and on again, the date ends as it began, while the tax number, toggled
        // once, ends off. The date's final value must also be in the file as a stored true, not
        // just follow from the default.
        settings.toggle(PrintSwitch::showDate);
        settings.toggle(PrintSwitch::showDate);
        settings.setPaperSize(ThermalPaperSize::mm80);
        settings.setReceiptLanguage(ReceiptLanguage::alwaysEnglish);
        settings.setLogo(pngBytes());
        QCOMPARE(stored("print_show_date").toBool(), true);
        // A second Preferences and store over the same file play the part of a restart: they know
        // only what was written, not what the first store holds in memory.
        Preferences again(iniFile());
        PrintSettingsStore reread(again);
        const PrintSettings& s = reread.state();
        QCOMPARE(s.printerType, PrinterType::network);
        QVERIFY(s.autoPrint && !s.showTaxNumber && s.showDate);
        QCOMPARE(s.paperSize, ThermalPaperSize::mm80);
        QCOMPARE(s.receiptLanguage, ReceiptLanguage::alwaysEnglish);
        QCOMPARE(s.logo, std::optional(pngBytes()));
        // The removal is checked by a third reader, so it must have reached the file as well as
        // the state of `reread`.
        reread.removeLogo();
        Preferences third(iniFile());
        QVERIFY(!PrintSettingsStore(third).state().logo);
    }

    // The receipt language decides only the direction; the logo goes on the
    // receipt while it is to be shown.
    void receiptSettingsFollowTheChoices_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("appIsRtl");
        QTest::addColumn<bool>("showLogo");
        QTest::addColumn<bool>("rtl");
        // The last column is the expected direction: followApp repeats appIsRtl, while the two
        // fixed choices ignore it, so alwaysArabic gives true even with appIsRtl false.
        QTest::newRow("follow english") << "followApp" << false << true << false;
        QTest::newRow("follow arabic") << "followApp" << true << true << true;
        QTest::newRow("always arabic in english") << "alwaysArabic" << false << false << true;
        QTest::newRow("always english in arabic") << "alwaysEnglish" << true << true << false;
    }
    void receiptSettingsFollowTheChoices() {
        QFETCH(QString, language);
        QFETCH(bool, appIsRtl);
        QFETCH(bool, showLogo);
        QFETCH(bool, rtl);
        store("print_receipt_language", language);
        store("print_show_logo", showLogo);
        // The logo is stored in every row, so where the receipt has none, the switch alone is the
        // cause.
        store("print_logo_base64", QString::fromLatin1(pngBytes().toBase64()));
        Preferences preferences(iniFile());
        const ReceiptSettings receipt = PrintSettingsStore(preferences).receiptSettings(appIsRtl);
        QCOMPARE(receipt.isRtl, rtl);
        QCOMPARE(receipt.logo.has_value(), showLogo);
    }

    // The screen opens with the stored texts, so a Save without edits keeps
    // them; typed texts are stored trimmed, and only on Save.
    void screenSavesTheTypedTextsTrimmed() {
        PrintSettingsScreen* screen = openFromSettings("en", [](QSettings& s) {
            s.setValue("print_receipt_header", "Corner Shop");
            s.setValue("print_receipt_footer", "Come again");
        });
        QVERIFY(screen);
        auto* header = screen->findChild<QPlainTextEdit*>("receiptHeader");
        QCOMPARE(header->toPlainText(), "Corner Shop");
        auto* save = screen->findChild<LButton*>("printSettingsSave");
        // A save with nothing edited: if the fields had not been filled from the store, it would
        // take the empty fields for cleared texts and remove both keys.
        save->click();
        QCOMPARE(fixtureStored("print_receipt_header").toString(), "Corner Shop");
        QCOMPARE(fixtureStored("print_receipt_footer").toString(), "Come again");
        QCOMPARE(MessageBar::currentText(screen), PrintTexts::english().settingsSaved);
        header->setPlainText("  Al Noor Market ");
        // Typed into the line edit inside the field, key by key, as a user would do it.
        QTest::keyClicks(screen->findChild<LTextField*>("currencySymbol")->lineEdit(), " SAR ");
        // Typing alone changes nothing in the file; the old header stays until the second click on
        // Save.
        QCOMPARE(fixtureStored("print_receipt_header").toString(), "Corner Shop");
        save->click();
        QCOMPARE(fixtureStored("print_receipt_header").toString(), "Al Noor Market");
        QCOMPARE(fixtureStored("print_currency_symbol").toString(), "SAR");
        // Only the stored copy is trimmed. The field keeps the spaces as typed and is not filled
        // again after a save.
        QCOMPARE(header->toPlainText(), "  Al Noor Market ");
    }

    void screenStoresSwitchesAtOnce() {
        PrintSettingsScreen* screen = openFromSettings("en");
        QVERIFY(screen);
        // Each step here is checked in the file straight away, with no click on Save in between.
        // Automatic printing starts off, so one click stores true; the customer name starts on, so
        // one click stores false.
        QTest::mouseClick(screen->findChild<QCheckBox*>("autoPrint"), Qt::LeftButton);
        QCOMPARE(fixtureStored("auto_print_after_sale").toBool(), true);
        QTest::mouseClick(screen->findChild<QCheckBox*>("print_show_customer_name"),
                          Qt::LeftButton);
        QCOMPARE(fixtureStored("print_show_customer_name").toBool(), false);
        auto* type = screen->findChild<QComboBox*>("printerType");
        // Sends the signal a combo box gives when the user picks an entry, without opening its
        // list. Index 2 has to be the network printer, so reordering the entries breaks this step.
        emit type->activated(2);
        QCOMPARE(fixtureStored("printer_type").toString(), "network");
        QTest::mouseClick(screen->findChild<QPushButton*>("paper80"), Qt::LeftButton);
        QCOMPARE(fixtureStored("print_paper_size").toString(), "mm80");
        QTest::mouseClick(screen->findChild<QWidget*>("language:alwaysArabic"), Qt::LeftButton);
        QCOMPARE(fixtureStored("print_receipt_language").toString(), "alwaysArabic");
        // The running feature's own store must agree with the file, so that the next receipt uses
        // the new choice without a restart.
        QCOMPARE(fixture->feature<PrintingFeature>().settings().state().receiptLanguage,
                 ReceiptLanguage::alwaysArabic);
    }

    // A picked image is kept byte for byte; another file is refused with a
    // message and nothing is stored.
    void logoIsPickedFromAFile_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("image");
        QTest::addColumn<QString>("message");
        QTest::newRow("image") << "en" << true << PrintTexts::english().logoUploaded;
        QTest::newRow("text file") << "en" << false << "The file is not an image";
        QTest::newRow("text file arabic") << "ar" << false << "الملف ليس صورة";
    }
    void logoIsPickedFromAFile() {
        QFETCH(QString, language);
        QFETCH(bool, image);
        QFETCH(QString, message);
        PrintSettingsScreen* screen = openFromSettings(language);
        QVERIFY(screen);
        // Nothing is stored at first, so there is no logo and no button to remove one.
        QVERIFY(!findVisible<LButton>(screen, "removeLogo"));
        const QByteArray bytes = image ? pngBytes() : QByteArray("name,price\ntea,12\n");
        // Hands the path straight to the screen, as no file chooser can be worked from here.
        screen->uploadLogo(writeFile(folder, image ? "logo.png" : "logo.csv", bytes));
        QCOMPARE(MessageBar::currentText(screen), message);
        // For a refused file the key is missing, and a missing key reads as an empty string, which
        // is what the other branch expects.
        QCOMPARE(fixtureStored("print_logo_base64").toString(),
                 image ? QString::fromLatin1(bytes.toBase64()) : QString());
        QCOMPARE(findVisible<LButton>(screen, "removeLogo") != nullptr, image);
        if (!image)
            return;
        // The upload made this button visible, so it is looked up now and not before. Only the
        // "image" row gets this far, and it is in English, which is why the English text is
        // compared below.
        findVisible<LButton>(screen, "removeLogo")->click();
        QVERIFY(!fixtureStored("print_logo_base64").isValid());
        QCOMPARE(MessageBar::currentText(screen), PrintTexts::english().logoRemoved);
        QVERIFY(!findVisible<LButton>(screen, "removeLogo"));
    }

    // Another language redraws every caption and keeps what was typed; the
    // symbol and tax number stay left to right.
    void languageSwitchRedrawsTheScreen() {
        PrintSettingsScreen* screen = openFromSettings("en");
        QVERIFY(screen);
        screen->findChild<QPlainTextEdit*>("receiptHeader")->setPlainText("Draft header");
        // The QPointer turns null if the old page is deleted, so the comparison below never
        // involves a dangling address.
        const QPointer<PrintSettingsScreen> english = screen;
        fixture->ctx().locale().setLocale("ar");
        // The page is built again over the settings, with what was typed.
        QTRY_VERIFY(shownPrintSettings() && shownPrintSettings() != english &&
                    shownPrintSettings()->findChild<QLabel*>("printSettingsTitle")->text() ==
                        PrintTexts::arabic().printSettings);
        // The earlier pointer belongs to the replaced page and must not be used any more.
        screen = shownPrintSettings();
        QVERIFY(visibleTexts(screen).contains(PrintTexts::arabic().alwaysEnglish));
        QCOMPARE(screen->findChild<QPlainTextEdit*>("receiptHeader")->toPlainText(),
                 "Draft header");
        QCOMPARE(screen->layoutDirection(), Qt::RightToLeft);
        // The page as a whole is now right to left, so the field can be left to right only because
        // it sets its own direction.
        QCOMPARE(screen->findChild<LTextField*>("currencySymbol")->lineEdit()->layoutDirection(),
                 Qt::LeftToRight);
        // The draft was carried over from page to page without being saved: the switch must not
        // write it to the file.
        QVERIFY(!fixtureStored("print_receipt_header").isValid());
    }

    void rowOpensThePageOverTheSettings() {
        PrintSettingsScreen* screen = openFromSettings("en");
        QVERIFY(screen);
        // The page lives inside the main window and is not a window of its own. The router holds
        // two entries, the settings and the print settings above them, so going back has somewhere
        // to return to.
        QVERIFY(!screen->isWindow());
        QCOMPARE(fixture->router().currentLocation(), "/settings/print");
        QCOMPARE(fixture->router().stack().size(), 2);
        QCOMPARE(screen->findChild<QLabel*>("printSettingsTitle")->text(),
                 PrintTexts::english().printSettings);
        // Opening the row once must build a single page, hidden ones counted too.
        QCOMPARE(root->findChildren<PrintSettingsScreen*>().size(), 1);
        // The key goes to the main window, not to the page, so closing on Escape must work without
        // the page having the focus.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(root.get(), &escape);
        QCOMPARE(fixture->router().currentLocation(), "/settings");
    }
};

LUMORA_TEST_MAIN(TestPrintSettings)
#include "tst_print_settings.moc"
