#pragma once

#include "core/theme/colors.h"

#include <QStandardItemModel>
#include <QTableView>

#include <optional>

// A cell of a report's table: its text, whether it is a figure (placed at
// the reading end), bold, a hue for its text, and italic.
struct ReportCell {
    QString text;
    bool figure = false;
    bool bold = false;
    std::optional<Hue> hue{};
    bool italic = false;
};

class QStyledItemDelegate;
class QStandardItem;

// The items of one row of `cells`, for any model a report shows (its tables,
// the daily sales' days).
QList<QStandardItem*> reportItems(const QList<ReportCell>& cells, bool shaded = false);
// Paints items made by reportItems in the theme in force.
QStyledItemDelegate* makeReportCellDelegate(QObject* parent);

// A report's table: a model of rows and a view as tall as its rows, so the
// report's page scrolls as a whole (sideways too when it is wider than the
// page). Fonts and colours are read from the theme when each cell is painted.
class ReportTable : public QTableView {
    Q_OBJECT

public:
    ReportTable(const QStringList& headings, QWidget* parent);

    void clearRows();
    // `shaded` gives the row the heading's tint (a totals row). Each heading
    // stands at the side its column's cells start from.
    void addRow(const QList<ReportCell>& cells, bool shaded = false);
    // Text of a cell, for tests.
    QString cellText(int row, int column) const;
    // The colour and font a cell's text is painted in, for tests.
    QColor cellColor(int row, int column) const;
    QFont cellFont(int row, int column) const;
    int rowCountShown() const;
    // The column that takes the width left (the account's name).
    void setStretchColumn(int column);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    QStandardItemModel* m_model = nullptr;
};
