/*
 * Opens a bottom sheet on which one variant of a product is picked, and reports the pick when the
 * sheet closes. The sheet starts on a progress page while the variants are read; the result moves
 * it to the list, or to the empty page when nothing came or the read failed. The model hands out
 * rows and pictures, and the delegate paints each row from the model's variant. A click stores the
 * variant in a value shared with the closed handler and then dismisses the sheet, so closing with
 * or without a pick ends in the same handler.
 */
#include "features/pos/ui/widgets/variant_sheet.h"

#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/pos/ui/pos_texts.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/network_image_loader.h"
#include "shared/widgets/scroll_column.h"
#include "shared/widgets/tile_painting.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Zero and negative quantities both count as out. Flags, painting and the click handler share this
// test, so a row drawn faded is also one that cannot be picked.
bool outOfStock(const ProductVariant& variant) {
    return variant.quantity <= 0;
}

// The variants read for the sheet; a variant out of stock cannot be chosen.
class VariantListModel : public QAbstractListModel {
public:
    enum Role { PictureRole = Qt::UserRole + 1 };

    // The loader may be null, and the rows then show the layers icon. It is not owned by the
    // model.
    VariantListModel(QList<ProductVariant> variants, NetworkImageLoader* images, QObject* parent)
        : QAbstractListModel(parent)
        , m_variants(std::move(variants))
        , m_images(images) {
        // The handler takes no address from the signal, so one finished picture marks the picture
        // role of all rows as changed, and the view asks for them again.
        if (m_images)
            connect(m_images, &NetworkImageLoader::loaded, this, [this] {
                if (rowCount() > 0)
                    emit dataChanged(index(0), index(rowCount() - 1), {PictureRole});
            });
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_variants.size());
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid() || outOfStock(m_variants.at(index.row())))
            return Qt::NoItemFlags;
        // Enabled but not selectable: a click picks at once, and the view has no selection.
        return Qt::ItemIsEnabled;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const ProductVariant& v = m_variants.at(index.row());
        if (role == Qt::DisplayRole)
            return v.name;
        if (role == PictureRole && m_images && v.image && !v.image->isEmpty()) {
            if (const auto cached = m_images->cached(*v.image))
                return *cached;
            // The load waits for the event loop because data() is called while painting, where a
            // loader that reports at once would emit dataChanged in the middle of it. The address
            // is copied, as the variant may be gone by then, and the loader as context drops the
            // call if it is destroyed first. Until the picture is cached the delegate draws the
            // icon.
            QTimer::singleShot(0, m_images,
                               [images = m_images, address = *v.image] { images->load(address); });
        }
        return {};
    }
    const ProductVariant& variantAt(int row) const { return m_variants.at(row); }

private:
    QList<ProductVariant> m_variants;
    NetworkImageLoader* m_images;
};

