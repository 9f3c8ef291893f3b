/*
 * Feeds a list view with the purchase orders a filter selects, through one live query at a time. A
 * filter change or restart() goes back to one page, and fetchMore() raises the limit; both end in
 * watchRows(), whose results arrive in takeResult(). The flags m_replace and m_growing tell that
 * last step why the read was made, so they are set before watchRows() runs.
 */
#include "features/purchasing/ui/widgets/po_list_model.h"

#include "core/data/document_numbers.h"
#include "core/db/database.h"
#include "core/utils/log_categories.h"

PoListModel::PoListModel(PurchaseOrderRepository& repository, PurchaseOrderFilter& filter,
                         QObject* parent)
    : FollowingListModel(parent)
    , m_repository(repository)
    , m_filter(filter) {
    connect(&m_filter, &ListFilterBase::changed, this, &PoListModel::restart);
    restart();
}

PoListModel::~PoListModel() = default;

void PoListModel::restart() {
    m_limit = PurchaseOrderRepository::pageSize;
    m_replace = true;
    m_growing = false;
    watchRows();
}

void PoListModel::watchRows() {
    // Assigning m_watch destroys the previous watch together with its connections, so one query
    // feeds the model at a time.
    m_watch = m_repository.watchAll(m_filter.searchOrNone(), m_filter.status(), m_limit);
    connect(m_watch.get(), &WatchBase::changed, this, &PoListModel::takeResult);
    connect(m_watch.get(), &WatchBase::failed, this, [this](const QString& message) {
        qCWarning(lcDb) << "purchase order list query failed:" << message;
        // The rows already read stay in place; the failed status makes canFetchMore() refuse until
        // a result arrives.
        m_growing = false;
        m_error = message;
        m_status = ListStatus::failed;
        emit statusChanged();
    });
}

void PoListModel::takeResult() {
    QList<PurchaseOrderListRow> fresh = m_watch->value().value_or(QList<PurchaseOrderListRow>());
    if (m_replace) {
        beginResetModel();
        m_rows = std::move(fresh);
        endResetModel();
    } else {
        // Rows are matched by order id, so a grown or repeated read keeps the view's place, which
        // a model reset would lose.
        followRows(fresh, [](const PurchaseOrderListRow& row) { return row.order.id; });
    }
    m_replace = false;
    m_growing = false;
    m_error.clear();
    m_status = ListStatus::ready;
    emit statusChanged();
}

bool PoListModel::canFetchMore(const QModelIndex& parent) const {
    // Fewer rows than the limit means the query ran out, so there is no further page to ask for.
    return !parent.isValid() && m_status == ListStatus::ready && !m_growing &&
           m_rows.size() >= m_limit;
}

void PoListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    m_limit += PurchaseOrderRepository::pageSize;
    m_growing = true;
    watchRows();
}

QVariant PoListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return document_numbers::purchaseOrder(m_rows.at(index.row()).order);
    return {};
}
