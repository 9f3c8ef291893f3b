#pragma once

#include "core/db/tables/stock_takes_table.h"
#include "shared/widgets/document_card_painting.h"

#include <QStyledItemDelegate>

// Paints one stock take of the list as a document card: its status's icon
// on the status's hue, the reference with its status pill, the scope, the
// date with the notes after it, and at the end, unless completed, the delete
// button.
class StockTakeCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int gap = 8;

    using QStyledItemDelegate::QStyledItemDelegate;

    // What a stock take's card shows.
    static document_card::Content contentOf(const StockTake& take);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the delete button of a card in `rect` is drawn.
    static QRect deleteRect(const QRect& rect, Qt::LayoutDirection direction);
};
