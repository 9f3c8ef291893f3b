#pragma once

#include "features/purchasing/data/purchase_order_status.h"

#include <QWidget>

class LButton;
class LChipRow;
class LListBody;
class LSearchBar;
class PoListModel;
class PurchaseOrderRepository;
class QListView;
class Router;

// Every purchase order, newest first, following the database: a search by
// number behind the search button, the status chips, the add button; a tap
// opens the order. F5 reads the list again from the start.
class PurchaseOrderListScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        PurchaseOrderRepository& repository;
        PurchaseOrderFilter& filter;
        Router& router;
    };

    explicit PurchaseOrderListScreen(Services services, QWidget* parent = nullptr);

    QListView* listView() const { return m_view; }
    PoListModel* model() const { return m_model; }
    LChipRow* chips() const { return m_chips; }
    LSearchBar* searchBar() const { return m_search; }
    // Opens or closes the search; closing it clears the search text.
    void setSearching(bool searching);
    bool isSearching() const { return m_searching; }

private:
    void buildHeader();
    void buildChips();
    void buildBody();
    void render();
    void renderChips();
    void openOrder(int row);

    Services m_services;
    PoListModel* m_model = nullptr;
    LButton* m_searchToggle = nullptr;
    LSearchBar* m_search = nullptr;
    LChipRow* m_chips = nullptr;
    LListBody* m_body = nullptr;
    QListView* m_view = nullptr;
    bool m_searching = false;
};
