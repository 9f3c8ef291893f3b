#pragma once

#include <QWidget>

class ContactRepository;
class ContactListFilter;
class ContactListModel;
class LSearchBar;
class QHBoxLayout;
class QListView;
class QMenu;
class LChipRow;
class LListBody;
class Router;

// The contacts of every kind, with a search, four kind chips and the add
// button; a tap opens the contact, the Delete key or the context menu deletes
// it after confirmation. The list follows the table.
class ContactListScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        ContactRepository& repository;
        ContactListFilter& filter;
        Router& router;
    };

    explicit ContactListScreen(Services services, QWidget* parent = nullptr);

    QListView* listView() const { return m_view; }
    ContactListModel* model() const { return m_model; }
    // Asks for confirmation, then deletes the contact of that row.
    void confirmDelete(int row);
    // The menu of that row (a right click's), not yet shown.
    QMenu* actionsFor(int row);

private:
    void buildHeader();
    void addListMenu(QHBoxLayout* header);
    void buildChips();
    void buildBody();
    void render();
    void renderChips();
    void openAdd();
    void openContact(int row);

    Services m_services;
    ContactListModel* m_model = nullptr;
    LSearchBar* m_search = nullptr;
    LChipRow* m_chips = nullptr;
    LListBody* m_body = nullptr;
    QListView* m_view = nullptr;
};
