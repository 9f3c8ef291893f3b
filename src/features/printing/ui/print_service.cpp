/*
 * Turns a receipt into a print job and reports how it ended. An A4 job goes to the backend with a
 * layout callback, which the system backend runs only after the user accepts the print dialog; the
 * thermal way answers at once with a failure. printWith() chooses between the two.
 */
#include "features/printing/ui/print_service.h"

#include "core/utils/log_categories.h"
#include "features/printing/ui/printing_texts.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

PrintResult SystemPrinterBackend::print(const QString& jobName, const Layout& layout) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    // A4 is only the dialog's starting value; the layout then gets the printer as the dialog left
    // it.
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(jobName);
    if (dialog.exec() != QDialog::Accepted) {
        qCDebug(lcUi) << "PrintService: the print dialog was cancelled";
        return PrintResult::cancelled();
    }
    return PrintResult::of(layout(printer));
}

PrintResult ThermalPrinterService::printReceipt(const ReceiptData&) {
    return PrintResult::failedWith(PrintTexts::current().notConnectedToPrinter);
}

QList<PrinterDevice> ThermalPrinterService::scanBluetoothPrinters() {
    // The desktop's Bluetooth facility answers every question with this error.
    qCDebug(lcPlatform) << "ThermalPrinterService: scan error: Bluetooth is not available on "
                           "this platform";
    return {};
}

PrintService::PrintService(std::unique_ptr<PrinterBackend> backend)
    : m_backend(std::move(backend)) {}

PrintResult PrintService::printA4(const ReceiptData& data) {
    // The callback holds the receipt by reference, so a backend must run it before print()
    // returns. m_backend is used unchecked and must not be null.
    return m_backend->print(
        A4PrinterService::jobName(data),
        [this, &data](QPagedPaintDevice& device) { return m_a4.render(data, device); });
}

PrintResult PrintService::printThermal(const ReceiptData& data) {
    return m_thermal.printReceipt(data);
}

PrintResult PrintService::printWith(PrinterType type, const ReceiptData& data) {
    qCDebug(lcUi) << "PrintService: printing by printer type" << printerTypeName(type);
    return type == PrinterType::bluetooth ? printThermal(data) : printA4(data);
}
