/*
 * Paints a master list's line by hand and maps clicks back to its parts. Both sides rely on
 * partRect(): paint() draws the buttons and the expander in its rectangles, and editorEvent()
 * finds the part hit through partAt(), so a part moved there moves for both. Positions are worked
 * out left to right and mirrored by placed() for a right-to-left layout. In paint(), x grows from
 * the start and end shrinks from the far side, and the title with its tags gets what remains
 * between them.
 */
#include "shared/widgets/master_row_delegate.h"

#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/master_list_model.h"
#include "shared/widgets/status_pill.h"
#include "shared/widgets/tile_painting.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int lineHeight = 56;
constexpr int indentStep = 24;
constexpr int startInset = 16;
constexpr int expanderWidth = 22;
constexpr int iconSize = 20;
constexpr int buttonSize = 32;
constexpr int gap = 8;
constexpr int markSize = 18;
// Caps the code pill so that a long code cannot push the title out of the line.
constexpr int maxCodeWidth = 120;

int indentOf(const MasterRow& row) {
    // A line at depth 2 starts at 2 * 24 + 16 = 64.
    return row.depth * indentStep + startInset;
}

int expanderSpace(const MasterRow& row) {
    // 26 px for each line of a tree, so the titles of leaves and branches at one depth line up.
    return row.tree ? expanderWidth + 4 : 0;
}

// The rectangle `r`, laid out left to right in `line`, for `direction`.
QRect placed(Qt::LayoutDirection direction, const QRect& line, const QRect& r) {
    // In a line from 0 to 399, a box from 16 to 35 lands on 364 to 383 when mirrored. Mirroring
    // twice undoes it, so a rectangle must pass through here once; those from partRect() already
    // have.
    return QStyle::visualRect(direction, line, r);
}

void drawIcon(QPainter* painter, const QString& name, const QColor& color, const QRect& box,
              int size) {
    // The centre of an even-sized QRect rounds down, which the added pixel makes up for: in a box
    // from 0 to 31 the centre is 15, and an 18 px icon starts at 15 - 9 + 1 = 7 with 7 px free on
    // both sides.
    const QRect target(box.center().x() - size / 2 + 1, box.center().y() - size / 2 + 1, size,
                       size);
    // The pixmap is asked for at the device's pixel ratio to stay sharp on scaled screens; a
    // painter without a device counts as 1.0.
    painter->drawPixmap(
        target, appIconPixmap(name, color, size, false,
                              painter->device() ? painter->device()->devicePixelRatioF() : 1.0));
}

} // namespace

QRect MasterRowDelegate::partRect(const QRect& line, Qt::LayoutDirection direction,
                                  const MasterRow& row, Part part) {
    const int top = line.top() + (line.height() - buttonSize) / 2;
    int end = line.right() - gap;
    QRect remove, edit;
    // The buttons are placed from the end inwards. In a line from 0 to 399, end is 391, remove
    // covers 360 to 391 and edit covers 326 to 357. On a row that is not deletable, edit moves out
    // to 360.
    if (row.deletable) {
        remove = QRect(end - buttonSize + 1, top, buttonSize, buttonSize);
        end -= buttonSize + 2;
    }
    if (row.editable)
        edit = QRect(end - buttonSize + 1, top, buttonSize, buttonSize);
    switch (part) {
    case Part::remove:
        // A part the row lacks gives a null rectangle: it contains no point, so it cannot be hit,
        // and paint() takes it as nothing to draw.
        return remove.isNull() ? QRect() : placed(direction, line, remove);
    case Part::edit:
        return edit.isNull() ? QRect() : placed(direction, line, edit);
    case Part::expander:
        if (!row.expandable)
            return {};
        // The full line height counts as the expander, a larger target than the 18 px arrow drawn
        // in its middle.
        return placed(direction, line,
                      QRect(line.left() + indentOf(row), line.top(), expanderWidth, line.height()));
    case Part::row:
        return line;
    }
    return {};
}

MasterRowDelegate::Part MasterRowDelegate::partAt(const QRect& line, Qt::LayoutDirection direction,
                                                  const MasterRow& row, const QPoint& point) {
    // The order decides where parts overlap, as on a deeply indented narrow line: a button wins
    // over the expander, and the row takes what none of them contains.
    for (Part part : {Part::remove, Part::edit, Part::expander})
        if (partRect(line, direction, row, part).contains(point))
            return part;
    return Part::row;
}

QSize MasterRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), lineHeight};
}

