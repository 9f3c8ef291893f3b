#pragma once

#include "features/finance/data/tax_repository.h"

#include <QWidget>

#include <optional>

class MasterListPane;
class MasterSheet;
class QLabel;
class QMenu;
class QToolButton;
class SearchText;

// The tax rates kept while the application runs: the default tax's banner, a
// search and the list; a tap offers edit, (de)activation and "Set Default",
// and a sheet adds or edits one. Inactive taxes show on demand.
class TaxScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        TaxRepository& repository;
        SearchText& search;
        // Whether inactive taxes are listed; kept while the application runs.
        bool& showInactive;
    };

    explicit TaxScreen(Services services, QWidget* parent = nullptr);

    MasterListPane* pane() const { return m_pane; }
    QWidget* banner() const { return m_banner; }
    QLabel* bannerText() const { return m_bannerText; }
    QToolButton* inactiveToggle() const { return m_toggle; }
    const QList<TaxConfig>& listed() const { return m_listed; }

    MasterSheet* openSheet(const std::optional<TaxConfig>& tax);
    // The actions a tap offers on a tax.
    QMenu* actionsFor(const TaxConfig& tax);

private:
    void present();

    Services m_services;
    MasterListPane* m_pane = nullptr;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerText = nullptr;
    QLabel* m_bannerType = nullptr;
    QToolButton* m_toggle = nullptr;
    QList<TaxConfig> m_listed;
};
