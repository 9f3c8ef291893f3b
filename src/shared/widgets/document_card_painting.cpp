#include "shared/widgets/document_card_painting.h"

#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/tile_painting.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionViewItem>

namespace {

constexpr int cardPaddingX = 16;
constexpr int cardPaddingY = 14;
constexpr int cardBox = 44;
constexpr int cardBoxRadius = 12;
constexpr int cardIcon = 22;
constexpr int cardSmallIcon = 12;
constexpr int cardInner = 12;
constexpr int cardEndWidth = 120;

QFont numberFont() {
    return look::monoFont(TextRole::subheading);
}

QFont lineFont() {
    return look::font(TextRole::caption);
}

} // namespace

namespace document_card {

int height() {
    const int lines = QFontMetrics(numberFont()).height() + 4 + QFontMetrics(lineFont()).height() +
                      2 + QFontMetrics(lineFont()).height();
    return std::max(cardBox, lines) + 2 * cardPaddingY;
}

QSize sizeHint(int gap) {
    return {320, height() + gap};
}

Parts partsOf(const QRect& row, Qt::LayoutDirection direction, const Content& content) {
    const int cardHeight = height();
    const QRect card(row.left(), row.top(), row.width(), cardHeight);
    const auto place = [&](const QRect& logical) { return tile::placed(direction, card, logical); };
    Parts parts;
    parts.card = card;
    const QRect box(card.left() + cardPaddingX, card.top() + (cardHeight - cardBox) / 2, cardBox,
                    cardBox);
    parts.box = place(box);
    parts.icon = place(QRect(box.center().x() - cardIcon / 2 + 1,
                             box.center().y() - cardIcon / 2 + 1, cardIcon, cardIcon));

    const int middleLeft = card.left() + cardPaddingX + cardBox + cardInner;
    const int endLeft = card.right() - cardPaddingX - cardEndWidth;
    const int middleWidth = endLeft - cardInner - middleLeft;
    int y = card.top() + cardPaddingY;
    const QFontMetrics number(numberFont());
    const QSize pill = status_pill::sizeFor(content.status, status_pill::Size::small);
    const int numberWidth = std::min(number.horizontalAdvance(content.number) + 2,
                                     std::max(0, middleWidth - pill.width() - 8));
    parts.number = place(QRect(middleLeft, y, numberWidth, number.height()));
    parts.status = place(QRect(middleLeft + numberWidth + 8, y, pill.width(), number.height()));
    y += number.height() + 4;

    const int lineHeight = QFontMetrics(lineFont()).height();
    parts.partyIcon = place(
        QRect(middleLeft, y + (lineHeight - cardSmallIcon) / 2, cardSmallIcon, cardSmallIcon));
    parts.party = place(
        QRect(middleLeft + cardSmallIcon + 4, y, middleWidth - cardSmallIcon - 4, lineHeight));
    y += lineHeight + 2;
    parts.date = place(QRect(middleLeft, y, middleWidth, lineHeight));
    parts.amount = place(QRect(endLeft, card.top(), cardEndWidth, cardHeight));
    return parts;
}

void paint(QPainter* painter, const QStyleOptionViewItem& option, const Content& content) {
    const Qt::LayoutDirection direction = option.direction;
    const Parts parts = partsOf(option.rect, direction, content);
    const QColor text = look::color(look::Tone::normal);
    const QColor partyInk = look::color(look::CardInk::party);
    const QFont line = lineFont();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    tile::paintCard(painter, parts.card,
                    tile::rowCard((option.state & QStyle::State_MouseOver) ||
                                  (option.state & QStyle::State_Selected)));
    QPainterPath box;
    box.addRoundedRect(parts.box, cardBoxRadius, cardBoxRadius);
    painter->fillPath(box, look::boxGround(content.status.hue));
    tile::drawIcon(painter, parts.icon, content.icon, look::color(content.status.hue));

    tile::drawElidedText(painter, parts.number, tile::startAlignment(direction) | Qt::AlignVCenter,
                         content.number, numberFont(), text);
    painter->save();
    // The pill is placed already; it draws at the start of its own rect.
    painter->setLayoutDirection(Qt::LeftToRight);
    status_pill::paint(*painter, parts.status, content.status, status_pill::Size::small);
    painter->restore();

    // A document without a party (a return to no one named) shows no icon.
    if (!content.party.isEmpty())
        tile::drawIcon(painter, parts.partyIcon, content.partyIcon, partyInk);
    painter->setFont(line);
    painter->setPen(partyInk);
    drawDataText(*painter, parts.party, direction, Qt::AlignLeading | Qt::AlignVCenter,
                 QFontMetrics(line).elidedText(content.party, Qt::ElideRight, parts.party.width()));
    tile::drawElidedText(painter, parts.date, tile::startAlignment(direction) | Qt::AlignVCenter,
                         content.date, line, look::color(look::CardInk::date));
    tile::drawElidedText(painter, parts.amount, tile::endAlignment(direction) | Qt::AlignVCenter,
                         content.amount, look::font(TextRole::figure), text);
    painter->restore();
}

} // namespace document_card
