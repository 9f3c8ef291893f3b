/*
 * Lays out and paints one document card without making widgets. The geometry is worked out first,
 * from the content and the fonts in force, and painting then fills those rects, so both must use
 * the same fonts and the same tests for what is left out. Positions are reckoned from left to
 * right and each is then placed for the view's direction. An optional part that is not shown keeps
 * an empty rect.
 */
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
// The end column has a fixed width, so the amounts line up from card to card whatever their
// length.
constexpr int cardEndWidth = 120;
constexpr int cardPillGap = 6;

QFont numberFont() {
    return look::monoFont(TextRole::subheading);
}

// A document number in the fixed-width figures; a title in words (a month)
// in the reading font, whose letters a fixed width would pull apart.
QFont titleFont(const document_card::Content& content) {
    return content.titleInWords ? look::font(TextRole::subheading) : numberFont();
}

QFont lineFont() {
    return look::font(TextRole::caption);
}

QFont noteFont() {
    return look::font(TextRole::tag);
}

} // namespace

namespace document_card {

// Depends on the fonts alone and not on the content, so every card in a list is equally tall. With
// a number 20 high and captions 16 high, the lines take 20 + 4 + 16 + 2 + 16 = 58, more than the
// box's 44, and the card is 58 + 28 = 86. The gaps of 4 and 2 are repeated in partsOf and must
// change together with it.
int height() {
    const int lines = QFontMetrics(numberFont()).height() + 4 + QFontMetrics(lineFont()).height() +
                      2 + QFontMetrics(lineFont()).height();
    return std::max(cardBox, lines) + 2 * cardPaddingY;
}

QSize sizeHint(int gap) {
    // The gap falls below the card, since partsOf puts the card at the top of its row.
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
    // QRect::center() rounds down for an even size, and the 1 makes up for it: in a box starting
    // at 16 the centre is 37, so the icon starts at 37 - 11 + 1 = 27, with 11 pixels free on both
    // sides.
    parts.icon = place(QRect(box.center().x() - cardIcon / 2 + 1,
                             box.center().y() - cardIcon / 2 + 1, cardIcon, cardIcon));

    const int middleLeft = card.left() + cardPaddingX + cardBox + cardInner;
    const int endLeft = card.right() - cardPaddingX - cardEndWidth;
    // On a card 400 wide starting at 0, the middle starts at 16 + 44 + 12 = 72 and the end column
    // at 399 - 16 - 120 = 263, which leaves 263 - 12 - 72 = 179 for the middle.
    const int middleWidth = endLeft - cardInner - middleLeft;
    int y = card.top() + cardPaddingY;
    const QFontMetrics number(titleFont(content));
    const QSize pill = status_pill::sizeFor(content.status, status_pill::Size::small);
    // The 2 spare pixels keep a text that just fits from being elided.
    const int numberAdvance = number.horizontalAdvance(content.number) + 2;
    int tagWidth = content.tag.label.isEmpty()
                       ? 0
                       : status_pill::sizeFor(content.tag, status_pill::Size::small).width();
    // The number comes first: on a narrow card the second pill gives way.
    if (numberAdvance + pill.width() + 8 + tagWidth + cardPillGap > middleWidth)
        tagWidth = 0;
    const int pills = pill.width() + 8 + (tagWidth > 0 ? tagWidth + cardPillGap : 0);
    // The number gives way only after the tag is gone. In 179 with a pill of 60, a number of 130
    // is cut to 179 - 68 = 111. The lower bound of 0 keeps the width from going negative where the
    // pill alone fills the middle.
    const int numberWidth = std::min(numberAdvance, std::max(0, middleWidth - pills));
    parts.number = place(QRect(middleLeft, y, numberWidth, number.height()));
    const int pillLeft = middleLeft + numberWidth + 8;
    parts.status = place(QRect(pillLeft, y, pill.width(), number.height()));
    if (tagWidth > 0)
        parts.tag =
            place(QRect(pillLeft + pill.width() + cardPillGap, y, tagWidth, number.height()));
    y += number.height() + 4;

    const int lineHeight = QFontMetrics(lineFont()).height();
    const int partyIndent = content.partyIcon.isEmpty() ? 0 : cardSmallIcon + 4;
    if (partyIndent > 0)
        parts.partyIcon = place(
            QRect(middleLeft, y + (lineHeight - cardSmallIcon) / 2, cardSmallIcon, cardSmallIcon));
    parts.party = place(QRect(middleLeft + partyIndent, y, middleWidth - partyIndent, lineHeight));
    y += lineHeight + 2;
    parts.date = place(QRect(middleLeft, y, middleWidth, lineHeight));
    if (content.amountNote.label.isEmpty()) {
        // Without a note the amount gets the card's whole height and is centred by its alignment;
        // the note's rects stay empty.
        parts.amount = place(QRect(endLeft, card.top(), cardEndWidth, cardHeight));
        return parts;
    }
    // The amount and its note under it, centred together.
    const int amountHeight = QFontMetrics(look::font(TextRole::figure)).height();
    const QFontMetrics note(noteFont());
    // With a card of 86, an amount 24 high and a line of 16, the pair starts at (86 - 24 - 4 - 16)
    // / 2 = 21 and ends at 65, with 21 free below as well.
    const int amountTop = card.top() + (cardHeight - amountHeight - 4 - lineHeight) / 2;
    parts.amount = place(QRect(endLeft, amountTop, cardEndWidth, amountHeight));
    const int noteWidth =
        std::min(note.horizontalAdvance(content.amountNote.label) + 2, cardEndWidth);
    const int noteTop = amountTop + amountHeight + 4;
    // The same edge at which the amount's column ends, so amount and note line up.
    const int right = card.right() - cardPaddingX;
    parts.note = place(QRect(right - noteWidth, noteTop, noteWidth, lineHeight));
    if (!content.amountNote.icon.isEmpty())
        parts.noteIcon =
            place(QRect(right - noteWidth - cardSmallIcon - 3,
                        noteTop + (lineHeight - cardSmallIcon) / 2, cardSmallIcon, cardSmallIcon));
    return parts;
}

namespace {

// A pill placed already: it draws at the start of its own rect.
void paintPlacedPill(QPainter* painter, const QRect& rect, const StatusLook& pill) {
    painter->save();
    painter->setLayoutDirection(Qt::LeftToRight);
    status_pill::paint(*painter, rect, pill, status_pill::Size::small);
    painter->restore();
}

void paintEnd(QPainter* painter, const Parts& parts, Qt::LayoutDirection direction,
              const Content& content) {
    tile::drawElidedText(painter, parts.amount, tile::endAlignment(direction) | Qt::AlignVCenter,
                         content.amount, look::font(TextRole::figure),
                         look::color(look::Tone::normal));
    // The same test as in partsOf, which sets the note's rects only when there is a label.
    if (content.amountNote.label.isEmpty())
        return;
    const QColor ink = look::color(content.amountNote.hue);
    tile::drawElidedText(painter, parts.note, tile::endAlignment(direction) | Qt::AlignVCenter,
                         content.amountNote.label, noteFont(), ink);
    if (!content.amountNote.icon.isEmpty())
        tile::drawIcon(painter, parts.noteIcon, content.amountNote.icon, ink);
}

} // namespace

void paint(QPainter* painter, const QStyleOptionViewItem& option, const Content& content) {
    const Qt::LayoutDirection direction = option.direction;
    const Parts parts = partsOf(option.rect, direction, content);
    const QColor partyInk = look::color(look::CardInk::party);
    const QFont line = lineFont();
    const Hue boxHue = content.boxHue.value_or(content.status.hue);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Hover and selection share one look, as either turns on the same flag.
    tile::paintCard(painter, parts.card,
                    tile::rowCard((option.state & QStyle::State_MouseOver) ||
                                  (option.state & QStyle::State_Selected)));
    QPainterPath box;
    box.addRoundedRect(parts.box, cardBoxRadius, cardBoxRadius);
    painter->fillPath(box, look::boxGround(boxHue));
    tile::drawIcon(painter, parts.icon, content.icon, look::color(boxHue));

    tile::drawElidedText(painter, parts.number, tile::startAlignment(direction) | Qt::AlignVCenter,
                         content.number, titleFont(content), look::color(look::Tone::normal));
    paintPlacedPill(painter, parts.status, content.status);
    // Asks the rect and not the content, because partsOf also drops a tag that has a label but no
    // room.
    if (!parts.tag.isEmpty())
        paintPlacedPill(painter, parts.tag, content.tag);

    // A document without a party (a return to no one named) shows no icon.
    if (!content.party.isEmpty() && !content.partyIcon.isEmpty())
        tile::drawIcon(painter, parts.partyIcon, content.partyIcon, partyInk);
    painter->setFont(line);
    painter->setPen(partyInk);
    // The name is shortened here, with the font set on the painter just above, so the measured
    // width matches what is drawn.
    drawDataText(*painter, parts.party, direction, Qt::AlignLeading | Qt::AlignVCenter,
                 QFontMetrics(line).elidedText(content.party, Qt::ElideRight, parts.party.width()));
    tile::drawElidedText(painter, parts.date, tile::startAlignment(direction) | Qt::AlignVCenter,
                         content.date, line, look::color(look::CardInk::date));
    paintEnd(painter, parts, direction, content);
    painter->restore();
}

} // namespace document_card
