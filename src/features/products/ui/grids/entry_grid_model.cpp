/*
 * Holds the new products being typed, and keeps at least one row at all times: the constructor
 * adds a blank one, removeRowAt refuses to take the last, and applyOutcomes puts a blank one back
 * when nothing is left.
 */
#include "features/products/ui/grids/entry_grid_model.h"

EntryGridModel::EntryGridModel(QObject* parent)
    : RowsGridModel(parent) {
    m_rows.append(EntryRow{});
}

void EntryGridModel::addRow() {
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_rows.append(EntryRow{});
    endInsertRows();
}

bool EntryGridModel::removeRowAt(int row) {
    if (m_rows.size() <= 1 || row < 0 || row >= m_rows.size())
        return false;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    // The numbers of the rows below move up.
    if (row < m_rows.size())
        emit headerDataChanged(Qt::Vertical, row, int(m_rows.size()) - 1);
    return true;
}

void EntryGridModel::setCode(int row, const QString& code) {
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].code = code;
    rowChanged(row);
}

void EntryGridModel::setId(int row, const QString& key, const std::optional<QString>& id) {
    if (row < 0 || row >= m_rows.size())
        return;
    setCellId(row, key, id);
    rowChanged(row);
}

void EntryGridModel::applyOutcomes(const QList<EntryOutcome>& outcomes) {
    QList<EntryRow> kept;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const EntryOutcome outcome = outcomes.value(i);
        // Rows that need no more work go, the others stay in order with their reason. Outcomes of
        // created, skipped and passedOver leave only the second row, now at place 0.
        if (outcome.kind == EntryOutcome::Kind::created ||
            outcome.kind == EntryOutcome::Kind::passedOver)
            continue;
        EntryRow row = m_rows[i];
        row.problem = outcome.problem;
        kept.append(row);
    }
    if (kept.isEmpty())
        kept.append(EntryRow{});
    // Several rows may vanish from different places at once, so the model is reset as a whole.
    beginResetModel();
    m_rows = kept;
    endResetModel();
}

// The pointer leads into the given row, so it is valid only as long as that row stays where it is.
QString* EntryGridModel::textOf(EntryRow& row, const QString& key) const {
    if (key == QLatin1String("name"))
        return &row.name;
    if (key == QLatin1String("nameAr"))
        return &row.nameAr;
    return sharedGridText(row, key);
}
