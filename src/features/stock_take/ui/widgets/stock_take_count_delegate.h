#pragma once

#include <QStyledItemDelegate>

class StockTakeCountModel;

// Paints one line of the count screen: the product's name, its system
// quantity, the −1 button, the count field, the +1 button and the variance
// badge, in one row from 600 pixels wide, else in two. The badge, its ground
// and the card's border take the hue of the stored variance. Editing a line
// opens a line edit over its count field (digits only); each change that
// reads as a count is given to the model, an emptied field gives nothing.
class StockTakeCountDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int wideFrom = 600;

    // Where a card's parts go, in view coordinates.
    struct Parts {
        QRect card;
        QRect name;
        QRect system;
        QRect minus;
        QRect field;
        QRect plus;
        QRect badge;
    };
    static Parts partsOf(const QRect& rect, Qt::LayoutDirection direction);

    explicit StockTakeCountDelegate(StockTakeCountModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // Rewrites the field when the line's count changed, unless its text
    // already reads as it.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    StockTakeCountModel& m_model;
};
