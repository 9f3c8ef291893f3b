/*
 * Paints a chart line and finds which part of it was clicked. Painting works inwards from both
 * sides: x moves on from the start past the arrow and code, end moves back past the buttons,
 * icons, badge, count and balance, and the name takes what lies between. Rectangles are computed
 * as for left-to-right and then mirrored by tile::placed. partRect() serves both painting and
 * clicks, so a button is hit exactly where it is drawn.
 */
#include "features/accounting/ui/widgets/account_line_delegate.h"

#include "features/accounting/ui/widgets/account_chart_model.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/status_pill.h"
#include "shared/widgets/tile_painting.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int lineHeight = 60;
constexpr int indentStep = 20;
constexpr int treeInset = 12;
constexpr int flatInset = 16;
constexpr int arrowWidth = 20;
constexpr int buttonSize = 32;
constexpr int iconSize = 18;
constexpr int gap = 8;

// The x offset where a line's content begins. A tree line at depth 2 starts at 2 * 20 + 12 = 52, a
// root at 12, and a flat line at 16 whatever its depth.
int startOf(const AccountLine& line) {
    return line.flat() ? flatInset : line.depth * indentStep + treeInset;
}

// Both partRect() and paint() ask this, so a line drawn without buttons has none to click either.
// Flat lines and system accounts have none.
bool hasButtons(const AccountLine& line) {
    return !line.flat() && !line.account.isSystem;
}

// A rectangle of `width` ending at `end`, vertically centred in `line`.
QRect endBox(const QRect& line, int end, int width, int height) {
    // `end` is the last pixel inside the box, as QRect::right() counts it, hence the + 1: an end
    // of 391 and a width of 32 give x from 360 to 391.
    return QRect(end - width + 1, line.top() + (line.height() - height) / 2, width, height);
}

} // namespace

QRect AccountLineDelegate::partRect(const QRect& line, Qt::LayoutDirection direction,
                                    const AccountLine& row, Part part) {
    if (part == Part::row)
        return line;
    if (!hasButtons(row))
        return {};
    // On a line spanning x 0 to 399, end is 391: delete covers 360 to 391 and edit 326 to 357,
    // with two pixels between them. The line's own left and right are used, so an offset rectangle
    // works as well.
    const int end = line.right() - gap;
    const QRect remove = endBox(line, end, buttonSize, buttonSize);
    const QRect edit = endBox(line, end - buttonSize - 2, buttonSize, buttonSize);
    return tile::placed(direction, line, part == Part::remove ? remove : edit);
}

QSize AccountLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The height is the same for every line, which is why paint() can centre its parts against it
    // without measuring the content.
    return {option.rect.width(), lineHeight};
}

bool AccountLineDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                      const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    // Only a release counts as a click. For other events false is returned, leaving them to the
    // view. The type check also makes the cast to QMouseEvent below valid.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(at))
        return false;
    const AccountLine line = index.data(AccountChartModel::LineRole).value<AccountLine>();
    // A click outside both buttons stays a click on the row. For a line without buttons partRect()
    // returns an empty rectangle, which contains no point, so the result is again the row.
    Part part = Part::row;
    for (const Part candidate : {Part::remove, Part::edit})
        if (partRect(option.rect, option.direction, line, candidate).contains(at))
            part = candidate;
    emit partClicked(index, part);
    return true;
}

void AccountLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const AccountLine row = index.data(AccountChartModel::LineRole).value<AccountLine>();
    const Account& account = row.account;
    const ShellColors& colors = ShellColors::current();
    const Qt::LayoutDirection direction = option.direction;
    const QRect line = option.rect;
    // Wraps each left-to-right rectangle; the exceptions are the full-width background and border
    // line, and the results of partRect(), which are mirrored already and would be flipped back by
    // a second pass.
    const auto placed = [&](const QRect& r) { return tile::placed(direction, line, r); };
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(direction);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
        painter->fillRect(line, colors.inputFill);
    painter->setPen(colors.border);
    painter->drawLine(line.left(), line.bottom(), line.right(), line.bottom());
    const QColor faded = look::translucent(colors.textPrimary, look::Alpha::half);

    // The start: arrow, code pill.
    int x = line.left() + startOf(row);
    if (!row.flat()) {
        // A closed line's arrow points towards the end of the text direction, so the icon name is
        // chosen by direction; mirroring the rectangle moves the icon but does not turn it.
        if (row.opens()) {
            const QString arrow = row.expanded                   ? QStringLiteral("chevron-down")
                                  : direction == Qt::RightToLeft ? QStringLiteral("chevron-left")
                                                                 : QStringLiteral("chevron-right");
            tile::drawIcon(
                painter,
                placed(QRect(x, line.center().y() - arrowWidth / 2, arrowWidth, arrowWidth)), arrow,
                faded);
        }
        // Moved on even when no arrow is drawn, so codes at the same depth line up.
        x += arrowWidth + 4;
    }
    const QFont codeFont = look::monoFont(TextRole::tag);
    const tile::Pill codePill = tile::tintedPill(colors.primary);
    // The cap keeps a long code from taking the room of the name.
    const int codeWidth = std::min(tile::pillWidth(codeFont, account.code, codePill), 120);
    const int codeHeight = QFontMetrics(codeFont).height() + 6;
    tile::paintPill(
        painter,
        placed(QRect(x, line.top() + (line.height() - codeHeight) / 2, codeWidth, codeHeight)),
        direction, account.code, codePill, codeFont);
    x += codeWidth + 10;

    // The end, from the edge inwards.
    int end = line.right() - gap;
    // Draws at the current end and then moves it inwards, so calls stack from the edge in the
    // order they are made.
    const auto endIcon = [&](const QString& name) {
        tile::drawIcon(painter, placed(endBox(line, end, iconSize, iconSize)), name, faded);
        end -= iconSize + gap;
    };
    if (hasButtons(row)) {
        // Insets of 7 on each side leave an 18 pixel icon in the 32 pixel button; the whole button
        // still takes the click.
        tile::drawIcon(painter, partRect(line, direction, row, Part::edit).adjusted(7, 7, -7, -7),
                       QStringLiteral("edit"), colors.textSecondary);
        tile::drawIcon(painter, partRect(line, direction, row, Part::remove).adjusted(7, 7, -7, -7),
                       QStringLiteral("delete"), colors.error);
        // Reserves both buttons, the 2 pixels between them and a gap: 74 in all, so an end of 391
        // becomes 317, eight pixels clear of the edit button at 326.
        end -= 2 * buttonSize + 2 + gap;
    }
    if (account.isSystem)
        endIcon(QStringLiteral("lock"));
    if (row.flat() && account.isParent)
        endIcon(QStringLiteral("folder"));
    // Worked out here because the badge has two places: at the end of a root line, and under the
    // name on a flat line.
    const StatusLook type = statusLookOfWire<AccountType>(account.type);
    if (!row.flat() && row.depth == 0) {
        const QSize badge = status_pill::sizeFor(type, status_pill::Size::small);
        status_pill::paint(*painter, placed(endBox(line, end, badge.width(), line.height())), type,
                           status_pill::Size::small);
        end -= badge.width() + gap;
    }
    if (row.childCount > 0) {
        const QFont countFont = look::font(TextRole::tag);
        const QString count = QString::number(row.childCount);
        const tile::Pill pill{.ground = colors.primary, .text = colors.onPrimary};
        const int width = tile::pillWidth(countFont, count, pill);
        const int height = QFontMetrics(countFont).height() + 4;
        tile::paintPill(painter, placed(endBox(line, end, width, height)), direction, count, pill,
                        countFont);
        end -= width + gap;
    }
    // Drawn last of the end parts, so the balance stands nearest the name. Its colour follows the
    // hue balanceHue() gives for the amount.
    if (!account.isParent) {
        const QFont figure = look::monoFont(TextRole::label);
        const QString text = chartBalanceText(account.currentBalance);
        const int width = QFontMetrics(figure).horizontalAdvance(text) + 2;
        tile::drawElidedText(painter, placed(endBox(line, end, width, line.height())),
                             Qt::AlignVCenter | tile::endAlignment(direction), text, figure,
                             colors.tint(balanceHue(account.currentBalance)).solid);
        end -= width + gap;
    }

    // The name and what stands under it.
    const int width = std::max(0, end - x);
    const QFont nameFont = look::font(account.isParent ? TextRole::label : TextRole::body);
    const QFontMetrics nameMetrics(nameFont);
    const bool twoLines = row.flat() || account.isParent;
    // With a second row beneath, the name starts 9 pixels down; alone it is centred, so a name 20
    // high on a 60 high line starts at 20.
    const int nameTop =
        twoLines ? line.top() + 9 : line.top() + (line.height() - nameMetrics.height()) / 2;
    tile::drawElidedText(painter, placed(QRect(x, nameTop, width, nameMetrics.height())),
                         Qt::AlignVCenter | tile::startAlignment(direction), accountTitle(account),
                         nameFont, colors.textPrimary);
    const int below = nameTop + nameMetrics.height() + 3;
    if (row.flat()) {
        const QSize badge = status_pill::sizeFor(type, status_pill::Size::small);
        status_pill::paint(*painter, placed(QRect(x, below, badge.width(), badge.height())), type,
                           status_pill::Size::small);
    } else if (account.isParent) {
        const QFont small = look::font(TextRole::caption);
        const int height = QFontMetrics(small).height();
        tile::drawIcon(painter, placed(QRect(x, below + 1, height - 2, height - 2)),
                       QStringLiteral("folder"), faded);
        tile::drawElidedText(painter, placed(QRect(x + height + 2, below, width - height, height)),
                             Qt::AlignVCenter | tile::startAlignment(direction),
                             AccountingTexts::current().parentAccount, small, faded);
    }
    // Pairs with the save() above, so the antialiasing, pen and layout direction set here do not
    // carry over to the next line painted.
    painter->restore();
}
