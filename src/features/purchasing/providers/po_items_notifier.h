#pragma once

#include "features/purchasing/data/purchase_order_repository.h"

#include <QObject>

// The lines of the purchase order being entered, in entry order. Every change
// replaces the list and is announced.
class PoItemsNotifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const QList<PurchaseOrderItemInput>& items() const { return m_items; }

    void addItem(const PurchaseOrderItemInput& item);
    // `index` must name a line.
    void removeItem(int index);
    void setItems(const QList<PurchaseOrderItemInput>& items);

    // The sum of quantity × price + tax − discount over the lines, each line
    // rounded to cents as the repository stores it.
    double totalAmount() const;
    static double lineTotal(const PurchaseOrderItemInput& item);

signals:
    void changed();

private:
    QList<PurchaseOrderItemInput> m_items;
};
