/*
 * Declares the three account report screens and the bundle of references they work on. A screen
 * keeps no figures of its own: it reads the period and the figures through its services and
 * redraws when they change. The template gives the screens the same bundle with their own type of
 * data.
 */
#pragma once

#include "features/reports/data/account_reports.h"
#include "features/reports/providers/report_figures.h"

#include <QWidget>

class Clock;
class LButton;
class QBoxLayout;
class QLabel;
class QVBoxLayout;
class ReportFrame;
class ReportPeriod;
class ReportTable;

// The three account reports' screens. Each shows its period in the app bar
// (pick, clear while set, refresh) and in a banner, and its figures as the
// feature keeps them.
template <class Data> struct AccountReportServices {
    // References, so whoever builds a screen must keep these objects alive longer than the screen.
    // The bundle can be copied, and each copy points at the same objects, but it cannot be
    // assigned.
    ReportPeriod& period;
    ReportFigures<Data>& figures;
    const Clock& clock;
};

class TrialBalanceScreen : public QWidget {
    Q_OBJECT

public:
    using Services = AccountReportServices<TrialBalanceData>;
    explicit TrialBalanceScreen(Services services, QWidget* parent = nullptr);

    ReportFrame* frame() const { return m_frame; }
    ReportTable* table() const { return m_table; }

private:
    QWidget* buildContent();
    // Safe to repeat: it rewrites the widgets from the current services.
    void render();

    Services m_services;
    ReportFrame* m_frame = nullptr;
    // Visible only while the period has a bound.
    LButton* m_clear = nullptr;
    QLabel* m_balance = nullptr;
    QLabel* m_totals = nullptr;
    ReportTable* m_table = nullptr;
};

class ProfitLossScreen : public QWidget {
    Q_OBJECT

public:
    using Services = AccountReportServices<ProfitLossData>;
    explicit ProfitLossScreen(Services services, QWidget* parent = nullptr);

    ReportFrame* frame() const { return m_frame; }

private:
    QWidget* buildContent();
    void render();

    Services m_services;
    ReportFrame* m_frame = nullptr;
    LButton* m_clear = nullptr;
    QLabel* m_revenue = nullptr;
    QLabel* m_expenses = nullptr;
    QLabel* m_net = nullptr;
    QLabel* m_netIcon = nullptr;
    QLabel* m_netAmount = nullptr;
    QWidget* m_summary = nullptr;
    // Pointers to the widgets of one side, which their Qt parents own; they are null until
    // buildContent() has run.
    struct Section {
        ReportTable* table = nullptr;
        QLabel* empty = nullptr;
        QLabel* total = nullptr;
    };
    Section m_revenues;
    Section m_expenseRows;
};

class BalanceSheetScreen : public QWidget {
    Q_OBJECT

public:
    using Services = AccountReportServices<BalanceSheetData>;
    explicit BalanceSheetScreen(Services services, QWidget* parent = nullptr);

    ReportFrame* frame() const { return m_frame; }

protected:
    // The equation's terms stand side by side on a tablet, one under the
    // other otherwise.
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildContent();
    void render();

    Services m_services;
    ReportFrame* m_frame = nullptr;
    LButton* m_clear = nullptr;
    QLabel* m_balance = nullptr;
    struct Section {
        ReportTable* table = nullptr;
        QLabel* empty = nullptr;
        QLabel* total = nullptr;
    };
    Section m_assets;
    Section m_liabilities;
    Section m_equity;
    QLabel* m_equationAssets = nullptr;
    QLabel* m_equationLiabilities = nullptr;
    QLabel* m_equationEquity = nullptr;
    // The row of equation terms, whose direction changes with the width.
    QBoxLayout* m_equation = nullptr;
};
