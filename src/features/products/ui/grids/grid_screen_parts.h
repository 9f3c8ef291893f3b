#pragma once

#include "features/products/providers/product_grids.h"

#include <QStringList>

#include <functional>

class LButton;
class Preferences;
class ProductGridModel;
class QBoxLayout;
class QLabel;
class QWidget;

// What the quick entry and quick edit screens share around their grids.

// The top row: the screen's title, the columns button and the primary save
// button (named `saveName`), added to `layout`.
struct GridScreenHeader {
    QLabel* title = nullptr;
    LButton* save = nullptr;
};
GridScreenHeader addGridScreenHeader(QWidget* screen, QBoxLayout* layout, const QString& saveName,
                                     const std::function<void()>& chooseColumns,
                                     const std::function<void()>& save);

// The columns a grid shows: read from the preferences under `key`, chosen
// again through the columns dialog, and kept there.
class GridColumnChoice {
public:
    GridColumnChoice(Preferences& preferences, QString key, QList<GridColumn> columns);

    // Shows the stored choice in `model`.
    void apply(ProductGridModel& model) const;
    // Asks which optional columns show; a saved choice is shown and kept.
    void choose(QWidget* parent, ProductGridModel& model);

private:
    Preferences& m_preferences;
    QString m_key;
    QList<GridColumn> m_columns;
    QStringList m_visible;
};

// After a save: `done` (the count of rows written, as the screen words it),
// then how many failed and were skipped, in the error colour when any did.
void showGridSaveMessage(QWidget* screen, QString done, int failed, int skipped);
