#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>

class PurchaseOrderDraft;

// The lines of the purchase order being drafted, as the form shows them:
// each line's product name (DisplayRole), its unit ("Unit: Box", empty for
// none), its quantity, price, tax and discount, and its total. It follows
// the draft's lines.
class PoFormLinesModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { UnitRole = Qt::UserRole + 1, FiguresRole, TotalRole };

    explicit PoFormLinesModel(PurchaseOrderDraft& draft, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    PurchaseOrderDraft& m_draft;
};

// Paints a form line as a card: the product and its unit at the start, the
// remove button at the end, the four figures under their captions and the
// total; a click on the remove button asks for the line's removal.
class PoFormLineDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int gap = 8;

    // Where a line's remove button is, in a row of `row` laid out in `direction`.
    static QRect removeArea(const QRect& row, Qt::LayoutDirection direction);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void removeRequested(int row);
};
