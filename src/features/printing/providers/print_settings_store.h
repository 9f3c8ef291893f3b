#pragma once

#include "features/printing/data/receipt_data.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class Preferences;

// Where automatic printing goes: the thermal printer, or the A4 document
// through the system's print dialog for the other two.
enum class PrinterType { bluetooth, usb, network };
enum class ThermalPaperSize { mm58, mm80 };
// Decides the receipt's reading direction only; its captions follow the
// application's language.
enum class ReceiptLanguage { followApp, alwaysArabic, alwaysEnglish };

QString printerTypeName(PrinterType type);
QString paperSizeName(ThermalPaperSize size);
QString receiptLanguageName(ReceiptLanguage language);

// The five receipt-design switches and the logo switch.
enum class PrintSwitch {
    showLogo,
    showOrderNumber,
    showDate,
    showCustomerName,
    showTaxNumber,
    showPaymentDetails,
};

struct PrintSettings {
    PrinterType printerType = PrinterType::bluetooth;
    bool autoPrint = false;
    QString header;
    QString footer;
    QString taxRegNumber;
    QString currencySymbol;
    std::optional<QByteArray> logo;
    bool showLogo = true;
    bool showOrderNumber = true;
    bool showDate = true;
    bool showCustomerName = true;
    bool showTaxNumber = true;
    bool showPaymentDetails = true;
    ThermalPaperSize paperSize = ThermalPaperSize::mm58;
    ReceiptLanguage receiptLanguage = ReceiptLanguage::followApp;

    bool isOn(PrintSwitch which) const;
};

// The four receipt texts as typed on the print settings screen.
struct ReceiptTextsInput {
    QString header = {};
    QString footer = {};
    QString currencySymbol = {};
    QString taxRegNumber = {};
};

// What a receipt takes from the print settings at the moment it is built.
struct ReceiptSettings {
    std::optional<QString> header = {};
    std::optional<QString> footer = {};
    std::optional<QString> taxRegNumber = {};
    QString currencySymbol = {};
    std::optional<QByteArray> logo = {};
    bool isRtl = false;
};

// The printer and receipt settings, kept in the preferences store. They are
// read once, when the store is made, so every reader sees the stored values;
// each change sets the state, announces it and then writes the preference (a
// write that fails is logged; the new state stays).
class PrintSettingsStore : public QObject {
    Q_OBJECT

public:
    static inline const QString printerTypeKey = QStringLiteral("printer_type");
    static inline const QString autoPrintKey = QStringLiteral("auto_print_after_sale");
    static inline const QString headerKey = QStringLiteral("print_receipt_header");
    static inline const QString footerKey = QStringLiteral("print_receipt_footer");
    static inline const QString taxRegNumberKey = QStringLiteral("print_tax_reg_number");
    static inline const QString currencySymbolKey = QStringLiteral("print_currency_symbol");
    static inline const QString logoKey = QStringLiteral("print_logo_base64");
    static inline const QString paperSizeKey = QStringLiteral("print_paper_size");
    static inline const QString receiptLanguageKey = QStringLiteral("print_receipt_language");
    static QString switchKey(PrintSwitch which);

    explicit PrintSettingsStore(Preferences& preferences, QObject* parent = nullptr);

    const PrintSettings& state() const { return m_state; }

    void setPrinterType(PrinterType type);
    void toggleAutoPrint();
    void toggle(PrintSwitch which);
    void setPaperSize(ThermalPaperSize size);
    void setReceiptLanguage(ReceiptLanguage language);
    // Keeps the image file's bytes unchanged (stored as Base64).
    void setLogo(const QByteArray& bytes);
    void removeLogo();
    // Stores the four texts without their surrounding blanks. A text left
    // empty removes its key rather than storing an empty value; it reads
    // back as empty all the same.
    void saveTexts(const ReceiptTextsInput& texts);

    // The header, footer and tax number (absent when empty), the symbol, the
    // logo while it is to be shown, and the direction: the receipt language,
    // or the application's (`appIsRtl`) when it follows the application.
    ReceiptSettings receiptSettings(bool appIsRtl) const;

signals:
    void changed();

private:
    void load();
    void storeText(const QString& key, const QString& value);

    Preferences& m_preferences;
    PrintSettings m_state;
};
