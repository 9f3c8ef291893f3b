/*
 * Paints one contact as a card: an avatar with the initial, then name, phone and kind badges
 * stacked beside it, and the balance at the far end. paint() reads the whole Contact from the
 * model's ContactRole and computes positions as for left-to-right text, passing each rectangle
 * through one mirroring step. Row height is fixed by sizeHint(), so the contents have to fit
 * whatever the contact holds.
 */
#include "features/contacts/ui/widgets/contact_card_delegate.h"

#include "core/l10n/reading_name.h"
#include "core/theme/design_constants.h"
#include "core/utils/formatters.h"
#include "features/contacts/ui/contact_texts.h"
#include "features/contacts/ui/widgets/contact_list_model.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/tile_painting.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int cardHeight = 84;
constexpr int minimumCardWidth = 280;
// Full width at the sides, half above and below: an 84 pixel row holds a 76 pixel card, and two
// neighbouring cards are 4 + 4 = 8 pixels apart.
constexpr int margin = 8;
constexpr int avatarSize = 44;

} // namespace

// An empty name gives "?", so the avatar still shows a character; "ada" gives "A".
QString ContactCardDelegate::initialOf(const QString& name) {
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

// The flags are independent, so a contact can have from none to three badges. paint() draws them
// in this order from the text's starting edge.
QList<std::pair<QString, Hue>> ContactCardDelegate::badgesOf(const Contact& contact) {
    const ContactTexts& texts = ContactTexts::current();
    QList<std::pair<QString, Hue>> badges;
    if (contact.isCustomer)
        badges.append({texts.customer, Hue::blue});
    if (contact.isSupplier)
        badges.append({texts.supplier, Hue::amber});
    if (contact.isEmployee)
        badges.append({texts.employee, Hue::green});
    return badges;
}

QSize ContactCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The list gives each row its whole width; a hint as wide as the rect it
    // was asked with would outgrow the list once its scroll bar shows.
    return {minimumCardWidth, cardHeight};
}

void ContactCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const Contact contact = index.data(ContactListModel::ContactRole).value<Contact>();
    const ShellColors& colors = ShellColors::current();
    const Qt::LayoutDirection direction = option.direction;
    const QRect card = option.rect.adjusted(margin, margin / 2, -margin, -margin / 2);
    // Lays out left to right, then mirrors for right-to-left.
    const auto place = [&](const QRect& r) { return QStyle::visualRect(direction, card, r); };

    // The view uses one painter for many rows; the restore() at the end keeps this row's pen, font
    // and direction from reaching the next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(direction);
    tile::paintCard(painter, card, tile::rowCard(option.state & QStyle::State_MouseOver));

    // Starts 12 pixels from the card's left edge; in a right-to-left layout place() puts it 12
    // pixels from the right edge.
    const QRect avatar =
        place({card.left() + 12, card.center().y() - avatarSize / 2, avatarSize, avatarSize});
    painter->setPen(Qt::NoPen);
    painter->setBrush(look::translucent(colors.primary, look::Alpha::badge));
    painter->drawEllipse(avatar);
    QFont font = look::font(TextRole::subheading);
    painter->setFont(font);
    painter->setPen(colors.primary);
    painter->drawText(avatar, Qt::AlignCenter, initialOf(readingName(contact)));

    const int textLeft = card.left() + 12 + avatarSize + 12;
    const int balanceWidth = 120;
    // What is left between the avatar and the balance column. A 280 pixel row has a 264 pixel
    // card, which leaves 264 - 1 - 12 - 120 - 68 = 63 pixels, so long names and phones are elided
    // before they reach the balance.
    const int textWidth = card.right() - 12 - balanceWidth - textLeft;
    const Qt::Alignment start = Qt::AlignVCenter | Qt::AlignLeading;
    int y = card.top() + 8;
    font = look::font(TextRole::label);
    painter->setFont(font);
    painter->setPen(colors.textPrimary);
    const QFontMetrics nameMetrics(font);
    drawDataText(*painter, place({textLeft, y, textWidth, nameMetrics.height()}), direction, start,
                 nameMetrics.elidedText(readingName(contact), Qt::ElideRight, textWidth));
    y += nameMetrics.height() + 2;

    font = look::font(TextRole::body);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    // Without a phone y stays where it is, and the badges move up into that line.
    if (contact.phone && !contact.phone->isEmpty()) {
        painter->setPen(colors.textSecondary);
        drawDataText(*painter, place({textLeft, y, textWidth, metrics.height()}), direction, start,
                     metrics.elidedText(*contact.phone, Qt::ElideRight, textWidth));
        y += metrics.height() + 2;
    }

    const QFont badgeFont = look::font(TextRole::tag);
    const QFontMetrics badgeMetrics(badgeFont);
    painter->setFont(badgeFont);
    int x = textLeft;
    // A label 40 pixels wide gets a 52 pixel badge, 6 pixels of padding on each side, and x moves
    // on by 58, leaving a gap of 6 before the next one.
    for (const auto& [label, hue] : badgesOf(contact)) {
        const ShellColors::Tint& tint = colors.tint(hue);
        const QRect badge =
            place({x, y, badgeMetrics.horizontalAdvance(label) + 12, badgeMetrics.height() + 4});
        QPainterPath pill;
        pill.addRoundedRect(badge, 6, 6);
        painter->fillPath(pill, tint.background);
        painter->setPen(tint.foreground);
        painter->drawText(badge, Qt::AlignCenter, label);
        x += badgeMetrics.horizontalAdvance(label) + 18;
    }

    font = look::font(TextRole::label);
    painter->setFont(font);
    // Zero keeps this neutral colour; a positive balance turns green and a negative one takes the
    // error colour.
    QColor balanceColor = colors.textSecondary;
    if (contact.balance > 0)
        balanceColor = colors.green.solid;
    else if (contact.balance < 0)
        balanceColor = colors.error;
    painter->setPen(balanceColor);
    // An amount reads left to right in both languages: "-480.50", never "480.50-".
    drawDataText(*painter,
                 place({card.right() - 12 - balanceWidth, card.top(), balanceWidth, card.height()}),
                 direction, Qt::AlignVCenter | Qt::AlignTrailing,
                 Formatters::amount(contact.balance));
    painter->restore();
}
