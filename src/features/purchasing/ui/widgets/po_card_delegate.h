#pragma once

#include "features/purchasing/data/purchase_order_repository.h"
#include "shared/widgets/document_card_painting.h"

#include <QStyledItemDelegate>

class PoListModel;

// Paints one purchase order as a document card: the receipt icon on its
// status's hue, the number with its status pill, the supplier, the date and
// the total.
class PoCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int gap = 10;

    explicit PoCardDelegate(const PoListModel& model, QObject* parent = nullptr);

    // What an order's card shows.
    static document_card::Content contentOf(const PurchaseOrderListRow& row);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const PoListModel& m_model;
};