// One variant: picture or layers icon, names, code, price and a stock tag.
class VariantTileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // Three text lines or the 48 pixel picture, whichever is higher, plus 24 for the inner
        // margins and 8 for the gaps around the tile: a line height of 15 gives 48 + 32 = 80, one
        // of 20 gives 60 + 32 = 92. paint takes its width from the option, not from the 300.
        return QSize(300, std::max(48, QFontMetrics(option.font).height() * 3) + 24 + 8);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The view must hold a VariantListModel itself; a proxy model in between would make this
        // cast wrong.
        const auto* model = static_cast<const VariantListModel*>(index.model());
        const ProductVariant& v = model->variantAt(index.row());
        const ShellColors& colors = ShellColors::current();
        const PosTexts& texts = PosTexts::current();
        const Qt::LayoutDirection dir = option.direction;
        const bool out = outOfStock(v);
        const QRect tile = option.rect.adjusted(0, 4, 0, -4);
        const QRect inner = tile.adjusted(12, 12, -12, -12);
        // Rectangles are worked out for left to right and pass through here with the tile as
        // frame, so one layout serves both directions.
        const auto at = [&](const QRect& r) { return tile::placed(dir, tile, r); };
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (out)
            painter->setOpacity(0.5);
        const QColor border = look::translucent(colors.primary, look::Alpha::rule);
        const bool hovered = !out && (option.state & QStyle::State_MouseOver);
        painter->setPen(QPen(out ? colors.border : (hovered ? colors.primary : border), 1));
        painter->setBrush(hovered
                              ? QBrush(look::translucent(colors.primary, look::Alpha::highlight))
                              : QBrush(colors.card));
        painter->drawRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

        // Picture square.
        const QRect square = at(QRect(inner.left(), inner.center().y() - 24, 48, 48));
        const QColor squareGround = look::translucent(colors.primary, look::Alpha::wash);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(square), 8, 8);
        painter->fillPath(clip, squareGround);
        const QImage image = index.data(VariantListModel::PictureRole).value<QImage>();
        if (!image.isNull()) {
            // The inner save limits the clip to the picture; without the restore the texts beside
            // it would be cut off.
            painter->save();
            painter->setClipPath(clip);
            painter->drawImage(square,
                               image.scaled(square.size() * 2, Qt::KeepAspectRatioByExpanding,
                                            Qt::SmoothTransformation));
            painter->restore();
        } else {
            tile::drawIcon(painter, square.adjusted(12, 12, -12, -12), QStringLiteral("layers"),
                           colors.primary);
        }

        // The end column: price and stock tag.
        const QFont price = look::font(TextRole::label);
        const QString priceText = plainAmountText(v.sellingPrice);
        const QFont tagFont = look::font(TextRole::tag);
        const QString tag =
            out ? texts.variantOut : QString::number(qint64(std::trunc(v.quantity)));
        const tile::Pill pill = tile::tintedPill(out ? colors.error : colors.success);
        const int tagWidth = tile::pillWidth(tagFont, tag, pill);
        // As wide as the wider of price and tag. In a tile 300 wide, a price of 60 and a tag of 34
        // make the column start at x 228; the names start at 72 and get 228 - 8 - 72 = 148 pixels.
        const int endWidth = std::max(QFontMetrics(price).horizontalAdvance(priceText), tagWidth);
        const QRect endColumn(inner.right() - endWidth + 1, inner.top(), endWidth, inner.height());
        const int priceHeight = QFontMetrics(price).height();
        const int tagHeight = QFontMetrics(tagFont).height() + 4;
        // Price, a gap of 2 and the tag are centred as one block: heights of 18 and 16 make 36, so
        // it starts 18 above the centre.
        const int endTop = endColumn.center().y() - (priceHeight + 2 + tagHeight) / 2;
        tile::drawElidedText(painter, at(QRect(endColumn.left(), endTop, endWidth, priceHeight)),
                             tile::endAlignment(dir), priceText, price, colors.primary);
        const QRect tagRect(endColumn.right() - tagWidth + 1, endTop + priceHeight + 2, tagWidth,
                            tagHeight);
        tile::paintPill(painter, at(tagRect), dir, tag, pill, tagFont);

        // Names and code.
        const int textLeft = inner.left() + 48 + 12;
        const QRect text(textLeft, inner.top(), endColumn.left() - 8 - textLeft, inner.height());
        const QFont name = look::font(TextRole::subheading);
        const QFont small = look::font(TextRole::caption);
        const QFont mono = look::monoFont(TextRole::fine);
        struct Line {
            QString text;
            QFont font;
            QColor color;
        };
        QList<Line> lines{{v.name, name, colors.textPrimary}};
        if (v.nameAr)
            lines.append({*v.nameAr, small, colors.textSecondary});
        // One code line at most: the barcode is shown only when there is no code.
        if (v.code || v.barcode)
            lines.append({v.code ? *v.code : *v.barcode, mono, colors.textSecondary});
        // The heights are summed before drawing, since one to three lines of different fonts are
        // centred as a block.
        int height = 0;
        for (const Line& line : lines)
            height += QFontMetrics(line.font).height();
        int y = text.center().y() - height / 2;
        for (const Line& line : lines) {
            const int h = QFontMetrics(line.font).height();
            painter->setFont(line.font);
            painter->setPen(line.color);
            drawDataText(
                *painter, at(QRect(text.left(), y, text.width(), h)), dir,
                Qt::AlignLeading | Qt::AlignVCenter,
                QFontMetrics(line.font).elidedText(line.text, Qt::ElideRight, text.width()));
            y += h;
        }
        painter->restore();
    }
};

} // namespace

