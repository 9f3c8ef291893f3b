#pragma once

#include "features/hr/data/attendance_repository.h"
#include "features/hr/data/payroll_repository.h"

#include <qcoro/qcorotask.h>

#include <QWidget>

#include <optional>

class ContactRepository;
class LoadStateStack;
class QVBoxLayout;

// What a payslip shows: the run, the employee's item and contact, and the
// month's attendance as it stands now.
struct PayslipData {
    Payroll payroll;
    PayrollItem item;
    Contact contact;
    AttendanceMonthSummary attendance;
};

// One employee's payslip of a run (route "hr-payslip"): the employee, the
// period, the earnings, the deductions with the absent days', the month's
// attendance and the net the run stored. Read once when opened.
class PayslipScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        PayrollRepository& payrolls;
        AttendanceRepository& attendance;
        ContactRepository& contacts;
    };

    PayslipScreen(Services services, QString payrollId, QString contactId,
                  QWidget* parent = nullptr);

    // None when the run, its item for the employee or the contact is missing.
    static QCoro::Task<std::optional<PayslipData>> load(Services services, QString payrollId,
                                                        QString contactId);

signals:
    void loaded();

private:
    void showPayslip(const PayslipData& data);
    void addSection(const QString& title);
    void addInfoRow(const QString& label, const QString& value, const QString& name);
    void addAmountRow(const QString& label, double amount, int sign, const QString& name);
    void addSubtotal(const QString& label, double amount, const QString& name);
    void addAttendance(const PayslipData& data);
    void addDivider();

    Services m_services;
    LoadStateStack* m_states = nullptr;
    QVBoxLayout* m_card = nullptr;
    QWidget* m_cardWidget = nullptr;
};
