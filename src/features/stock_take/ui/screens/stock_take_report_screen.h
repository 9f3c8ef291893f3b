#pragma once

#include "features/stock_take/data/stock_take_repository.h"

#include <QWidget>

#include <optional>

class LChipRow;
class QGridLayout;
class QLabel;
class QListView;
class QStackedWidget;
class QVBoxLayout;
class StockTakeReportLines;

// The result of one stock take (route "stock-take-report"), read once when
// the screen opens: its header, the summary figures over all lines, the
// filter chips (all, matched, with variance) and the lines the filter keeps.
// Nothing here writes.
class StockTakeReportScreen : public QWidget {
    Q_OBJECT

public:
    StockTakeReportScreen(StockTakeRepository& repository, QString stockTakeId,
                          QWidget* parent = nullptr);

    // "all", "matched" or "variance".
    const QString& filter() const { return m_filter; }
    void setFilter(const QString& filter);
    StockTakeReportLines& lines() const { return *m_lines; }
    bool isLoaded() const { return m_report.has_value(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showReport(const std::optional<StockTakeWithItems>& report);
    QWidget* buildHeader(const StockTake& take);
    QWidget* buildSummary();
    void placeSummary();
    void renderLines();

    QString m_filter = QStringLiteral("all");
    std::optional<StockTakeWithItems> m_report;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_message = nullptr;
    QVBoxLayout* m_body = nullptr;
    QGridLayout* m_summaryGrid = nullptr;
    QList<QWidget*> m_summaryCards;
    LChipRow* m_chips = nullptr;
    QWidget* m_tableHeader = nullptr;
    QListView* m_view = nullptr;
    QLabel* m_noLines = nullptr;
    StockTakeReportLines* m_lines = nullptr;
    bool m_wide = false;
};
