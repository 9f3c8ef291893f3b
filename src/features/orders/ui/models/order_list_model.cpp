/*
 * Shows the order notifier's rows to Qt views without a copy of its own. The notifier's signals
 * before and after an edit become the model's begin and end calls, and a view's request for more
 * rows goes back to the notifier as loadMore.
 */
#include "features/orders/ui/models/order_list_model.h"

#include "core/data/document_numbers.h"
#include "core/utils/formatters.h"
#include "features/orders/providers/order_detail_rules.h"
#include "features/orders/providers/order_list_notifier.h"

OrderListModel::OrderListModel(OrderListNotifier& list, QObject* parent)
    : QAbstractListModel(parent)
    , m_list(list) {
    // Qt needs the begin call while rowCount still gives the old count. As the count is read
    // straight from the notifier, its signal must come before it edits the rows, and the matching
    // end call after.
    connect(&list, &OrderListNotifier::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(&list, &OrderListNotifier::rowsInserted, this, [this] { endInsertRows(); });
    connect(&list, &OrderListNotifier::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(&list, &OrderListNotifier::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&list, &OrderListNotifier::rowsAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&list, &OrderListNotifier::rowsReset, this, [this] { endResetModel(); });
    connect(&list, &OrderListNotifier::rowsUpdated, this,
            [this](int first, int last) { emit dataChanged(index(first), index(last)); });
}

// A valid parent has no children, since the list is flat.
int OrderListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_list.rows().size());
}

// Does no range check of its own; the caller must pass a row below rowCount().
const OrderListRow& OrderListModel::rowAt(int row) const {
    return m_list.rows().at(row);
}

QVariant OrderListModel::data(const QModelIndex& index, int role) const {
    // The row is compared with the present count because an index kept by a view may point past
    // the end after rows are removed.
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    const Order& order = rowAt(index.row()).order;
    return QStringLiteral("#%1 %2 %3")
        .arg(document_numbers::sale(order), order.orderStatus,
             Formatters::amount(order.orderAmount));
}

// False until the notifier has started, so a view cannot set off the first load, and false during
// a load, so scrolling does not ask for the same page twice.
bool OrderListModel::canFetchMore(const QModelIndex& parent) const {
    const RowListFlags& flags = m_list.flags();
    return !parent.isValid() && m_list.started() && flags.hasMore && !flags.isLoading &&
           !flags.isLoadingMore;
}

void OrderListModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid())
        m_list.loadMore();
}
