#pragma once

#include <QWidget>

class ActionRunner;
class Database;
class LButton;
class LListBody;
class QLabel;
class QListView;
class QVBoxLayout;
class Router;
class StockTakeCountDelegate;
class StockTakeCountModel;
class StockTakeRepository;
class TitleSearch;

// Counting one stock take (route "stock-take-count"): its lines by product
// name, each set by +1 and −1 or by typing and written at once; a name
// filter in the title bar; the footer's figures over all lines and "Complete
// Stock Take", which asks first (naming the lines left uncounted) and then
// shows the report. The menu cancels the stock take. The screen does not
// look at the status: the repository refuses what it does not allow.
class StockTakeCountScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        StockTakeRepository& repository;
        Database& database;
        Router& router;
    };

    StockTakeCountScreen(Services services, QString stockTakeId, QWidget* parent = nullptr);

    StockTakeCountModel& model() const { return *m_model; }
    QListView* view() const;
    // While completing or cancelling.
    bool isBusy() const;
    void setSearchOpen(bool open);
    // Asks, then completes; then the report.
    void completeStockTake();
    // Asks, then cancels; then back.
    void cancelStockTake();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildRunner();
    void buildHeader(QVBoxLayout* layout);
    void buildFooter(QVBoxLayout* layout);
    void renderList();
    void readFigures();
    void askToComplete(qint64 uncounted);

    Services m_services;
    QString m_id;
    StockTakeCountModel* m_model = nullptr;
    StockTakeCountDelegate* m_delegate = nullptr;
    TitleSearch* m_search = nullptr;
    LListBody* m_body = nullptr;
    QWidget* m_footer = nullptr;
    QLabel* m_figures[3] = {};
    LButton* m_completeButton = nullptr;
    ActionRunner* m_runner = nullptr;
    bool m_figuresWanted = false;
    bool m_readingFigures = false;
};
