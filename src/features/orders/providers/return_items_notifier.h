#pragma once

#include "core/db/tables/orders_table.h"
#include "features/orders/data/return_item_input.h"

#include <QList>
#include <QObject>

// The lines of the return being entered. The order list fills it just before
// it opens the sales return form, which starts from these lines; the last
// create screen open on them empties it when it closes.
class ReturnItemsNotifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const QList<ReturnItemInput>& items() const { return m_items; }

    // Appends the line; lines are never merged.
    void addItem(const ReturnItemInput& line);
    // Drops the line at `index`; an index outside the lines changes nothing.
    void removeItem(int index);
    void clear();
    // The lines at once (one change announced).
    void replaceAll(const QList<ReturnItemInput>& lines);
    // A create screen opens on the lines and closes again. The last one to
    // close empties them, so that the next one opened from a list starts
    // empty, while a form built again beside the one it replaces (in another
    // language) keeps them.
    void hold();
    void release();

signals:
    void changed();

private:
    QList<ReturnItemInput> m_items;
    int m_holders = 0;
};

// One return line per sold line of an order, keeping its product, variant,
// name, price and cost, with tax and discount 0. A line sold in a larger unit
// enters in base units: its quantity times the unit's factor at its prices
// divided by the factor, the same totals. Each names the order it came
// from. Negative lines (a refund's) are left out.
QList<ReturnItemInput> returnLinesFromOrder(const QList<OrderItem>& lines);
