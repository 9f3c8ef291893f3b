/*
 * Answers the view's questions about a product grid by column key instead of position, so columns
 * can be chosen and reordered freely. This base class decides whether a cell is a choice, a date
 * or a text, and the virtual accessors of the derived classes read and write the rows. Choice
 * cells hold ids, and their labels are looked up in the reference on display. A write passes
 * through setData, which checks that the cell is editable, stores the value, announces the row and
 * then emits edited.
 */
#include "features/products/ui/grids/product_grid_model.h"

#include "core/l10n/common_texts.h"
#include "features/products/ui/product_grid_texts.h"

namespace {

const QString gridKeyCategory = QStringLiteral("category");
const QString gridKeyBrand = QStringLiteral("brand");
const QString gridKeyUnit = QStringLiteral("unit");
const QString gridKeyExpiry = QStringLiteral("expiryDate");

} // namespace

// A key that is neither brand nor unit falls back to the categories, so callers check for a choice
// key first.
const QList<GridChoice>& GridReference::of(const QString& key) const {
    if (key == gridKeyBrand)
        return brands;
    if (key == gridKeyUnit)
        return units;
    return categories;
}

// An id that is not among the choices gives an empty label, the same as no id.
QString GridReference::labelOf(const QString& key, const std::optional<QString>& id) const {
    if (!id)
        return {};
    for (const GridChoice& choice : of(key))
        if (choice.id == *id)
            return choice.label;
    return {};
}

QString gridColumnLabel(const QString& key) {
    const ProductGridTexts& t = ProductGridTexts::current();
    const std::pair<const char*, const QString*> labels[] = {
        {"name", &t.productName},
        {"nameAr", &t.productNameArabic},
        {"code", &t.productCode},
        {"sellingPrice", &t.sellingPrice},
        {"purchasePrice", &t.purchasePrice},
        {"quantity", &t.quantity},
        {"category", &t.category},
        {"brand", &t.brand},
        {"unit", &t.unit},
        {"tax", &t.taxRate},
        {"discount", &t.discountAmount},
        {"expiryDate", &t.expiryDate},
    };
    for (const auto& [name, label] : labels)
        if (key == QLatin1String(name))
            return *label;
    // An unknown key serves as its own title.
    return key;
}

QString gridProblemText(const RowProblem& problem) {
    const CommonTexts& common = CommonTexts::current();
    switch (problem.kind) {
    case RowProblem::Kind::missing:
        return gridColumnLabel(problem.column) + QStringLiteral(": ") + common.fieldRequired;
    case RowProblem::Kind::refused:
        return gridColumnLabel(problem.column) + QStringLiteral(": ") + common.enterValidNumber;
    case RowProblem::Kind::failed:
        return ProductGridTexts::current().errorPrefix + problem.error;
    }
    return {};
}

// The extra column is the trailing one. A valid parent has no columns because a table's cells have
// no children.
int ProductGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size()) + 1;
}

// A full reset, because the number and meaning of the columns change. The view also sets its
// column widths again on this reset.
void ProductGridModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

// The trailing column and positions out of range give an empty key: with three columns, keyAt(3)
// is empty.
QString ProductGridModel::keyAt(int column) const {
    return column >= 0 && column < m_columns.size() ? m_columns[column].key : QString();
}

int ProductGridModel::columnOf(const QString& key) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].key == key)
            return i;
    return -1;
}

void ProductGridModel::setReference(const GridReference& reference) {
    m_reference = reference;
    // The rows keep their ids, so announcing the cells is enough to show new labels. Without rows
    // there is no valid index to announce.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Columns of 100 and 80 give 228 with the 48 of the trailing one.
int ProductGridModel::tableWidth() const {
    int width = trailingWidth;
    for (const GridColumn& column : m_columns)
        width += column.width;
    return width;
}

// The same three keys are listed in sharedGridId and in the view's isChoiceCell; a new kind of
// choice has to be added to all of them.
bool ProductGridModel::isChoiceKey(const QString& key) {
    return key == gridKeyCategory || key == gridKeyBrand || key == gridKeyUnit;
}

bool ProductGridModel::cellEditable(int, const QString&) const {
    return true;
}

QVariant ProductGridModel::trailingData(int, int) const {
    return {};
}

void ProductGridModel::rowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QVariant ProductGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = index.row();
    // The problem and the dirty mark belong to the row, so they are answered before the trailing
    // column is split off, and its cell can be tinted too.
    switch (role) {
    case ProblemRole:
    case Qt::ToolTipRole: {
        const auto problem = rowProblem(row);
        if (problem)
            return gridProblemText(*problem);
        if (role == ProblemRole)
            return QString();
        // A tooltip without a problem goes on, so that the trailing column may give its own.
        break;
    }
    case DirtyRole:
        return rowDirty(row);
    default:
        break;
    }
    if (isTrailing(index.column()))
        return trailingData(row, role);
    const QString key = keyAt(index.column());
    switch (role) {
    case KeyRole:
        return key;
    case DeltaRole:
        return key == QLatin1String("quantity") ? rowDelta(row) : 0.0;
    // No choice and no date are an invalid variant, not an empty id, which lets the delegate test
    // for a value with isValid.
    case ValueRole:
        if (isChoiceKey(key)) {
            const auto id = cellId(row, key);
            return id ? QVariant(*id) : QVariant();
        }
        if (key == gridKeyExpiry) {
            const auto date = cellDate(row);
            return date ? QVariant(*date) : QVariant();
        }
        return {};
    case Qt::DisplayRole:
        if (isChoiceKey(key))
            return m_reference.labelOf(key, cellId(row, key));
        if (key == gridKeyExpiry) {
            const auto date = cellDate(row);
            return date ? date->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
        }
        return cellText(row, key);
    case Qt::EditRole:
        // Editors work on the stored id or date; the label and the formatted day are for display.
        if (isChoiceKey(key) || key == gridKeyExpiry)
            return data(index, ValueRole);
        return cellText(row, key);
    default:
        return {};
    }
}

bool ProductGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || isTrailing(index.column()))
        return false;
    const int row = index.row();
    const QString key = keyAt(index.column());
    if (!cellEditable(row, key))
        return false;
    // An invalid variant empties each kind of cell: it converts to an empty id, which is stored as
    // none, to no date, or to an empty text. clearCell relies on this.
    if (isChoiceKey(key)) {
        const QString id = value.toString();
        setCellId(row, key, id.isEmpty() ? std::nullopt : std::optional(id));
    } else if (key == gridKeyExpiry) {
        setCellDate(row, value.isValid() && value.toDateTime().isValid()
                             ? std::optional(value.toDateTime())
                             : std::nullopt);
    } else {
        setCellText(row, key, value.toString());
    }
    // The whole row is announced, since the dirty tint is painted in each of its cells.
    rowChanged(row);
    emit edited();
    return true;
}

void ProductGridModel::clearCell(const QModelIndex& index) {
    setData(index, QVariant(), Qt::EditRole);
}

// Uses the same test as setData, so a cell that refuses writes does not open an editor either.
Qt::ItemFlags ProductGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!isTrailing(index.column()) && cellEditable(index.row(), keyAt(index.column())))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant ProductGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (role != Qt::DisplayRole || isTrailing(section))
        return {};
    return gridColumnLabel(keyAt(section));
}
