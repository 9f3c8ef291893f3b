#pragma once

#include <QStyledItemDelegate>

// Paints one product of the point-of-sale grid as a card: the picture (or a
// box icon) on the upper three fifths with a "Variants" badge at its top
// left in either direction, then the name on up to two lines, the price and
// a dot that is green in stock and red out of stock. Reads the roles of
// ProductListModel; the card fills the cell the view gives it, less a margin.
class PosProductCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Space kept free around each card inside its cell.
    static constexpr int cellMargin = 5;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // In stock: a product with variants or a service always, another while its
    // stock is above zero.
    static bool inStock(const QModelIndex& index);

private:
    // Where the stock dot of a card in `cell` stands.
    static QRect dotRect(const QStyleOptionViewItem& option);
};
