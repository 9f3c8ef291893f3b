/*
 * Turns trade and count lines into rows of ready-made text and serves them to a table view.
 * Formatting happens once, when a row is built, so data() only picks a cell and adds alignment,
 * font and colour. The headers given at construction fix the number of columns, and with it which
 * column counts as the last; rows arrive later as one replacement list.
 */
#include "features/products/ui/models/product_history_model.h"

#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/products/providers/product_detail_figures.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"

#include <QFont>

using namespace product_figures;

ProductHistoryRow ProductHistoryRow::ofTrade(const ProductTradeLine& line, int places) {
    // A unit is appended after a space, so a quantity text of "3" with the short name "kg" reads
    // "3 kg"; without a unit the number stands alone.
    QString quantity = historyQuantity(line.quantity);
    if (line.unitShortName)
        quantity += QLatin1Char(' ') + *line.unitShortName;
    return {.cells = {Formatters::date(line.date), quantity, Formatters::amount(line.price, places),
                      Formatters::amount(line.total, places)}};
}

ProductHistoryRow ProductHistoryRow::ofCount(const ProductCountLine& line) {
    // A variance of exactly 0 leaves the hue empty, and data() then returns no colour, so the view
    // keeps its normal text colour.
    std::optional<Hue> hue;
    if (line.variance > 0)
        hue = Hue::green;
    else if (line.variance < 0)
        hue = Hue::red;
    return {.cells = {Formatters::date(line.date), historyQuantity(line.systemQuantity),
                      historyQuantity(line.countedQuantity), varianceText(line.variance)},
            .lastCellHue = hue};
}

ProductHistoryModel::ProductHistoryModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent)
    , m_headers(std::move(headers)) {}

void ProductHistoryModel::setRows(QList<ProductHistoryRow> rows) {
    qCDebug(lcUi) << "product history table:" << rows.size() << "rows";
    // The swap has to sit between the two reset calls; views drop their selection and persistent
    // indexes here.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ProductHistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProductHistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_headers.size());
}

namespace {

// Shared by cells and headers so that both line up in a column.
QVariant cellAlignment(int column) {
    return QVariant::fromValue((column == 0 ? Qt::AlignLeading : Qt::AlignTrailing) |
                               Qt::AlignVCenter);
}

} // namespace

QVariant ProductHistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ProductHistoryRow& row = m_rows.at(index.row());
    // Taken from the headers, not the row's cells; a row with fewer cells shows empty text there,
    // as value() tolerates a missing position.
    const bool last = index.column() == m_headers.size() - 1;
    switch (role) {
    case Qt::DisplayRole:
        // Figures read left to right in either layout ("-3", not "3-").
        return index.column() == 0 ? row.cells.value(0)
                                   : QChar(0x200E) + row.cells.value(index.column());
    case Qt::TextAlignmentRole:
        return cellAlignment(index.column());
    case Qt::ForegroundRole:
        if (last && row.lastCellHue)
            return ShellColors::current().tint(*row.lastCellHue).solid;
        return {};
    case Qt::FontRole:
        if (last) {
            return look::font(TextRole::label);
        }
        return {};
    default:
        return {};
    }
}

QVariant ProductHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return m_headers.value(section);
    if (role == Qt::TextAlignmentRole)
        return cellAlignment(section);
    return {};
}
