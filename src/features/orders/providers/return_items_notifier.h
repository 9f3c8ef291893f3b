#pragma once

#include "core/db/tables/orders_table.h"
#include "features/orders/data/sale_for_return.h"

#include <QList>
#include <QObject>

// The lines of the return being entered. The order list fills it just before
// it opens the sales return form, which starts from these lines (and the
// sale's customer and refund method); the last create screen open on them
// empties it when it closes.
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
    // The line at `index` takes `quantity`, a loaded line's tax following
    // it; an index outside the lines changes nothing.
    void setQuantity(int index, double quantity);
    // The lines at once (one change announced).
    void replaceAll(const QList<ReturnItemInput>& lines);
    // A sale's lines, with its customer and refund method for the form that
    // opens on them (one change announced).
    void loadSale(const SaleForReturn& sale);
    // The sale the lines were loaded from, without its lines; none once
    // lines are set otherwise.
    const std::optional<SaleForReturn>& loadedSale() const { return m_sale; }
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
    std::optional<SaleForReturn> m_sale;
    int m_holders = 0;
};
