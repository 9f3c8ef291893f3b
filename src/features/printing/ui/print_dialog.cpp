/*
 * Builds the dialog that offers an A4 print or a printer search, and carries either choice through
 * to its result on screen. The two actions work on shared state: whether a print or a search is
 * running, the devices found and the last error. They change that state first and then call
 * refresh(), which alone copies it to the tiles, the device list and the error box. A successful
 * print accepts the dialog; a failed or cancelled one makes both tiles usable again.
 */
#include "features/printing/ui/print_dialog.h"

#include "core/utils/log_categories.h"
#include "features/printing/ui/printing_texts.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/tap_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

// One way of printing: icon, title, an optional subtitle and, at the end, a
// chevron or, while busy, an ellipsis. Reacts to clicks while enabled.
class PrintOptionTile : public TapFrame {
public:
    // The click handler is stored in the connection, so it lives as long as the tile. m_subtitle
    // and m_end must exist before setSubtitle() or setBusy() runs, since both write to the labels
    // unchecked; setBusy(false) near the end gives the tile its first chevron.
    PrintOptionTile(const QString& icon, const QString& title, std::function<void()> onTap,
                    QWidget* parent)
        : TapFrame(parent) {
        setObjectName(QStringLiteral("card"));
        connect(this, &TapFrame::tapped, this, std::move(onTap));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        auto* iconLabel = new QLabel(this);
        look::setIconPixmap(iconLabel, icon, look::Tone::primary, 24);
        row->addWidget(iconLabel);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* titleLabel = new QLabel(title, this);
        titleLabel->setTextFormat(Qt::PlainText);
        look::setTextRole(titleLabel, TextRole::subheading);
        texts->addWidget(titleLabel);
        m_subtitle = new QLabel(this);
        m_subtitle->setTextFormat(Qt::PlainText);
        look::setText(m_subtitle, TextRole::caption, look::Tone::muted);
        m_subtitle->hide();
        texts->addWidget(m_subtitle);
        row->addLayout(texts, 1);
        m_end = new QLabel(this);
        row->addWidget(m_end);
        setBusy(false);
        setAccessibleName(title);
    }

    // An empty subtitle hides its label, so that the title stands alone with no blank line under
    // it.
    void setSubtitle(const QString& subtitle) {
        m_subtitle->setText(subtitle);
        m_subtitle->setVisible(!subtitle.isEmpty());
    }
    void setBusy(bool busy) {
        if (busy) {
            look::clearIcon(m_end);
            m_end->setPixmap({});
            m_end->setText(QStringLiteral("…"));
        } else {
            // The direction is read on each idle call, not kept from construction, so a
            // right-to-left layout gets chevron-back and a later change of direction shows after
            // the next refresh().
            const QString chevron = layoutDirection() == Qt::RightToLeft
                                        ? QStringLiteral("chevron-back")
                                        : QStringLiteral("chevron");
            look::setIconPixmap(m_end, chevron, look::Tone::muted, 18);
        }
    }

private:
    QLabel* m_subtitle;
    QLabel* m_end;
};

