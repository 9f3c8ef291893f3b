/*
 * Lays a receipt out on a paged device, either one handed in by the caller or a PDF writer made
 * here. Rendering loads the fonts, sets the margins, opens a painter and then makes one pass over
 * the receipt from top to bottom. The pass shares a vertical cursor: a block is measured, given
 * room on the current or a new page, drawn, and the cursor moved below it. A failure comes back as
 * a text to show, and no value means success.
 */
#include "features/printing/ui/a4_printer_service.h"

#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/printing/ui/printing_texts.h"
#include "shared/theme/look.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <array>
#include <numeric>

namespace {

// The document's own greys (a printed page, not a themed screen).
const QColor headingFill(238, 238, 238);
const QColor cellBorder(224, 224, 224);
const QColor poweredByGrey(117, 117, 117);
// In points, on all four sides.
constexpr double pageMargin = 40;

// Paints one receipt top to bottom, starting a new page whenever the next
// block does not fit. Sizes are given in points and turned into the
// device's units.
class ReceiptPainter {
public:
    // The device's size is read once, so page size, resolution and margins have to be set
    // beforehand. At 300 dpi the scale is 300 / 72, about 4.17, which makes 12 points 50 device
    // units. Data, device and painter are held by reference and must outlive this object.
    ReceiptPainter(const ReceiptData& data, QPagedPaintDevice& device, QPainter& painter)
        : m_data(data)
        , m_device(device)
        , m_painter(painter)
        , m_scale(device.logicalDpiY() / 72.0)
        , m_width(device.width())
        , m_pageHeight(device.height()) {
        painter.setLayoutDirection(data.isRtl ? Qt::RightToLeft : Qt::LeftToRight);
    }

    std::optional<QString> paint();

private:
    enum class Align { centre, leading };

    double pt(double points) const { return points * m_scale; }
    // AlignAbsolute is needed because the painter's own layout direction is set too: without it Qt
    // would mirror left and right a second time in a right-to-left receipt and put the text on the
    // wrong side.
    int absolute(Align align) const {
        if (align == Align::centre)
            return Qt::AlignHCenter;
        return Qt::AlignAbsolute | (m_data.isRtl ? Qt::AlignRight : Qt::AlignLeft);
    }
    // The edge opposite the leading one, where the values of the totals stand.
    int trailing() const {
        return Qt::AlignAbsolute | (m_data.isRtl ? Qt::AlignLeft : Qt::AlignRight);
    }
    QString amount(double value) const { return receiptAmountText(value, m_data.currencySymbol); }

    void gap(double points) { m_y += pt(points); }
    // Makes room for `height` below the cursor, on a new page if need be.
    void ensure(double height);
    void rule(double thickness);
    void text(const QString& text, PrintRole role, Align align, const QColor& colour = Qt::black);
    void totalRow(const QString& caption, const QString& value, PrintRole role = PrintRole::line);
    bool logo();
    void itemsTable();
    void tableHeading();
    QList<double> columnWidths() const;
    // The cells of a row from the left: reversed in a right-to-left receipt.
    template <class T> std::array<T, 4> visual(std::array<T, 4> cells) const {
        // Works on its own copy: item, quantity, price, total become total, price, quantity, item.
        // Widths, captions and cells must all pass through here, since the rows are drawn from the
        // left edge by index.
        if (m_data.isRtl)
            std::reverse(cells.begin(), cells.end());
        return cells;
    }

