#pragma once

#include "features/accounting/data/account_type.h"

#include <QWidget>

class AccountChart;
class AccountRepository;
class AppDatabase;
class LChipRow;
class LSearchBar;
class MasterListModel;
class MasterListPane;
class QListView;
class Router;
struct AccountLine;
struct MasterRow;

// The chart of accounts: the active root accounts as a tree whose lines open
// onto their children, or, while a search is kept, a flat list of every
// matching account; chips choose one type. A tap opens a line with children
// (or a parent account's) or else the account's page; a tree line's buttons
// edit and delete it. The lines follow the table, each drawn as a master list's
// line: indented by its level, its code in a pill before the name, the balance,
// the children's count and (a root's, a search's) type at the end.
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
    MasterListModel* model() const;
    QListView* listView() const;
    // The chart's line shown at that row.
    const AccountLine& lineAt(int row) const;
    // How the list draws a line of the chart.
    static MasterRow rowOf(const AccountLine& line);
    // The tap on a line: opens or closes it, or opens the account's page.
    void activate(int row);
    // Asks for confirmation, then deletes the account of that line.
    void confirmDelete(int row);

private:
    void buildHeader();
    void buildChips();
    void buildBody();
    void present();
    void renderChips();
    void openAdd();
    void openEdit(const QString& id);

    Services m_services;
    AccountChart* m_chart = nullptr;
    LSearchBar* m_search = nullptr;
    LChipRow* m_chips = nullptr;
    MasterListPane* m_pane = nullptr;
};
