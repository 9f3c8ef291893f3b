/*
 * Holds the service items with their loading status and paints each one as a tile of fixed height.
 * An answer updates the rows through followRows, a failure touches only status and error, and both
 * end in statusChanged. The delegate reads what it draws through the model's roles, computes
 * positions as for a left-to-right tile and passes them through tile::placed to suit the view's
 * direction.
 */
#include "features/products/ui/models/service_item_list_model.h"

#include "core/l10n/reading_name.h"
#include "core/utils/base_currency_symbol.h"
#include "core/utils/formatters.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/tile_painting.h"

#include <QGuiApplication>
#include <QPainter>

namespace {

constexpr int serviceTileHeight = 64;
constexpr int serviceTileInset = 16;
constexpr int serviceIconBox = 40;

} // namespace

ServiceItemListModel::ServiceItemListModel(QObject* parent)
    : FollowingListModel(parent) {
    connect(&BaseCurrencySymbol::shared(), &BaseCurrencySymbol::changed, this, [this] {
        if (rowCount() > 0)
            emit dataChanged(index(0), index(rowCount() - 1), {PriceRole});
    });
}

QVariant ServiceItemListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Product& item = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole: {
        const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
        return readingName(item, rtl);
    }
    case CodeRole:
        return item.code.value_or(QString());
    case PriceRole:
        return Formatters::baseAmount(item.sellingPrice);
    case SyncedRole:
        return item.synced;
    default:
        return {};
    }
}

void ServiceItemListModel::setItems(const QList<Product>& items) {
    // Rows and status are both updated before the signal, so a listener sees them in agreement. An
    // empty answer also counts as ready.
    followRows(items, [](const Product& p) { return p.id; });
    m_status = ListStatus::ready;
    m_error.clear();
    emit statusChanged();
}

void ServiceItemListModel::setFailed(const QString& error) {
    // The rows stay as they were, so items from an earlier answer remain readable beside the
    // error.
    m_status = ListStatus::failed;
    m_error = error;
    emit statusChanged();
}

QSize ServiceItemTileDelegate::sizeHint(const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
    // The fixed offsets in paint() (10, 32 and 36 from the top) are laid out for this height;
    // change them together.
    return {option.rect.width(), serviceTileHeight};
}

void ServiceItemTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const ShellColors& colors = ShellColors::current();
    const Qt::LayoutDirection direction = option.direction;
    const QRect line = option.rect;
    // Paired with the restore at the end, so the pen, brush and render hint don't carry over to
    // the next item painted.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
        painter->fillRect(line, look::translucent(colors.primary, look::Alpha::selected));
    }
    // Centres the icon box: (64 - 40) / 2 puts it 12 below the top.
    const int top = line.top() + (line.height() - serviceIconBox) / 2;
    const QRect box =
        tile::placed(direction, line,
                     QRect(line.left() + serviceTileInset, top, serviceIconBox, serviceIconBox));
    painter->setPen(Qt::NoPen);
    painter->setBrush(look::translucent(colors.info, look::Alpha::chip));
    painter->drawRoundedRect(box, 8, 8);
    tile::drawIcon(painter, box.adjusted(9, 9, -9, -9), QStringLiteral("tools"), colors.info);

    const QFont bold = look::font(TextRole::label);
    const QString price = index.data(ServiceItemListModel::PriceRole).toString();
    const int priceWidth = QFontMetrics(bold).horizontalAdvance(price) + 4;
    // At least 24 wide, so the 18-wide cloud mark fits even under a very short price.
    const int endWidth = std::max(priceWidth, 24);
    const QRect end(line.right() - serviceTileInset - endWidth, line.top(), endWidth,
                    line.height());
    // On a 64-high tile this leaves a band 24 high starting at 10, which ends above the cloud mark
    // at 36.
    tile::drawElidedText(painter, tile::placed(direction, line, end.adjusted(0, 10, 0, -30)),
                         tile::endAlignment(direction) | Qt::AlignVCenter, price, bold,
                         colors.textPrimary);
    const bool synced = index.data(ServiceItemListModel::SyncedRole).toBool();
    const QRect cloud(end.right() - 18, line.top() + 36, 18, 18);
    const QColor faded = look::translucent(colors.textSecondary, look::Alpha::half);
    tile::drawIcon(painter, tile::placed(direction, line, cloud),
                   synced ? QStringLiteral("cloud-done") : QStringLiteral("cloud-upload"),
                   synced ? colors.success : faded);

    const int textLeft = line.left() + serviceTileInset + serviceIconBox + 12;
    // The name gets what the icon and the end column leave. With a tile 400 wide from 0 and an end
    // column of 60, end starts at 399 - 16 - 60 = 323, the text at 68, and 323 - 12 - 68 = 243
    // remains.
    const int textWidth = end.left() - 12 - textLeft;
    const QString code = index.data(ServiceItemListModel::CodeRole).toString();
    // Without a code the name takes the full height and is centred; with one it covers 10 to 31,
    // and the code line starts right below at 32.
    const QRect title(textLeft, line.top() + (code.isEmpty() ? 0 : 10), textWidth,
                      code.isEmpty() ? line.height() : 22);
    tile::drawElidedText(painter, tile::placed(direction, line, title),
                         tile::startAlignment(direction) | Qt::AlignVCenter,
                         index.data(Qt::DisplayRole).toString(), look::font(TextRole::body),
                         colors.textPrimary);
    if (!code.isEmpty())
        tile::drawElidedText(
            painter, tile::placed(direction, line, QRect(textLeft, line.top() + 32, textWidth, 20)),
            tile::startAlignment(direction) | Qt::AlignVCenter, code, look::font(TextRole::caption),
            colors.textSecondary);
    painter->setPen(colors.border);
    const int dividerStart = line.left() + 56;
    // Starts at 56, the icon box's far edge (16 + 40), and lies on the tile's own last pixel row,
    // so the next tile doesn't paint over it.
    const QRect divider = tile::placed(
        direction, line, QRect(dividerStart, line.bottom(), line.right() - dividerStart, 1));
    painter->fillRect(divider, look::translucent(colors.border, look::Alpha::rule));
    painter->restore();
}
