/*
 * Measures, draws and toggles checklist rows, keeping no state of its own: texts and ticks are
 * read from the model on each call. sizeHint and paint work from the same spacing constants, fonts
 * and line split, so a change to one needs the same change in the other. editorEvent writes the
 * new tick to the model, and the row shows it when it is next painted.
 */
#include "shared/widgets/checklist_delegate.h"

#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/tile_painting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A picker row's spacing: the row inset from the list's edges, its parts
// inset from the row's.
constexpr int rowInsetX = 4;
constexpr int rowInsetY = 2;
constexpr int paddingX = 12;
constexpr int paddingY = 8;
constexpr int boxSize = 20;
constexpr int boxGap = 12;
constexpr int lineGap = 2;

// Takes the full row and applies both insets itself, so callers pass option.rect and not an
// already inset one. A row 200 wide keeps 200 - 2 * (4 + 12) = 168 for its parts.
QRect innerRect(const QRect& row) {
    return row.adjusted(rowInsetX + paddingX, rowInsetY + paddingY, -rowInsetX - paddingX,
                        -rowInsetY - paddingY);
}

// Splitting an empty text still gives one empty line, so paint can take the first line without a
// check.
QStringList linesOf(const QModelIndex& index) {
    return index.data(Qt::DisplayRole).toString().split(QLatin1Char('\n'));
}

} // namespace

QRect ChecklistDelegate::checkRect(const QRect& row, Qt::LayoutDirection direction) {
    const QRect inner = innerRect(row);
    const QRect box(inner.left(), inner.top() + (inner.height() - boxSize) / 2, boxSize, boxSize);
    return tile::placed(direction, inner, box);
}

// With a title 18 high and one further line of 14, the text takes 18 + 14 + 2 = 34 and the row 34
// + 2 * (2 + 8) = 54. A short text still leaves room for the box. The width is nominal, as long
// lines are elided when drawn.
QSize ChecklistDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const qsizetype lines = linesOf(index).size();
    int text = QFontMetrics(look::font(TextRole::body)).height();
    if (lines > 1)
        text += int(lines - 1) * (QFontMetrics(look::font(TextRole::caption)).height() + lineGap);
    return {200, std::max(text, boxSize) + 2 * (rowInsetY + paddingY)};
}

void ChecklistDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const ShellColors& colors = ShellColors::current();
    const Qt::LayoutDirection direction = option.direction;
    const QRect row = option.rect.adjusted(rowInsetX, rowInsetY, -rowInsetX, -rowInsetY);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver)
        tile::paintRowHighlight(painter, row);

    QStyleOptionViewItem box(option);
    box.rect = checkRect(option.rect, direction);
    // The option may arrive with a tick state already set, so the flags are cleared first and
    // exactly one is put back.
    box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    switch (index.data(Qt::CheckStateRole).value<Qt::CheckState>()) {
    case Qt::Checked:
        box.state |= QStyle::State_On;
        break;
    case Qt::PartiallyChecked:
        box.state |= QStyle::State_NoChange;
        break;
    case Qt::Unchecked:
        box.state |= QStyle::State_Off;
        break;
    }
    const QWidget* view = option.widget;
    (view ? view->style() : QApplication::style())
        ->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, view);

    const QRect inner = innerRect(option.rect);
    // Laid out as if left to right; tile::placed then positions each line for the row's direction,
    // as checkRect does for the box.
    const QRect text(inner.left() + boxSize + boxGap, inner.top(), inner.width() - boxSize - boxGap,
                     inner.height());
    const QStringList lines = linesOf(index);
    const QFont titleFont = look::font(TextRole::body);
    const QFont lineFont = look::font(TextRole::caption);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int lineHeight = QFontMetrics(lineFont).height();
    const int height = titleHeight + int(lines.size() - 1) * (lineHeight + lineGap);
    // The lines are centred as one block, level with the box when the row is taller than they
    // need.
    int top = text.top() + (text.height() - height) / 2;
    const Qt::Alignment start = tile::startAlignment(direction);
    tile::drawElidedText(
        painter, tile::placed(direction, inner, QRect(text.left(), top, text.width(), titleHeight)),
        start, lines.first(), titleFont, colors.textPrimary);
    top += titleHeight + lineGap;
    for (qsizetype line = 1; line < lines.size(); ++line) {
        tile::drawElidedText(
            painter,
            tile::placed(direction, inner, QRect(text.left(), top, text.width(), lineHeight)),
            start, lines.at(line), lineFont, colors.textSecondary);
        top += lineHeight + lineGap;
    }
    painter->restore();
}

bool ChecklistDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Rows that can't be ticked, or are disabled, leave the event to the view.
    if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    switch (event->type()) {
    // Ticking waits for the release, and a release outside the row does nothing.
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
            return false;
        break;
    }
    case QEvent::MouseButtonDblClick:
        // The second press of a double click ticks once more on its release.
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    // A partly checked row counts as not checked, so it becomes checked first. The result is the
    // model's own answer, false when it refuses the change.
    const bool checked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
