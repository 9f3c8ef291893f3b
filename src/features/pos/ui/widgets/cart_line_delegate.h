#pragma once

#include <QStyledItemDelegate>

// Paints one cart line as a card: picture, name with a remove icon, the
// price line ("12.50 x 3" and a pencil) that opens the edit dialog, the
// line's discount (only when above zero) that opens the discount dialog, a
// minus / quantity / plus stepper, the unit chip (when the line's product
// sells in more than one unit) and the line total. The parts a tap acts on
// are found by partAt; the panel runs the action.
class CartLineDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum class Part { none, remove, editPrice, discount, minus, plus, unitChip };

    using QStyledItemDelegate::QStyledItemDelegate;

    // The width the rows are laid out in (the view's viewport).
    void setRowWidth(int width);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    Part partAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                const QPoint& position) const;

private:
    struct Layout;
    Layout layoutOf(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    int m_rowWidth = 360;
};
