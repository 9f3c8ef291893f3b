#pragma once

#include "features/printing/data/receipt_data.h"

#include <QPageSize>
#include <QString>

#include <optional>

class QPagedPaintDevice;

// Lays a receipt out as A4 pages (or the paper a print dialog chose) with
// the bundled Tajawal faces, right to left when the receipt says so. A
// receipt longer than a page continues on the next, repeating the table
// heading. The fonts are loaded on the first use and kept.
class A4PrinterService {
public:
    // The print job's name: the receipt caption, "-" and the order number.
    static QString jobName(const ReceiptData& data);

    // Paints the receipt on the device's pages, with 40-point margins on
    // every side; the failure's text (fonts, logo, device), or none.
    std::optional<QString> render(const ReceiptData& data, QPagedPaintDevice& device);
    // The receipt as a PDF file.
    std::optional<QString> writePdf(const ReceiptData& data, const QString& fileName,
                                    const QPageSize& pageSize = QPageSize(QPageSize::A4));

private:
    std::optional<QString> ensureFontsLoaded();

    bool m_fontsLoaded = false;
};
