/*
 * Turns a stock take into the content of a shared document card and adds a delete icon at the
 * card's end. Painting reads the StockTake from the index's model role, builds the content from it
 * and leaves the drawing to document_card, then asks the rules whether the icon belongs on top.
 * The content and the icon's rectangle come from static functions without state, so other code can
 * compute the very rectangle that was painted.
 */
#include "features/stock_take/ui/widgets/stock_take_card_delegate.h"

#include "features/stock_take/data/stock_take_status.h"
#include "features/stock_take/data/stock_take_texts.h"
#include "features/stock_take/providers/stock_take_rules.h"
#include "features/stock_take/ui/models/stock_take_list_model.h"
#include "shared/theme/look.h"
#include "shared/widgets/tile_painting.h"

#include <QStyle>

namespace {

constexpr int deleteSize = 32;
// Taken off each side of the button, so a 32-pixel button holds a 20-pixel icon.
constexpr int deleteInset = 6;

} // namespace

document_card::Content StockTakeCardDelegate::contentOf(const StockTake& take) {
    const StatusLook status = statusLookOfWire<StockTakeStatus>(take.status);
    QString date = take.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    // Blank notes are tested after trimming, so they leave no dangling separator; simplified()
    // folds line breaks and runs of spaces, keeping the text on one line.
    if (take.notes && !take.notes->trimmed().isEmpty())
        date += QStringLiteral(" · ") + take.notes->simplified();
    // A status the application does not know shows the stock take's own icon.
    return {.icon = status.icon.isEmpty() ? QStringLiteral("inventory") : status.icon,
            .number = take.reference,
            .status = status,
            .partyIcon = stock_take_rules::scopeIcon(take.scopeType),
            .party = StockTakeTexts::current().scopeLabel(take.scopeType),
            .date = date};
}

QRect StockTakeCardDelegate::deleteRect(const QRect& rect, Qt::LayoutDirection direction) {
    // At the end of the card, where a document's amount goes.
    const QRect end = document_card::partsOf(rect, direction, {}).amount;
    // QRect::right() is the last pixel inside, hence the + 1: with right() at 299 the button
    // covers 268 to 299.
    const QRect logical(end.right() - deleteSize + 1, end.center().y() - deleteSize / 2, deleteSize,
                        deleteSize);
    return QStyle::visualRect(direction, end, logical);
}

QSize StockTakeCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return document_card::sizeHint(gap);
}

void StockTakeCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const StockTake take = index.data(StockTakeListModel::StockTakeRole).value<StockTake>();
    document_card::paint(painter, option, contentOf(take));
    // Drawn after the card, whose ground would otherwise cover the icon.
    if (stock_take_rules::canDelete(take))
        tile::drawIcon(painter,
                       deleteRect(option.rect, option.direction)
                           .adjusted(deleteInset, deleteInset, -deleteInset, -deleteInset),
                       QStringLiteral("delete"), look::color(Hue::red));
}
