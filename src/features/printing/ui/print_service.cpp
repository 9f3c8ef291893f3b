#include "features/printing/ui/print_service.h"

#include "core/utils/log_categories.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

std::optional<QString> SystemPrinterBackend::print(const QString& jobName, const Layout& layout) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(jobName);
    if (dialog.exec() != QDialog::Accepted) {
        qCDebug(lcUi) << "PrintService: the print dialog was cancelled";
        return std::nullopt;
    }
    return layout(printer);
}

std::optional<QString> ThermalPrinterService::printReceipt(const ReceiptData&) {
    return notConnected;
}

QList<PrinterDevice> ThermalPrinterService::scanBluetoothPrinters() {
    // The desktop's Bluetooth facility answers every question with this error.
    qCDebug(lcPlatform) << "ThermalPrinterService: scan error: Bluetooth is not available on "
                           "this platform";
    return {};
}

PrintService::PrintService(std::unique_ptr<PrinterBackend> backend)
    : m_backend(std::move(backend)) {}

std::optional<QString> PrintService::printA4(const ReceiptData& data) {
    return m_backend->print(
        A4PrinterService::jobName(data),
        [this, &data](QPagedPaintDevice& device) { return m_a4.render(data, device); });
}

std::optional<QString> PrintService::printThermal(const ReceiptData& data) {
    return m_thermal.printReceipt(data);
}

std::optional<QString> PrintService::printWith(PrinterType type, const ReceiptData& data) {
    qCDebug(lcUi) << "PrintService: printing by printer type" << printerTypeName(type);
    return type == PrinterType::bluetooth ? printThermal(data) : printA4(data);
}
