#pragma once

#include "features/products/ui/grids/product_grid_model.h"

// The rows of the quick edit grid: loaded products, each compared with the
// product as loaded. The product's name is shown, never edited; so is the
// quantity of a product with variants.
class EditGridModel : public RowsGridModel<EditRow> {
    Q_OBJECT
public:
    static constexpr int trailingEditWidth = 60;

    using RowsGridModel::RowsGridModel;

    void clear();
    void append(const QList<Product>& products);
    // The rows that differ from their product, with their places.
    QList<int> dirtyRows() const;
    // After Save Changes of the rows at `places`: a saved row starts again
    // from the product as stored; skipped and failed ones keep what was
    // typed and show their reason.
    void applyOutcomes(const QList<int>& places, const QList<EditOutcome>& outcomes);

protected:
    // The product's name in the reading language.
    QString cellText(int row, const QString& key) const override;
    bool cellEditable(int row, const QString& key) const override;
    bool rowDirty(int row) const override;
    double rowDelta(int row) const override;
    QVariant trailingData(int row, int role) const override;
};
