#pragma once

#include "features/products/ui/grids/product_grid_model.h"

// The rows of the quick entry grid: new products being typed. It never holds
// fewer than one row.
class EntryGridModel : public ProductGridModel {
    Q_OBJECT
public:
    explicit EntryGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;

    const QList<EntryRow>& rows() const { return m_rows; }
    void addRow();
    // Refused for the last row.
    bool removeRowAt(int row);
    void setCode(int row, const QString& code);
    void setId(int row, const QString& key, const std::optional<QString>& id);
    // After Save All: created and blank rows leave, skipped and failed ones
    // stay with their reason; an emptied grid gets one fresh row.
    void applyOutcomes(const QList<EntryOutcome>& outcomes);

protected:
    QString cellText(int row, const QString& key) const override;
    void setCellText(int row, const QString& key, const QString& text) override;
    std::optional<QString> cellId(int row, const QString& key) const override;
    void setCellId(int row, const QString& key, const std::optional<QString>& id) override;
    std::optional<QDateTime> cellDate(int row) const override;
    void setCellDate(int row, const std::optional<QDateTime>& date) override;
    std::optional<RowProblem> rowProblem(int row) const override;

private:
    QString* textOf(EntryRow& row, const QString& key) const;
    std::optional<QString>* idOf(EntryRow& row, const QString& key) const;

    QList<EntryRow> m_rows;
};
