#pragma once

#include "core/theme/colors.h"
#include "features/orders/data/order_repository.h"
#include "shared/widgets/document_card_painting.h"

#include <QStyledItemDelegate>

class OrderListModel;

// Paints one sales order as a document card: the payment icon on its
// source's hue, the number with its status pill and, for an order not made
// at this till, its source, the first product, the date and item count, and
// at the end the amount with the profit under it; a sale or refund the
// server did not accept has its box in red and "Not accepted" under it.
class OrderCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int cardGap = 10;

    OrderCardDelegate(const OrderListModel& model, QObject* parent = nullptr);

    // What an order's card shows, its date written for `reading`.
    static document_card::Content contentOf(const OrderListRow& row, Qt::LayoutDirection reading);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The hue of a source's box: the point of sale's by default.
    static Hue sourceHue(const QString& source);
    // The pill of a source: none (an empty label) for an empty source or
    // exactly "pos".
    static StatusLook sourceTag(const QString& source);
    // The payment method's icon.
    static QString paymentIcon(const QString& method);

    // The card of `row` drawn `offset` pixels towards the start edge, the
    // return panel showing behind it; none for no swipe.
    void setSwipe(std::optional<int> row, int offset);

private:
    static void paintReturnPanel(QPainter* painter, const QRect& card,
                                 Qt::LayoutDirection direction);

    const OrderListModel& m_model;
    std::optional<int> m_swipeRow;
    int m_swipeOffset = 0;
};
