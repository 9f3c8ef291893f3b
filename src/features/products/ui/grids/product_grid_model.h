#pragma once

#include "features/products/providers/product_grids.h"

#include <QAbstractTableModel>
#include <QDateTime>

// One choice of a category, brand or unit cell.
struct GridChoice {
    QString id;
    QString label;
};

// The choices of the grids' drop-down cells, read when a grid opens and
// again after a quick creation.
struct GridReference {
    QList<GridChoice> categories;
    QList<GridChoice> brands;
    QList<GridChoice> units;

    const QList<GridChoice>& of(const QString& key) const;
    // The label of an id among the choices of `key`, empty for none.
    QString labelOf(const QString& key, const std::optional<QString>& id) const;
};

// The column title of a grid column key.
QString gridColumnLabel(const QString& key);
// The reason a row was not written, as the grid shows it.
QString gridProblemText(const RowProblem& problem);

// What the quick entry and quick edit grids share: the shown columns, then
// one trailing column (the entry grid's remove button, the edit grid's
// modified mark), and the cells of a row by column key. Text cells edit a
// text; the category, brand and unit cells an id among the reference's
// choices; the expiry cell a date.
class ProductGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        // The id of a choice cell; the date of the expiry cell.
        ValueRole,
        // The reason the last save left the row out, empty for none.
        ProblemRole,
        DirtyRole,
        // The typed quantity minus the stored one (edit grid).
        DeltaRole,
    };

    static constexpr int trailingWidth = 48;

    using QAbstractTableModel::QAbstractTableModel;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    QString keyAt(int column) const;
    int columnOf(const QString& key) const;
    bool isTrailing(int column) const { return column == int(m_columns.size()); }
    void setReference(const GridReference& reference);
    const GridReference& reference() const { return m_reference; }
    // Empties the cell: an empty text, no choice, no date.
    void clearCell(const QModelIndex& index);
    // The widths of the shown columns and the trailing one.
    int tableWidth() const;

signals:
    // A cell's value changed through the grid.
    void edited();

protected:
    virtual QString cellText(int row, const QString& key) const = 0;
    virtual void setCellText(int row, const QString& key, const QString& text) = 0;
    virtual std::optional<QString> cellId(int row, const QString& key) const = 0;
    virtual void setCellId(int row, const QString& key, const std::optional<QString>& id) = 0;
    virtual std::optional<QDateTime> cellDate(int row) const = 0;
    virtual void setCellDate(int row, const std::optional<QDateTime>& date) = 0;
    virtual bool cellEditable(int row, const QString& key) const;
    virtual std::optional<RowProblem> rowProblem(int row) const = 0;
    virtual bool rowDirty(int /*row*/) const { return false; }
    virtual double rowDelta(int /*row*/) const { return 0.0; }
    virtual QVariant trailingData(int row, int role) const;
    // Announces a changed row: its cells and the trailing one.
    void rowChanged(int row);

    static bool isChoiceKey(const QString& key);

private:
    QList<GridColumn> m_columns;
    GridReference m_reference;
};

// The typed cells both grids' rows hold, by column key: the figures, the
// code and the choices. None for a key the row does not hold as such.
template <class Row> QString* sharedGridText(Row& row, const QString& key) {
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
template <class Row> std::optional<QString>* sharedGridId(Row& row, const QString& key) {
    if (key == QLatin1String("category"))
        return &row.categoryId;
    if (key == QLatin1String("brand"))
        return &row.brandId;
    if (key == QLatin1String("unit"))
        return &row.unitId;
    return nullptr;
}

// A grid over a list of `Row`s, each with the shared cells, an expiry date
// and the reason the last save left it out. `textOf` may name further text
// cells of the row.
template <class Row> class RowsGridModel : public ProductGridModel {
public:
    using ProductGridModel::ProductGridModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    const QList<Row>& rows() const { return m_rows; }

protected:
    virtual QString* textOf(Row& row, const QString& key) const { return sharedGridText(row, key); }

    QString cellText(int row, const QString& key) const override {
        Row copy = m_rows[row];
        const QString* text = textOf(copy, key);
        return text ? *text : QString();
    }
    void setCellText(int row, const QString& key, const QString& text) override {
        if (QString* target = textOf(m_rows[row], key))
            *target = text;
    }
    std::optional<QString> cellId(int row, const QString& key) const override {
        Row copy = m_rows[row];
        const auto* id = sharedGridId(copy, key);
        return id ? *id : std::nullopt;
    }
    void setCellId(int row, const QString& key, const std::optional<QString>& id) override {
        if (auto* target = sharedGridId(m_rows[row], key))
            *target = id;
    }
    std::optional<QDateTime> cellDate(int row) const override { return m_rows[row].expiryDate; }
    void setCellDate(int row, const std::optional<QDateTime>& date) override {
        m_rows[row].expiryDate = date;
    }
    std::optional<RowProblem> rowProblem(int row) const override { return m_rows[row].problem; }

    QList<Row> m_rows;
};
