/*
 * Holds loaded products as editable rows and tells which of them differ from what was loaded.
 * Pages are added with append, dirtyRows gives the places to save, and applyOutcomes takes the
 * results back by those same places, so the rows must not move in between.
 */
#include "features/products/ui/grids/edit_grid_model.h"

#include "core/l10n/reading_name.h"
#include "features/products/ui/product_grid_texts.h"

#include <QGuiApplication>

void EditGridModel::clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void EditGridModel::append(const QList<Product>& products) {
    if (products.isEmpty())
        return;
    // The last place is inclusive: adding 2 products to 3 rows announces 3 to 4. An empty list
    // would put the last before the first, hence the early return.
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
        // Building the row anew makes the stored product the one to compare with and drops the old
        // problem; otherwise only the problem changes and the typed texts stay.
        if (outcome.kind == EditOutcome::Kind::saved && outcome.stored)
            m_rows[place] = EditRow::from(*outcome.stored);
        else
            m_rows[place].problem = outcome.problem;
        rowChanged(place);
    }
}

QString EditGridModel::cellText(int row, const QString& key) const {
    if (key == QLatin1String("name"))
        return readingName(m_rows[row].product,
                           QGuiApplication::layoutDirection() == Qt::RightToLeft);
    return RowsGridModel::cellText(row, key);
}

bool EditGridModel::cellEditable(int row, const QString& key) const {
    if (key == QLatin1String("name"))
        return false;
    if (key == QLatin1String("quantity"))
        return m_rows[row].quantityEditable();
    return true;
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