    const ReceiptData& m_data;
    QPagedPaintDevice& m_device;
    QPainter& m_painter;
    double m_scale;
    double m_width;
    double m_pageHeight;
    // The cursor: the distance from the top of the printable area, in device units.
    double m_y = 0;
    // Set while item rows are being drawn; a page begun meanwhile repeats the table heading.
    bool m_inTable = false;
    // The widths in logical order (item, quantity, price, total), not yet reversed for right to
    // left.
    QList<double> m_columns;
};

// With a page height of 1000 and the cursor at 950, a block of 80 starts a new page. At the top of
// a page the block is accepted whatever its height, as a new page would offer no more room and
// leave a blank one behind. The heading repeated here changes the painter's font, so a caller
// inside the table has to set its own again.
void ReceiptPainter::ensure(double height) {
    if (m_y + height <= m_pageHeight || m_y == 0)
        return;
    m_device.newPage();
    m_y = 0;
    if (m_inTable)
        tableHeading();
}

// Takes 16 points whatever the thickness, with the line in the middle.
void ReceiptPainter::rule(double thickness) {
    ensure(pt(16));
    m_painter.setPen(QPen(Qt::black, pt(thickness)));
    m_painter.drawLine(QPointF(0, m_y + pt(8)), QPointF(m_width, m_y + pt(8)));
    m_y += pt(16);
}

void ReceiptPainter::text(const QString& text, PrintRole role, Align align, const QColor& colour) {
    m_painter.setFont(look::printFont(role));
    const int flags = absolute(align) | Qt::AlignTop | Qt::TextWordWrap;
    // The huge height leaves the page width as the only limit, so the result is the height after
    // wrapping. The font must be set before this, and the flags must be those of the drawing
    // below, or the two would wrap differently.
    const double height = m_painter.boundingRect(QRectF(0, 0, m_width, 1e6), flags, text).height();
    ensure(height);
    m_painter.setPen(colour);
    m_painter.drawText(QRectF(0, m_y, m_width, height), flags, text);
    m_y += height;
}

// Caption and value share one box, drawn at its opposite edges on a single line without wrapping.
// The row is the line height plus 2 points above and below.
void ReceiptPainter::totalRow(const QString& caption, const QString& value, PrintRole role) {
    m_painter.setFont(look::printFont(role));
    const double line = m_painter.fontMetrics().height();
    ensure(line + pt(4));
    const QRectF box(0, m_y + pt(2), m_width, line);
    m_painter.setPen(Qt::black);
    m_painter.drawText(box, absolute(Align::leading) | Qt::AlignVCenter, caption);
    m_painter.drawText(box, trailing() | Qt::AlignVCenter, value);
    m_y += line + pt(4);
}

// Call only when the receipt has a logo, since the optional is read unchecked. Returns false when
// Qt cannot decode the bytes as an image.
bool ReceiptPainter::logo() {
    const QImage image = QImage::fromData(*m_data.logo);
    if (image.isNull())
        return false;
    // Fits the image into 120 by 60 points and keeps its proportions: 400 by 100 pixels become 120
    // by 30 points, and 100 by 100 become 60 by 60. Smaller images are enlarged in the same way.
    const QSizeF box = QSizeF(image.size()).scaled(QSizeF(pt(120), pt(60)), Qt::KeepAspectRatio);
    ensure(box.height());
    m_painter.drawImage(QRectF(QPointF((m_width - box.width()) / 2, m_y), box), image);
    m_y += box.height();
    gap(8);
    return true;
}

QList<double> ReceiptPainter::columnWidths() const {
    const ReceiptLabels& labels = m_data.labels;
    // The metrics are made for the device, so the widths come out in its units and not in those of
    // the screen.
    const QFontMetricsF heading(look::printFont(PrintRole::heading), &m_device);
    const QFontMetricsF body(look::printFont(PrintRole::fine), &m_device);
    QList<double> widths;
    for (const QString& caption : {labels.item, labels.qty, labels.price, labels.total})
        widths.append(heading.horizontalAdvance(caption));
    for (const ReceiptItem& item : m_data.items) {
        const std::array<QString, 4> cells{item.name, receiptQuantityText(item.quantity),
                                           amount(item.unitPrice), amount(item.lineTotal)};
        for (int column = 0; column < 4; ++column)
            widths[column] = std::max(widths[column], body.horizontalAdvance(cells[column]));
    }
    // The 16 points are the 8 points of padding on either side of a cell's text; the extra unit is
    // slack against rounding.
    for (double& width : widths)
        width += pt(16) + 1;
    // The figures keep their widest content; the name takes what is left,
    // and any room to spare is shared in proportion to the content.
    const double figures = widths[1] + widths[2] + widths[3];
    const double natural = figures + widths[0];
    // Content of 800 on a width of 1000 is stretched by 1.25. The divisor cannot be zero because
    // the padding is already included.
    if (natural <= m_width) {
        for (double& width : widths)
            width *= m_width / natural;
    } else {
        // The name gets at least a quarter of the page. On a width of 1000, figures of 600 leave
        // it 400 and keep their size (rest is 1); figures of 900 would leave 100, so the name
        // takes 250 and the figures shrink by 750 / 900. Either way the four widths add up to the
        // page width.
        widths[0] = std::max(m_width - figures, m_width / 4);
        const double rest = (m_width - widths[0]) / figures;
        for (int column = 1; column < 4; ++column)
            widths[column] *= rest;
    }
    return widths;
}

// Needs m_columns filled and makes no room itself: ensure() calls it on a new page, so calling
// ensure() from here would be circular. It leaves the heading font set on the painter.
void ReceiptPainter::tableHeading() {
    const ReceiptLabels& labels = m_data.labels;
    m_painter.setFont(look::printFont(PrintRole::heading));
    const double height = m_painter.fontMetrics().height() + pt(12);
    const auto widths = visual(std::array{m_columns[0], m_columns[1], m_columns[2], m_columns[3]});
    const auto captions = visual(std::array{labels.item, labels.qty, labels.price, labels.total});
    double x = 0;
    for (int column = 0; column < 4; ++column) {
        const QRectF cell(x, m_y, widths[column], height);
        m_painter.fillRect(cell, headingFill);
        m_painter.setPen(QPen(cellBorder, pt(1)));
        m_painter.drawRect(cell);
        m_painter.setPen(Qt::black);
        m_painter.drawText(cell.adjusted(pt(8), pt(6), -pt(8), -pt(6)), Qt::AlignCenter,
                           captions[column]);
        x += widths[column];
    }
    m_y += height;
}

void ReceiptPainter::itemsTable() {
    m_columns = columnWidths();
    const auto widths = visual(std::array{m_columns[0], m_columns[1], m_columns[2], m_columns[3]});
    const QFont bodyFont = look::printFont(PrintRole::fine);
    const QFont headingFont = look::printFont(PrintRole::heading);
    // Has to follow the height that tableHeading() works out, including its 12 points of padding.
    const double headingHeight = QFontMetricsF(headingFont, &m_device).height() + pt(12);
    const int flags = absolute(Align::leading) | Qt::AlignVCenter | Qt::TextWordWrap;
    bool first = true;
    for (const ReceiptItem& item : m_data.items) {
        const auto cells = visual(std::array{item.name, receiptQuantityText(item.quantity),
                                             amount(item.unitPrice), amount(item.lineTotal)});
        m_painter.setFont(bodyFont);
        // Starting from one line of text keeps a row of empty cells at a normal height.
        double content = m_painter.fontMetrics().height();
        for (int column = 0; column < 4; ++column) {
            // The same width that is left for the text when the cell is drawn, 8 points off either
            // side, so the measured wrapping is the drawn one.
            const QRectF inner(0, 0, widths[column] - pt(16), 1e6);
            content =
                std::max(content, m_painter.boundingRect(inner, flags, cells[column]).height());
        }
        const double height = content + pt(12);
        // Room for the heading and the first row is asked for together. m_inTable is set only
        // after the heading is drawn; set earlier, a page break here would draw the heading twice.
        if (first) {
            // The heading never stands alone at the foot of a page.
            ensure(headingHeight + height);
            tableHeading();
            m_inTable = true;
            first = false;
        }
        ensure(height);
        // Set again because a heading may have been drawn since the row was measured.
        m_painter.setFont(bodyFont);
        double x = 0;
        for (int column = 0; column < 4; ++column) {
            const QRectF cell(x, m_y, widths[column], height);
            m_painter.setPen(QPen(cellBorder, pt(1)));
            m_painter.drawRect(cell);
            m_painter.setPen(Qt::black);
            m_painter.drawText(cell.adjusted(pt(8), pt(6), -pt(8), -pt(6)), flags, cells[column]);
            x += widths[column];
        }
        m_y += height;
    }
    // A receipt without lines still shows the heading.
    if (first) {
        ensure(headingHeight);
        tableHeading();
    }
    // From here on a page break falls among the totals or the footer, where the heading must not
    // be repeated.
    m_inTable = false;
}

std::optional<QString> ReceiptPainter::paint() {
    const ReceiptData& d = m_data;
    const ReceiptLabels& labels = d.labels;
    // The logo comes first, so one that cannot be decoded stops the receipt before anything else
    // is drawn.
    if (d.logo && !logo())
        return PrintTexts::current().logoNotImage;
    if (d.header)
        text(*d.header, PrintRole::shopName, Align::centre);
    if (d.taxRegNumber && !d.taxRegNumber->isEmpty())
        text(*d.taxRegNumber, PrintRole::fine, Align::centre);
    gap(16);
    rule(1.5);
    gap(8);
    text(labels.receipt + QStringLiteral(" #") + d.orderNumber, PrintRole::title, Align::centre);
    gap(4);
    text(labels.date + QStringLiteral(": ") +
             Formatters::dateTime(d.date, d.isRtl ? Qt::RightToLeft : Qt::LeftToRight),
         PrintRole::line, Align::centre);
    if (d.customerName) {
        gap(4);
        text(labels.customer + QStringLiteral(": ") + *d.customerName, PrintRole::line,
             Align::leading);
    }
    gap(12);
    itemsTable();
    gap(12);
    rule(1);
    gap(6);
    totalRow(labels.subtotal, amount(d.subtotal));
    // Tax and discount appear only above zero; the discount is held as a positive amount and gets
    // its minus sign here.
    if (d.tax > 0)
        totalRow(labels.tax, amount(d.tax));
    if (d.discount > 0)
        totalRow(labels.discount, QStringLiteral("-") + amount(d.discount));
    rule(1.5);
    totalRow(labels.grandTotal, amount(d.total), PrintRole::total);
    gap(12);
    rule(1);
    gap(6);
    totalRow(labels.paymentMethod, d.paymentLabel);
    // The received amount is shown whenever it is set, even at zero, but change only above zero:
    // 20 paid on a total of 20 prints no change row.
    if (d.receivedAmount)
        totalRow(labels.received, amount(*d.receivedAmount));
    if (d.changeAmount && *d.changeAmount > 0)
        totalRow(labels.changeDue, amount(*d.changeAmount));
    if (d.couponCode)
        totalRow(labels.coupon, *d.couponCode);
    gap(24);
    rule(1);
    gap(8);
    // The shop's own footer replaces the thank-you line.
    if (d.footer && !d.footer->isEmpty())
        text(*d.footer, PrintRole::closing, Align::centre);
    else
        text(labels.thankYou, PrintRole::closing, Align::centre);
    gap(4);
    text(labels.poweredBy, PrintRole::fine, Align::centre, poweredByGrey);
    return std::nullopt;
}

} // namespace

