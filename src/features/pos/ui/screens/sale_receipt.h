#pragma once

class PrintService;
class PrintSettingsStore;
class QWidget;
struct PlacedSale;

// The receipt of a sale just placed: built from what was sold and the print
// settings and, when automatic printing is on, printed the way the printer
// type says once the sale's own message is up. Its outcome ("Receipt printed
// successfully", or "Print failed: …" in the error colour) shows on `host`'s
// window while `host` exists; it never touches the sale.
void printSaleReceipt(const PlacedSale& sale, QWidget* host, PrintSettingsStore& settings,
                      PrintService& printer);