// Keeps its own copy of the receipt but only a reference to the service, which must therefore
// outlive the dialog. refresh() comes last because it writes to the widgets made above it without
// checking for null.
PrintDialog::PrintDialog(PrintService& service, ReceiptData data, QWidget* parent)
    : QDialog(parent)
    , m_service(service)
    , m_data(std::move(data)) {
    setObjectName(QStringLiteral("printDialog"));
    const PrintTexts& texts = PrintTexts::current();
    setWindowTitle(texts.printOptions);
    setMaximumWidth(420);
    setMinimumWidth(340);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(this);
    look::setIconPixmap(icon, QStringLiteral("print"), look::Tone::primary, 26);
    titleRow->addWidget(icon);
    auto* title = new QLabel(texts.printOptions, this);
    title->setTextFormat(Qt::PlainText);
    look::setTextRole(title, TextRole::title);
    titleRow->addWidget(title, 1);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("printDialogClose"));
    look::setIcon(m_close, QStringLiteral("close"), look::Tone::normal);
    m_close->setAutoRaise(true);
    titleRow->addWidget(m_close);
    layout->addLayout(titleRow);
    m_a4 = new PrintOptionTile(
        QStringLiteral("document"), texts.a4Printer, [this] { printA4(); }, this);
    m_a4->setObjectName(QStringLiteral("printA4Option"));
    layout->addWidget(m_a4);
    m_thermal = new PrintOptionTile(
        QStringLiteral("bluetooth"), texts.thermalPrinter, [this] { searchPrinters(); }, this);
    m_thermal->setObjectName(QStringLiteral("printThermalOption"));
    layout->addWidget(m_thermal);
    m_devicesList = new QLabel(this);
    m_devicesList->setTextFormat(Qt::PlainText);
    m_devicesList->setObjectName(QStringLiteral("printerList"));
    m_devicesList->setMaximumHeight(180);
    layout->addWidget(m_devicesList);
    m_errorBox = new QFrame(this);
    m_errorBox->setObjectName(QStringLiteral("printErrorBox"));
    look::setComponent(m_errorBox, look::Component::note);
    look::setHue(m_errorBox, Hue::red);
    auto* errorRow = new QHBoxLayout(m_errorBox);
    auto* errorIcon = new QLabel(m_errorBox);
    look::setIconPixmap(errorIcon, QStringLiteral("error"), Hue::red, 20);
    errorRow->addWidget(errorIcon);
    m_errorLabel = new QLabel(m_errorBox);
    m_errorLabel->setObjectName(QStringLiteral("printErrorText"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    look::setHue(m_errorLabel, Hue::red);
    errorRow->addWidget(m_errorLabel, 1);
    layout->addWidget(m_errorBox);
    m_skip = new LButton(texts.skip, LButtonVariant::text, this);
    m_skip->setObjectName(QStringLiteral("printSkip"));
    layout->addWidget(m_skip, 0, Qt::AlignHCenter);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_skip, &QPushButton::clicked, this, &QDialog::reject);
    refresh();
}

// exec() blocks until the dialog closes, so the dialog can live on the stack; its outcome isn't
// passed on to the caller.
void PrintDialog::run(PrintService& service, const ReceiptData& data, QWidget* parent) {
    PrintDialog dialog(service, data, parent);
    dialog.exec();
}

// A print locks all four controls, while a search only marks the thermal tile as busy. No error
// hides the box, and no devices hide the list; two devices named A and B give two lines, A above
// B.
void PrintDialog::refresh() {
    const PrintTexts& texts = PrintTexts::current();
    m_close->setEnabled(!m_printing);
    m_skip->setEnabled(!m_printing);
    m_a4->setEnabled(!m_printing);
    m_a4->setBusy(m_printing);
    m_thermal->setEnabled(!m_printing);
    m_thermal->setBusy(m_scanning);
    m_thermal->setSubtitle(m_scanning ? texts.searchForPrinters : QString());
    QStringList names;
    for (const PrinterDevice& device : m_devices)
        names.append(device.name);
    m_devicesList->setText(names.join(QLatin1Char('\n')));
    m_devicesList->setVisible(!m_devices.isEmpty());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorBox->setVisible(m_error.has_value());
}

void PrintDialog::printA4() {
    // A second call while the system's dialog is open would start another job for the same
    // receipt.
    if (m_printing)
        return;
    m_printing = true;
    m_error.reset();
    refresh();
    // The system's print dialog runs its own event loop, in which this
    // dialog may be closed.
    QPointer<PrintDialog> self(this);
    // The success message needs a widget that stays after this dialog closes, and the parent
    // itself may go while the nested loop runs, hence the guarded pointer.
    QPointer<QWidget> under(parentWidget());
    const PrintResult result = m_service.printA4(m_data);
    // If the dialog was deleted meanwhile, its members are gone and must not be touched, so the
    // result is dropped.
    if (!self)
        return;
    if (result.ending != PrintResult::Ending::printed) {
        // A cancelled choice of printer says nothing and offers both ways again.
        if (result.ending == PrintResult::Ending::failed) {
            qCWarning(lcUi).noquote() << "PrintDialog: print failed:" << result.failure;
            m_error = PrintTexts::current().printFailed + QStringLiteral(": ") + result.failure;
        }
        m_printing = false;
        refresh();
        return;
    }
    accept();
    if (under)
        MessageBar::show(under, PrintTexts::current().receiptPrinted, 4000,
                         ShellColors::current().success);
}

// The old error and devices are dropped before the scan, so results of an earlier try don't mix
// with the new ones. An empty answer counts as an error here, though the scan itself reports none:
// the list stays hidden and the box shows noPrinterFound.
void PrintDialog::searchPrinters() {
    m_scanning = true;
    m_error.reset();
    m_devices.clear();
    refresh();
    m_devices = m_service.thermal().scanBluetoothPrinters();
    m_scanning = false;
    if (m_devices.isEmpty())
        m_error = PrintTexts::current().noPrinterFound;
    refresh();
}
