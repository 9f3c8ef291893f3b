/*
 * Builds the objects the HR screens share and tells the router how to create each screen from
 * them. The constructor makes one clock, hands it to the three repositories and starts the
 * attendance state on the clock's today. registerScreens then stores factories that hold
 * references to these objects, so screens opened later work on the same data and choices. The
 * feature, and the contacts feature it borrows from, must therefore outlive the use of those
 * factories.
 */
#include "features/hr/ui/hr_feature.h"

#include "core/utils/clock.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/ui/contacts_feature.h"
#include "features/hr/data/attendance_repository.h"
#include "features/hr/data/payroll_repository.h"
#include "features/hr/data/salary_repository.h"
#include "features/hr/providers/attendance_rules.h"
#include "features/hr/ui/screens/attendance_screen.h"
#include "features/hr/ui/screens/hr_hub_screen.h"
#include "features/hr/ui/screens/payroll_detail_screen.h"
#include "features/hr/ui/screens/payroll_list_screen.h"
#include "features/hr/ui/screens/payslip_screen.h"
#include "features/hr/ui/screens/salary_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

// Members are built in the order the class declares them, whatever the order here. The clock is
// declared before the repositories, so it exists when they receive it and is destroyed after them.
HrFeature::HrFeature(AppContext& core, ContactsFeature& contacts)
    : m_contacts(contacts)
    , m_clock(std::make_unique<Clock>())
    , m_attendance(std::make_unique<AttendanceRepository>(core.database(), *m_clock))
    , m_salaries(std::make_unique<SalaryRepository>(core.database(), *m_clock))
    , m_payrolls(std::make_unique<PayrollRepository>(core.database(), *m_clock))
    , m_attendanceState(std::make_unique<AttendanceViewState>(m_clock->today())) {}

// Defined here because the header only forward-declares the owned types, and unique_ptr needs the
// complete type to delete its object.
HrFeature::~HrFeature() = default;

void HrFeature::registerScreens(Router& router) {
    router.registerScreen(QStringLiteral("hr"),
                          [&router](const RouteMatch&) { return new HrHubScreen(router); });
    // Capturing a local reference by reference binds to the object behind it, so the factories
    // stay valid after this method returns.
    AttendanceRepository& attendance = *m_attendance;
    AttendanceViewState& state = *m_attendanceState;
    const Clock& clock = *m_clock;
    router.registerScreen(QStringLiteral("hr-attendance"),
                          [&attendance, &state, &clock](const RouteMatch&) {
                              return new AttendanceScreen({attendance, state, clock});
                          });
    SalaryRepository& salaries = *m_salaries;
    ContactRepository& contacts = m_contacts.repository();
    router.registerScreen(QStringLiteral("hr-salaries"), [&salaries, &contacts](const RouteMatch&) {
        return new SalaryScreen({salaries, contacts});
    });
    PayrollRepository& payrolls = *m_payrolls;
    router.registerScreen(QStringLiteral("hr-payroll"),
                          [&payrolls, &router, &clock](const RouteMatch&) {
                              return new PayrollListScreen({payrolls, router, clock});
                          });
    router.registerScreen(QStringLiteral("hr-payroll-detail"),
                          [&payrolls, &router](const RouteMatch& match) {
                              return new PayrollDetailScreen(
                                  {payrolls, router}, match.params.value(QStringLiteral("id")));
                          });
    // The payslip is found by run and contact. The two parameter names must match those
    // PayrollDetailScreen::openPayslip pushes.
    router.registerScreen(
        QStringLiteral("hr-payslip"), [&payrolls, &attendance, &contacts](const RouteMatch& match) {
            return new PayslipScreen({payrolls, attendance, contacts},
                                     match.params.value(QStringLiteral("payrollId")),
                                     match.params.value(QStringLiteral("contactId")));
        });
}
