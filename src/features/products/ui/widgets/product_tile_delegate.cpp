/*
 * Lays out and paints the rows of the product list. sizeHint and partsOf take their heights from
 * the same font cache, so the parts fit the height the view reserves. paint sets up the
 * background, the swipe shift and the hover tint, then paintContent asks partsOf for the
 * rectangles and draws into them. Positions are worked out left to right and mirrored through
 * tile::placed at the end. The caches for fonts, text widths and scaled pictures are mutable
 * because the const painting calls fill them.
 */
#include "features/products/ui/widgets/product_tile_delegate.h"

#include "features/products/providers/stock_state.h"
#include "features/products/ui/models/product_list_model.h"
#include "features/products/ui/product_texts.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/tile_painting.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {

constexpr int tilePictureSize = 52;
constexpr int paddingX = 12;
constexpr int paddingY = 8;
constexpr int gap = 12;
// The text height plus 2 pixels: a tag font 16 high gives a pill of 18.
int pillHeight() {
    return QFontMetrics(look::font(TextRole::tag)).height() + 2;
}

} // namespace

// The switch has no default, and the return after it also covers a value outside the enumerators,
// which comes out as success.
QColor stockColor(StockState state, const ShellColors& colors) {
    switch (state) {
    case StockState::outOfStock:
        return colors.error;
    case StockState::lowStock:
        return colors.warning;
    case StockState::inStock:
        break;
    }
    return colors.success;
}

ProductTileDelegate::ProductTileDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

// The view's font is only the key: when it differs, the whole set is rebuilt, and the width tables
// start empty because their figures belong to the old fonts. The reference points into m_fonts, so
// a later call with another font overwrites what it refers to.
ProductTileDelegate::Fonts& ProductTileDelegate::fontsFor(const QFont& base) const {
    if (!m_fonts || m_fonts->base != base) {
        Fonts fonts{.base = base,
                    .name = look::font(TextRole::label),
                    .code = look::font(TextRole::caption),
                    .pill = look::font(TextRole::tag)};
        fonts.nameHeight = QFontMetrics(fonts.name).height();
        fonts.codeHeight = QFontMetrics(fonts.code).height();
        fonts.pillHeight = pillHeight();
        m_fonts = std::move(fonts);
    }
    return *m_fonts;
}

// The table is keyed by the text alone, so each table must be used with one font only; that is why
// names and pills have their own.
int ProductTileDelegate::widthIn(const QFont& font, QHash<QString, int>& widths,
                                 const QString& text) {
    if (const auto known = widths.constFind(text); known != widths.constEnd())
        return *known;
    // Bounded: the figures of a long list are many but repeat.
    if (widths.size() >= 4096)
        widths.clear();
    return *widths.insert(text, QFontMetrics(font).horizontalAdvance(text));
}

QSize ProductTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const Fonts& fonts = fontsFor(option.font);
    // Each column is counted with its optional parts present, so the height needs nothing from the
    // index. With heights of 20, 16 and 18 for name, code and pill, texts take 60 and figures 64;
    // the larger beats the picture's 52, and the row is 64 + 16 = 80 high.
    const int texts = fonts.nameHeight + 2 + fonts.codeHeight + 4 + fonts.pillHeight;
    const int figures = fonts.nameHeight + 4 + fonts.pillHeight + 4 + fonts.pillHeight;
    return QSize(320, 2 * paddingY + std::max({tilePictureSize, texts, figures}));
}

