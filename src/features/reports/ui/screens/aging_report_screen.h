#pragma once

#include "features/reports/data/aging_repository.h"
#include "features/reports/providers/report_figures.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class ReportFrame;
class ReportTable;

// The ageing of receivables or payables: the two segments, the outstanding
// total with the number of contacts, and a table of each contact's balance by
// age with the column totals.
class AgingReportScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        ReportFigures<AgingReportData>& figures;
        std::function<AgingType()> type;
        std::function<void(AgingType)> setType;
    };

    explicit AgingReportScreen(Services services, QWidget* parent = nullptr);

    ReportFrame* frame() const { return m_frame; }
    ReportTable* table() const { return m_table; }

private:
    QWidget* buildContent();
    void render();

    Services m_services;
    ReportFrame* m_frame = nullptr;
    QPushButton* m_receivables = nullptr;
    QPushButton* m_payables = nullptr;
    QLabel* m_totalIcon = nullptr;
    QLabel* m_grandTotal = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_countCaption = nullptr;
    ReportTable* m_table = nullptr;
};
