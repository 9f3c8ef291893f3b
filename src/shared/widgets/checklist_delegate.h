#pragma once

#include <QStyledItemDelegate>

// Draws one row of a checklist (a list whose rows are ticked, as a picker's):
// the row inset as a picker's rows are, its check box at the start edge, then
// the first line of its text with the lines after it muted below. A click
// anywhere on the row, Space or Select ticks or clears it.
class ChecklistDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where a row's check box stands in its rectangle.
    static QRect checkRect(const QRect& row, Qt::LayoutDirection direction);
};
