/*
 * Holds the lines of a report as a flat list and paints each as a table row or as a card. New
 * lines replace the whole list at once. The delegate bypasses the model's roles and takes the line
 * by row number from the list object it was given, so the view has to show that same object, with
 * no sorting or filtering proxy between them. The size hint and the painting choose the form by
 * the same width and have to stay in step.
 */
#include "features/stock_take/ui/widgets/stock_take_report_delegate.h"

#include "features/stock_take/data/stock_take_texts.h"
#include "features/stock_take/providers/stock_take_rules.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/tile_painting.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int reportGap = 6;
constexpr int reportPad = 12;
constexpr int reportRowHeight = 44;

// Mirrors what paint stacks in a card: the name, 6 pixels, a caption and a figure, between two
// paddings. With a label font 20 high and a fine one 14 high that is 24 + 20 + 6 + 14 + 20 = 84.
int reportCardHeight() {
    return 2 * reportPad + QFontMetrics(look::font(TextRole::label)).height() + 6 +
           QFontMetrics(look::font(TextRole::fine)).height() +
           QFontMetrics(look::font(TextRole::label)).height();
}

} // namespace

// A flat list has no children, so a valid parent must give 0.
int StockTakeReportLines::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant StockTakeReportLines::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    // The delegate does not paint from here; these roles serve screen readers and the view's
    // search by typed letters.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_lines.at(index.row()).productName;
    return {};
}

void StockTakeReportLines::setLines(QList<StockTakeItem> lines) {
    // The swap has to lie between the two reset calls, so that views drop their old indexes and
    // selection before they read the new lines.
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

StockTakeReportDelegate::StockTakeReportDelegate(StockTakeReportLines& lines, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_lines(lines) {}

QSize StockTakeReportDelegate::sizeHint(const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
    // No width of its own: the view gives each line its viewport's width.
    if (option.rect.width() >= wideFrom)
        return {0, reportRowHeight};
    // Cards carry the gap below them in their height; table rows have none and touch one another.
    return {0, reportCardHeight() + reportGap};
}

void StockTakeReportDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    using namespace stock_take_rules;
    const ShellColors& colors = ShellColors::current();
    const StockTakeTexts& texts = StockTakeTexts::current();
    const StockTakeItem& line = m_lines.lineAt(index.row());
    const QColor hue = colors.tint(varianceHue(line.variance)).solid;
    const Qt::LayoutDirection direction = option.direction;
    const QFont label = look::font(TextRole::label);
    const QFont body = look::font(TextRole::body);
    // Both forms must end in a matching restore, so the wide one calls it before its early return.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.rect.width() >= wideFrom) {
        const QRect row = option.rect;
        const auto place = [&](const QRect& r) { return QStyle::visualRect(direction, row, r); };
        // The tint is laid down first, because the rule and the texts go on top of it.
        if (line.variance != 0.0)
            painter->fillRect(row, look::translucent(hue, look::Alpha::hover));
        painter->setPen(colors.border);
        painter->drawLine(row.bottomLeft(), row.bottomRight());
        const int columns = 3 * columnWidth;
        // The name gets what the three columns and two paddings leave: 600 - 240 - 24 = 336 in a
        // row 600 wide.
        const QRect name(row.left() + reportPad, row.top(), row.width() - columns - 2 * reportPad,
                         row.height());
        painter->setFont(body);
        painter->setPen(colors.textPrimary);
        drawDataText(*painter, place(name), direction, Qt::AlignVCenter | Qt::AlignLeading,
                     QFontMetrics(body).elidedText(line.productName, Qt::ElideRight, name.width()));
        // Left edge of the system quantity, moved one column on after each figure. In a row 600
        // wide at 0 the columns start at 347, 427 and 507.
        int x = row.right() - reportPad - columns;
        // Figures keep their own direction ("+2.0", never "2.0+") in either row.
        drawDataText(*painter, place({x, row.top(), columnWidth, row.height()}), direction,
                     Qt::AlignCenter, quantityText(line.systemQuantity));
        x += columnWidth;
        painter->setFont(look::font(TextRole::label));
        drawDataText(*painter, place({x, row.top(), columnWidth, row.height()}), direction,
                     Qt::AlignCenter, quantityText(line.countedQuantity));
        x += columnWidth;
        painter->setPen(hue);
        drawDataText(*painter, place({x, row.top(), columnWidth, row.height()}), direction,
                     Qt::AlignCenter, varianceText(line.variance));
        painter->restore();
        return;
    }
    const QRect card = option.rect.adjusted(0, 0, 0, -reportGap);
    const auto place = [&](const QRect& r) { return QStyle::visualRect(direction, card, r); };
    tile::Card cardLook = tile::rowCard();
    if (line.variance != 0.0)
        cardLook.edge = look::translucent(hue, look::Alpha::edge);
    tile::paintCard(painter, card, cardLook);
    const QRect inner = card.adjusted(reportPad, reportPad, -reportPad, -reportPad);
    const QString variance = varianceText(line.variance);
    const QFont tag = look::font(TextRole::tag);
    // The pill grows with its text, 10 pixels on either side. Text 30 wide makes a pill of 50, so
    // an inner width of 300 leaves the name 242 after the 8 pixels between them.
    const int pillWidth = QFontMetrics(tag).horizontalAdvance(variance) + 20;
    const int nameHeight = QFontMetrics(label).height();
    painter->setFont(label);
    painter->setPen(colors.textPrimary);
    const QRect name(inner.left(), inner.top(), inner.width() - pillWidth - 8, nameHeight);
    drawDataText(*painter, place(name), direction, Qt::AlignVCenter | Qt::AlignLeading,
                 QFontMetrics(label).elidedText(line.productName, Qt::ElideRight, name.width()));
    const QFont fine = look::font(TextRole::fine);
    const int top = inner.top() + nameHeight + 6;
    // Draws a caption with its figure below. It takes a left-to-right x and mirrors it itself, so
    // callers must not pass a mirrored position. It also leaves its own font and pen set, which is
    // why the pill sets both again.
    const auto chip = [&](int x, const QString& caption, const QString& value,
                          const QColor& color) {
        painter->setFont(fine);
        painter->setPen(colors.textSecondary);
        const int captionHeight = QFontMetrics(fine).height();
        painter->drawText(place({x, top, 120, captionHeight}), Qt::AlignVCenter | Qt::AlignLeading,
                          caption);
        painter->setFont(label);
        painter->setPen(color);
        drawDataText(*painter, place({x, top + captionHeight, 120, nameHeight}), direction,
                     Qt::AlignVCenter | Qt::AlignLeading, value);
    };
    chip(inner.left(), texts.systemQty, quantityText(line.systemQuantity), colors.textSecondary);
    // 128 is the chip's width of 120 and 8 pixels between the two.
    chip(inner.left() + 128, texts.countedQty, quantityText(line.countedQuantity), colors.primary);
    // Centred on the card's inner height; 14 is half of 28, and as the corner radius it makes the
    // ends fully round.
    const QRect pill(inner.right() + 1 - pillWidth, inner.center().y() - 14, pillWidth, 28);
    QPainterPath path;
    path.addRoundedRect(QRectF(place(pill)), 14, 14);
    painter->fillPath(path, look::translucent(hue, look::Alpha::wash));
    painter->setFont(tag);
    painter->setPen(hue);
    drawDataText(*painter, place(pill), direction, Qt::AlignCenter, variance);
    painter->restore();
}
