#include "features/returns/ui/widgets/return_card_delegate.h"

#include "core/utils/formatters.h"
#include "features/returns/ui/widgets/return_list_model.h"
#include "features/returns/ui/widgets/return_status_badge.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/tile_painting.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int returnCardPadding = 14;
constexpr int returnCardSquare = 44;
constexpr int returnCardGap = 10;
constexpr int returnCardEndWidth = 120;

// One height for every card, with room for the party's line, so that a name
// read later changes no row's height.
int returnCardHeight() {
    const int lines = QFontMetrics(look::monoFont(TextRole::label)).height() + 2 + 4 +
                      2 * QFontMetrics(look::font(TextRole::caption)).height() + 2;
    return std::max(returnCardSquare, lines) + 2 * returnCardPadding;
}

} // namespace

ReturnCardDelegate::ReturnCardDelegate(const ReturnListModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model) {}

QSize ReturnCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {320, returnCardHeight() + returnCardGap};
}

void ReturnCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= m_model.rowCount())
        return;
    const ReturnListRow& row = m_model.rowAt(index.row());
    const QString party = m_model.partyName(index.row());
    const ShellColors& colors = ShellColors::current();
    const Qt::LayoutDirection dir = option.direction;
    const QRect card(option.rect.left(), option.rect.top(), option.rect.width(),
                     returnCardHeight());
    const auto place = [&](const QRect& logical) { return tile::placed(dir, card, logical); };
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    tile::paintCard(painter, card, tile::rowCard(option.state & QStyle::State_MouseOver));

    const ReturnStatusLook status = returnStatusLook(row.status);
    const ShellColors::Tint& tint = colors.tint(status.hue);
    const QRect square = place(QRect(card.left() + returnCardPadding,
                                     card.top() + (card.height() - returnCardSquare) / 2,
                                     returnCardSquare, returnCardSquare));
    QColor squareGround = tint.solid;
    squareGround.setAlphaF(0.15);
    QPainterPath squarePath;
    squarePath.addRoundedRect(square, 12, 12);
    painter->fillPath(squarePath, squareGround);
    tile::drawIcon(painter, square.adjusted(11, 11, -11, -11), QStringLiteral("assignment-return"),
                   tint.solid);

    const QFont number = look::monoFont(TextRole::label);
    const QFont small = look::font(TextRole::caption);
    const QFont figure = look::font(TextRole::label);
    const QString total = Formatters::amount(row.total);
    const int endWidth =
        std::min(returnCardEndWidth, QFontMetrics(figure).horizontalAdvance(total) + 4);
    const int left = card.left() + returnCardPadding + returnCardSquare + returnCardGap;
    const int right = card.right() - returnCardPadding - endWidth - returnCardGap;
    const int lineHeight = QFontMetrics(number).height();
    const int smallHeight = QFontMetrics(small).height();
    int y = card.top() + returnCardPadding;
    if (party.isEmpty())
        y = card.top() + (card.height() - lineHeight - 2 - smallHeight) / 2;

    // The number keeps what room the badge leaves.
    const tile::Pill pill{.ground = tint.background, .text = tint.foreground, .radius = 6};
    const QFont tag = look::font(TextRole::tag);
    const int badgeWidth = tile::pillWidth(tag, status.label, pill);
    const int numberWidth = std::min(QFontMetrics(number).horizontalAdvance(row.number) + 2,
                                     std::max(0, right - left - badgeWidth - 8));
    tile::drawElidedText(painter, place(QRect(left, y, numberWidth, lineHeight)),
                         tile::startAlignment(dir) | Qt::AlignVCenter, row.number, number,
                         colors.textPrimary);
    tile::paintPill(painter,
                    place(QRect(left + numberWidth + 8, y + 1, badgeWidth, lineHeight - 2)), dir,
                    status.label, pill, tag);
    y += lineHeight + 2;
    QColor faint = colors.textPrimary;
    faint.setAlphaF(0.55);
    if (!party.isEmpty()) {
        y += 2;
        tile::drawIcon(painter, place(QRect(left, y + (smallHeight - 14) / 2, 14, 14)),
                       QStringLiteral("person"), faint);
        tile::drawElidedText(painter, place(QRect(left + 18, y, right - left - 18, smallHeight)),
                             tile::startAlignment(dir) | Qt::AlignVCenter, party, small, faint);
        y += smallHeight + 2;
    }
    faint.setAlphaF(0.45);
    tile::drawElidedText(painter, place(QRect(left, y, right - left, smallHeight)),
                         tile::startAlignment(dir) | Qt::AlignVCenter,
                         Formatters::date(row.returnDate), small, faint);
    tile::drawElidedText(painter,
                         place(QRect(card.right() - returnCardPadding - endWidth, card.top(),
                                     endWidth, card.height())),
                         tile::endAlignment(dir) | Qt::AlignVCenter, total, figure,
                         colors.textPrimary);
    painter->restore();
}
