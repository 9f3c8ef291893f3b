#pragma once

#include "core/theme/colors.h"
#include "features/products/data/product_history_repository.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <optional>

// One line of a history table: its cells, and the hue of the last cell when
// it carries one.
struct ProductHistoryRow {
    QStringList cells;
    std::optional<Hue> lastCellHue{};

    bool operator==(const ProductHistoryRow&) const = default;

    // Date, quantity (with the unit's short name), price, total.
    static ProductHistoryRow ofTrade(const ProductTradeLine& line, int places);
    // Date, system and counted quantity, variance: green above 0, red below.
    static ProductHistoryRow ofCount(const ProductCountLine& line);
};

// A history table of the product detail screen: equal columns, the first at
// the start and the others at the end, the last in semi-bold.
class ProductHistoryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ProductHistoryModel(QStringList headers, QObject* parent = nullptr);

    void setRows(QList<ProductHistoryRow> rows);
    const QList<ProductHistoryRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_headers;
    QList<ProductHistoryRow> m_rows;
};