ProductTileDelegate::Parts ProductTileDelegate::partsOf(const QStyleOptionViewItem& option,
                                                        const QModelIndex& index) const {
    const QRect row = option.rect;
    Fonts& fonts = fontsFor(option.font);
    const int nameHeight = fonts.nameHeight;
    const int codeHeight = fonts.codeHeight;
    const int pillH = fonts.pillHeight;

    const QString price = index.data(ProductListModel::PriceTextRole).toString();
    const QString quantity = index.data(ProductListModel::QuantityTextRole).toString();
    const QString label = index.data(ProductListModel::StockLabelRole).toString();
    const int pillPadding = 2 * tile::Pill{}.paddingX;
    // The column is as wide as its widest entry. The price is bare text and gets no pill padding.
    // A price of 60, a quantity of 30 and a label of 50, with a padding of 12, give max(60, 42,
    // 62) = 62.
    const int figuresWidth = std::max(
        {widthIn(fonts.name, fonts.nameWidths, price),
         widthIn(fonts.pill, fonts.pillWidths, quantity) + pillPadding,
         label.isEmpty() ? 0 : widthIn(fonts.pill, fonts.pillWidths, label) + pillPadding});

    // Laid out left to right, then placed by the view's direction.
    const auto place = [&](const QRect& logical) {
        return tile::placed(option.direction, row, logical);
    };
    Parts parts;
    // The picture, the figures and the texts are each centred on this line by their own height.
    const int middle = row.top() + row.height() / 2;
    parts.picture = place(QRect(row.left() + paddingX, middle - tilePictureSize / 2,
                                tilePictureSize, tilePictureSize));
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. In a row from 0 that
    // is 320 wide, figures of 60 start at 319 - 12 - 60 + 1 = 248 and end at 307, leaving 12 free.
    const int figuresLeft = row.right() - paddingX - figuresWidth + 1;
    const int figuresHeight = nameHeight + 4 + pillH + (label.isEmpty() ? 0 : 4 + pillH);
    int y = middle - figuresHeight / 2;
    parts.price = place(QRect(figuresLeft, y, figuresWidth, nameHeight));
    y += nameHeight + 4;
    parts.quantity = place(QRect(figuresLeft, y, figuresWidth, pillH));
    y += pillH + 4;
    // Without a label the rectangle stays null, which paintContent reads as nothing to draw. The
    // code and the marks follow the same rule.
    if (!label.isEmpty())
        parts.stockLabel = place(QRect(figuresLeft, y, figuresWidth, pillH));

    const int textLeft = row.left() + paddingX + tilePictureSize + gap;
    // The names get what the two outer columns leave, and never a negative width in a narrow row.
    // With the figures at 248 and the text starting at 12 + 52 + 12 = 76, that is 248 - 12 - 76 =
    // 160.
    const int textWidth = std::max(0, figuresLeft - gap - textLeft);
    const bool hasCode = !index.data(ProductListModel::CodeRole).toString().isEmpty();
    const bool hasMarks = index.data(ProductListModel::HasVariantsRole).toBool() ||
                          index.data(ProductListModel::ExpiryDaysRole).isValid();
    // Only the parts present are counted, so a row with just a name has it centred. The steps of y
    // below must add up to the same gaps.
    const int textHeight = nameHeight + (hasCode ? 2 + codeHeight : 0) + (hasMarks ? 4 + pillH : 0);
    y = middle - textHeight / 2;
    parts.name = place(QRect(textLeft, y, textWidth, nameHeight));
    y += nameHeight + 2;
    if (hasCode) {
        parts.code = place(QRect(textLeft, y, textWidth, codeHeight));
        y += codeHeight + 4;
    } else {
        // Tops up the 2 already added below the name to the gap of 4 that textHeight counts before
        // the marks.
        y += 2;
    }
    if (hasMarks)
        parts.marks = place(QRect(textLeft, y, textWidth, pillH));
    return parts;
}

// Only stores the state and asks for no repaint. The index is kept as a persistent one, so it
// follows its row when the model inserts or removes others. A negative offset becomes 0, which
// paint treats as no swipe.
void ProductTileDelegate::setSwipe(const QModelIndex& index, int offset) {
    m_swiped = index;
    m_swipeOffset = std::max(0, offset);
}

void ProductTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const ShellColors& colors = ShellColors::current();
    // The view uses the same painter for the other rows, so the shift and the pen set here must be
    // undone by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool rtl = option.direction == Qt::RightToLeft;
    // The order matters: the error colour and the icon are painted in place, then the painter is
    // shifted, and the background fill covers all but the strip uncovered at the end edge.
    if (m_swipeOffset > 0 && index == m_swiped) {
        painter->fillRect(option.rect, colors.error);
        constexpr int bin = 24;
        // The top of 0 is provisional; the box is centred vertically after mirroring.
        const QRect logical(option.rect.right() - 16 - bin, 0, bin, bin);
        QRect box = tile::placed(option.direction, option.rect, logical);
        box.moveTop(option.rect.top() + (option.rect.height() - bin) / 2);
        tile::drawIcon(painter, box, QStringLiteral("close"), colors.onError);
        // An offset of 40 moves the row 40 pixels left in a left-to-right layout and 40 right in a
        // right-to-left one.
        painter->translate(rtl ? m_swipeOffset : -m_swipeOffset, 0);
        painter->fillRect(option.rect, colors.background);
    }
    // Comes after the shift and the background fill, so the tint moves with a swiped row and is
    // not covered.
    if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(option.rect, look::translucent(colors.primary, look::Alpha::highlight));
    }
    paintContent(painter, option, index);
    // The last row gets no divider.
    if (index.row() + 1 < index.model()->rowCount()) {
        painter->setPen(colors.border);
        painter->drawLine(option.rect.left() + paddingX, option.rect.bottom(),
                          option.rect.right() - paddingX, option.rect.bottom());
    }
    painter->restore();
}

