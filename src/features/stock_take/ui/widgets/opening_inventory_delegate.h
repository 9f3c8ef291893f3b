#pragma once

#include <QStyledItemDelegate>

class OpeningInventoryModel;

// Paints one card of the opening inventory: the product's name, its current
// stock and, at the end, its quantity field, or one line per active variant
// with the variant's name, current stock and field. A card with a pending
// quantity is drawn with the info colour's border on a faint ground of it.
// Editing a card opens real line edits over its fields (digits and one
// decimal separator); each change that reads as a quantity of 0 or more is
// reported to the model, and an emptied field reports nothing.
class OpeningInventoryDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit OpeningInventoryDelegate(OpeningInventoryModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // The editor is filled once, when made: a re-read of its row must not
    // undo what is being typed.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Where the card's fields go, in view coordinates, in the order of its fields.
    QList<QRect> fieldRects(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    OpeningInventoryModel& m_model;
};
