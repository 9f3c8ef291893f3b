/*
 * Paints a supplier's dues as a card in three parts: the avatar at the start, the balance over its
 * badge at the end, and the name with two figures in the space between. The sign of the balance
 * decides the standing, which in turn picks the hue and the badge text. The end part is measured
 * first because its width limits the middle one. Positions are worked out left to right and
 * mirrored by one helper, and sizeHint() must reserve the heights that paint() uses.
 */
#include "features/purchasing/ui/widgets/supplier_due_delegate.h"

#include "core/utils/formatters.h"
#include "features/purchasing/data/purchasing_texts.h"
#include "features/purchasing/ui/widgets/supplier_dues_model.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/widgets/tile_painting.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace {

constexpr int dueAvatar = 42;
constexpr int duePadding = 14;

} // namespace

SupplierDueDelegate::SupplierDueDelegate(const SupplierDuesModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model) {}

Hue SupplierDueDelegate::hueOf(supplier_dues::Standing standing) {
    // Settled leaves the switch for the final return, so the function has a value on every path;
    // without a default label, compilers can warn when a new standing is not handled.
    switch (standing) {
    case supplier_dues::Standing::owes:
        return Hue::red;
    case supplier_dues::Standing::overpaid:
        return Hue::blue;
    case supplier_dues::Standing::settled:
        break;
    }
    return Hue::green;
}

QString SupplierDueDelegate::badgeOf(supplier_dues::Standing standing) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    switch (standing) {
    case supplier_dues::Standing::owes:
        return texts.owes;
    case supplier_dues::Standing::overpaid:
        return texts.overpaid;
    case supplier_dues::Standing::settled:
        break;
    }
    return texts.settled;
}

QSize SupplierDueDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // These are the three fonts paint() stacks in the middle part, and the 6 added below is its
    // gap under the name. Changing a font or gap in one place means changing the other.
    const int lines = QFontMetrics(look::font(TextRole::subheading)).height() +
                      QFontMetrics(look::font(TextRole::fine)).height() +
                      QFontMetrics(look::font(TextRole::caption)).height();
    // The taller of avatar and text decides. Lines of 48 in total give max(42, 54) + 28 + 10 = 92;
    // lines of 30 give max(42, 36) + 28 + 10 = 80. The width of 0 leaves the width to the view.
    return {0, std::max(dueAvatar, lines + 6) + 2 * duePadding + gap};
}

void SupplierDueDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= m_model.rowCount())
        return;
    const SupplierDueSummary& due = m_model.rowAt(index.row());
    const PurchasingTexts& texts = PurchasingTexts::current();
    const supplier_dues::Standing standing = supplier_dues::standingOf(due.balance);
    const QColor hue = look::color(hueOf(standing));
    const Qt::LayoutDirection direction = option.direction;
    // The gap that sizeHint() added is left unpainted at the bottom, which separates the card from
    // the next one.
    const QRect card = option.rect.adjusted(0, 0, 0, -gap);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    tile::paintCard(painter, card,
                    tile::rowCard(option.state.testFlag(QStyle::State_MouseOver) ||
                                  option.state.testFlag(QStyle::State_Selected)));
    const QRect inner = card.adjusted(duePadding, duePadding, -duePadding, -duePadding);
    // Laid out left to right, then placed by the reading direction.
    const auto place = [&](const QRect& logical) {
        return tile::placed(direction, inner, logical);
    };
    const QRect avatar =
        place(QRect(inner.left(), inner.center().y() - dueAvatar / 2 + 1, dueAvatar, dueAvatar));
    tile::paintDisc(painter, avatar, hue, look::Alpha::disc);
    painter->setFont(look::font(TextRole::label));
    painter->setPen(hue);
    painter->drawText(avatar, Qt::AlignCenter, supplier_dues::initialOf(due.name));

    // The balance and its badge at the end.
    const QFont amountFont = look::font(TextRole::label);
    const QFont badgeFont = look::font(TextRole::tag);
    // The sign is dropped because the badge and hue already tell owing from overpaid.
    const QString amount = Formatters::amount(std::abs(due.balance));
    const QString badge = badgeOf(standing);
    const tile::Pill pill = tile::tintedPill(hue);
    // The wider of amount and badge sets the column, so neither runs into the text beside it.
    const int endWidth = std::max(QFontMetrics(amountFont).horizontalAdvance(amount),
                                  tile::pillWidth(badgeFont, badge, pill));
    const int amountHeight = QFontMetrics(amountFont).height();
    const int badgeHeight = QFontMetrics(badgeFont).height() + 6;
    const int endTop = inner.center().y() - (amountHeight + 4 + badgeHeight) / 2;
    const QRect amountRect =
        place(QRect(inner.right() - endWidth + 1, endTop, endWidth, amountHeight));
    tile::drawElidedText(painter, amountRect, tile::endAlignment(direction), amount, amountFont,
                         hue);
    const int badgeWidth = tile::pillWidth(badgeFont, badge, pill);
    const QRect badgeRect = place(
        QRect(inner.right() - badgeWidth + 1, endTop + amountHeight + 4, badgeWidth, badgeHeight));
    tile::paintPill(painter, badgeRect, direction, badge, pill, badgeFont);

    // The name over what was bought and what was paid.
    const int textLeft = inner.left() + dueAvatar + 12;
    // For inner from 14 to 385 and an end width of 80, the text starts at 68 and gets 385 - 80 -
    // 12 - 68 = 225 pixels, ending at 292, before the end column at 306.
    const int textWidth = inner.right() - endWidth - 12 - textLeft;
    const QFont nameFont = look::font(TextRole::subheading);
    const QFont captionFont = look::font(TextRole::fine);
    const QFont valueFont = look::font(TextRole::caption);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int captionHeight = QFontMetrics(captionFont).height();
    const int valueHeight = QFontMetrics(valueFont).height();
    int top = inner.center().y() - (nameHeight + 6 + captionHeight + valueHeight) / 2;
    tile::drawElidedText(painter, place(QRect(textLeft, top, textWidth, nameHeight)),
                         tile::startAlignment(direction), due.name, nameFont,
                         look::color(look::Tone::normal));
    top += nameHeight + 6;
    // Two equal columns with 12 pixels between them: 225 gives 112 - 6 = 106 each, starting at 68
    // and 186. On a very narrow card the width stops at 0 instead of going negative.
    const int statWidth = std::max(0, textWidth / 2 - 6);
    const QColor muted = look::color(look::Tone::muted);
    const QString captions[2] = {texts.purchases, texts.payments};
    // Purchases credit a supplier's account and payments debit it. The order must match the
    // captions, since the loop pairs them by index.
    const double values[2] = {due.totalCredit, due.totalDebit};
    for (int i = 0; i < 2; ++i) {
        const int left = textLeft + i * (statWidth + 12);
        tile::drawElidedText(painter, place(QRect(left, top, statWidth, captionHeight)),
                             tile::startAlignment(direction), captions[i], captionFont, muted);
        tile::drawElidedText(
            painter, place(QRect(left, top + captionHeight, statWidth, valueHeight)),
            tile::startAlignment(direction), Formatters::amount(values[i]), valueFont, muted);
    }
    painter->restore();
}
