#pragma once

#include "shared/app/feature.h"

#include <memory>

class AppContext;
class AttendanceRepository;
class AttendanceViewState;
class Clock;
class ContactsFeature;
class PayrollRepository;
class SalaryRepository;

// Human resources: attendance, salary configurations, payroll runs and
// payslips. Owns their repositories, the attendance screen's choices and the
// clock "now" is read from, and registers the screens of the "hr" routes.
class HrFeature : public Feature {
public:
    HrFeature(AppContext& core, ContactsFeature& contacts);
    ~HrFeature() override;

    void registerScreens(Router& router) override;

    // The moment check-ins, check-outs and the screens' "today" are taken at.
    Clock& clock() const { return *m_clock; }
    AttendanceRepository& attendance() const { return *m_attendance; }
    SalaryRepository& salaries() const { return *m_salaries; }
    PayrollRepository& payrolls() const { return *m_payrolls; }
    AttendanceViewState& attendanceState() const { return *m_attendanceState; }

private:
    ContactsFeature& m_contacts;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<AttendanceRepository> m_attendance;
    std::unique_ptr<SalaryRepository> m_salaries;
    std::unique_ptr<PayrollRepository> m_payrolls;
    std::unique_ptr<AttendanceViewState> m_attendanceState;
};
