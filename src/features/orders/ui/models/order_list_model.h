#pragma once

#include "features/orders/data/order_repository.h"

#include <QAbstractListModel>

class OrderListNotifier;

// The order list as an item model over its state object: one row per loaded
// order, following the state's row edits one by one and asking for the next
// page through canFetchMore/fetchMore. The delegate paints from rowAt().
class OrderListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit OrderListModel(OrderListNotifier& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // The display role is the order's number, status and amount, for
    // accessibility and tests.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const OrderListRow& rowAt(int row) const;

private:
    OrderListNotifier& m_list;
};
