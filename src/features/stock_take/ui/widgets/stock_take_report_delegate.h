#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include "core/db/tables/stock_takes_table.h"

// The report's shown lines (those of the filter), read once.
class StockTakeReportLines : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void setLines(QList<StockTakeItem> lines);
    const StockTakeItem& lineAt(int row) const { return m_lines.at(row); }

private:
    QList<StockTakeItem> m_lines;
};

// Paints one line of the report. From 600 pixels wide a table row: the
// product's name, the system and counted quantities and the variance, each
// 80 wide and centred, on a faint ground of the variance's hue when it is not
// 0; narrower, a card with the name over the two quantities and the variance
// pill at the end, its border in the variance's hue when it is not 0.
class StockTakeReportDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int wideFrom = 600;
    static constexpr int columnWidth = 80;

    StockTakeReportDelegate(StockTakeReportLines& lines, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    StockTakeReportLines& m_lines;
};
