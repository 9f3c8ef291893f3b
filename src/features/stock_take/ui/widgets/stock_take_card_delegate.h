#pragma once

#include <QStyledItemDelegate>

// Paints one stock take of the list: a square tinted with its status's hue
// holding the status icon; the reference, the date, the scope chip (not for
// a full count) and the notes on one line; at the end the status badge and,
// unless completed, the delete button before it.
class StockTakeCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the delete button of a card in `rect` is drawn.
    static QRect deleteRect(const QRect& rect, Qt::LayoutDirection direction);
};
