/*
 * Keeps a list of stock takes in step with a watched query. restart() opens a watch for the
 * current filter status, and each result goes through takeResult(), which either resets the rows
 * or merges them by id, then reports the status.
 */
#include "features/stock_take/ui/models/stock_take_list_model.h"

#include "core/db/database.h"
#include "core/utils/log_categories.h"
#include "features/stock_take/data/stock_take_repository.h"

StockTakeListModel::StockTakeListModel(StockTakeRepository& repository, StockTakeFilter& filter,
                                       QObject* parent)
    : FollowingListModel(parent)
    , m_repository(repository)
    , m_filter(filter) {
    connect(&m_filter, &StockTakeFilter::changed, this, &StockTakeListModel::restart);
    restart();
}

// Defined here because the header only forward-declares Watch, and the unique_ptr needs the full
// type to delete it.
StockTakeListModel::~StockTakeListModel() = default;

void StockTakeListModel::restart() {
    // Holds until the first result of the new watch, so rows of two filters are not merged.
    m_replace = true;
    // Assigning destroys the previous watch, and its connections go with it.
    m_watch = m_repository.watchAll(m_filter.status());
    connect(m_watch.get(), &WatchBase::changed, this, &StockTakeListModel::takeResult);
    connect(m_watch.get(), &WatchBase::failed, this, [this](const QString& message) {
        qCWarning(lcDb) << "stock take list query failed:" << message;
        // The rows already loaded stay in the model.
        m_error = message;
        m_status = ListStatus::failed;
        emit statusChanged();
    });
}

void StockTakeListModel::takeResult() {
    QList<StockTake> fresh = m_watch->value().value_or(QList<StockTake>());
    if (m_replace) {
        beginResetModel();
        m_rows = std::move(fresh);
        endResetModel();
    } else {
        followRows(fresh, [](const StockTake& take) { return take.id; });
    }
    m_replace = false;
    m_error.clear();
    m_status = ListStatus::ready;
    emit statusChanged();
}

QVariant StockTakeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const StockTake& take = m_rows.at(index.row());
    if (role == StockTakeRole)
        return QVariant::fromValue(take);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return take.reference;
    return {};
}
