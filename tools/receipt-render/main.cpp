// Renders an English receipt laid out left to right and an Arabic one laid
// out right to left, and a long receipt over several pages, as PDF files in
// the folder given as the first argument. Run under QT_QPA_PLATFORM=offscreen.

#include "features/printing/ui/a4_printer_service.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTextStream>

namespace {

// Returns the logo as PNG bytes drawn in memory, so no image file is needed at run time. PNG keeps
// the alpha channel, so the corners outside the rounded box stay transparent. It draws text, so a
// QApplication must already exist.
QByteArray sampleLogo() {
    QImage image(360, 120, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it has to be filled before anything is painted
    // over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1e, 0x88, 0xe5));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(4, 4, 352, 112), 24, 24);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Tajawal"));
    font.setPixelSize(64);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("AL NOOR"));
    // Painting has to be finished before the image is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Both languages share the same quantities, prices and totals, so the two receipts differ only in
// text, labels and direction.
ReceiptData sample(bool arabic) {
    ReceiptData data;
    data.labels = arabic ? ReceiptLabels::arabic() : ReceiptLabels::english();
    data.isRtl = arabic;
    data.orderNumber = QStringLiteral("8B1F2C3D");
    data.date = QDateTime(QDate(2026, 12, 14), QTime(18, 42));
    data.logo = sampleLogo();
    data.header = arabic ? QStringLiteral("سوق النور\nشارع الملك فهد، الرياض")
                         : QStringLiteral("Al Noor Market\nKing Fahd Road, Riyadh");
    data.taxRegNumber = QStringLiteral("300123456700003");
    data.customerName = arabic ? QStringLiteral("هدى السالم") : QStringLiteral("Huda Al-Salem");
    const struct {
        const char* en;
        const char* ar;
        double quantity, price;
    } lines[] = {{"Green tea 250 g", "شاي أخضر ٢٥٠ غ", 2, 12.5},
                 {"Arabic coffee 500 g (box of 12)", "قهوة عربية ٥٠٠ غ (صندوق ١٢)", 1, 420},
                 {"Basmati rice, loose", "أرز بسمتي سائب", 1.5, 9.8},
                 {"Olive oil 1 L", "زيت زيتون ١ لتر", 3, 42.9}};
    // The unit price is passed without tax while the line total includes 15%: 2 x 12.5 gives
    // 28.75.
    for (const auto& line : lines)
        data.items.append({QString::fromUtf8(arabic ? line.ar : line.en), line.quantity, line.price,
                           line.quantity * line.price * 1.15});
    // Summed from quantity and unit price, as the line totals already hold the tax: 25 + 420 +
    // 14.7 + 128.7 = 588.4.
    double subtotal = 0;
    for (const ReceiptItem& item : data.items)
        subtotal += item.quantity * item.unitPrice;
    data.subtotal = subtotal;
    data.tax = subtotal * 0.15;
    data.discount = 5;
    // 588.4 + 88.26 - 5 = 671.66, which leaves 128.34 as change from 800.
    data.total = data.subtotal + data.tax - data.discount;
    data.paymentLabel = data.labels.cash;
    data.receivedAmount = 800;
    data.changeAmount = 800 - data.total;
    data.couponCode = QStringLiteral("WINTER5");
    data.currencySymbol = arabic ? QStringLiteral("ر.س") : QStringLiteral("SAR");
    data.footer = arabic
                      ? QStringLiteral("شكراً لزيارتكم\nالاستبدال خلال ٧ أيام")
                      : QStringLiteral("Thank you for shopping with us\nExchanges within 7 days");
    return data;
}

// Starts from the English sample, so whatever is not replaced here, such as the header, the footer
// and the 800 received, carries over.
ReceiptData longReceipt() {
    ReceiptData data = sample(false);
    data.logo.reset();
    data.items.clear();
    for (int line = 1; line <= 80; ++line)
        data.items.append({QStringLiteral("Item number %1").arg(line), 1, 2.5, 2.5});
    // Fixed by hand to match 80 lines at 2.5 without tax; change them, and the change amount of
    // 800 - 200, together with the loop.
    data.subtotal = data.total = 200;
    data.tax = data.discount = 0;
    data.changeAmount = 600;
    return data;
}

} // namespace

int main(int argc, char* argv[]) {
    // Comes before the receipts are built, since drawing their logo uses fonts.
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("receipts");
    QDir().mkpath(folder);
    A4PrinterService service;
    const std::pair<QString, ReceiptData> receipts[] = {
        {QStringLiteral("receipt-en"), sample(false)},
        {QStringLiteral("receipt-ar"), sample(true)},
        {QStringLiteral("receipt-long"), longReceipt()},
    };
    int status = 0;
    for (const auto& [name, data] : receipts) {
        const QString file = QStringLiteral("%1/%2.pdf").arg(folder, name);
        // A returned value is the failure's text and an empty one means success. One failure does
        // not stop the remaining receipts, but the exit status stays 1.
        if (const auto failure = service.writePdf(data, file)) {
            QTextStream(stderr) << name << ": " << *failure << "\n";
            status = 1;
            continue;
        }
        QTextStream(stdout) << file << "\n";
    }
    return status;
}