void ProductTileDelegate::paintContent(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const ShellColors& colors = ShellColors::current();
    const Parts parts = partsOf(option, index);
    paintPicture(painter, parts.picture, index.data(ProductListModel::PictureRole));

    // Texts start at the picture's side, whatever the direction of the text itself.
    const Qt::Alignment start = tile::startAlignment(option.direction);
    const Qt::Alignment end = tile::endAlignment(option.direction);
    const Fonts& fonts = fontsFor(option.font);
    const QFont& name = fonts.name;
    tile::drawElidedText(painter, parts.name, start, index.data(Qt::DisplayRole).toString(), name,
                         colors.textPrimary);
    if (!parts.code.isNull())
        tile::drawElidedText(painter, parts.code, start,
                             index.data(ProductListModel::CodeRole).toString(), fonts.code,
                             colors.textSecondary);
    if (!parts.marks.isNull())
        paintMarks(painter, option, parts.marks, index);

    // The price is drawn without eliding, since partsOf made the column at least as wide as it.
    painter->setFont(name);
    painter->setPen(colors.textPrimary);
    painter->drawText(parts.price, end | Qt::TextSingleLine,
                      index.data(ProductListModel::PriceTextRole).toString());
    // The quantity and the label share this pill, so their colours always agree.
    const tile::Pill stock = tile::tintedPill(
        stockColor(StockState(index.data(ProductListModel::StockStateRole).toInt()), colors));
    const QFont& pill = fonts.pill;
    // The pills sit at the end edge of their column.
    const Qt::LayoutDirection towardsEnd =
        option.direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
    tile::paintPill(painter, parts.quantity, towardsEnd,
                    index.data(ProductListModel::QuantityTextRole).toString(), stock, pill);
    if (!parts.stockLabel.isNull())
        tile::paintPill(painter, parts.stockLabel, towardsEnd,
                        index.data(ProductListModel::StockLabelRole).toString(), stock, pill);
}

void ProductTileDelegate::paintMarks(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QRect& area, const QModelIndex& index) const {
    const ShellColors& colors = ShellColors::current();
    const ProductTexts& texts = ProductTexts::current();
    const QFont pill = fontsFor(option.font).pill;
    QRect rest = area;
    // Takes a painted pill and a gap of 6 off the front of the free space: a pill of 50 in an area
    // of 160 leaves 104, starting 56 further on. The width stops at 0 when the pills use up the
    // area.
    const auto advance = [&](int width) {
        const QRect logical(rest.left() + width + 6, rest.top(),
                            std::max(0, rest.width() - width - 6), rest.height());
        // `rest` is kept in logical terms of `area`.
        rest = logical;
    };
    // The free space is mirrored within the whole area before painting, and the value paintPill
    // returns then shortens it for the next mark.
    const auto paintAt = [&](const QString& text, const QColor& color, const QString& icon) {
        const QRect visual = tile::placed(option.direction, area, rest);
        advance(tile::paintPill(painter, visual, option.direction, text, tile::tintedPill(color),
                                pill, icon));
    };
    if (index.data(ProductListModel::HasVariantsRole).toBool())
        paintAt(texts.variants, colors.primary, {});
    const QVariant days = index.data(ProductListModel::ExpiryDaysRole);
    // An invalid value means no expiry mark at all, which differs from 0 days.
    if (days.isValid()) {
        const qint64 count = days.toLongLong();
        // Only a negative count is expired: -1 shows the expired mark, 0 still shows the days
        // left.
        if (count < 0)
            paintAt(texts.expired, colors.error, QStringLiteral("error"));
        else
            paintAt(texts.daysLeft(count), colors.warning, QStringLiteral("history"));
    }
}

void ProductTileDelegate::paintPicture(QPainter* painter, const QRect& box,
                                       const QVariant& picture) const {
    const ShellColors& colors = ShellColors::current();
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(box), 8, 8);
    // Painted first, so it lies behind the icon and shows through transparent parts of a picture.
    painter->fillPath(rounded, colors.inputFill);
    // A variant that holds no image yields a null one, so an absent picture takes the icon path
    // too.
    const QImage image = picture.value<QImage>();
    if (image.isNull()) {
        constexpr int icon = 28;
        const QRect iconBox(box.left() + (box.width() - icon) / 2,
                            box.top() + (box.height() - icon) / 2, icon, icon);
        tile::drawIcon(painter, iconBox, QStringLiteral("inventory"), colors.textSecondary);
        return;
    }
    // The key changes with the image's content, so a replaced picture is scaled afresh and the old
    // entry ages out.
    QPixmap* scaled = m_scaled.object(image.cacheKey());
    if (!scaled) {
        // Scaled in device pixels to stay sharp: at a ratio of 1.5 the box of 52 needs 78.
        const qreal ratio = painter->device()->devicePixelRatioF();
        const QSize size(qRound(box.width() * ratio), qRound(box.height() * ratio));
        // The shorter side fits the box and the longer one sticks out. At a ratio of 1, a picture
        // of 400 by 200 becomes 104 by 52, and the copy below takes 52 columns from x = 26.
        const QImage expanded =
            image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // Fills the box, cut to its middle.
        const QImage filled =
            expanded.copy((expanded.width() - size.width()) / 2,
                          (expanded.height() - size.height()) / 2, size.width(), size.height());
        scaled = new QPixmap(QPixmap::fromImage(filled));
        // Makes the 78 device pixels draw as 52 logical ones; without it the pixmap would overflow
        // the box.
        scaled->setDevicePixelRatio(ratio);
        // The cache owns the pixmap from here on. Each entry costs 1 of 200, so the new one is
        // kept and the pointer stays good for the drawing below.
        m_scaled.insert(image.cacheKey(), scaled);
    }
    painter->save();
    painter->setClipPath(rounded);
    painter->drawPixmap(box.topLeft(), *scaled);
    painter->restore();
}
