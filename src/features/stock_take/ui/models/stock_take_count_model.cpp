/*
 * Serves one stock take's lines to a view. m_list pages them through the repository into m_rows
 * and reports each change back through the listener methods, which turn it into Qt's model
 * signals. Counts given by the user are kept apart in m_given, by item id, and countAt() prefers
 * them to the stored row. setCount() adds such an entry and starts a write; the entry goes when
 * its last write succeeds, or later, in settleGiven(), when another stored count arrives.
 */
#include "features/stock_take/ui/models/stock_take_count_model.h"

#include "core/db/database.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "features/stock_take/providers/stock_take_rules.h"

StockTakeCountModel::StockTakeCountModel(StockTakeRepository& repository, Database& db,
                                         QString stockTakeId, QObject* parent)
    : QAbstractListModel(parent)
    , m_repository(repository)
    , m_stockTakeId(std::move(stockTakeId))
    , m_list(
          this, m_rows, *this,
          [this](RowKeyRange range, std::optional<qint64> count) {
              // m_search is read when the page is asked for, so setSearch() only has to store the
              // text and reload.
              return m_repository.getItemRows(m_stockTakeId, m_search, range, count);
          },
          &StockTakeRepository::itemKey, [](const StockTakeItem& item) { return item.id; },
          StockTakeRepository::pageSize) {
    connect(&db, &Database::tablesChanged, this, [this](const QSet<QString>& tables) {
        if (tables.contains(StockTakeItem::table().actualTableName()))
            m_list.noteWrite();
    });
    m_list.reload();
}

int StockTakeCountModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Does not check the row: callers must pass one inside m_rows, as data() and step() do.
double StockTakeCountModel::countAt(int row) const {
    const StockTakeItem& item = m_rows.at(row);
    const auto given = m_given.constFind(item.id);
    return given != m_given.constEnd() ? given->count : item.countedQuantity;
}

QVariant StockTakeCountModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const StockTakeItem& item = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item.productName;
    case CountRole:
        return countAt(index.row());
    default:
        return {};
    }
}

Qt::ItemFlags StockTakeCountModel::flags(const QModelIndex& index) const {
    return index.isValid() ? QAbstractListModel::flags(index) | Qt::ItemIsEditable
                           : Qt::NoItemFlags;
}

bool StockTakeCountModel::canFetchMore(const QModelIndex& parent) const {
    // A view asks again as it scrolls, so the answer is no while a read is running.
    const RowListFlags& flags = m_list.flags();
    return !parent.isValid() && flags.hasMore && !flags.isLoading && !flags.isLoadingMore;
}

void StockTakeCountModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent))
        m_list.loadMore();
}

void StockTakeCountModel::setSearch(const QString& search) {
    if (search == m_search)
        return;
    m_search = search;
    m_list.reload();
}

void StockTakeCountModel::setCount(int row, double count) {
    if (row < 0 || row >= m_rows.size())
        return;
    const StockTakeItem& item = m_rows.at(row);
    // Copied because the row may move or vanish before the write ends; done() finds its entry by
    // this id.
    const QString id = item.id;
    Given& given = m_given[id];
    // Only the first of several overlapping counts notes the stored one. With 5 stored, two quick
    // presses of +1 give counts 6 and 7, storedThen 5 and pending 2.
    if (given.pending == 0)
        given.storedThen = item.countedQuantity;
    given.count = count;
    ++given.pending;
    emit dataChanged(index(row), index(row), {CountRole});
    const auto done = [this, id](bool failed) {
        // Looked up again rather than kept as a reference, since entries added or erased for other
        // lines in the meantime can move this one inside the hash.
        const auto found = m_given.find(id);
        if (found == m_given.end())
            return;
        --found->pending;
        // Once every write is in, the stored count is the one shown.
        if (found->pending == 0 && !failed)
            m_given.erase(found);
    };
    bindTask(
        this, m_repository.updateItemCount(id, count), [done] { done(false); },
        [this, done](const QString& error) {
            qCWarning(lcDb).noquote() << "stock take count write failed:" << error;
            done(true);
            emit writeFailed(error);
        });
}

void StockTakeCountModel::step(int row, int delta) {
    if (row < 0 || row >= m_rows.size())
        return;
    // Steps from the count shown, so quick presses add up without waiting for the first write.
    const double current = countAt(row);
    if (delta < 0 && current <= 0.0)
        return;
    // For a step down only the sign of delta matters; countedDown() gets just the current count.
    setCount(row, delta < 0 ? stock_take_rules::countedDown(current) : current + delta);
}

// Matters for entries a failed write left behind. With 5 stored and 8 given, the line goes on
// showing 8 while updates still carry 5; once an update carries 6, the entry is dropped and 6 is
// shown.
void StockTakeCountModel::settleGiven(int first, int last) {
    for (int row = first; row <= last && row < m_rows.size(); ++row) {
        const StockTakeItem& item = m_rows.at(row);
        const auto given = m_given.find(item.id);
        // A count written elsewhere arrived: it is the one shown now.
        if (given != m_given.end() && given->pending == 0 &&
            item.countedQuantity != given->storedThen)
            m_given.erase(given);
    }
}

// Qt needs the begin call before m_rows changes and the end call after it, so these listener
// methods work in pairs.
void StockTakeCountModel::rowsAboutToBeInserted(int first, int last) {
    beginInsertRows({}, first, last);
}
void StockTakeCountModel::rowsInserted() {
    endInsertRows();
}
void StockTakeCountModel::rowsAboutToBeRemoved(int first, int last) {
    beginRemoveRows({}, first, last);
}
void StockTakeCountModel::rowsRemoved() {
    endRemoveRows();
}
void StockTakeCountModel::rowsUpdated(int first, int last) {
    // Settled before the signal, so a view that reads the row again in response gets the right
    // count.
    settleGiven(first, last);
    emit dataChanged(index(first), index(last));
}
void StockTakeCountModel::rowsAboutToBeReset() {
    beginResetModel();
}
void StockTakeCountModel::rowsReset() {
    endResetModel();
}
void StockTakeCountModel::flagsChanged() {
    emit changed();
}
