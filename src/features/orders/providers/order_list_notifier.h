#pragma once

#include "core/utils/keyed_row_list.h"
#include "features/orders/data/order_repository.h"

#include <QObject>

class Database;
class OrderListFilter;

// The order list: the orders of the filter, newest first, each with its
// card's figures, loaded page by page. It follows the filter (a change starts
// a fresh load) and the database: a committed write to the orders or their
// lines reads again the window around the rows shown (KeyedRowList). Every
// edit of rows() is announced before and after; changed() follows every
// change of the flags.
class OrderListNotifier : public QObject {
    Q_OBJECT

public:
    // Reads up to `count` rows of the filter within the key range.
    using RowReader = std::function<QCoro::Task<QList<OrderListRow>>(
        OrderFilter filter, RowKeyRange range, std::optional<qint64> count)>;

    OrderListNotifier(OrderRepository& repository, OrderListFilter& filter, Database& db,
                      QObject* parent = nullptr);

    const QList<OrderListRow>& rows() const { return m_loaded; }
    const RowListFlags& flags() const { return m_rows.flags(); }
    bool started() const { return m_rows.started(); }

    // A fresh load from the first row (Retry, F5).
    void reload() { m_rows.reload(); }
    void loadMore() { m_rows.loadMore(); }
    void setVisibleRows(int first, int last) { m_rows.setVisibleRows(first, last); }

signals:
    void changed();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted();
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved();
    void rowsUpdated(int first, int last);
    void rowsAboutToBeReset();
    void rowsReset();

private:
    OrderListFilter& m_filter;
    QList<OrderListRow> m_loaded;
    RowListAnnouncer<OrderListNotifier, &OrderListNotifier::changed> m_announcer{*this};
    KeyedRowList<OrderListRow> m_rows;
};
