#pragma once

#include <QStyledItemDelegate>

struct AccountLine;

// Draws one line of the chart of accounts. A tree line: indented 20 a level
// (12 at the start), the expander arrow when the account has children or is
// a parent, the code in a pill, the name (a parent's bold, over "Parent
// Account"), then at the end the balance (not for a parent), the number of
// children, the type badge (roots only) and the edit and delete buttons, or a
// lock for a system account. A flat line (a search's): the code, the name
// over the type badge, and at the end the balance, or a folder for a parent,
// and a lock for a system account. Parts are mirrored for right-to-left
// layouts; a click on one is announced through partClicked.
class AccountLineDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum class Part { row, edit, remove };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where a button lies in a line's rectangle; empty when the line has none.
    static QRect partRect(const QRect& line, Qt::LayoutDirection direction, const AccountLine& row,
                          Part part);

signals:
    void partClicked(const QModelIndex& index, AccountLineDelegate::Part part);
};
