// Attendance, salary configurations and payroll runs over a real file: one
// attendance row per employee and calendar day (across a daylight-saving
// change too), the month's counts, the salary refusals and hard delete, the
// payroll arithmetic and its rounding, each write queued with its row, bad
// input storing nothing, and the approval and payments reaching the fake
// tenant server once their records have server ids.

#include "core/data/repository_support.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/money.h"
#include "features/hr/data/attendance_repository.h"
#include "features/hr/data/payroll_repository.h"
#include "features/hr/data/salary_repository.h"
#include "features/hr/providers/attendance_rules.h"
#include "features/hr/providers/salary_form.h"
#include "support/db_test_support.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QUuid>

#include <cmath>
#include <ctime>
#include <limits>

namespace {

// Every Clock in these tests returns this moment, so what the repositories take from the clock
// does not change with the day the tests run.
const QDateTime now(QDate(2026, 6, 15), QTime(10, 0));

// One temporary database with the three repositories over it. The order of the members matters:
// the file must exist before db opens its path, and db and clock before the repositories built
// from them. Destruction runs the other way, so the file goes last. Each test builds its own
// fixture and so starts with empty tables and an empty queue.
struct HrFixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    Clock clock{[] { return now; }};
    AttendanceRepository attendance{db, clock};
    SalaryRepository salaries{db, clock};
    PayrollRepository payrolls{db, clock};

    // Inserts the contact straight into its table, not through a repository, so no change is
    // queued for it and the tests can count queue rows without allowing for employees. Without a
    // serverId the employee is known by the local id alone, which changes what the payloads carry
    // as admin_id.
    QString employee(const QString& name, std::optional<QString> serverId = std::nullopt) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto row = ContactsCompanion::insert(id, name);
        row.isEmployee = true;
        row.serverId = serverId;
        row.synced = true;
        await(db.insert(db.contacts(), row));
        return id;
    }
    // Amal (1,000) and Badr (2,000) on salary, and the draft run of May 2026.
    struct RunOfTwo {
        QString amal;
        QString badr;
        QString run;
    };
    // The salaries come first because generate refuses a period when no active salary exists. Amal
    // is stored before Badr, and tests that take the first or last item of the run depend on that
    // order. Creating the salaries and the run also queues changes, so tests compare queue sizes
    // with a count taken afterwards.
    RunOfTwo runOfTwo() {
        RunOfTwo made{.amal = employee("Amal"), .badr = employee("Badr"), .run = {}};
        await(salaries.create(made.amal, {.baseSalary = 1000}));
        await(salaries.create(made.badr, {.baseSalary = 2000}));
        made.run = await(payrolls.generate(5, 2026));
        return made;
    }
    // Goes through the real record call, so it both stores and queues. Marking the same employee
    // and day again returns the id of the row already there.
    QString mark(const QString& contactId, QDate day, AttendanceStatus status) {
        return await(attendance.record({.contactId = contactId, .day = day, .status = status}));
    }
    // Sorted by date alone: rows of different employees on one day have no set order among
    // themselves, so a test with such rows must look them up by id.
    QList<Attendance> attendanceRows() {
        return await(db.select(Attendance::table(), {.orderBy = QStringLiteral("date ASC")}));
    }
    // Ordered by id, the order in which the changes were queued. The tests read positions from it,
    // and last() as the change made most recently.
    QList<SyncQueueData> queued() {
        return await(db.select(db.syncQueue(), {.orderBy = QStringLiteral("id ASC")}));
    }
    // Ordered by rowid, so the items come in the order they were inserted: for runOfTwo, Amal
    // first and Badr last.
    QList<PayrollItem> items(const QString& runId) {
        return await(db.select(PayrollItem::table(), {.where = QStringLiteral("payroll_id = ?"),
                                                      .args = {runId},
                                                      .orderBy = QStringLiteral("rowid")}));
    }
    // Counts every row of the table, whoever it belongs to. The table is captured by reference,
    // which holds because await finishes the query before this call returns.
    qint64 rowCount(const TableInfo& table) {
        return await(db.run([&table](Session& s) {
            return sqlToInteger(s.scalar(
                QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table.actualTableName())));
        }));
    }
};

JsonObject payloadOf(const SyncQueueData& row) {
    return parseJson(row.payload.toUtf8()).toObject();
}

