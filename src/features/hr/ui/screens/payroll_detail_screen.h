#pragma once

#include "features/hr/data/payroll_repository.h"
#include "features/hr/ui/widgets/hr_list_model.h"

#include <QWidget>

#include <optional>

class ActionRunner;
class LButton;
class LoadStateStack;
class PayrollItemDelegate;
class QLabel;
class QListView;
class Router;
class StatusPill;

using PayrollItemListModel = HrListModel<PayrollItemWithEmployee>;

// One payroll run (route "hr-payroll-detail"): its period, reference and
// status, the total of its items' nets with the paid and pending counts, and
// one card per item. A draft offers its approval; an approved run with items
// to pay offers paying them all, and each pending item its own payment. An
// item opens its payslip.
class PayrollDetailScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        PayrollRepository& repository;
        Router& router;
    };

    PayrollDetailScreen(Services services, QString id, QWidget* parent = nullptr);

    // Reads the run again; the items follow the database by themselves.
    void reload();
    PayrollItemListModel& items() const { return *m_items; }
    QListView* view() const { return m_view; }
    // The header's action, when one shows.
    LButton* actionButton() const { return m_action; }
    bool isBusy() const;
    const std::optional<Payroll>& run() const { return m_run; }

    enum class Action { approve, payAll, payItem };
    void confirmAndRun(Action action, const QString& itemId = {});
    void openPayslip(int row);

signals:
    // The run was read (or found missing, or failed to read).
    void loaded();

private:
    QWidget* buildHeader();
    void showRun();

    Services m_services;
    QString m_id;
    std::optional<Payroll> m_run;
    bool m_runRead = false;
    LoadStateStack* m_states = nullptr;
    PayrollItemListModel* m_items = nullptr;
    PayrollItemDelegate* m_delegate = nullptr;
    QListView* m_view = nullptr;
    QLabel* m_period = nullptr;
    QLabel* m_reference = nullptr;
    StatusPill* m_status = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_paid = nullptr;
    QLabel* m_pending = nullptr;
    LButton* m_action = nullptr;
    ActionRunner* m_runner = nullptr;
};
