#pragma once

#include "core/db/tables/unit_conversions_table.h"
#include "core/db/tables/units_table.h"
#include "shared/widgets/master_row_delegate.h"

#include <QWidget>

#include <memory>
#include <optional>

class MasterListPane;
class MasterSheet;
class QTabWidget;
class SearchText;
class UnitConversionRepository;
class UnitRepository;
template <class T> class Watch;

// Two tabs: the active units, with a search, and the unit conversions. One
// add button adds a unit or a conversion by the open tab; sheets add and edit
// units and add conversions. Conversion rows name their units from every
// unit, deleted ones too. Both lists follow their tables.
class UnitListScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        UnitRepository& units;
        UnitConversionRepository& conversions;
        SearchText& search;
    };

    explicit UnitListScreen(Services services, QWidget* parent = nullptr);
    ~UnitListScreen() override;

    QTabWidget* tabs() const { return m_tabs; }
    MasterListPane* unitsPane() const { return m_unitsPane; }
    MasterListPane* conversionsPane() const { return m_conversionsPane; }
    // The add button's action for the open tab.
    void add();
    MasterSheet* openUnitSheet(const std::optional<Unit>& unit);
    // None, with a message, while fewer than two units are active.
    MasterSheet* openConversionSheet();
    void confirmDeleteUnit(int row);
    void confirmDeleteConversion(int row);

private:
    void buildTabs();
    void restartUnits();
    void showUnits();
    void showConversions();
    QString unitName(const QString& id) const;

    Services m_services;
    QTabWidget* m_tabs = nullptr;
    MasterListPane* m_unitsPane = nullptr;
    MasterListPane* m_conversionsPane = nullptr;
    std::unique_ptr<Watch<QList<Unit>>> m_listed;
    std::unique_ptr<Watch<QList<Unit>>> m_active;
    std::unique_ptr<Watch<QList<Unit>>> m_every;
    std::unique_ptr<Watch<QList<UnitConversion>>> m_conversionRows;
};