bool MasterRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Returning false leaves the event to the view, which still has to see presses for its own
    // selection handling.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
        return false;
    const MasterRow row = index.data(MasterListModel::RowRole).value<MasterRow>();
    emit partClicked(index,
                     partAt(option.rect, option.direction, row, mouse->position().toPoint()));
    return true;
}

void MasterRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const MasterRow row = index.data(MasterListModel::RowRole).value<MasterRow>();
    const ShellColors& colors = ShellColors::current();
    const Qt::LayoutDirection direction = option.direction;
    const QRect line = option.rect;
    // The view uses the same painter for other lines, so the pen, font and hints set here are
    // undone at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
        painter->fillRect(line, colors.inputFill);
    painter->setPen(colors.border);
    // The divider starts below the line's content: at depth 1 in a tree it is inset by 40 + 26 =
    // 66.
    const int dividerStart = indentOf(row) + expanderSpace(row);
    const QRect divider =
        placed(direction, line,
               QRect(line.left() + dividerStart, line.bottom(), line.width() - dividerStart, 1));
    painter->drawLine(divider.left(), line.bottom(), divider.right(), line.bottom());

    int x = line.left() + indentOf(row);
    if (row.expandable) {
        const QColor arrow = look::translucent(colors.textPrimary, look::Alpha::half);
        // A closed expander points in the reading direction, so it turns left in a right-to-left
        // layout.
        const QString name = row.expanded                   ? QStringLiteral("chevron-down")
                             : direction == Qt::RightToLeft ? QStringLiteral("chevron-left")
                                                            : QStringLiteral("chevron-right");
        drawIcon(painter, name, arrow, partRect(line, direction, row, Part::expander), 18);
    }
    // Skipped over even when no arrow was drawn, which keeps a leaf's content in line with its
    // siblings.
    x += expanderSpace(row);
    if (!row.icon.isEmpty()) {
        drawIcon(painter, row.icon, colors.primary,
                 placed(direction, line, QRect(x, line.top(), iconSize, line.height())), iconSize);
        x += iconSize + 12;
    }
    if (!row.code.isEmpty()) {
        const QFont codeFont = look::monoFont(TextRole::tag);
        const tile::Pill pill = tile::tintedPill(colors.primary);
        const int width = std::min(tile::pillWidth(codeFont, row.code, pill), maxCodeWidth);
        const int height = QFontMetrics(codeFont).height() + 6;
        tile::paintPill(painter,
                        placed(direction, line,
                               QRect(x, line.top() + (line.height() - height) / 2, width, height)),
                        direction, row.code, pill, codeFont);
        x += width + 10;
    }

    const QRect edit = partRect(line, direction, row, Part::edit);
    const QRect remove = partRect(line, direction, row, Part::remove);
    // Repeats the steps of partRect() to find where the free space ends, so the two must change
    // together. With both buttons in a line from 0 to 399, end goes from 391 to 323, just short of
    // the edit button at 326.
    int end = line.right() - gap;
    if (!remove.isNull())
        end -= buttonSize + 2;
    if (!edit.isNull())
        end -= buttonSize + 2;
    const bool trailing =
        !row.mark.isEmpty() || !row.status.label.isEmpty() || !row.figure.isEmpty();
    // Widens the space between the buttons and what stands before them; continuing the example,
    // end becomes 315.
    if (trailing && (!remove.isNull() || !edit.isNull()))
        end -= gap;

    // What stands at the end, from the edge inwards: the mark, the status, the figure.
    const auto endBox = [&](int width, int height) {
        // Reads end by reference, so each item must lower it after drawing or the next would cover
        // it. From 315 the mark covers 298 to 315 and leaves end at 289.
        return placed(
            direction, line,
            QRect(end - width + 1, line.top() + (line.height() - height) / 2, width, height));
    };
    if (!row.mark.isEmpty()) {
        drawIcon(painter, row.mark, look::translucent(colors.textPrimary, look::Alpha::half),
                 endBox(markSize, markSize), markSize);
        end -= markSize + gap;
    }
    if (!row.status.label.isEmpty()) {
        const QSize pill = status_pill::sizeFor(row.status, status_pill::Size::small);
        status_pill::paint(*painter, endBox(pill.width(), line.height()), row.status,
                           status_pill::Size::small);
        end -= pill.width() + gap;
    }
    if (!row.figure.isEmpty()) {
        const QFont figureFont = look::monoFont(TextRole::label);
        // The figure keeps its full measured width; when space is short it is the title that gets
        // cut.
        const int width = QFontMetrics(figureFont).horizontalAdvance(row.figure) + 2;
        tile::drawElidedText(
            painter, endBox(width, line.height()), Qt::AlignVCenter | tile::endAlignment(direction),
            row.figure, figureFont,
            row.figureHue ? colors.tint(*row.figureHue).solid : colors.textPrimary);
        end -= width + gap;
    }

    const QFont small = look::font(TextRole::tag);
    const QFontMetrics smallMetrics(small);
    // The tags' width is set aside before the title is cut, so a long title cannot push them out.
    // A chip text 30 px wide takes 30 + 14 + 8 = 52.
    int tagsWidth = 0;
    const auto tagWidth = [&](const QString& text) {
        return smallMetrics.horizontalAdvance(text) + 14;
    };
    if (!row.chip.isEmpty())
        tagsWidth += tagWidth(row.chip) + gap;
    const QString badge = row.badge > 0 ? QString::number(row.badge) : QString();
    if (!badge.isEmpty())
        tagsWidth += tagWidth(badge) + gap;

    const QFont titleFont = look::font(TextRole::label);
    const QFontMetrics titleMetrics(titleFont);
    // With x at 98, end at 289 and 52 for tags the title gets 139 px. On a line too narrow for its
    // parts the difference turns negative, hence the floor of 0.
    const int available = std::max(0, end - x - tagsWidth);
    const QString title = titleMetrics.elidedText(row.title, Qt::ElideRight, available);
    // Measured after cutting, so the tags follow the title as shown and not its full length.
    const int titleWidth = titleMetrics.horizontalAdvance(title);
    const bool twoLines = !row.subtitle.isEmpty();
    // A title with a subtitle starts 8 px from the top to leave room below; alone it is centred,
    // so one 20 px high starts at 18.
    const int titleTop =
        twoLines ? line.top() + 8 : line.top() + (line.height() - titleMetrics.height()) / 2;
    painter->setFont(titleFont);
    painter->setPen(colors.textPrimary);
    painter->drawText(
        placed(direction, line, QRect(x, titleTop, titleWidth + 2, titleMetrics.height())),
        Qt::AlignVCenter | Qt::AlignLeading, title);

    int tagX = x + titleWidth + gap;
    // Each call moves tagX past the tag it drew, so the order of the calls is the order on the
    // line. tagX stays unmirrored; only the drawn rectangle is mirrored.
    const auto drawTag = [&](const QString& text, const QColor& fill, const QColor& ink) {
        const QRect tag =
            placed(direction, line,
                   QRect(tagX, titleTop + (titleMetrics.height() - smallMetrics.height() - 4) / 2,
                         tagWidth(text), smallMetrics.height() + 4));
        QPainterPath pill;
        pill.addRoundedRect(tag, tag.height() / 2.0, tag.height() / 2.0);
        painter->fillPath(pill, fill);
        painter->setFont(small);
        painter->setPen(ink);
        painter->drawText(tag, Qt::AlignCenter, text);
        tagX += tag.width() + gap;
    };
    if (!row.chip.isEmpty()) {
        drawTag(row.chip, look::translucent(colors.primary, look::Alpha::tint), colors.primary);
    }
    if (!badge.isEmpty())
        drawTag(badge, colors.primary, colors.onPrimary);

    if (twoLines) {
        painter->setFont(small);
        painter->setPen(colors.textSecondary);
        const int top = titleTop + titleMetrics.height() + 2;
        // The subtitle has the whole width from x to end, as the tags sit on the title's line.
        // With 191 px free, a subtitle of 240 px gives way to the short one if there is one;
        // whichever is chosen is still cut to fit.
        const QString& subtitle =
            !row.shortSubtitle.isEmpty() && smallMetrics.horizontalAdvance(row.subtitle) > end - x
                ? row.shortSubtitle
                : row.subtitle;
        painter->drawText(placed(direction, line, QRect(x, top, end - x, smallMetrics.height())),
                          Qt::AlignVCenter | Qt::AlignLeading,
                          smallMetrics.elidedText(subtitle, Qt::ElideRight, end - x));
    }
    // Both button rectangles come from partRect() already mirrored, so they are used as they are.
    if (!edit.isNull())
        drawIcon(painter, QStringLiteral("edit"), colors.textSecondary, edit, 18);
    if (!remove.isNull())
        drawIcon(painter, QStringLiteral("delete"), colors.error, remove, 18);
    painter->restore();
}
