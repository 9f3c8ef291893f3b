#pragma once

#include <QStyledItemDelegate>

// Paints a row of VariantListModel: a layers icon in a small box, the name
// over the code, then at the end the price, the stock chip and a chevron;
// placed by the view's direction, with a thin line below.
class VariantTileDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
