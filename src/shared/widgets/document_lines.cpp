/*
 * Shows a document's lines as a list that takes its full height inside a scrolling page. The model
 * hands out texts already formatted, the delegate turns each row into columns, and the view
 * reports the row count times the height of the first row as its size. A model reset, or rows
 * added or removed, makes the view ask its layout for a new size. The removable variant narrows
 * the painted line to make room for a button and reports clicks on it by row, leaving the model
 * untouched.
 */
#include "shared/widgets/document_lines.h"

#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/tile_painting.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int lineGapY = 8;
constexpr int lineColumnGap = 12;
constexpr int lineNameLines = 2;
// A form line's remove button and the column it takes at the line's end.
constexpr int removeColumn = 40;
constexpr int removeButton = 28;
constexpr int removeIcon = 18;

} // namespace

void DocumentLinesModel::setLines(QList<DocumentLineRow> lines) {
    // The list is swapped between the two reset calls, so views drop their old indexes first. The
    // end of the reset is also what makes DocumentLinesView take its new height.
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

int DocumentLinesModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows, and a line has no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant DocumentLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const DocumentLineRow& line = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return line.name;
    case DetailRole:
        return line.detail;
    case QuantityRole:
        return line.quantity;
    case AmountRole:
        return line.amount;
    case PriceRole:
        return line.price;
    case NoteRole:
        return line.note;
    case NoteHueRole:
        // Travels as an int in the QVariant; paintLineDetail casts it back to Hue.
        return int(line.noteHue);
    default:
        return {};
    }
}

// Adds up the same steps that paint() walks down, so a change to one needs the other. With body
// lines of 20 and a caption of 16 it is 1 + 8 + 40 + 2 + 16 + 8 = 75. Room for two name lines is
// counted even when a name needs one, as the view relies on equal heights.
int DocumentLineDelegate::lineHeight() {
    const QFontMetrics body(look::font(TextRole::body));
    const QFontMetrics caption(look::font(TextRole::caption));
    return 1 + lineGapY + body.lineSpacing() * lineNameLines + 2 + caption.height() + lineGapY;
}

QSize DocumentLineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {320, lineHeight()};
}

namespace {

// The detail under a line's name, then its note in the note's hue.
void paintLineDetail(QPainter* painter, const QRect& room, Qt::LayoutDirection direction,
                     const QModelIndex& index) {
    const ShellColors& colors = ShellColors::current();
    const QFont caption = look::font(TextRole::caption);
    const QFontMetrics metrics(caption);
    // The room was already placed within the row by the caller; this places the parts within that
    // room.
    const auto place = [&](const QRect& logical) { return tile::placed(direction, room, logical); };
    const QString detail = index.data(DocumentLinesModel::DetailRole).toString();
    const QString note = index.data(DocumentLinesModel::NoteRole).toString();
    int left = room.left();
    if (!detail.isEmpty()) {
        // The detail may take the whole room, and the note gets what is left. In a room of 100, a
        // detail of 40 takes 42 and the note starts at 50; a detail of 98 takes all 100, and the
        // note is left out.
        const int width = std::min(metrics.horizontalAdvance(detail) + 2, room.width());
        tile::drawElidedText(painter, place(QRect(left, room.top(), width, room.height())),
                             tile::startAlignment(direction), detail, caption,
                             colors.textSecondary);
        left += width + 8;
    }
    const int end = room.left() + room.width();
    if (!note.isEmpty() && left < end)
        tile::drawElidedText(painter, place(QRect(left, room.top(), end - left, room.height())),
                             tile::startAlignment(direction), note, caption,
                             look::color(Hue(index.data(DocumentLinesModel::NoteHueRole).toInt())));
}

} // namespace

void DocumentLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const ShellColors& colors = ShellColors::current();
    const Qt::LayoutDirection direction = option.direction;
    const QRect row = option.rect;
    const auto place = [&](const QRect& logical) { return tile::placed(direction, row, logical); };
    // Three columns of 3 : 1 : 1 parts (four of 3 : 1 : 1 : 1 with a price),
    // with gaps between them.
    const QString price = index.data(DocumentLinesModel::PriceRole).toString();
    // The number of columns after the name, which is also the number of gaps. A row 324 wide
    // without a price has 324 - 24 = 300 to share: the name gets 180 and each figure 60, with the
    // quantity at 192 and the amount at 264. With a price there are 288: 144 for the name and 48
    // for each figure, at 156, 216 and 276. The choice is made per row, so lines in one list align
    // only if all or none have a price.
    const int figures = price.isEmpty() ? 2 : 3;
    const int room = row.width() - figures * lineColumnGap;
    const int nameWidth = room * 3 / (3 + figures);
    const int figureWidth = room / (3 + figures);
    const int quantityLeft = row.left() + nameWidth + lineColumnGap;
    const int amountLeft =
        row.left() + nameWidth + figures * lineColumnGap + (figures - 1) * figureWidth;

    painter->save();
    painter->fillRect(QRect(row.left(), row.top(), row.width(), 1), colors.border);
    const QFont body = look::font(TextRole::body);
    const int bodyLine = QFontMetrics(body).lineSpacing();
    int y = row.top() + 1 + lineGapY;
    const QStringList nameLines =
        tile::wrappedLines(index.data(Qt::DisplayRole).toString(), body, nameWidth, lineNameLines);
    painter->setFont(body);
    painter->setPen(colors.textPrimary);
    for (const QString& line : nameLines) {
        drawDataText(*painter, place(QRect(row.left(), y, nameWidth, bodyLine)), direction,
                     Qt::AlignLeading | Qt::AlignVCenter, line);
        y += bodyLine;
    }
    // Follows the last name line actually drawn, so under a short name the detail moves up and the
    // spare space stays at the bottom.
    paintLineDetail(painter,
                    place(QRect(row.left(), y + 2, nameWidth,
                                QFontMetrics(look::font(TextRole::caption)).height())),
                    direction, index);
    // Carries only a top and a height: the row below its hairline, in which the figures are
    // centred vertically.
    const QRect middle(0, row.top() + 1, 0, row.height() - 1);
    tile::drawElidedText(painter,
                         place(QRect(quantityLeft, middle.top(), figureWidth, middle.height())),
                         Qt::AlignCenter, index.data(DocumentLinesModel::QuantityRole).toString(),
                         body, colors.textPrimary);
    if (!price.isEmpty())
        tile::drawElidedText(painter,
                             place(QRect(quantityLeft + figureWidth + lineColumnGap, middle.top(),
                                         figureWidth, middle.height())),
                             tile::endAlignment(direction), price, body, colors.textPrimary);
    tile::drawElidedText(
        painter, place(QRect(amountLeft, middle.top(), figureWidth, middle.height())),
        tile::endAlignment(direction), index.data(DocumentLinesModel::AmountRole).toString(), body,
        colors.textPrimary);
    painter->restore();
}

// Shared by painting and the click test, so the button is hit where it is drawn. In a row from 0
// to 300 the button takes 260 up to 288, with 12 pixels free after it.
QRect RemovableLineDelegate::removeArea(const QRect& row, Qt::LayoutDirection direction) {
    return tile::placed(direction, row,
                        QRect(row.right() + 1 - removeColumn,
                              row.top() + (row.height() - removeButton) / 2, removeButton,
                              removeButton));
}

void RemovableLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QStyleOptionViewItem line(option);
    // The base class lays out its columns within this narrower rect, so the amount ends before the
    // button's column.
    line.rect = tile::placed(option.direction, option.rect,
                             QRect(option.rect.left(), option.rect.top(),
                                   option.rect.width() - removeColumn, option.rect.height()));
    DocumentLineDelegate::paint(painter, line, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The base drew its hairline over the narrowed line only; this one also covers the button's
    // column.
    painter->fillRect(QRect(option.rect.left(), option.rect.top(), option.rect.width(), 1),
                      ShellColors::current().border);
    const QRect button = removeArea(option.rect, option.direction);
    // (28 - 18) / 2 = 5 on each side centres the icon in the button.
    const int inset = (removeButton - removeIcon) / 2;
    tile::drawIcon(painter, button.adjusted(inset, inset, -inset, -inset), QStringLiteral("delete"),
                   look::color(look::Tone::error));
    painter->restore();
}

bool RemovableLineDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                        const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
    // Acts on release, not on press. The type is checked before the cast to QMouseEvent below.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* click = static_cast<QMouseEvent*>(event);
    if (click->button() != Qt::LeftButton ||
        !removeArea(option.rect, option.direction).contains(click->position().toPoint()))
        return false;
    // Nothing after this uses the index, since a directly connected slot may already have removed
    // the row.
    emit removeRequested(index.row());
    return true;
}

DocumentLinesView::DocumentLinesView(QAbstractItemModel* model, QWidget* parent)
    : QListView(parent) {
    setModel(model);
    setItemDelegate(new DocumentLineDelegate(this));
    // Lets the view measure one row and use its height for all, which a delegate set later must
    // respect too.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // With a fixed vertical policy the layout gives the view exactly the height from sizeHint().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    const auto follow = [this] { updateGeometry(); };
    connect(model, &QAbstractItemModel::modelReset, this, follow);
    connect(model, &QAbstractItemModel::rowsInserted, this, follow);
    connect(model, &QAbstractItemModel::rowsRemoved, this, follow);
}

void DocumentLinesView::setLineDelegate(QAbstractItemDelegate* delegate) {
    QAbstractItemDelegate* previous = itemDelegate();
    // A view does not own its delegate by itself; the parent makes sure it is deleted with the
    // view.
    delegate->setParent(this);
    setItemDelegate(delegate);
    // Setting the same delegate again must not delete it. The old one goes later, so the call may
    // come from one of its own signals.
    if (previous && previous != delegate)
        previous->deleteLater();
    updateGeometry();
}

QSize DocumentLinesView::sizeHint() const {
    const int rows = model() ? model()->rowCount() : 0;
    // An empty list takes no height, and there is no first row to measure.
    if (rows == 0)
        return {320, 0};
    QStyleOptionViewItem option;
    option.initFrom(this);
    return {320, rows * itemDelegate()->sizeHint(option, model()->index(0, 0)).height()};
}

QSize DocumentLinesView::minimumSizeHint() const {
    // Equal to the size hint, so that a minimum unrelated to the rows cannot hold a short or empty
    // list open.
    return sizeHint();
}