QString A4PrinterService::jobName(const ReceiptData& data) {
    return data.labels.receipt + QLatin1Char('-') + data.orderNumber;
}

// The flag is set only once both files are registered, so a failure is tried again at the next
// receipt. Qt reports a font it cannot load with -1.
std::optional<QString> A4PrinterService::ensureFontsLoaded() {
    if (m_fontsLoaded)
        return std::nullopt;
    for (const char* file :
         {":/assets/fonts/Tajawal-Regular.ttf", ":/assets/fonts/Tajawal-Bold.ttf"}) {
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0) {
            qCWarning(lcUi).noquote() << "A4PrinterService: cannot load" << file;
            return PrintTexts::current().fontNotLoaded.arg(QLatin1String(file));
        }
    }
    m_fontsLoaded = true;
    return std::nullopt;
}

std::optional<QString> A4PrinterService::render(const ReceiptData& data,
                                                QPagedPaintDevice& device) {
    if (auto failure = ensureFontsLoaded())
        return failure;
    // Must come before the painter is opened and before ReceiptPainter reads the device's width
    // and height.
    device.setPageMargins(QMarginsF(pageMargin, pageMargin, pageMargin, pageMargin),
                          QPageLayout::Point);
    QPainter painter;
    if (!painter.begin(&device))
        return PrintTexts::current().printerNotOpened;
    painter.setRenderHint(QPainter::Antialiasing);
    auto failure = ReceiptPainter(data, device, painter).paint();
    // Ends the document while the device still exists, also when painting stopped early.
    painter.end();
    if (failure)
        qCWarning(lcUi).noquote() << "A4PrinterService:" << *failure;
    return failure;
}

std::optional<QString> A4PrinterService::writePdf(const ReceiptData& data, const QString& fileName,
                                                  const QPageSize& pageSize) {
    // Size and resolution are set before render() opens the painter. A file that cannot be opened
    // for writing shows up there, when the painter fails to begin.
    QPdfWriter writer(fileName);
    writer.setPageSize(pageSize);
    writer.setResolution(300);
    writer.setTitle(jobName(data));
    writer.setCreator(QStringLiteral("Lumora POS"));
    return render(data, writer);
}
