/*
 * Keeps the print settings in memory and mirrors them to the preferences store. Enum values are
 * stored as text through constant tables that serve both directions, name lookup on writing and
 * value lookup on reading. Construction loads the state without a signal; after that a setter
 * changes the state, emits changed() and then writes through a wrapper that logs a failure.
 * Receipts get a separate copy with empty texts turned into absent ones and the reading direction
 * already decided.
 */
#include "features/printing/providers/print_settings_store.h"

#include "core/utils/log_categories.h"
#include "core/utils/preferences.h"

#include <array>
#include <exception>
#include <utility>

namespace {

// These names are the stored form. Renaming one makes preferences written earlier unreadable, and
// load() then falls back to the default.
constexpr std::array printerTypes{
    std::pair{PrinterType::bluetooth, "bluetooth"},
    std::pair{PrinterType::usb, "usb"},
    std::pair{PrinterType::network, "network"},
};
constexpr std::array paperSizes{
    std::pair{ThermalPaperSize::mm58, "mm58"},
    std::pair{ThermalPaperSize::mm80, "mm80"},
};
constexpr std::array receiptLanguages{
    std::pair{ReceiptLanguage::followApp, "followApp"},
    std::pair{ReceiptLanguage::alwaysArabic, "alwaysArabic"},
    std::pair{ReceiptLanguage::alwaysEnglish, "alwaysEnglish"},
};
// Pairs each switch with its preference key, not with a stored value; load() walks this table, so
// a switch left out of it would never be read back.
constexpr std::array switchKeys{
    std::pair{PrintSwitch::showLogo, "print_show_logo"},
    std::pair{PrintSwitch::showOrderNumber, "print_show_order_number"},
    std::pair{PrintSwitch::showDate, "print_show_date"},
    std::pair{PrintSwitch::showCustomerName, "print_show_customer_name"},
    std::pair{PrintSwitch::showTaxNumber, "print_show_tax_number"},
    std::pair{PrintSwitch::showPaymentDetails, "print_show_payment_details"},
};

// A linear search; a value that the table lacks gives a null string, so a new enumerator needs its
// row here before it can be stored.
template <class Table, class Value> QString nameIn(const Table& table, Value value) {
    for (const auto& [entry, name] : table) {
        if (entry == value)
            return QString::fromLatin1(name);
    }
    return {};
}

// The value named by a stored text; `fallback` when it names none.
template <class Table, class Value>
Value valueIn(const Table& table, const QString& name, Value fallback) {
    for (const auto& [entry, entryName] : table) {
        if (name == QLatin1String(entryName))
            return entry;
    }
    return fallback;
}

// The one place that maps a switch to its field. Being a template, it yields a writable reference
// for the store's own state and a const one for isOn(). There is no default case, which lets
// compilers warn about an enumerator not handled; the last case breaks out so that the function
// ends in a return.
template <class Settings> auto& flag(Settings& settings, PrintSwitch which) {
    switch (which) {
    case PrintSwitch::showLogo:
        return settings.showLogo;
    case PrintSwitch::showOrderNumber:
        return settings.showOrderNumber;
    case PrintSwitch::showDate:
        return settings.showDate;
    case PrintSwitch::showCustomerName:
        return settings.showCustomerName;
    case PrintSwitch::showTaxNumber:
        return settings.showTaxNumber;
    case PrintSwitch::showPaymentDetails:
        break;
    }
    return settings.showPaymentDetails;
}

// A failing store leaves the new state in memory; the failure is logged.
template <class Write> void writeLogged(const QString& key, Write write) {
    // The write runs at once, inside this call, so the callers' lambdas may capture their locals
    // by reference. Only exceptions derived from std::exception are caught.
    try {
        write();
    } catch (const std::exception& error) {
        qCWarning(lcUi).noquote() << "PrintSettingsStore: cannot store" << key << ":"
                                  << error.what();
    }
}

std::optional<QString> noneWhenEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

QString printerTypeName(PrinterType type) {
    return nameIn(printerTypes, type);
}

QString paperSizeName(ThermalPaperSize size) {
    return nameIn(paperSizes, size);
}

QString receiptLanguageName(ReceiptLanguage language) {
    return nameIn(receiptLanguages, language);
}

bool PrintSettings::isOn(PrintSwitch which) const {
    return flag(*this, which);
}

QString PrintSettingsStore::switchKey(PrintSwitch which) {
    return nameIn(switchKeys, which);
}

// The preferences are held by reference and must outlive the store.
PrintSettingsStore::PrintSettingsStore(Preferences& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences) {
    load();
}

// A missing preference leaves the default that PrintSettings declares, and a name the tables do
// not know gives the fallback.
void PrintSettingsStore::load() {
    if (const auto type = m_preferences.text(printerTypeKey))
        m_state.printerType = valueIn(printerTypes, *type, PrinterType::bluetooth);
    m_state.autoPrint = m_preferences.boolean(autoPrintKey).value_or(false);
    // Each key is paired with a pointer to its field, so the loop writes straight into the state.
    for (auto [key, text] :
         {std::pair{headerKey, &m_state.header}, std::pair{footerKey, &m_state.footer},
          std::pair{taxRegNumberKey, &m_state.taxRegNumber},
          std::pair{currencySymbolKey, &m_state.currencySymbol}})
        *text = m_preferences.text(key).value_or(QString());
    const QString logo = m_preferences.text(logoKey).value_or(QString());
    if (!logo.isEmpty()) {
        // A text that is not Base64 leaves no logo; it stays stored until a
        // new logo replaces it or the logo is removed.
        auto decoded = QByteArray::fromBase64Encoding(logo.toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && !decoded.decoded.isEmpty())
            m_state.logo = decoded.decoded;
        else
            qCWarning(lcUi) << "PrintSettingsStore: the stored logo is not Base64";
    }
    // The switches default to on, so a stored value is applied only when there is one; taking a
    // missing one as false would turn them off on a first start.
    for (const auto& [which, key] : switchKeys) {
        if (const auto stored = m_preferences.boolean(QString::fromLatin1(key)))
            flag(m_state, which) = *stored;
    }
    // A missing preference compares unequal, so that and other texts keep the 58 mm default. The
    // literal has to match the name paperSizes gives for mm80, which setPaperSize() writes.
    if (m_preferences.text(paperSizeKey) == QStringLiteral("mm80"))
        m_state.paperSize = ThermalPaperSize::mm80;
    if (const auto language = m_preferences.text(receiptLanguageKey))
        m_state.receiptLanguage = valueIn(receiptLanguages, *language, ReceiptLanguage::followApp);
}

// The signal goes out before the write, so directly connected slots already read the new type
// through state() but must not count on finding it in the preferences.
void PrintSettingsStore::setPrinterType(PrinterType type) {
    m_state.printerType = type;
    emit changed();
    writeLogged(printerTypeKey,
                [&] { m_preferences.setText(printerTypeKey, printerTypeName(type)); });
}

void PrintSettingsStore::toggleAutoPrint() {
    m_state.autoPrint = !m_state.autoPrint;
    emit changed();
    writeLogged(autoPrintKey, [&] { m_preferences.setBoolean(autoPrintKey, m_state.autoPrint); });
}

// The reference points into the state, so the write stores the field as it stands once the slots
// of changed() have run.
void PrintSettingsStore::toggle(PrintSwitch which) {
    bool& value = flag(m_state, which);
    value = !value;
    emit changed();
    writeLogged(switchKey(which), [&] { m_preferences.setBoolean(switchKey(which), value); });
}

void PrintSettingsStore::setPaperSize(ThermalPaperSize size) {
    m_state.paperSize = size;
    emit changed();
    writeLogged(paperSizeKey, [&] { m_preferences.setText(paperSizeKey, paperSizeName(size)); });
}

void PrintSettingsStore::setReceiptLanguage(ReceiptLanguage language) {
    m_state.receiptLanguage = language;
    emit changed();
    writeLogged(receiptLanguageKey,
                [&] { m_preferences.setText(receiptLanguageKey, receiptLanguageName(language)); });
}

// Base64 is plain ASCII, so passing it through Latin-1 loses nothing and load() gets the same
// bytes back.
void PrintSettingsStore::setLogo(const QByteArray& bytes) {
    m_state.logo = bytes;
    emit changed();
    writeLogged(logoKey,
                [&] { m_preferences.setText(logoKey, QString::fromLatin1(bytes.toBase64())); });
}

void PrintSettingsStore::removeLogo() {
    m_state.logo.reset();
    emit changed();
    writeLogged(logoKey, [&] { m_preferences.remove(logoKey); });
}

// All four fields are set before the single signal, so a slot never sees a mix of old and new
// texts. The keys are then written one by one, and a logged failure on one does not keep the
// others from being tried.
void PrintSettingsStore::saveTexts(const ReceiptTextsInput& texts) {
    m_state.header = texts.header.trimmed();
    m_state.footer = texts.footer.trimmed();
    m_state.currencySymbol = texts.currencySymbol.trimmed();
    m_state.taxRegNumber = texts.taxRegNumber.trimmed();
    emit changed();
    storeText(headerKey, m_state.header);
    storeText(footerKey, m_state.footer);
    storeText(currencySymbolKey, m_state.currencySymbol);
    storeText(taxRegNumberKey, m_state.taxRegNumber);
}

void PrintSettingsStore::storeText(const QString& key, const QString& value) {
    writeLogged(key, [&] {
        if (value.isEmpty())
            m_preferences.remove(key);
        else
            m_preferences.setText(key, value);
    });
}

// A fixed receipt language overrides the application: with appIsRtl true and alwaysEnglish chosen,
// the result is left to right. Switching the logo off only withholds it here; its bytes stay in
// the state for when it is switched on again.
ReceiptSettings PrintSettingsStore::receiptSettings(bool appIsRtl) const {
    bool rtl = appIsRtl;
    if (m_state.receiptLanguage == ReceiptLanguage::alwaysArabic)
        rtl = true;
    else if (m_state.receiptLanguage == ReceiptLanguage::alwaysEnglish)
        rtl = false;
    return ReceiptSettings{
        .header = noneWhenEmpty(m_state.header),
        .footer = noneWhenEmpty(m_state.footer),
        .taxRegNumber = noneWhenEmpty(m_state.taxRegNumber),
        .currencySymbol = m_state.currencySymbol,
        .logo = m_state.showLogo ? m_state.logo : std::nullopt,
        .isRtl = rtl,
    };
}