// The product is read only during this call. onClosed must hold a function, as the closed handler
// calls it in each case.
LBottomSheet* showVariantSheet(QWidget* parent, const Product& product,
                               QCoro::Task<QList<ProductVariant>> load, NetworkImageLoader* images,
                               std::function<void(const std::optional<ProductVariant>&)> onClosed) {
    const PosTexts& texts = PosTexts::current();
    auto* sheet = new LBottomSheet(
        parent, {.initial = 0.7, .smallest = 0.4, .largest = 0.7, .fitContent = true}, 640);
    sheet->setObjectName("variantSheet");
    QWidget* panel = sheet->panel();
    // Empty until a row is picked, and passed on empty when the sheet closes without a pick. It is
    // shared because the closed and click handlers both outlive this function.
    auto chosen = std::make_shared<std::optional<ProductVariant>>();
    QObject::connect(sheet, &LBottomSheet::closed, sheet,
                     [chosen, onClosed] { onClosed(*chosen); });

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 4, 16, 16);
    header->setSpacing(8);
    auto* icon = new QLabel(panel);
    look::setIconPixmap(icon, "layers", look::Tone::primary, 20);
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* name = new QLabel(product.name, panel);
    name->setObjectName("variantSheetTitle");
    name->setTextFormat(Qt::PlainText);
    look::setTextRole(name, TextRole::heading);
    titles->addWidget(name);
    auto* hint = new QLabel(texts.selectVariant, panel);
    hint->setTextFormat(Qt::PlainText);
    look::setText(hint, TextRole::caption, look::Tone::muted);
    titles->addWidget(hint);
    header->addLayout(titles, 1);
    auto* close = new QToolButton(panel);
    close->setObjectName("closeVariantSheet");
    close->setAutoRaise(true);
    look::setIcon(close, "close", look::Tone::normal);
    close->setToolTip(texts.close);
    QObject::connect(close, &QToolButton::clicked, sheet, &LBottomSheet::dismiss);
    header->addWidget(close, 0, Qt::AlignTop);
    sheet->contentLayout()->addLayout(header);
    auto* divider = new QFrame(panel);
    look::setComponent(divider, look::Component::divider);
    sheet->contentLayout()->addWidget(divider);

    auto* body = new QStackedWidget(panel);
    auto* loading = makeProgressBar(body, QString(), 0);
    loading->setMaximumWidth(120);
    auto* loadingPage = new QWidget(body);
    auto* loadingLayout = new QVBoxLayout(loadingPage);
    loadingLayout->setContentsMargins(32, 32, 32, 32);
    loadingLayout->addWidget(loading, 0, Qt::AlignCenter);
    auto* empty = new QWidget(body);
    empty->setObjectName("noVariants");
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(32, 32, 32, 32);
    auto* emptyIcon = new QLabel(empty);
    look::setIconPixmap(emptyIcon, "layers-clear", look::Tone::muted, 48);
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyIcon);
    auto* emptyText = new QLabel(texts.noVariants, empty);
    emptyText->setTextFormat(Qt::PlainText);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyText);
    auto* list = new QListView(body);
    list->setObjectName("variantList");
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setMouseTracking(true);
    list->viewport()->setAttribute(Qt::WA_Hover);
    list->setContentsMargins(12, 8, 12, 8);
    list->setItemDelegate(new VariantTileDelegate(list));
    // A stacked widget shows the first page added to it, so the loading page has to come first.
    body->addWidget(loadingPage);
    body->addWidget(empty);
    body->addWidget(list);
    sheet->contentLayout()->addWidget(body, 1);
    sheet->contentLayout()->addSpacing(8);

    // Both handlers hold plain pointers to the body and its pages, which belong to the sheet, so
    // they may run only while the sheet lives.
    bindTask(
        sheet, std::move(load),
        [=](const QList<ProductVariant>& variants) {
            if (variants.isEmpty()) {
                body->setCurrentWidget(empty);
                return;
            }
            auto* model = new VariantListModel(variants, images, list);
            list->setModel(model);
            QObject::connect(list, &QListView::clicked, sheet, [=](const QModelIndex& index) {
                // Asks for stock again rather than rely on flags() alone. The variant is copied
                // before dismiss(), because the closed handler reads it from the shared value.
                if (!index.isValid() || outOfStock(model->variantAt(index.row())))
                    return;
                *chosen = model->variantAt(index.row());
                sheet->dismiss();
            });
            const int rows = int(variants.size());
            // The model has to be set by now, as the row height is asked from it. Two rows of 80
            // make 176; ten count as four and make 336, and the rest scrolls.
            list->setMinimumHeight(std::min(rows, 4) * list->sizeHintForRow(0) + 16);
            body->setCurrentWidget(list);
            sheet->open();
        },
        [=](const QString& error) {
            // A failed read ends on the same page as an empty result; the error text goes only to
            // the debug log.
            qCDebug(lcUi).noquote() << "VariantSheet: variants not read:" << error;
            body->setCurrentWidget(empty);
        });
    // Opens with the progress page; the list handler calls open() again once the list has its
    // minimum height.
    sheet->open();
    return sheet;
}
