/*
 * Serves the rows kept by the base class to the view and records whether the last query answered
 * or failed.
 */
#include "shared/widgets/master_list_model.h"

#include "core/utils/log_categories.h"

QVariant MasterListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MasterRow& row = m_rows.at(index.row());
    // The delegate reads the whole row through this role, for painting and for clicks.
    if (role == RowRole)
        return QVariant::fromValue(row);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return row.title;
    return {};
}

void MasterListModel::setRows(const QList<MasterRow>& rows) {
    // The rows are brought up to date before statusChanged(), so a listener that counts them sees
    // the new ones.
    followRows(rows, [](const MasterRow& row) { return row.id; });
    m_status = Status::ready;
    m_error.clear();
    // The screen shows the list or its empty state by the row count.
    emit statusChanged();
}

void MasterListModel::setFailed(const QString& error) {
    qCWarning(lcDb) << "master list query failed:" << error;
    // Rows from an earlier answer stay in the model; the next setRows() clears the error.
    m_error = error;
    m_status = Status::failed;
    emit statusChanged();
}

int MasterListModel::indexOf(const QString& id) const {
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return int(i);
    return -1;
}
