#pragma once

#include "features/printing/data/receipt_data.h"
#include "features/printing/providers/print_settings_store.h"
#include "features/printing/ui/a4_printer_service.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPagedPaintDevice;
class QWidget;

// How one print job ended: printed, cancelled by the user in the system's
// print dialog (which is no failure and shows no message), or failed with a
// text in the language in force.
struct PrintResult {
    enum class Ending { printed, cancelled, failed };
    Ending ending = Ending::printed;
    QString failure{};

    static PrintResult printed() { return {}; }
    static PrintResult cancelled() { return {Ending::cancelled, {}}; }
    static PrintResult failedWith(QString text) { return {Ending::failed, std::move(text)}; }
    // The result of a layout: failed with its text, or printed.
    static PrintResult of(const std::optional<QString>& failure) {
        return failure ? failedWith(*failure) : printed();
    }

    bool operator==(const PrintResult&) const = default;
};

// Where printed pages go. The application's asks with the system's print
// dialog and prints on the printer chosen there; tests put a stand-in here.
class PrinterBackend {
public:
    // Lays out the pages on the device it is given; the failure's text, or none.
    using Layout = std::function<std::optional<QString>(QPagedPaintDevice&)>;

    virtual ~PrinterBackend() = default;
    // Prints one job, unless the user cancels the choice of printer.
    virtual PrintResult print(const QString& jobName, const Layout& layout) = 0;
};

// The system's print dialog over an A4 printer set-up, then the chosen printer.
class SystemPrinterBackend : public PrinterBackend {
public:
    PrintResult print(const QString& jobName, const Layout& layout) override;
};

// A thermal printer found by a search.
struct PrinterDevice {
    QString name;
    QString address;
};

// The thermal printer's way: on this desktop there is no Bluetooth, so a
// search finds nothing and printing always fails.
class ThermalPrinterService {
public:
    // Always the failure "Not connected to a printer", in the language in force.
    PrintResult printReceipt(const ReceiptData& data);
    // The printers a search finds; never fails.
    QList<PrinterDevice> scanBluetoothPrinters();
};

// The one way receipts are printed: the A4 document through the printer
// backend, or the thermal printer.
class PrintService {
public:
    explicit PrintService(std::unique_ptr<PrinterBackend> backend);

    PrintResult printA4(const ReceiptData& data);
    PrintResult printThermal(const ReceiptData& data);
    // The way automatic printing takes by the printer type: the thermal
    // printer for Bluetooth, the A4 document for the others.
    PrintResult printWith(PrinterType type, const ReceiptData& data);

    ThermalPrinterService& thermal() { return m_thermal; }
    A4PrinterService& a4() { return m_a4; }

private:
    std::unique_ptr<PrinterBackend> m_backend;
    ThermalPrinterService m_thermal;
    A4PrinterService m_a4;
};
