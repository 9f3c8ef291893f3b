#pragma once

#include "features/orders/ui/widgets/order_status_badge.h"

#include <QWidget>

// A purchase order's status as a pill, compact on the cards and large on the
// detail. It draws as the sales order badge does (a label on a theme hue), so
// card delegates paint it through the same calls.
class PoStatusBadge : public QWidget {
    Q_OBJECT

public:
    using Size = OrderStatusBadge::Size;
    using Look = OrderStatusBadge::Look;

    PoStatusBadge(const QString& status, Size size, QWidget* parent = nullptr);

    // The statuses compared exactly; any other shows its own text on slate.
    static Look lookOf(const QString& status);
    // The status's accent (card box, filter chip).
    static Hue hueOf(const QString& status) { return lookOf(status).hue; }

    const Look& look() const { return m_look; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
    Size m_size;
};