// Keys come in the order they were written into the payload, not sorted. The tests compare whole
// lists, so a payload with the right keys in another order fails as well.
QStringList keysOf(const JsonObject& object) {
    return object.keys();
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table, and the slot of
// the same name without that ending runs once for each row, fetching the columns by name. Every
// such run builds a fresh fixture, so rows of a table do not affect each other.
class TestHrRepositories : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the zone is in force before any test turns
    // a calendar day into a moment.
    void initTestCase() {
        // A zone with daylight saving, so the day windows meet its changes.
        qputenv("TZ", "Europe/Berlin");
        // Setting the variable alone does not make the C library read it again; this call applies
        // the new zone to the local time conversions that follow.
        tzset();
    }

    // Three employees cover the three forms of admin_id: a server id made of digits is sent as a
    // number, any other server id as text, and an employee without one by the local id. Four
    // records leave three rows but four queue entries, because the second record for the same day
    // is queued as an update.
    void oneRowPerEmployeeAndDayQueuesCreateThenUpdate() {
        HrFixture f;
        const QString numbered = f.employee("Amal", QStringLiteral("42"));
        const QString lettered = f.employee("Badr", QStringLiteral("emp-7"));
        const QString local = f.employee("Dana");
        const QDate day(2026, 3, 14);
        const QString id = await(f.attendance.record({.contactId = numbered,
                                                      .day = day,
                                                      .status = AttendanceStatus::present,
                                                      .checkIn = QStringLiteral("09:15")}));
        // The same day again updates the row, keeping its id and day.
        const QString again = await(f.attendance.record({.contactId = numbered,
                                                         .day = day,
                                                         .status = AttendanceStatus::late,
                                                         .checkIn = QStringLiteral("09:15"),
                                                         .checkOut = QStringLiteral("17:40"),
                                                         .hoursWorked = 8.5}));
        QCOMPARE(again, id);
        f.mark(lettered, day, AttendanceStatus::absent);
        f.mark(local, day, AttendanceStatus::leave);
        const QList<Attendance> rows = f.attendanceRows();
        QCOMPARE(rows.size(), 3);
        // All three rows share one date, so their order in the list proves nothing and the row is
        // found by its id.
        const Attendance stored = *std::find_if(rows.begin(), rows.end(),
                                                [&](const Attendance& a) { return a.id == id; });
        // A day is stored as its local midnight, and the payload writes that same moment without a
        // zone offset.
        QCOMPARE(stored.date, QDateTime(day, QTime(0, 0)));
        QCOMPARE(stored.status, QStringLiteral("late"));
        QCOMPARE(stored.checkOut, std::optional<QString>(QStringLiteral("17:40")));
        QCOMPARE(stored.hoursWorked, 8.5);
        // The employee was inserted as synced, but the attendance row is not: its changes are
        // still waiting in the queue.
        QVERIFY(!stored.synced);

        const QList<SyncQueueData> queue = f.queued();
        QCOMPARE(queue.size(), 4);
        QCOMPARE(queue[0].method, QStringLiteral("POST"));
        QCOMPARE(queue[0].endpoint, QStringLiteral("/hr/attendance/store"));
        const JsonObject created = payloadOf(queue[0]);
        QCOMPARE(keysOf(created), (QStringList{"local_id", "admin_id", "date", "status", "check_in",
                                               "check_out", "hours_worked", "notes"}));
        QCOMPARE(created["admin_id"], JsonValue(qint64(42)));
        QCOMPARE(created["date"].toString(), QStringLiteral("2026-03-14T00:00:00.000"));
        // Check-out was not given, yet its key is among those listed above: an absent value is
        // sent as null, not left out.
        QVERIFY(created["check_out"].isNull());
        // Never pushed: the update names the row by its local id, which the
        // push translates once the creation has given it a server id.
        QCOMPARE(queue[1].method, QStringLiteral("PUT"));
        QCOMPARE(queue[1].operation, QStringLiteral("update"));
        QCOMPARE(queue[1].endpoint, QStringLiteral("/hr/attendance/store/") + id);
        const JsonObject updated = payloadOf(queue[1]);
        // An update opens with id where a creation opens with local_id.
        QCOMPARE(keysOf(updated).first(), QStringLiteral("id"));
        QCOMPARE(updated["id"].toString(), id);
        QCOMPARE(updated["hours_worked"].toDouble(), 8.5);
        QCOMPARE(payloadOf(queue[2])["admin_id"], JsonValue(QStringLiteral("emp-7")));
        QCOMPARE(payloadOf(queue[3])["admin_id"], JsonValue(local));
    }

    // Days are calendar days: a 23-hour and a 25-hour day keep their own rows.
    void daysFollowTheCalendarAcrossDaylightSaving_data() {
        QTest::addColumn<QDate>("shortOrLong");
        // Clocks jump from 02:00 to 03:00 on this day, so its two midnights are 82800 seconds
        // apart.
        QTest::newRow("spring forward") << QDate(2026, 3, 29);
        // Clocks go back from 03:00 to 02:00 on this day, so its two midnights are 90000 seconds
        // apart.
        QTest::newRow("fall back") << QDate(2026, 10, 25);
    }
    void daysFollowTheCalendarAcrossDaylightSaving() {
        QFETCH(QDate, shortOrLong);
        // The zone in force has the change on that day.
        QVERIFY(QDateTime(shortOrLong, QTime(0, 0))
                    .secsTo(QDateTime(shortOrLong.addDays(1), QTime(0, 0))) != 86400);
        HrFixture f;
        const QString amal = f.employee("Amal");
        // The following day is marked first on purpose. If a day were taken as 24 hours from its
        // midnight, the window for 29 March would end at 01:00 on 30 March and find this row, and
        // the next mark would overwrite it instead of adding its own.
        const QString next = f.mark(amal, shortOrLong.addDays(1), AttendanceStatus::present);
        const QString changed = f.mark(amal, shortOrLong, AttendanceStatus::absent);
        QVERIFY(changed != next);
        // Marking the long or short day again must find its own row: the id stays the same and
        // absent becomes late.
        QCOMPARE(f.mark(amal, shortOrLong, AttendanceStatus::late), changed);
        const QList<Attendance> rows = f.attendanceRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].date, QDateTime(shortOrLong, QTime(0, 0)));
        QCOMPARE(rows[1].date, QDateTime(shortOrLong.addDays(1), QTime(0, 0)));
        QCOMPARE(rows[1].status, QStringLiteral("present"));
        const AttendanceMonthSummary month =
            await(f.attendance.monthSummary(amal, shortOrLong.month(), shortOrLong.year()));
        // The late mark replaced the absent one, so the month holds one late and one present day
        // and no absence.
        QCOMPARE(month, (AttendanceMonthSummary{.present = 1, .late = 1}));
    }

    // December is used because its end is also the end of a year. The marks sit on the first and
    // last day of the month and on the days just outside it, so a bound that is off by one day
    // changes the counts.
    void monthSummaryCountsTheCalendarMonth() {
        HrFixture f;
        const QString amal = f.employee("Amal");
        const QString badr = f.employee("Badr");
        f.mark(amal, QDate(2025, 12, 1), AttendanceStatus::present);
        f.mark(amal, QDate(2025, 12, 31), AttendanceStatus::halfDay);
        f.mark(amal, QDate(2025, 12, 30), AttendanceStatus::leave);
        // The first of January belongs to January.
        f.mark(amal, QDate(2026, 1, 1), AttendanceStatus::absent);
        // The day before the month begins must stay out, just as the day after it does.
        f.mark(amal, QDate(2025, 11, 30), AttendanceStatus::absent);
        f.mark(badr, QDate(2025, 12, 5), AttendanceStatus::absent);
        // A status the application does not know counts nowhere.
        await(f.db.run([](Session& s) {
            // Written with plain SQL because AttendanceStatus has no such value. It turns the
            // leave day of 30 December into an unknown status, so the expected summary shows no
            // leave.
            s.customStatement(QStringLiteral("UPDATE attendances SET status = 'remote' "
                                             "WHERE status = 'leave'"));
        }));
        QCOMPARE(await(f.attendance.monthSummary(amal, 12, 2025)),
                 (AttendanceMonthSummary{.present = 1, .halfDay = 1}));
        // An employee without any attendance gets a summary of zeros, not an error.
        QCOMPARE(await(f.attendance.monthSummary(f.employee("Carl"), 12, 2025)),
                 AttendanceMonthSummary{});
        const auto all = await(f.attendance.monthSummaries(12, 2025));
        // Only employees with attendance in the month have an entry: Amal and Badr are there,
        // while Carl, added just above without a mark, is not.
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.value(badr), (AttendanceMonthSummary{.absent = 1}));
        QCOMPARE(all.value(amal), (AttendanceMonthSummary{.present = 1, .halfDay = 1}));
    }

    void badAttendanceStoresNothing_data() {
        QTest::addColumn<QString>("checkIn");
        QTest::addColumn<double>("hours");
        QTest::newRow("hour 25") << QStringLiteral("25:00") << 0.0;
        QTest::newRow("no minutes") << QStringLiteral("9") << 0.0;
        // NaN compares false with every number, so a check such as hours below zero would let it
        // through; it has to be refused in its own right.
        QTest::newRow("hours not a number")
            << QStringLiteral("09:00") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("negative hours") << QStringLiteral("09:00") << -1.0;
    }
    // Each row breaks one field while the rest of the entry is valid, so the refusal comes from
    // that field. The table and the queue are both checked, since a write must leave either both
    // or neither.
    void badAttendanceStoresNothing() {
        QFETCH(QString, checkIn);
        QFETCH(double, hours);
        HrFixture f;
        const QString amal = f.employee("Amal");
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 await(f.attendance.record({.contactId = amal,
                                                            .day = QDate(2026, 6, 1),
                                                            .status = AttendanceStatus::present,
                                                            .checkIn = checkIn,
                                                            .hoursWorked = hours})));
        QCOMPARE(f.rowCount(Attendance::table()), 0);
        QVERIFY(f.queued().isEmpty());
    }

    // An employee the server deleted (a deletion pull removed the contact)
    // can never be named to it: the attendance is refused in the language in
    // force, naming the employee, and nothing is stored or queued.
    void attendanceForAGoneEmployeeIsRefused_data() {
        // The second column is the whole sentence expected in that language; %1 is filled with the
        // employee's local id, not with the name.
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("English") << QLocale::English
                                 << QStringLiteral("The employee \"%1\" no longer exists; it was "
                                                   "deleted on the server");
        QTest::newRow("Arabic") << QLocale::Arabic
                                << QStringLiteral(
                                       "الموظف \"%1\" لم يعد موجوداً؛ فقد حُذف على الخادم");
    }
    void attendanceForAGoneEmployeeIsRefused() {
        QFETCH(QLocale::Language, language);
        QFETCH(QString, text);
        // A default-constructed QLocale copies the default in force, which is kept here so that it
        // can be put back after the call.
        const QLocale before;
        QLocale::setDefault(QLocale(language));
        HrFixture f;
        const QString gone = f.employee("Amal", QStringLiteral("31"));
        // Removes only the contact row, as a deletion pull would, without queuing a change of its
        // own.
        await(f.db.run([gone](Session& s) {
            s.customUpdate(QStringLiteral("DELETE FROM contacts WHERE id = ?"), {gone},
                           {"contacts"});
        }));
        // Stays empty if nothing is thrown, so the comparison below fails in that case too.
        QString message;
        try {
            f.mark(gone, QDate(2026, 6, 3), AttendanceStatus::present);
        } catch (const GoneRecordError& error) {
            message = error.message();
        }
        // Put back before the first check: a failing QCOMPARE returns from the test at once and
        // would leave the language changed for the tests that follow.
        QLocale::setDefault(before);
        QCOMPARE(message, text.arg(gone));
        QCOMPARE(f.rowCount(Attendance::table()), 0);
        QVERIFY(f.queued().isEmpty());
    }

    // The table itself accepts two rows for one employee and day, so the rule of one row a day is
    // kept by record and not by the schema. With two rows found, record cannot tell which one the
    // mark belongs to, so it throws instead of choosing, and nothing is queued.
    void twoServerRowsInADayRefuseTheWrite() {
        HrFixture f;
        const QString amal = f.employee("Amal");
        const QDate day(2026, 6, 2);
        for (const QString& serverId : {QStringLiteral("1"), QStringLiteral("2")}) {
            auto row = AttendancesCompanion::insert(
                QUuid::createUuid().toString(QUuid::WithoutBraces), amal,
                QDateTime(day, QTime(0, 0)), QStringLiteral("present"));
            row.serverId = serverId;
            await(f.db.insert(Attendance::table(), row));
        }
        QVERIFY_THROWS_EXCEPTION(std::exception, f.mark(amal, day, AttendanceStatus::absent));
        QVERIFY(f.queued().isEmpty());
    }

    // Check-out hours from the stored check-in, as the screen computes them.
    void hoursFromTheCheckIn_data() {
        QTest::addColumn<std::optional<QString>>("checkIn");
        QTest::addColumn<QTime>("out");
        QTest::addColumn<double>("hours");
        // From 09:15 to 17:40 is 505 minutes, or 8 hours and 25 minutes. Dividing by 60.0 keeps
        // the fraction, about 8.4167.
        QTest::newRow("a day's shift")
            << std::optional<QString>("09:15") << QTime(17, 40) << 8 + 25 / 60.0;
        // The check-out is earlier on the clock than the check-in. The difference is cut off at 0;
        // it is not carried over into the next day.
        QTest::newRow("past midnight counts 0")
            << std::optional<QString>("22:00") << QTime(1, 0) << 0.0;
        QTest::newRow("no check-in") << std::optional<QString>() << QTime(17, 0) << 0.0;
        // Only times of two parts are read; with seconds added the check-in counts as missing and
        // the hours are 0, not 8.
        QTest::newRow("three parts") << std::optional<QString>("09:00:00") << QTime(17, 0) << 0.0;
        // An hour that is not a number is read as 0, so the check-in becomes 00:30, and 08:00 is
        // 7.5 hours later.
        QTest::newRow("letters count 0") << std::optional<QString>("ab:30") << QTime(8, 0) << 7.5;
    }
    void hoursFromTheCheckIn() {
        QFETCH(std::optional<QString>, checkIn);
        QFETCH(QTime, out);
        QFETCH(double, hours);
        // Compared with a tolerance because the hours are a quotient, which may differ from the
        // expected value in its last binary digits.
        QVERIFY(qAbs(attendance_rules::hoursBetween(checkIn, out) - hours) < 1e-9);
    }

    void monthStepsAndFormChecks() {
        // A step lands on the first of the month whatever day it starts from, so 31 December
        // cannot lead to a day that the next month lacks. Stepping back from January also steps
        // back the year.
        QCOMPARE(attendance_rules::stepMonth(QDate(2025, 1, 20), -1), QDate(2024, 12, 1));
        QCOMPARE(attendance_rules::stepMonth(QDate(2025, 12, 31), 1), QDate(2026, 1, 1));
        // A status over a checked-out day keeps both times and their hours.
        Attendance stored;
        stored.status = QStringLiteral("present");
        stored.checkIn = QStringLiteral("09:00");
        stored.checkOut = QStringLiteral("17:00");
        stored.hoursWorked = 8;
        // The time given last is 18:00, an hour after the stored check-out. The hours stay at 8,
        // the stored value, and do not become 9, so a change of status does not check the employee
        // out again.
        const AttendanceEntry late = attendance_rules::statusEntry(
            "c1", QDate(2026, 1, 5), AttendanceStatus::late, stored, QTime(18, 0));
        QCOMPARE(late.checkIn, stored.checkIn);
        QCOMPARE(late.hoursWorked, 8.0);
        using salary_form::FieldError;
        // The flag says whether the field must be filled: the same empty text is an error with
        // true and accepted with false. Text that is there is checked either way, as the refused
        // -5 shows.
        QCOMPARE(salary_form::amountError("", true), std::optional(FieldError::required));
        QCOMPARE(salary_form::amountError("", false), std::optional<FieldError>());
        QCOMPARE(salary_form::amountError("-5", false), std::optional(FieldError::invalidAmount));
        QCOMPARE(salary_form::amountError("1e13", true), std::optional(FieldError::invalidAmount));
        // Arabic-Indic digits are accepted as an amount, here 1500, so the field works with an
        // Arabic keyboard.
        QCOMPARE(salary_form::amountError("١٥٠٠", true), std::optional<FieldError>());
        // The base amount and the frequency are good here; only the employee is empty. That one
        // error is enough to leave terms empty, so terms cannot be used while the form still has
        // an error.
        const salary_form::Check check = salary_form::check(true, "", "100", "", "", "monthly");
        QCOMPARE(check.employee, std::optional(FieldError::required));
        QVERIFY(!check.terms);
    }

    void salaryCreateUpdateAndRefusals() {
        HrFixture f;
        const QString amal = f.employee("Amal", QStringLiteral("42"));
        // Kept at the base currency's two digits.
        const QString id = await(
            f.salaries.create(amal, {.baseSalary = 1500.005, .allowances = 0, .deductions = 0}));
        const EmployeeSalary stored = *await(f.salaries.getById(id));
        // The third decimal is rounded when the salary is stored: 1500.005 becomes 1500.01.
        QCOMPARE(stored.baseSalary, 1500.01);
        QVERIFY(stored.active);
        // A second configuration, even of an inactive one, is refused as one
        // that exists.
        await(f.db.run([](Session& s) {
            s.customStatement(QStringLiteral("UPDATE employee_salaries SET active = 0"));
        }));
        // Caught by hand instead of with QVERIFY_THROWS_EXCEPTION because the two texts of the
        // refusal are compared as well. QFAIL ends the test if the call returns normally.
        try {
            await(f.salaries.create(amal, {.baseSalary = 10}));
            QFAIL("a second configuration was stored");
        } catch (const SalaryExistsError& refusal) {
            QCOMPARE(refusal.message(), SalaryValidationException::alreadyExists);
            QCOMPARE(refusal.textForm(), QStringLiteral("SalaryValidationException: Salary "
                                                        "configuration already exists for this "
                                                        "employee"));
        }
        await(f.salaries.update(id, {.baseSalary = 1600,
                                     .allowances = 100,
                                     .deductions = 50,
                                     .paymentFrequency = QStringLiteral("weekly")}));
        const EmployeeSalary edited = *await(f.salaries.getById(id));
        QCOMPARE(edited.contactId, amal);
        // The update changes the terms only: the employee stays the same, and a configuration that
        // was made inactive is not switched on again.
        QVERIFY(!edited.active);
        QCOMPARE(edited.paymentFrequency, QStringLiteral("weekly"));
        QVERIFY_THROWS_EXCEPTION(NotFoundError, await(f.salaries.update("missing", {})));

        const QList<SyncQueueData> queue = f.queued();
        // One creation and one update: neither the refused second creation nor the update of an
        // unknown id leaves a change behind.
        QCOMPARE(queue.size(), 2);
        const JsonObject created = payloadOf(queue[0]);
        QCOMPARE(keysOf(created), (QStringList{"local_id", "admin_id", "basic_salary", "allowances",
                                               "deductions", "payment_frequency"}));
        QCOMPARE(created["admin_id"], JsonValue(qint64(42)));
        QCOMPARE(created["allowances"].toDouble(), 0.0);
        // The row has no server id yet, so the endpoint ends in its local id, as with attendance.
        QCOMPARE(queue[1].endpoint, QStringLiteral("/hr/salary/store/") + id);
        const JsonObject updated = payloadOf(queue[1]);
        QCOMPARE(keysOf(updated), (QStringList{"id", "basic_salary", "allowances", "deductions",
                                               "payment_frequency", "active"}));
        // The key is in the payload but its value is null, even though the stored row says
        // inactive: the update does not send the stored flag.
        QVERIFY(updated["active"].isNull());
    }

    void badSalaryAmountsStoreNothing_data() {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("deductions");
        QTest::newRow("negative") << -5.0 << 0.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0.0;
        // The base is a valid 1, so the refusal can only come from the deductions: every amount is
        // checked, not just the base.
        QTest::newRow("beyond the largest") << 1.0 << money::largestAmount * 2;
    }
    void badSalaryAmountsStoreNothing() {
        QFETCH(double, base);
        QFETCH(double, deductions);
        HrFixture f;
        // Any standard exception passes, since the rows are refused for different reasons. What
        // counts is that the salary table and the queue stay empty.
        QVERIFY_THROWS_EXCEPTION(
            std::exception,
            await(f.salaries.create(f.employee("Amal"),
                                    {.baseSalary = base, .deductions = deductions})));
        QCOMPARE(f.rowCount(EmployeeSalary::table()), 0);
        QVERIFY(f.queued().isEmpty());
    }

    void salaryDeleteWithAndWithoutServerId() {
        HrFixture f;
        const QString unsent = await(f.salaries.create(f.employee("Amal"), {.baseSalary = 100}));
        // The update makes sure that there is more than the creation in the queue, so the removal
        // must drop every change of this salary and not just the first.
        await(f.salaries.update(unsent, {.baseSalary = 200}));
        // Never sent: its changes go with it, and nothing is queued.
        await(f.salaries.remove(unsent));
        QVERIFY(!await(f.salaries.getById(unsent)));
        QVERIFY(f.queued().isEmpty());

        const QString sent = await(f.salaries.create(f.employee("Badr"), {.baseSalary = 100}));
        // Puts the salary in the state it has after a finished push: nothing left in the queue and
        // a server id on the row. Only the field set on the companion is written, so the rest of
        // the row is kept.
        await(f.db.run([sent](Session& s) {
            s.customStatement(QStringLiteral("DELETE FROM sync_queue"));
            EmployeeSalariesCompanion row;
            row.serverId = QStringLiteral("88");
            s.update(EmployeeSalary::table(), row, QStringLiteral("id = ?"), {sent});
        }));
        await(f.salaries.remove(sent));
        const QList<SyncQueueData> queue = f.queued();
        QCOMPARE(queue.size(), 1);
        QCOMPARE(queue[0].method, QStringLiteral("DELETE"));
        // The deletion names the record by its server id, 88. The local row is gone by then, so
        // the queue entry has to carry all that the push needs.
        QCOMPARE(queue[0].endpoint, QStringLiteral("/hr/salary/store/88"));
        QCOMPARE(keysOf(payloadOf(queue[0])), QStringList{"id"});
        QCOMPARE(payloadOf(queue[0])["id"].toString(), QStringLiteral("88"));
        // The row was really deleted and not just marked, so a second removal finds nothing and
        // throws.
        QVERIFY_THROWS_EXCEPTION(NotFoundError, await(f.salaries.remove(sent)));
    }

    // Once the creation has been claimed, it can no longer be dropped from the queue as if it had
    // not been sent: the server may be storing the record already, and removing the local row
    // would leave it there with no deletion to follow. The removal is refused, and both the row
    // and its queue entry stay.
    void salaryDeleteRefusedWhileItsCreationIsSent() {
        HrFixture f;
        SyncQueueDao queue(f.db);
        const QString id = await(f.salaries.create(f.employee("Amal"), {.baseSalary = 100}));
        // Claiming is what a push does first, so from here on the creation counts as being sent.
        QCOMPARE(await(queue.claimPending()).size(), 1);
        QVERIFY_THROWS_EXCEPTION(SalaryBeingSyncedError, await(f.salaries.remove(id)));
        QVERIFY(await(f.salaries.getById(id)).has_value());
        QCOMPARE(f.queued().size(), 1);
    }

    // The list joins salaries with contacts, so it must follow changes in either table. Zaid's
    // salary is stored before Amal's, which shows that the order comes from the names and not from
    // the order of creation.
    void salaryListFollowsNamesAndLeavesOutMissingEmployees() {
        HrFixture f;
        const QString zaid = f.employee("Zaid");
        const QString amal = f.employee("Amal");
        await(f.salaries.create(zaid, {.baseSalary = 1}));
        await(f.salaries.create(amal, {.baseSalary = 2}));
        // An employee the server deleted after their salary was set.
        const QString gone = f.employee("Omar");
        await(f.salaries.create(gone, {.baseSalary = 3}));
        await(f.db.run([gone](Session& s) {
            s.customUpdate(QStringLiteral("DELETE FROM contacts WHERE id = ?"), {gone},
                           {"contacts"});
        }));
        const auto watch = f.salaries.watchAll();
        // The watch delivers its first list later, not from the call itself, so the test waits for
        // a value before reading it.
        QVERIFY(waitUntil([&] { return watch->value().has_value(); }));
        QCOMPARE(watch->value()->size(), 2);
        QCOMPARE(watch->value()->at(0).employeeName, QStringLiteral("Amal"));
        ContactsCompanion renamed;
        renamed.name = QStringLiteral("Adam");
        // Only the contacts table changes here. The open watch must deliver a new list in which
        // Zaid, now Adam, has moved from second place to the first, ahead of Amal.
        await(f.db.update(f.db.contacts(), renamed, QStringLiteral("id = ?"), {zaid}));
        QVERIFY(waitUntil([&] { return watch->value()->at(0).employeeName == "Adam"; }));
    }

    // One employee of base 3000, allowances 500, deductions 200 unless said.
    void payrollArithmetic_data() {
        // The net is base plus allowances minus deductions, less a thirtieth of the base for each
        // absent day, and not below 0. Present, late and half days count as worked; leave counts
        // as neither worked nor absent.
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("allowances");
        QTest::addColumn<double>("deductions");
        QTest::addColumn<QString>("frequency");
        // Present, late, half days, leave and absent days of the month.
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<qint64>("worked");
        QTest::addColumn<qint64>("absent");
        QTest::addColumn<double>("net");
        // 3000 + 500 - 200 is 3300, and two absences at 3000 / 30 = 100 each leave 3100. Worked
        // days are 20 + 2 + 2 = 24: a half day counts as a whole one and costs nothing, and the
        // leave day appears in neither count.
        QTest::newRow("every status")
            << 3000.0 << 500.0 << 200.0 << "monthly" << QList<int>{20, 2, 2, 1, 2} << qint64(24)
            << qint64(2) << 3100.0;
        // Days without a mark are not taken as absences, so an employee with no attendance at all
        // receives the full 3300.
        QTest::newRow("no attendance")
            << 3000.0 << 500.0 << 200.0 << "monthly" << QList<int>{0, 0, 0, 0, 0} << qint64(0)
            << qint64(0) << 3300.0;
        // The frequency does not enter the calculation: the base is taken for the whole month, and
        // one absence takes 100 from it.
        QTest::newRow("weekly paid as a month")
            << 3000.0 << 0.0 << 0.0 << "weekly" << QList<int>{0, 0, 0, 0, 1} << qint64(0)
            << qint64(1) << 2900.0;
        // 31 absences at 100 each make 3100, more than the base of 3000; the result of -100 is
        // stored as 0.
        QTest::newRow("below zero stores 0")
            << 3000.0 << 0.0 << 0.0 << "monthly" << QList<int>{0, 0, 0, 0, 31} << qint64(0)
            << qint64(31) << 0.0;
        // One absence costs 1000 / 30 = 33.333..., and the remaining 966.666... is rounded to
        // 966.67.
        QTest::newRow("a third rounded")
            << 1000.0 << 0.0 << 0.0 << "biweekly" << QList<int>{0, 0, 0, 0, 1} << qint64(0)
            << qint64(1) << 966.67;
        // Deductions alone can also bring the net below zero: 100 - 150 is -50 and is stored as 0.
        QTest::newRow("deductions above pay")
            << 100.0 << 0.0 << 150.0 << "monthly" << QList<int>{1, 0, 0, 0, 0} << qint64(1)
            << qint64(0) << 0.0;
    }
    void payrollArithmetic() {
        QFETCH(double, base);
        QFETCH(double, allowances);
        QFETCH(double, deductions);
        QFETCH(QString, frequency);
        QFETCH(QList<int>, days);
        QFETCH(qint64, worked);
        QFETCH(qint64, absent);
        QFETCH(double, net);
        HrFixture f;
        const QString amal = f.employee("Amal");
        await(f.salaries.create(amal, {.baseSalary = base,
                                       .allowances = allowances,
                                       .deductions = deductions,
                                       .paymentFrequency = frequency}));
        // March has 31 days; the divisor stays 30.
        const std::array<AttendanceStatus, 5> kinds{
            AttendanceStatus::present, AttendanceStatus::late, AttendanceStatus::halfDay,
            AttendanceStatus::leave, AttendanceStatus::absent};
        // The day runs on through all the kinds, so each mark falls on a date of its own. A row of
        // the table may hold at most 31 days, the length of March, and the absent-only row uses
        // them all.
        int day = 1;
        for (int k = 0; k < 5; ++k)
            for (int n = 0; n < days[k]; ++n)
                f.mark(amal, QDate(2025, 3, day++), kinds[k]);
        const QString run = await(f.payrolls.generate(3, 2025));
        const QList<PayrollItem> items = f.items(run);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].daysWorked, worked);
        QCOMPARE(items[0].daysAbsent, absent);
        QCOMPARE(items[0].netSalary, net);
        QCOMPARE(items[0].status, QStringLiteral("pending"));
        const Payroll stored = *await(f.payrolls.getById(run));
        // The month is written with two digits, so March gives 03.
        QCOMPARE(stored.reference, QStringLiteral("PAY-2025-03"));
        QCOMPARE(stored.status, QStringLiteral("draft"));
        // With a single employee the total of the run equals that one net.
        QCOMPARE(stored.totalAmount, net);
    }

    // Each net is stored in the base currency's digits and the run's total
    // adds those nets in the same digits.
    void aRunTotalsInTheBaseCurrencysDigits_data() {
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("total");
        QTest::newRow("two digits") << 2 << 100.0 << 200.0;
        // 100.0006 is stored as 100.001, and twice that is 200.002. Adding the unrounded amounts
        // would give 200.0012, which rounds to 200.001, so this row shows that the stored nets are
        // what is added.
        QTest::newRow("three digits") << 3 << 100.001 << 200.002;
    }
    void aRunTotalsInTheBaseCurrencysDigits() {
        QFETCH(int, places);
        QFETCH(double, net);
        QFETCH(double, total);
        HrFixture f;
        // Set before the salaries are created, because amounts are rounded to these digits as soon
        // as they are stored.
        setBaseCurrencyDigits(f.db, places);
        await(f.salaries.create(f.employee("Amal"), {.baseSalary = 100.0006}));
        await(f.salaries.create(f.employee("Badr"), {.baseSalary = 100.0006}));
        const QString run = await(f.payrolls.generate(12, 2025));
        for (const PayrollItem& item : f.items(run))
            QCOMPARE(item.netSalary, net);
        QCOMPARE(await(f.payrolls.getById(run))->totalAmount, total);
    }

    void aRunTotalsItsStoredNetsAndSkipsInactive() {
        HrFixture f;
        const QString amal = f.employee("Amal");
        const QString badr = f.employee("Badr");
        const QString carl = f.employee("Carl");
        await(f.salaries.create(amal, {.baseSalary = 1000}));
        // 100 - 200 gives a net of -100, stored as 0. Adding it as it was before the cut would
        // make the total 900 instead of 1000.
        await(f.salaries.create(badr, {.baseSalary = 100, .deductions = 200}));
        const QString inactive = await(f.salaries.create(carl, {.baseSalary = 5000}));
        await(f.db.run([inactive](Session& s) {
            s.customStatement(
                QStringLiteral("UPDATE employee_salaries SET active = 0 WHERE id = '") + inactive +
                QStringLiteral("'"));
        }));
        const QString run = await(f.payrolls.generate(12, 2025));
        QCOMPARE(f.items(run).size(), 2);
        // The items store 1000 and 0; the total is their sum.
        QCOMPARE(await(f.payrolls.getById(run))->totalAmount, 1000.0);
        // An inactive salary gets no item at all, not one of 0, so getItem returns nothing for
        // Carl.
        QVERIFY(!await(f.payrolls.getItem(run, carl)).has_value());
        QCOMPARE(await(f.payrolls.getItem(run, badr))->netSalary, 0.0);
        // The change for the run is queued last, after those of the salaries. It carries the
        // reference and the period only; neither items nor amounts are sent with it.
        const SyncQueueData create = f.queued().last();
        QCOMPARE(create.entityType, QStringLiteral("payroll"));
        QCOMPARE(create.endpoint, QStringLiteral("/hr/payroll/generate"));
        const JsonObject payload = payloadOf(create);
        QCOMPARE(keysOf(payload), (QStringList{"local_id", "reference", "month", "year"}));
        QCOMPARE(payload["reference"].toString(), QStringLiteral("PAY-2025-12"));
    }

    void generationRefusalsWriteNothing() {
        HrFixture f;
        try {
            // No salary exists yet, so there is nobody to pay and the run is refused before
            // anything is written.
            await(f.payrolls.generate(1, 2026));
            QFAIL("generated without salaries");
        } catch (const PayrollValidationException& refusal) {
            QCOMPARE(refusal.message(), PayrollValidationException::noActiveSalaries);
        }
        await(f.salaries.create(f.employee("Amal"), {.baseSalary = 1000}));
        const QString run = await(f.payrolls.generate(1, 2026));
        // The first run is approved so that the refusal below also covers a period whose run is no
        // longer a draft.
        await(f.payrolls.approve(run));
        const qint64 queued = f.queued().size();
        try {
            await(f.payrolls.generate(1, 2026));
            QFAIL("a second run of the period was made");
        } catch (const PayrollValidationException& refusal) {
            QCOMPARE(refusal.textForm(),
                     QStringLiteral("PayrollValidationException: Payroll already exists for this "
                                    "period"));
        }
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, await(f.payrolls.generate(13, 2026)));
        // Checked after all three refusals: one run with one item is left, and the queue is as
        // long as it was after the approval.
        QCOMPARE(f.rowCount(Payroll::table()), 1);
        QCOMPARE(f.rowCount(PayrollItem::table()), 1);
        QCOMPARE(f.queued().size(), queued);
    }

    // The runs are made out of order, and the periods cross a year. Sorting by month alone would
    // put December 2025 before January 2026, so the year has to be compared first.
    void runsListNewestPeriodFirst() {
        HrFixture f;
        await(f.salaries.create(f.employee("Amal"), {.baseSalary = 1000}));
        await(f.payrolls.generate(12, 2025));
        await(f.payrolls.generate(1, 2026));
        await(f.payrolls.generate(3, 2025));
        const auto watch = f.payrolls.watchAll();
        QVERIFY(waitUntil([&] { return watch->value().has_value(); }));
        QStringList references;
        for (const Payroll& run : *watch->value())
            references << run.reference;
        QCOMPARE(references, (QStringList{"PAY-2026-01", "PAY-2025-12", "PAY-2025-03"}));
    }

    void approvalAndPaymentsFollowTheStatuses() {
        HrFixture f;
        // The names are bound by position, in the order RunOfTwo declares its members.
        const auto [amal, badr, run] = f.runOfTwo();
        await(f.payrolls.approve(run));
        QCOMPARE(await(f.payrolls.getById(run))->status, QStringLiteral("approved"));
        try {
            await(f.payrolls.approve(run));
            QFAIL("approved twice");
        } catch (const PayrollValidationException& refusal) {
            QCOMPARE(refusal.message(), PayrollValidationException::onlyDraftApproved);
        }
        try {
            // For approve, an unknown run is a validation refusal with its own message, while
            // markItemPaid further down throws NotFoundError for an unknown item. Callers have to
            // catch each accordingly.
            await(f.payrolls.approve(QStringLiteral("missing")));
            QFAIL("approved a missing run");
        } catch (const PayrollValidationException& refusal) {
            QCOMPARE(refusal.message(), PayrollValidationException::notFound);
        }
        const SyncQueueData approval = f.queued().last();
        QCOMPARE(approval.endpoint, QStringLiteral("/hr/payroll/list/") + run + "/approve");
        QCOMPARE(payloadOf(approval)["status"].toString(), QStringLiteral("approved"));

        // Paying one item leaves the run approved; the last one pays it.
        const PayrollItem first = *await(f.payrolls.getItem(run, amal));
        await(f.payrolls.markItemPaid(first.id));
        QCOMPARE(await(f.payrolls.getById(run))->status, QStringLiteral("approved"));
        const SyncQueueData payment = f.queued().last();
        QCOMPARE(payment.entityType, QStringLiteral("payroll_item"));
        QCOMPARE(payment.endpoint, QStringLiteral("/hr/payroll/pay/") + first.id);
        // Badr's item is the last one pending, so paying it also moves the run from approved to
        // paid.
        await(f.payrolls.markItemPaid(await(f.payrolls.getItem(run, badr))->id));
        QCOMPARE(await(f.payrolls.getById(run))->status, QStringLiteral("paid"));
        QVERIFY_THROWS_EXCEPTION(NotFoundError, await(f.payrolls.markItemPaid("missing")));

        // Paying all: every item and the run, one change for the run alone.
        const QString june = await(f.payrolls.generate(6, 2026));
        await(f.payrolls.approve(june));
        const qint64 before = f.queued().size();
        await(f.payrolls.markAllPaid(june));
        for (const PayrollItem& item : f.items(june))
            QCOMPARE(item.status, QStringLiteral("paid"));
        QCOMPARE(await(f.payrolls.getById(june))->status, QStringLiteral("paid"));
        QCOMPARE(f.queued().size(), before + 1);
        QCOMPARE(f.queued().last().endpoint, QStringLiteral("/hr/payroll/pay/") + june + "/all");
    }

    // Only a pending item of an approved run is paid: a draft run, a run the
    // server cancelled, one of an unknown status or a paid item is refused,
    // and nothing is written or queued.
    void paymentsTakeOnlyPendingItemsOfApprovedRuns_data() {
        QTest::addColumn<QString>("runStatus");
        QTest::addColumn<QString>("itemStatus");
        QTest::addColumn<bool>("pays");
        QTest::newRow("approved, pending") << "approved"
                                           << "pending" << true;
        QTest::newRow("draft") << "draft"
                               << "pending" << false;
        QTest::newRow("pulled cancelled") << "cancelled"
                                          << "pending" << false;
        // The status is compared letter by letter: Approved with a capital is an unknown status
        // and is refused.
        QTest::newRow("another letter case") << "Approved"
                                             << "pending" << false;
        QTest::newRow("paid run") << "paid"
                                  << "pending" << false;
        QTest::newRow("item paid already") << "approved"
                                           << "paid" << false;
        QTest::newRow("item of an unknown status") << "approved"
                                                   << "on_hold" << false;
    }
    void paymentsTakeOnlyPendingItemsOfApprovedRuns() {
        QFETCH(QString, runStatus);
        QFETCH(QString, itemStatus);
        QFETCH(bool, pays);
        HrFixture f;
        const auto [amal, badr, run] = f.runOfTwo();
        const QString item = await(f.payrolls.getItem(run, amal))->id;
        // Both statuses are written straight into the tables, as a pull would leave them, because
        // the repository's own calls could not produce most of these combinations.
        await(f.db.run([&](Session& s) {
            PayrollsCompanion pulled;
            pulled.status = runStatus;
            s.update(Payroll::table(), pulled, QStringLiteral("id = ?"), {run});
            PayrollItemsCompanion pulledItem;
            pulledItem.status = itemStatus;
            s.update(PayrollItem::table(), pulledItem, QStringLiteral("id = ?"), {item});
        }));
        const qint64 queued = f.queued().size();
        // True only for a refusal with the message about approved runs; another message gives
        // false, and an exception of another type leaves the lambda and fails the test. The error
        // surfaces when the task is awaited, so the await has to stand inside the try, and the
        // task is moved in because it can be awaited only once.
        const auto refused = [&](QCoro::Task<void> payment) {
            try {
                await(std::move(payment));
                return false;
            } catch (const PayrollValidationException& refusal) {
                return refusal.message() == PayrollValidationException::onlyApprovedPaid;
            }
        };
        QCOMPARE(!refused(f.payrolls.markItemPaid(item)), pays);
        QCOMPARE(f.queued().size(), queued + (pays ? 1 : 0));
        QCOMPARE(f.items(run).first().status, pays ? QStringLiteral("paid") : itemStatus);
        // The run keeps its status even when the payment goes through, since Badr's item is still
        // pending.
        QCOMPARE(await(f.payrolls.getById(run))->status, runStatus);
        if (pays) {
            // Paid once, the item is not paid again.
            QVERIFY(refused(f.payrolls.markItemPaid(item)));
            QCOMPARE(f.queued().size(), queued + 1);
        } else if (runStatus != QLatin1String("approved")) {
            // Only rows whose run is not approved come here. With an approved run, paying all
            // would be allowed and would pay Badr's pending item, even where Amal's own item is
            // refused.
            QVERIFY(refused(f.payrolls.markAllPaid(run)));
            QCOMPARE(f.queued().size(), queued);
            QCOMPARE(await(f.payrolls.getById(run))->status, runStatus);
            QCOMPARE(f.items(run).first().status, itemStatus);
            QCOMPARE(f.items(run).last().status, QStringLiteral("pending"));
        }
    }

    // Paying a whole run pays its pending items and leaves an item of a
    // status the application does not know as it is.
    void payingAllTakesOnlyThePendingItems() {
        HrFixture f;
        const auto [amal, badr, run] = f.runOfTwo();
        await(f.payrolls.approve(run));
        const QString held = await(f.payrolls.getItem(run, badr))->id;
        await(f.db.run([&](Session& s) {
            // Badr's item gets a status the application does not know, while the run itself stays
            // approved so that paying all is allowed.
            PayrollItemsCompanion pulled;
            pulled.status = QStringLiteral("on_hold");
            s.update(PayrollItem::table(), pulled, QStringLiteral("id = ?"), {held});
        }));
        await(f.payrolls.markAllPaid(run));
        QCOMPARE(await(f.payrolls.getItem(run, amal))->status, QStringLiteral("paid"));
        QCOMPARE(await(f.payrolls.getItem(run, badr))->status, QStringLiteral("on_hold"));
    }

    // The approval and a payment wait for their records' server ids, then
    // reach the server under them and are confirmed.
    void approvalAndPaymentReachTheServerAfterTheCreate() {
        // Uses the sync context instead of HrFixture, because this test needs an engine and a fake
        // server over the same database as the repositories.
        SyncTestContext ctx;
        ctx.signIn();
        Clock clock([] { return now; });
        SalaryRepository salaries(*ctx.db, clock);
        PayrollRepository payrolls(*ctx.db, clock);
        const QString amal = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto contact = ContactsCompanion::insert(amal, "Amal");
        contact.isEmployee = true;
        // The employee already has a server id, so the salary and the run do not have to wait for
        // a contact to be sent first.
        contact.serverId = QStringLiteral("5");
        await(ctx.db->insert(ctx.db->contacts(), contact));
        await(salaries.create(amal, {.baseSalary = 1000}));
        const QString run = await(payrolls.generate(4, 2026));
        await(payrolls.approve(run));
        const QString item = await(payrolls.getItem(run, amal))->id;
        await(payrolls.markItemPaid(item));

        // Two pushes, because the approval depends on the server id that the run receives when its
        // creation is confirmed. Whatever had to wait in the first can go out in the second.
        await(ctx.engine().pushPending());
        await(ctx.engine().pushPending());
        const std::optional<QString> runServerId = await(payrolls.getById(run))->serverId;
        QVERIFY(runServerId.has_value());
        // The creation (through the batch route) comes before the approval,
        // which names the run by the server id it was given.
        QStringList paths;
        // Holds the place in paths of the first change applied for the run, and -1 until one is
        // found. The size is read before the path is added, so it is the index that path is about
        // to get.
        qsizetype created = -1;
        for (const FakeSyncServer::Applied& applied : ctx.sync.applied()) {
            if (applied.localId == run && created < 0)
                created = paths.size();
            paths << applied.path.mid(applied.path.indexOf("/hr/"));
        }
        const QString approval = "/hr/payroll/list/" + *runServerId + "/approve";
        QVERIFY2(created >= 0, qPrintable(paths.join(", ")));
        // indexOf gives -1 for a path that is not there, and created is at least 0 here, so this
        // one check proves both that the approval arrived and that it came after the creation.
        QVERIFY2(paths.indexOf(approval) > created, qPrintable(paths.join(", ")));
        // The item has no server id until a pull brings one: its payment waits.
        QVERIFY(std::none_of(paths.begin(), paths.end(),
                             [](const QString& p) { return p.startsWith("/hr/payroll/pay/"); }));
        // The payment has to be still pending with a retry count of 0: waiting for a server id is
        // not counted as a failed attempt, so it does not use up retries.
        const auto pending = await(ctx.queue->getAll());
        QVERIFY(std::any_of(pending.begin(), pending.end(), [&](const SyncQueueData& row) {
            return row.entityId == item && row.status == SyncQueueDao::statusPending &&
                   row.retryCount == 0;
        }));
        // Takes the place of the pull that would bring the item's server id. No other field is
        // touched, and the queued payment itself stays as it is.
        await(ctx.db->run([item](Session& s) {
            PayrollItemsCompanion pulled;
            pulled.serverId = QStringLiteral("700");
            s.update(PayrollItem::table(), pulled, QStringLiteral("id = ?"), {item});
        }));
        await(ctx.engine().pushPending());
        const FakeSyncServer::Applied paid = ctx.sync.applied().last();
        // The payment was queued under the item's local id; both the path and the body now carry
        // 700, and in the body it is a number.
        QCOMPARE(paid.path, QStringLiteral("/hr/payroll/pay/700"));
        QCOMPARE(paid.body["id"], JsonValue(qint64(700)));
        // Nothing may be left waiting at the end: the salary, the run, the approval and the
        // payment are all confirmed. On failure the message names the endpoint that was not.
        for (const SyncQueueData& row : await(ctx.queue->getAll()))
            QVERIFY2(row.status == SyncQueueDao::statusCompleted, qPrintable(row.endpoint));
    }
};

// Supplies the main function that runs the tests. The class is declared in this source file and
// not in a header, so the moc output included last has to come after it.
LUMORA_TEST_GUILESS_MAIN(TestHrRepositories)
#include "tst_hr_repositories.moc"
