#include "features/products/ui/grids/edit_grid_model.h"

#include "core/l10n/reading_name.h"
#include "features/products/ui/product_grid_texts.h"

#include <QGuiApplication>

namespace {

QString* editTextOf(EditRow& row, const QString& key) {
    const std::pair<const char*, QString*> texts[] = {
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

std::optional<QString>* editIdOf(EditRow& row, const QString& key) {
    if (key == QLatin1String("category"))
        return &row.categoryId;
    if (key == QLatin1String("brand"))
        return &row.brandId;
    if (key == QLatin1String("unit"))
        return &row.unitId;
    return nullptr;
}

} // namespace

int EditGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

void EditGridModel::clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void EditGridModel::append(const QList<Product>& products) {
    if (products.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + products.size()) - 1);
    for (const Product& product : products)
        m_rows.append(EditRow::from(product));
    endInsertRows();
}

QList<int> EditGridModel::dirtyRows() const {
    QList<int> places;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].isDirty())
            places << i;
    return places;
}

void EditGridModel::applyOutcomes(const QList<int>& places, const QList<EditOutcome>& outcomes) {
    for (qsizetype i = 0; i < places.size() && i < outcomes.size(); ++i) {
        const int place = places[i];
        if (place >= m_rows.size())
            continue;
        const EditOutcome& outcome = outcomes[i];
        if (outcome.kind == EditOutcome::Kind::saved && outcome.stored)
            m_rows[place] = EditRow::from(*outcome.stored);
        else
            m_rows[place].problem = outcome.problem;
        rowChanged(place);
    }
}

QString EditGridModel::cellText(int row, const QString& key) const {
    const EditRow& r = m_rows[row];
    if (key == QLatin1String("name"))
        return readingName(r.product, QGuiApplication::layoutDirection() == Qt::RightToLeft);
    EditRow copy = r;
    const QString* text = editTextOf(copy, key);
    return text ? *text : QString();
}

void EditGridModel::setCellText(int row, const QString& key, const QString& text) {
    if (QString* target = editTextOf(m_rows[row], key))
        *target = text;
}

std::optional<QString> EditGridModel::cellId(int row, const QString& key) const {
    EditRow copy = m_rows[row];
    const auto* id = editIdOf(copy, key);
    return id ? *id : std::nullopt;
}

void EditGridModel::setCellId(int row, const QString& key, const std::optional<QString>& id) {
    if (auto* target = editIdOf(m_rows[row], key))
        *target = id;
}

std::optional<QDateTime> EditGridModel::cellDate(int row) const {
    return m_rows[row].expiryDate;
}

void EditGridModel::setCellDate(int row, const std::optional<QDateTime>& date) {
    m_rows[row].expiryDate = date;
}

bool EditGridModel::cellEditable(int row, const QString& key) const {
    if (key == QLatin1String("name"))
        return false;
    if (key == QLatin1String("quantity"))
        return m_rows[row].quantityEditable();
    return true;
}

std::optional<RowProblem> EditGridModel::rowProblem(int row) const {
    return m_rows[row].problem;
}

bool EditGridModel::rowDirty(int row) const {
    return m_rows[row].isDirty();
}

double EditGridModel::rowDelta(int row) const {
    return m_rows[row].quantityDelta();
}

QVariant EditGridModel::trailingData(int row, int role) const {
    if (role == Qt::ToolTipRole && m_rows[row].isDirty())
        return ProductGridTexts::current().editOf.arg(m_rows[row].product.name);
    return {};
}
