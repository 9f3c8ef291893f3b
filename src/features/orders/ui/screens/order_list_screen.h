#pragma once

#include "features/orders/data/order_repository.h"

#include <QWidget>

class Database;
class LChipRow;
class LListBody;
class LSearchBar;
class OrderCardDelegate;
class OrderListFilter;
class OrderListModel;
class OrderListNotifier;
class QLabel;
class QListView;
class QToolButton;
class ReturnItemsNotifier;
class Router;

// Every local sales order, newest first: the figures of the orders shown
// (today's while nothing narrows the list), status chips, the
// date-range chip, a search in the title bar and the live list of cards. A
// tap opens the order; a swipe from the end edge (or the context menu) starts
// a sales return filled from the order, once that form has a screen. The
// filters live in OrderListFilter and outlast the screen.
class OrderListScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        OrderRepository& repository;
        OrderListFilter& filter;
        ReturnItemsNotifier& returnItems;
        Database& database;
        Router& router;
    };

    explicit OrderListScreen(Services services, QWidget* parent = nullptr);

    OrderListNotifier& list() const { return *m_list; }
    bool isSearching() const { return m_searching; }
    // Asks whether to start a sales return from the order of `row`; on
    // Confirm fills the return lines from its lines and opens the form.
    void confirmReturn(int row);
    // Reads the list and today's figures again from the start.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildBanner();
    void buildFilters();
    void buildBody();
    void setSearching(bool searching);
    void loadStats();
    void render();
    void renderFilters();
    void openOrder(int row);
    bool returnsOffered() const;

    Services m_services;
    OrderListNotifier* m_list = nullptr;
    OrderListModel* m_model = nullptr;
    OrderCardDelegate* m_delegate = nullptr;
    bool m_searching = false;
    QLabel* m_title = nullptr;
    LSearchBar* m_search = nullptr;
    QToolButton* m_searchToggle = nullptr;
    QLabel* m_countValue = nullptr;
    QLabel* m_revenueValue = nullptr;
    QLabel* m_averageValue = nullptr;
    // The figures' latest read: an answer to an earlier one is dropped.
    int m_statsLoad = 0;
    LChipRow* m_chips = nullptr;
    QWidget* m_rangeChip = nullptr;
    QLabel* m_rangeText = nullptr;
    LListBody* m_body = nullptr;
    QListView* m_view = nullptr;
    // A swipe under way: the row, where it started.
    std::optional<int> m_swipeRow;
    QPoint m_swipeStart;
    bool m_swiping = false;
};
