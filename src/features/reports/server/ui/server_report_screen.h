#pragma once

#include "features/reports/server/providers/server_report_loads.h"

#include <QWidget>

class AppDatabase;
class Clock;
class LButton;
class LChipRow;
class LoadStateStack;
class QBoxLayout;
class QLabel;
class QListView;
class QVBoxLayout;
class Router;
class ServerReportLineModel;

// The states the server reports keep for the life of the application, and
// what their screens use.
struct ServerReportServices {
    ServerReportRepository& repository;
    InventoryReportLoad& inventory;
    SalesPerformanceLoad& performance;
    SoldGoodsLoad& sold;
    PurchasedGoodsLoad& purchased;
    AppDatabase& db;
    Router& router;
    // Where the period picker's "today" is read.
    const Clock& clock;
};

// One of the four server reports: its title bar (the period and refresh
// buttons), the period strip, the filter or sort chips, the summary and the
// lines, following the report's state. A tap on a sold or purchased line
// opens its actions.
class ServerReportScreen : public QWidget {
    Q_OBJECT

public:
    enum class Kind { inventory, performance, sold, purchased };

    ServerReportScreen(Kind kind, ServerReportServices services, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }

private:
    ServerReportLoadState& state() const;
    void buildFrame();
    // The title with the period and refresh buttons; the status or sort chips;
    // the list of lines inside its load states.
    void buildBar(QVBoxLayout* layout, const QString& titleText);
    void buildChips(QVBoxLayout* layout);
    void buildLines(QVBoxLayout* layout);
    void render();
    void renderPeriod();
    void renderSummary(const QList<std::pair<QString, QString>>& figures, bool shown);
    void reload(bool keepShown);
    void pickPeriod();
    void openLine(int row);
    void openRoute(const QString& route, const QString& table, const QString& serverId);

    Kind m_kind;
    ServerReportServices m_services;
    QLabel* m_period = nullptr;
    LChipRow* m_chips = nullptr;
    QWidget* m_summary = nullptr;
    QBoxLayout* m_summaryLayout = nullptr;
    LoadStateStack* m_states = nullptr;
    QListView* m_view = nullptr;
    ServerReportLineModel* m_lines = nullptr;
};
