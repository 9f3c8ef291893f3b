#pragma once

#include "features/finance/data/partner_repository.h"

#include <QWidget>

#include <optional>

class MasterListPane;
class MasterSheet;
class QLabel;
class QMenu;
class SearchText;

// The business's partners kept while the application runs: their capital
// and shares with a warning while the active shares miss 100 %, a search and
// the list; a tap offers edit, (de)activation and delete, and a sheet adds or
// edits one.
class PartnersScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        PartnerRepository& repository;
        SearchText& search;
    };

    explicit PartnersScreen(Services services, QWidget* parent = nullptr);

    MasterListPane* pane() const { return m_pane; }
    QWidget* summaryCard() const { return m_summary; }
    QLabel* capitalLabel() const { return m_capital; }
    QLabel* countLabel() const { return m_count; }
    QLabel* percentLabel() const { return m_percent; }
    QWidget* warning() const { return m_warning; }
    const QList<Partner>& listed() const { return m_listed; }

    MasterSheet* openSheet(const std::optional<Partner>& partner);
    QMenu* actionsFor(const Partner& partner);
    void confirmDelete(const Partner& partner);

private:
    void present();

    Services m_services;
    MasterListPane* m_pane = nullptr;
    QWidget* m_summary = nullptr;
    QLabel* m_capital = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_percent = nullptr;
    QWidget* m_warning = nullptr;
    QList<Partner> m_listed;
};
