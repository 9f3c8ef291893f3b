#pragma once

#include "core/theme/colors.h"

#include <QStyledItemDelegate>

class OrderListModel;

// Paints an order's card: the payment icon on its source's tint, the number
// with the status and source badges, the first product, the date and item
// count, and at the end the amount with the profit under it. Parts are laid
// out from the start edge of the view's direction.
class OrderCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The least height of a card; larger type makes it taller.
    static constexpr int cardHeight = 84;
    static constexpr int cardGap = 10;

    OrderCardDelegate(const OrderListModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The hue of a source's tile: the point of sale's by default.
    static Hue sourceHue(const QString& source);
    // The badge of a source: none for an empty source or exactly "pos".
    struct SourceBadge {
        QString label;
        Hue hue = Hue::slate;
    };
    static std::optional<SourceBadge> sourceBadge(const QString& source);
    // The payment method's icon.
    static QString paymentIcon(const QString& method);

    // The card of `row` drawn `offset` pixels towards the start edge, the
    // return panel showing behind it; none for no swipe.
    void setSwipe(std::optional<int> row, int offset);

private:
    void paintReturnPanel(QPainter* painter, const QRect& card, Qt::LayoutDirection direction,
                          const QFont& base) const;

    const OrderListModel& m_model;
    std::optional<int> m_swipeRow;
    int m_swipeOffset = 0;
};
