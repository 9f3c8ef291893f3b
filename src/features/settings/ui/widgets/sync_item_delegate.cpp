/*
 * Draws sync log rows as cards and reports clicks on their retry button. The geometry comes from
 * one function, partsOf, which turns a row's rectangle and model data into placed rectangles;
 * sizing, painting and hit testing all call it, so what is measured, drawn and clickable agrees.
 * No layout is cached: each call measures the fonts and texts again. Optional parts stay null
 * rectangles when the model has nothing for them, and the painting code takes that as the sign to
 * skip them.
 */
#include "features/settings/ui/widgets/sync_item_delegate.h"

#include "core/l10n/sync_log_texts.h"
#include "core/theme/design_constants.h"
#include "core/utils/log_categories.h"
#include "features/settings/ui/models/sync_log_model.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/status_pill.h"
#include "shared/widgets/tile_painting.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The gap lies inside the row, below the card: partsOf takes it off the row's rectangle and
// sizeHint adds it back to the card's height.
constexpr int cardGap = 8;
constexpr int cardPadding = 16;
constexpr int itemGap = 12;
constexpr int cloudSize = 16;
constexpr int retryIconSize = 18;
constexpr int retryHeight = 32;
constexpr int maxErrorLines = 3;
constexpr int errorBoxPadding = 8;

QFont emojiFont(const QFont& base) {
    // Colour emoji where the system has a font for them.
    Q_UNUSED(base);
    QFont font = look::font(TextRole::figureLarge);
    // Families are tried in order, so the one list covers Windows, Linux and macOS.
    font.setFamilies({"Segoe UI Emoji", "Noto Color Emoji", "Apple Color Emoji"});
    return font;
}

// The hue travels through the model as an int and is cast back, so the role must hold a value of
// Hue.
StatusLook statusOf(const QModelIndex& index) {
    return {index.data(SyncLogModel::StatusLabelRole).toString(),
            Hue(index.data(SyncLogModel::StatusHueRole).toInt())};
}

} // namespace

SyncItemDelegate::SyncItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

