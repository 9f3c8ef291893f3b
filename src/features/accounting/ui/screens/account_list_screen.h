#pragma once

#include "features/accounting/data/account_type.h"

#include <QWidget>

class AccountChart;
class AccountChartModel;
class AccountRepository;
class AppDatabase;
class LChipRow;
class LListBody;
class LSearchBar;
class QListView;
class Router;

// The chart of accounts: the active root accounts as a tree whose lines open
// onto their children, or, while a search is kept, a flat list of every
// matching account; chips choose one type. A tap opens a line with children
// (or a parent account's) or else the account's page; a tree line's buttons
// edit and delete it. The lines follow the table.
class AccountListScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        AppDatabase& database;
        AccountRepository& repository;
        AccountChartFilter& filter;
        Router& router;
    };

    explicit AccountListScreen(Services services, QWidget* parent = nullptr);

    AccountChart& chart() const { return *m_chart; }
    AccountChartModel* model() const { return m_model; }
    QListView* listView() const { return m_view; }
    // The tap on a line: opens or closes it, or opens the account's page.
    void activate(int row);
    // Asks for confirmation, then deletes the account of that line.
    void confirmDelete(int row);

private:
    void buildHeader();
    void buildChips();
    void buildBody();
    void render();
    void renderChips();
    void openAdd();
    void openEdit(const QString& id);

    Services m_services;
    AccountChart* m_chart = nullptr;
    AccountChartModel* m_model = nullptr;
    LSearchBar* m_search = nullptr;
    LChipRow* m_chips = nullptr;
    LListBody* m_body = nullptr;
    QListView* m_view = nullptr;
};
