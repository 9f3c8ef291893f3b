#pragma once

#include "features/hr/data/payroll_repository.h"
#include "features/hr/ui/widgets/hr_list_model.h"

#include <QWidget>

class Clock;
class LButton;
class LListBody;
class QListView;
class QProgressBar;
class Router;

using PayrollListModel = HrListModel<Payroll>;

// The payroll runs (route "hr-payroll"), newest period first, following the
// database. Generate Payroll asks for a month and year, makes the run (a busy
// bar meanwhile, the button not pressed twice) and opens it; a run opens its
// page.
class PayrollListScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        PayrollRepository& repository;
        Router& router;
        const Clock& clock;
    };

    explicit PayrollListScreen(Services services, QWidget* parent = nullptr);

    PayrollListModel& model() const { return *m_model; }
    QListView* view() const { return m_view; }
    void open(int row);
    // Asks for the period, then generates.
    void askAndGenerate();
    // Makes the run of the period and opens it; refusals show in a message.
    void generate(int month, int year);
    bool isGenerating() const { return m_generating; }

private:
    void render();
    void setGenerating(bool generating);

    Services m_services;
    PayrollListModel* m_model = nullptr;
    LListBody* m_body = nullptr;
    QListView* m_view = nullptr;
    LButton* m_generate = nullptr;
    QProgressBar* m_busy = nullptr;
    bool m_generating = false;
};
