// Human resources.

#include "shots.h"

#include "core/db/app_database.h"
#include "core/db/tables/contacts_table.h"
#include "features/hr/data/attendance_repository.h"
#include "features/hr/data/payroll_repository.h"
#include "features/hr/data/salary_repository.h"
#include "features/hr/providers/attendance_rules.h"
#include "features/hr/ui/hr_feature.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace {

// Employees with salaries, last month's and today's attendance, and last
// month's run approved with one employee paid; returns the run's id and the
// paid employee's contact id.
QCoro::Task<std::pair<QString, QString>> seedHr(AppContext& context, HrFeature& hr) {
    struct Employee {
        // Fixed ids, so that the attendance entries, the payroll lookup and the payslip's route
        // can name the same employee again.
        const char* id;
        const char* name;
        const char* phone;
        double base, allowances, deductions;
        const char* frequency;
    };
    const Employee staff[] = {
        {"e-layla", "Layla Haddad", "0553217788", 4500, 750, 200, "monthly"},
        {"e-omar", "Omar Farouk", "0507654321", 3800, 500, 0, "weekly"},
        {"e-rana", "Rana Aziz", "0541239876", 5200, 900, 350, "monthly"},
        {"e-yusuf", "Yusuf Nasser", "0569871234", 3000, 300, 100, "biweekly"},
    };
    // The contact is stored before the salary, which refers to it by id. Each task is awaited
    // before the next begins.
    for (const Employee& e : staff) {
        auto row = ContactsCompanion::insert(e.id, QString::fromUtf8(e.name));
        row.phone = QString::fromLatin1(e.phone);
        row.isEmployee = true;
        // Marked as synced, so the row does not count as a local change still waiting to be sent.
        row.synced = true;
        auto inserting = context.database().insert(context.database().contacts(), row);
        co_await std::move(inserting);
        auto salary = hr.salaries().create(QString::fromLatin1(e.id),
                                           {.baseSalary = e.base,
                                            .allowances = e.allowances,
                                            .deductions = e.deductions,
                                            .paymentFrequency = QString::fromLatin1(e.frequency)});
        co_await std::move(salary);
    }
    // Today comes from the feature's own clock, the one hrShots also uses to choose the day shown,
    // so the seeded entries and the open page agree on the date.
    const QDate today = hr.clock().today();
    const QDate lastMonth = attendance_rules::stepMonth(today, -1);
    // Half of the eight entries are present; late, half day, absent and leave come once each.
    const AttendanceStatus pattern[] = {AttendanceStatus::present, AttendanceStatus::present,
                                        AttendanceStatus::late,    AttendanceStatus::present,
                                        AttendanceStatus::halfDay, AttendanceStatus::present,
                                        AttendanceStatus::absent,  AttendanceStatus::leave};
    int shift = 0;
    for (const Employee& e : staff) {
        // Every day of last month gets a record, up to its real length, except the weekend skipped
        // below.
        for (int day = 1; day <= lastMonth.daysInMonth(); ++day) {
            const QDate date(lastMonth.year(), lastMonth.month(), day);
            // Qt counts Monday as 1, so 5 and 6 are Friday and Saturday; they are left without a
            // record.
            if (date.dayOfWeek() == 5 || date.dayOfWeek() == 6)
                continue;
            // Steps of 3 through 8 entries reach each entry once in eight calendar days, since 3
            // and 8 share no factor. For the first employee day 1 gives index 3, present, and day
            // 2 gives index 6, absent. For the second employee, shifted by one, day 1 gives index
            // 4, a half day.
            auto recording =
                hr.attendance().record({.contactId = QString::fromLatin1(e.id),
                                        .day = date,
                                        .status = pattern[(day * 3 + shift) % std::size(pattern)]});
            co_await std::move(recording);
        }
        ++shift;
    }
    // From 08:55 to 17:10 is 8 hours 15 minutes, hence 8.25. The late employee has no check-out or
    // hours yet, and the fourth employee has no entry at all, so the day view also shows someone
    // not yet recorded.
    const AttendanceEntry todays[] = {
        {.contactId = "e-layla",
         .day = today,
         .status = AttendanceStatus::present,
         .checkIn = QStringLiteral("08:55"),
         .checkOut = QStringLiteral("17:10"),
         .hoursWorked = 8.25},
        {.contactId = "e-omar",
         .day = today,
         .status = AttendanceStatus::late,
         .checkIn = QStringLiteral("09:40")},
        {.contactId = "e-rana", .day = today, .status = AttendanceStatus::absent},
    };
    for (const AttendanceEntry& entry : todays) {
        auto recording = hr.attendance().record(entry);
        co_await std::move(recording);
    }
    // The run is generated only now, when salaries and last month's attendance are stored.
    // Approval and payment follow in that order, each awaited, and both need the id returned here.
    auto generating = hr.payrolls().generate(lastMonth.month(), lastMonth.year());
    const QString run = co_await std::move(generating);
    auto approving = hr.payrolls().approve(run);
    co_await std::move(approving);
    // A payment is marked by the item's own id, so the item is first looked up by run and
    // employee.
    auto reading = hr.payrolls().getItem(run, QStringLiteral("e-layla"));
    const std::optional<PayrollItem> item = co_await std::move(reading);
    auto paying = hr.payrolls().markItemPaid(item->id);
    co_await std::move(paying);
    // The run comes first and the employee second; hrShots unpacks the pair in this order and
    // builds the payslip's route from it.
    co_return std::pair{run, QStringLiteral("e-layla")};
}

} // namespace

void hrShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    // Human resources: the hub, attendance (the day and the month), the
    // salaries, the payroll runs, a run's page and a payslip.
    HrFeature& hr = featureOf<HrFeature>(features);
    // await runs the coroutine to its end before any page opens. It stands outside the loop
    // because the fixed contact ids can be inserted only once per database.
    const auto [hrRun, hrPaid] = await(seedHr(context, hr));
    for (const Size& size : sizes) {
        root.resize(size.size);
        const auto shoot = shooter(root, folder, look, size);
        context.router().go("/hr");
        shoot("hr");
        // The view and day live in the feature's state and outlast a change of page or size, so
        // both are set before each picture that depends on them.
        hr.attendanceState().setMonthly(false);
        hr.attendanceState().setDay(hr.clock().today());
        context.router().go("/hr/attendance");
        shoot("hr-attendance");
        hr.attendanceState().setMonthly(true);
        // Last month is shown because it is filled from start to end, while the seeds give the
        // current month only today's entries.
        hr.attendanceState().setDay(attendance_rules::stepMonth(hr.clock().today(), -1));
        shoot("hr-attendance-monthly");
        hr.attendanceState().setMonthly(false);
        hr.attendanceState().setDay(hr.clock().today());
        context.router().go("/hr/salaries");
        shoot("hr-salaries");
        context.router().go("/hr/payroll");
        shoot("hr-payroll");
        // The month and year drop-downs of Generate Payroll over the runs.
        if (auto* generate = root.findChild<QAbstractButton*>("generatePayrollButton");
            generate && generate->isVisible()) {
            // The timer has to be set before the click. The dialog is modal and holds click()
            // until it closes, so the drawing must happen from inside the dialog's own event loop,
            // 400 ms later.
            QTimer::singleShot(400, &root, [&root, &folder, &look, &size] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                saveOver(root, *dialog,
                         QStringLiteral("%1/hr-payroll-generate-%2-%3.png")
                             .arg(folder, look.name, size.name));
                // Closing the dialog lets click() return and the run go on; rejecting it generates
                // no further payroll.
                dialog->reject();
            });
            generate->click();
        }
        context.router().go("/hr/payroll/" + hrRun);
        shoot("hr-payroll-detail");
        context.router().go("/hr/payslip/" + hrRun + "/" + hrPaid);
        shoot("hr-payslip");
    }
}
