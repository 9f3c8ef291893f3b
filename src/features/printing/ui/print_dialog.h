#pragma once

#include "features/printing/data/receipt_data.h"
#include "features/printing/ui/print_service.h"

#include <QDialog>

#include <optional>

class QFrame;
class QLabel;
class QToolButton;
class LButton;
class PrintOptionTile;

// Offers the two ways of printing one receipt: the A4 document through the
// print dialog of the system, and a search for thermal printers (which finds
// none on this desktop). A successful A4 print closes it with a message on
// the window under it; a failure stays in its error box; a cancelled choice
// of printer says nothing and offers both ways again.
class PrintDialog : public QDialog {
    Q_OBJECT

public:
    PrintDialog(PrintService& service, ReceiptData data, QWidget* parent = nullptr);

    // Shows the dialog over `parent` and returns when it closes.
    static void run(PrintService& service, const ReceiptData& data, QWidget* parent);

    bool isPrinting() const { return m_printing; }
    std::optional<QString> errorText() const { return m_error; }

    void printA4();
    void searchPrinters();

private:
    void refresh();

    PrintService& m_service;
    ReceiptData m_data;
    bool m_printing = false;
    bool m_scanning = false;
    QList<PrinterDevice> m_devices;
    std::optional<QString> m_error;
    QToolButton* m_close = nullptr;
    PrintOptionTile* m_a4 = nullptr;
    PrintOptionTile* m_thermal = nullptr;
    QLabel* m_devicesList = nullptr;
    QFrame* m_errorBox = nullptr;
    QLabel* m_errorLabel = nullptr;
    LButton* m_skip = nullptr;
};
