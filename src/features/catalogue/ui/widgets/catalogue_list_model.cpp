/*
 * Holds the rows of a catalogue list and tells views about changes as narrowly as it can. Each new
 * answer either updates differing rows in place or resets the model, and statusChanged follows in
 * both cases.
 */
#include "features/catalogue/ui/widgets/catalogue_list_model.h"

#include "core/utils/log_categories.h"

int CatalogueListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CatalogueListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const CatalogueRow& row = m_rows.at(index.row());
    // Hands the delegate the whole row in one variant; the text roles below serve accessibility
    // and plain views.
    if (role == RowRole)
        return QVariant::fromValue(row);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return row.title;
    return {};
}

void CatalogueListModel::setRows(QList<CatalogueRow> rows) {
    // Order counts: the same ids in another sequence are not the same list and lead to a reset.
    const auto sameIds = [&] {
        if (rows.size() != m_rows.size())
            return false;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].id != m_rows[i].id)
                return false;
        return true;
    };
    // After a failure the status is not ready, so the next answer resets even with equal ids.
    if (m_status == Status::ready && sameIds()) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i] == m_rows[i])
                continue;
            m_rows[i] = rows[i];
            emit dataChanged(index(int(i)), index(int(i)));
        }
    } else {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    m_status = Status::ready;
    m_error.clear();
    // The screen shows the list or its empty state by the row count.
    emit statusChanged();
}

void CatalogueListModel::setFailed(const QString& error) {
    qCWarning(lcDb) << "catalogue list query failed:" << error;
    // The old rows stay in the model; only the status says they are not current.
    m_error = error;
    m_status = Status::failed;
    emit statusChanged();
}

int CatalogueListModel::indexOf(const QString& id) const {
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return int(i);
    return -1;
}
