/*
 * Offers products to tick, with the ticks held as ids in m_chosen, apart from the rows. Every load
 * goes through read(), which asks for the first m_limit matches and either resets the rows or
 * merges them by id. A new search starts over with one page, while fetchMore() and product writes
 * merge. Because the ticks are not tied to rows, they outlast searches that hide their products.
 */
#include "features/stock_take/ui/models/stock_take_product_picker_model.h"

#include "core/db/database.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "features/stock_take/data/stock_take_repository.h"

StockTakeProductPickerModel::StockTakeProductPickerModel(StockTakeRepository& repository,
                                                         Database& db, QObject* parent)
    : FollowingListModel(parent)
    , m_repository(repository) {
    connect(&db, &Database::tablesChanged, this, [this](const QSet<QString>& tables) {
        if (tables.contains(Product::table().actualTableName()))
            read(false);
    });
    read(true);
}

void StockTakeProductPickerModel::setSearch(const QString& search) {
    // Held in lower case, so changing only the case of the text does not read again.
    const QString lowered = search.toLower();
    if (lowered == m_search)
        return;
    m_search = lowered;
    m_limit = pageSize;
    read(true);
}

void StockTakeProductPickerModel::read(bool replace) {
    // Marks this read as the newest. If reads 1 and 2 overlap, the result or error of read 1 no
    // longer matches m_generation and is dropped, whichever ends first.
    const quint64 generation = ++m_generation;
    m_reading = true;
    bindTask(
        this, m_repository.getPickerProducts(m_search, m_limit),
        [this, generation, replace](const QList<Product>& fresh) {
            if (generation != m_generation)
                return;
            if (replace) {
                beginResetModel();
                m_rows = fresh;
                endResetModel();
            } else {
                followRows(fresh, [](const Product& p) { return p.id; });
            }
            m_reading = false;
            m_error.clear();
            m_status = ListStatus::ready;
            emit statusChanged();
        },
        [this, generation](const QString& error) {
            if (generation != m_generation)
                return;
            qCWarning(lcDb) << "stock take product picker read failed:" << error;
            m_reading = false;
            m_error = error;
            m_status = ListStatus::failed;
            emit statusChanged();
        });
}

bool StockTakeProductPickerModel::canFetchMore(const QModelIndex& parent) const {
    // A full result hints at more rows. With a limit of 100, 60 rows mean the end; exactly 100
    // allow one more read with limit 200, which returns 100 again and stops the paging.
    return !parent.isValid() && m_status == ListStatus::ready && !m_reading &&
           m_rows.size() >= m_limit;
}

void StockTakeProductPickerModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    // There is no offset: the larger limit reads the earlier rows again too, and the merge keeps
    // those already shown.
    m_limit += pageSize;
    read(false);
}

QVariant StockTakeProductPickerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Product& product = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // The code is optional; when it is missing or empty the name stands alone, without a
        // trailing line break.
        return product.code && !product.code->isEmpty()
                   ? product.name + QLatin1Char('\n') + *product.code
                   : product.name;
    case Qt::AccessibleTextRole:
        return product.name;
    case Qt::CheckStateRole:
        return m_chosen.contains(product.id) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

Qt::ItemFlags StockTakeProductPickerModel::flags(const QModelIndex& index) const {
    return index.isValid() ? QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable
                           : Qt::NoItemFlags;
}

bool StockTakeProductPickerModel::setData(const QModelIndex& index, const QVariant& value,
                                          int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_rows.size())
        return false;
    // Anything but a full check, a partial one included, counts as unticked.
    setChecked(m_rows.at(index.row()).id, value.toInt() == Qt::Checked);
    return true;
}

void StockTakeProductPickerModel::setChecked(const QString& productId, bool checked) {
    // Keeps each id in m_chosen at most once and avoids signals when nothing changes.
    if (checked == m_chosen.contains(productId))
        return;
    if (checked)
        m_chosen.append(productId);
    else
        m_chosen.removeAll(productId);
    // The product need not be among the loaded rows; then only chosenChanged() is emitted.
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].id == productId)
            emit dataChanged(index(row), index(row), {Qt::CheckStateRole});
    emit chosenChanged();
}

void StockTakeProductPickerModel::clearChosen() {
    if (m_chosen.isEmpty())
        return;
    m_chosen.clear();
    // With no rows the last index would be -1, so the signal is skipped.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {Qt::CheckStateRole});
    emit chosenChanged();
}
