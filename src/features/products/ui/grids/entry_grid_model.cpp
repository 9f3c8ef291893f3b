#include "features/products/ui/grids/entry_grid_model.h"

EntryGridModel::EntryGridModel(QObject* parent)
    : ProductGridModel(parent) {
    m_rows.append(EntryRow{});
}

int EntryGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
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
        if (outcome.kind == EntryOutcome::Kind::created ||
            outcome.kind == EntryOutcome::Kind::passedOver)
            continue;
        EntryRow row = m_rows[i];
        row.problem = outcome.problem;
        kept.append(row);
    }
    if (kept.isEmpty())
        kept.append(EntryRow{});
    beginResetModel();
    m_rows = kept;
    endResetModel();
}

QString* EntryGridModel::textOf(EntryRow& row, const QString& key) const {
    const std::pair<const char*, QString*> texts[] = {
        {"name", &row.name},
        {"nameAr", &row.nameAr},
        {"code", &row.code},
        {"sellingPrice", &row.sellingPrice},
        {"purchasePrice", &row.purchasePrice},
        {"quantity", &row.quantity},
        {"tax", &row.tax},
        {"discount", &row.discount},
    };
    for (const auto& [name, text] : texts)
        if (key == QLatin1String(name))
            return text;
    return nullptr;
}

std::optional<QString>* EntryGridModel::idOf(EntryRow& row, const QString& key) const {
    if (key == QLatin1String("category"))
        return &row.categoryId;
    if (key == QLatin1String("brand"))
        return &row.brandId;
    if (key == QLatin1String("unit"))
        return &row.unitId;
    return nullptr;
}

QString EntryGridModel::cellText(int row, const QString& key) const {
    EntryRow copy = m_rows[row];
    const QString* text = textOf(copy, key);
    return text ? *text : QString();
}

void EntryGridModel::setCellText(int row, const QString& key, const QString& text) {
    if (QString* target = textOf(m_rows[row], key))
        *target = text;
}

std::optional<QString> EntryGridModel::cellId(int row, const QString& key) const {
    EntryRow copy = m_rows[row];
    const auto* id = idOf(copy, key);
    return id ? *id : std::nullopt;
}

void EntryGridModel::setCellId(int row, const QString& key, const std::optional<QString>& id) {
    if (auto* target = idOf(m_rows[row], key))
        *target = id;
}

std::optional<QDateTime> EntryGridModel::cellDate(int row) const {
    return m_rows[row].expiryDate;
}

void EntryGridModel::setCellDate(int row, const std::optional<QDateTime>& date) {
    m_rows[row].expiryDate = date;
}

std::optional<RowProblem> EntryGridModel::rowProblem(int row) const {
    return m_rows[row].problem;
}
