#pragma once

#include <QStyledItemDelegate>

struct MasterRow;

// Draws one master list line: indented by depth (24 a level, 16 at the start),
// the expander arrow, the icon, the code pill, the title with its chip and
// child-count pill, the subtitle below, then at the end the figure, the status
// pill, the mark and the edit and delete buttons. Parts are
// placed left to right and mirrored for right-to-left layouts. A click on a
// part is announced through partClicked.
class MasterRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum class Part { row, expander, edit, remove };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where a part lies in a line's rectangle; empty when the line has none.
    static QRect partRect(const QRect& line, Qt::LayoutDirection direction, const MasterRow& row,
                          Part part);
    static Part partAt(const QRect& line, Qt::LayoutDirection direction, const MasterRow& row,
                       const QPoint& point);

signals:
    void partClicked(const QModelIndex& index, MasterRowDelegate::Part part);
};
