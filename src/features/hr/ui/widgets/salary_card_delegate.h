#pragma once

#include <QStyledItemDelegate>

// Paints one salary configuration: the employee's initial, name and payment
// frequency, the active or inactive pill and the menu button, then the base
// salary, allowances, deductions and net. A tap on the menu button asks for
// its menu (edit, delete), anywhere else for the edit.
class SalaryCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int gap = 10;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    static QRect menuRect(const QRect& rect, Qt::LayoutDirection direction);

signals:
    void menuRequested(int row, QPoint globalPosition);
    void editRequested(int row);
};
