#pragma once

#include "features/products/providers/product_grids.h"

#include <QDialog>

#include <functional>

class LButton;
class LTextField;
class QLabel;

// Asks which optional columns of `columns` show, starting from `visible`.
// Save gives the new visible set: the required keys in table order, then the
// ticked ones; Cancel gives none.
std::optional<QStringList> chooseGridColumns(QWidget* parent, const QList<GridColumn>& columns,
                                             const QStringList& visible);

// The quick creation of a category, brand or unit from a grid cell: a name
// and an optional Arabic name. Save with a blank name does nothing; a failed
// creation shows "Error: …" and keeps the dialog open.
class QuickCreateDialog : public QDialog {
    Q_OBJECT
public:
    // Creates the record from the trimmed name and Arabic name (none when
    // blank) and gives its local id.
    using Create = std::function<QCoro::Task<QString>(QString name, std::optional<QString> nameAr)>;

    QuickCreateDialog(const QString& kindLabel, Create create, QWidget* parent = nullptr);

signals:
    void created(const QString& id);

private:
    void save();

    Create m_create;
    LTextField* m_name = nullptr;
    LTextField* m_nameAr = nullptr;
    LButton* m_save = nullptr;
    QLabel* m_error = nullptr;
    bool m_saving = false;
};