SyncItemDelegate::Parts SyncItemDelegate::partsOf(const QStyleOptionViewItem& option,
                                                  const QModelIndex& index) const {
    Parts parts;
    parts.card = option.rect.adjusted(0, 0, 0, -cardGap);
    const QRect content = parts.card.adjusted(cardPadding, cardPadding, -cardPadding, 0);
    // Positions are worked out as if left to right and are turned to the real direction only here.
    // Keep x, textLeft and textRight logical; taking them from an already placed rectangle would
    // mix the two systems in a right-to-left layout.
    const auto place = [&](const QRect& logical) {
        return tile::placed(option.direction, parts.card, logical);
    };
    const QFont emoji = emojiFont(option.font);
    const QFont title = look::font(TextRole::label);

    const QString icon = index.data(SyncLogModel::EntityIconRole).toString();
    const int iconWidth = QFontMetrics(emoji).horizontalAdvance(icon);
    const int iconHeight = QFontMetrics(emoji).height();
    const int titleHeight = QFontMetrics(title).height();
    const int detailHeight =
        std::max(cloudSize, QFontMetrics(look::font(TextRole::caption)).height());
    const QSize badge = status_pill::sizeFor(statusOf(index), status_pill::Size::small);
    const int badgeHeight = badge.height();
    const int badgeWidth = badge.width();
    // The tallest column decides: with an icon of 28, a title and detail of 16 + 2 + 16 = 34 and a
    // badge of 20, the row is 34 high.
    const int firstRowHeight = std::max({iconHeight, titleHeight + 2 + detailHeight, badgeHeight});

    const int top = content.top();
    parts.icon = place(QRect(content.left(), top, iconWidth, iconHeight));
    // QRect::right() is the last pixel inside, hence the + 1: with content ending at 383 and a
    // badge 60 wide, the badge covers 324 to 383, and textRight becomes 311, leaving 12 free
    // pixels between them.
    parts.badge = place(QRect(content.right() - badgeWidth + 1, top, badgeWidth, badgeHeight));
    const int textLeft = content.left() + iconWidth + itemGap;
    const int textRight = content.right() - badgeWidth - itemGap;
    parts.title = place(QRect(textLeft, top, std::max(0, textRight - textLeft + 1), titleHeight));
    int x = textLeft;
    const int detailTop = top + titleHeight + 2;
    // detailHeight is at least cloudSize, so the centring offset cannot be negative.
    parts.cloud = place(QRect(x, detailTop + (detailHeight - cloudSize) / 2, cloudSize, cloudSize));
    x += cloudSize + 4;
    const qint64 records = index.data(SyncLogModel::RecordCountRole).toLongLong();
    // Without a positive count the rectangle stays null and the detail text moves up to the cloud
    // icon.
    if (records > 0) {
        const int width =
            QFontMetrics(look::font(TextRole::tag))
                .horizontalAdvance(index.data(SyncLogModel::RecordCountTextRole).toString());
        parts.recordCount = place(QRect(x, detailTop, width, detailHeight));
        x += width + 4;
    }
    // The count's text may use up the space before the badge; the width then stops at 0 instead of
    // going negative.
    parts.detail = place(QRect(x, detailTop, std::max(0, textRight - x + 1), detailHeight));
    int y = top + firstRowHeight;

    const QString reason = index.data(SyncLogModel::ErrorTextRole).toString();
    if (!reason.isEmpty()) {
        y += 6;
        const QFont error = look::font(TextRole::caption);
        const int textWidth = content.width() - 2 * errorBoxPadding;
        // The wrapped lines are kept in the parts, so paintError draws exactly the lines whose
        // height was counted here.
        parts.errorLines = tile::wrappedLines(reason, error, textWidth, maxErrorLines);
        const int linesHeight = int(parts.errorLines.size()) * QFontMetrics(error).lineSpacing();
        int boxHeight = 2 * errorBoxPadding + linesHeight;
        parts.errorText = place(
            QRect(content.left() + errorBoxPadding, y + errorBoxPadding, textWidth, linesHeight));
        // The retries line lives inside the error box, so a row without an error text shows none.
        if (!index.data(SyncLogModel::RetriesTextRole).toString().isEmpty()) {
            const int retriesHeight = QFontMetrics(look::font(TextRole::fine)).height();
            parts.retries =
                place(QRect(content.left() + errorBoxPadding, y + errorBoxPadding + linesHeight + 4,
                            textWidth, retriesHeight));
            boxHeight += 4 + retriesHeight;
        }
        // Made last because the retries line may have made the box higher.
        parts.errorBox = place(QRect(content.left(), y, content.width(), boxHeight));
        y += boxHeight;
    }
    if (index.data(SyncLogModel::CanRetryRole).toBool()) {
        y += 6;
        // paintRetry takes 8 off each side, then the icon and its gap of 6. A label 40 wide gives
        // a box of 84, an inner width of 68 and 44 for the text, so it fits with 4 to spare.
        // Change these numbers together with those in paintRetry.
        const int width = retryIconSize + 6 +
                          QFontMetrics(title).horizontalAdvance(SyncLogTexts::current().retry) + 20;
        parts.retry = place(QRect(content.right() - width + 1, y, width, retryHeight));
        y += retryHeight;
    }
    // y is the first pixel below the content and bottom is inclusive, hence the - 1. For a card at
    // 0 with a first row of 34 and nothing below it, y is 50, the bottom 65 and the height 66.
    parts.card.setBottom(y + cardPadding - 1);
    return parts;
}

SyncItemDelegate::Parts SyncItemDelegate::partsIn(const QAbstractItemView* view,
                                                  const QModelIndex& index) const {
    // initFrom does not set the option's font, which changes nothing here because emojiFont
    // ignores its base. The rectangle is in viewport coordinates, and so are the parts.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index);
    option.direction = view->layoutDirection();
    return partsOf(option, index);
}

QSize SyncItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // The view asks without a width; the reason wraps to the width it shows.
    QStyleOptionViewItem sized = option;
    int width = option.rect.width();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        width = view->viewport()->width();
    // The 10'000 is only a placeholder, as partsOf replaces the card's bottom; the width matters,
    // because it decides how many lines the reason takes. At least 200 is used, so a view not yet
    // laid out does not wrap to almost nothing.
    sized.rect = QRect(0, 0, std::max(width, 200), 10'000);
    return QSize(sized.rect.width(), partsOf(sized, index).card.height() + cardGap);
}

void SyncItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const ShellColors& colors = ShellColors::current();
    const Parts parts = partsOf(option, index);
    const bool failed = index.data(SyncLogModel::IsFailedRole).toBool();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A failure's card is tinted with the error colour.
    tile::paintCard(
        painter, parts.card,
        {.ground = failed ? look::translucent(colors.error, look::Alpha::highlight) : colors.card,
         .edge = failed ? look::translucent(colors.error, look::Alpha::trace)
                        : look::translucent(colors.border, look::Alpha::half),
         .radius = int(AppRadius::cardBorder)});

    painter->setFont(emojiFont(option.font));
    painter->setPen(colors.textPrimary);
    painter->drawText(parts.icon, Qt::AlignCenter | Qt::TextSingleLine,
                      index.data(SyncLogModel::EntityIconRole).toString());

    const Qt::Alignment start = tile::startAlignment(option.direction);
    tile::drawElidedText(painter, parts.title, start, index.data(Qt::DisplayRole).toString(),
                         look::font(TextRole::label), colors.textPrimary);
    const bool pull = index.data(SyncLogModel::IsPullRole).toBool();
    tile::drawIcon(painter, parts.cloud,
                   pull ? QStringLiteral("cloud-download") : QStringLiteral("cloud-upload"),
                   colors.textSecondary);
    // A null rectangle means that partsOf found no records to count.
    if (!parts.recordCount.isNull())
        tile::drawElidedText(painter, parts.recordCount, start,
                             index.data(SyncLogModel::RecordCountTextRole).toString(),
                             look::font(TextRole::tag), colors.primary);
    tile::drawElidedText(painter, parts.detail, start,
                         index.data(SyncLogModel::DetailTextRole).toString(),
                         look::font(TextRole::caption), colors.textSecondary);
    // Saved a second time so that the forced direction ends with the pill and does not reach the
    // error box and the retry button.
    painter->save();
    // The badge is placed already; the pill draws at the start of its rect.
    painter->setLayoutDirection(Qt::LeftToRight);
    status_pill::paint(*painter, parts.badge, statusOf(index), status_pill::Size::small);
    painter->restore();
    if (!parts.errorBox.isNull())
        paintError(painter, parts, option, index);
    if (!parts.retry.isNull())
        paintRetry(painter, parts.retry, option);
    painter->restore();
}

void SyncItemDelegate::paintError(QPainter* painter, const Parts& parts,
                                  const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const ShellColors& colors = ShellColors::current();
    painter->setPen(Qt::NoPen);
    painter->setBrush(look::translucent(colors.error, look::Alpha::wash));
    painter->drawRoundedRect(parts.errorBox, 8, 8);
    const QFont error = look::font(TextRole::caption);
    const int lineSpacing = QFontMetrics(error).lineSpacing();
    const Qt::Alignment start = tile::startAlignment(option.direction);
    // One strip, a line spacing high, moves down per line; partsOf sized errorText as the number
    // of lines times the same spacing, so the strips fill it exactly.
    QRect line(parts.errorText.left(), parts.errorText.top(), parts.errorText.width(), lineSpacing);
    for (const QString& text : parts.errorLines) {
        tile::drawElidedText(painter, line, start, text, error, colors.error);
        line.translate(0, lineSpacing);
    }
    if (!parts.retries.isNull())
        tile::drawElidedText(
            painter, parts.retries, start, index.data(SyncLogModel::RetriesTextRole).toString(),
            look::font(TextRole::fine), look::translucent(colors.error, look::Alpha::strong));
}

void SyncItemDelegate::paintRetry(QPainter* painter, const QRect& box,
                                  const QStyleOptionViewItem& option) const {
    const ShellColors& colors = ShellColors::current();
    const QRect inner = box.adjusted(8, 0, -8, 0);
    // Only the horizontal place is settled here, so the top of 0 is provisional; the next step
    // centres the icon, 7 below the top of a box 32 high.
    QRect icon =
        tile::placed(option.direction, inner, QRect(inner.left(), 0, retryIconSize, retryIconSize));
    icon.moveTop(box.top() + (box.height() - retryIconSize) / 2);
    tile::drawIcon(painter, icon, QStringLiteral("refresh"), colors.primary);
    const QRect text =
        tile::placed(option.direction, inner,
                     QRect(inner.left() + retryIconSize + 6, box.top(),
                           std::max(0, inner.width() - retryIconSize - 6), box.height()));
    tile::drawElidedText(painter, text, tile::startAlignment(option.direction),
                         SyncLogTexts::current().retry, look::font(TextRole::label),
                         colors.primary);
}

// The button is only painted, not a widget, so its click is found by laying the row out again and
// testing the release point. A row that cannot be retried has a null rectangle, which contains no
// point, and its events go on to the base class.
bool SyncItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QRect retry = partsOf(option, index).retry;
        if (mouse->button() == Qt::LeftButton && retry.contains(mouse->position().toPoint())) {
            qCDebug(lcUi) << "SyncItemDelegate: retry clicked at row" << index.row();
            emit retryClicked(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
