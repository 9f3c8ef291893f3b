#pragma once

#include "features/products/ui/grids/product_grid_model.h"

// The rows of the quick entry grid: new products being typed. It never holds
// fewer than one row.
class EntryGridModel : public RowsGridModel<EntryRow> {
    Q_OBJECT
public:
    explicit EntryGridModel(QObject* parent = nullptr);

    void addRow();
    // Refused for the last row.
    bool removeRowAt(int row);
    void setCode(int row, const QString& code);
    void setId(int row, const QString& key, const std::optional<QString>& id);
    // After Save All: created and blank rows leave, skipped and failed ones
    // stay with their reason; an emptied grid gets one fresh row.
    void applyOutcomes(const QList<EntryOutcome>& outcomes);

protected:
    // The names too.
    QString* textOf(EntryRow& row, const QString& key) const override;
};
