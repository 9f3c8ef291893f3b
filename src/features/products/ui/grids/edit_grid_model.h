#pragma once

#include "features/products/ui/grids/product_grid_model.h"

// The rows of the quick edit grid: loaded products, each compared with the
// product as loaded. The product's name is shown, never edited; so is the
// quantity of a product with variants.
class EditGridModel : public ProductGridModel {
    Q_OBJECT
public:
    static constexpr int trailingEditWidth = 60;

    using ProductGridModel::ProductGridModel;

    int rowCount(const QModelIndex& parent = {}) const override;

    const QList<EditRow>& rows() const { return m_rows; }
    void clear();
    void append(const QList<Product>& products);
    // The rows that differ from their product, with their places.
    QList<int> dirtyRows() const;
    // After Save Changes of the rows at `places`: a saved row starts again
    // from the product as stored; skipped and failed ones keep what was
    // typed and show their reason.
    void applyOutcomes(const QList<int>& places, const QList<EditOutcome>& outcomes);

protected:
    QString cellText(int row, const QString& key) const override;
    void setCellText(int row, const QString& key, const QString& text) override;
    std::optional<QString> cellId(int row, const QString& key) const override;
    void setCellId(int row, const QString& key, const std::optional<QString>& id) override;
    std::optional<QDateTime> cellDate(int row) const override;
    void setCellDate(int row, const std::optional<QDateTime>& date) override;
    bool cellEditable(int row, const QString& key) const override;
    std::optional<RowProblem> rowProblem(int row) const override;
    bool rowDirty(int row) const override;
    double rowDelta(int row) const override;
    QVariant trailingData(int row, int role) const override;

private:
    QList<EditRow> m_rows;
};
