#pragma once

#include "features/stock_take/data/stock_take_status.h"

#include <QWidget>

class ActionRunner;
class LListBody;
class QListView;
class QToolButton;
class Router;
class StockTakeListModel;
class StockTakeRepository;

// The stock takes (route "stock-take"), newest date first, with the status
// filter of the title bar, which outlives the screen. A take in progress
// opens its count, a completed one its report; any but a completed one can be
// deleted from its card's delete button.
class StockTakeListScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        StockTakeRepository& repository;
        StockTakeFilter& filter;
        Router& router;
    };

    explicit StockTakeListScreen(Services services, QWidget* parent = nullptr);

    StockTakeListModel& model() const { return *m_model; }
    QListView* view() const { return m_view; }
    // The tap on a card: its count or its report, or nothing.
    void open(int row);
    void confirmDelete(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildBody();
    void render();

    Services m_services;
    StockTakeListModel* m_model = nullptr;
    LListBody* m_body = nullptr;
    QListView* m_view = nullptr;
    QToolButton* m_filterButton = nullptr;
    ActionRunner* m_runner = nullptr;
};
