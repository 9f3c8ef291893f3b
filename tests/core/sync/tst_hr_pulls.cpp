/*
 * Pulls salaries, attendance and payrolls from scripted server answers and checks what ends up in
 * the database, in the stored pull times and in the log. Each test builds its own fixture, so no
 * rows or times pass from one test to the next. The answer is set first, then the pull is awaited,
 * and the tables are read back in insertion order, which is why rows are checked by position. A
 * salary or payroll item whose employee is unknown is skipped and holds back the pull time.
 */
#include "support/await.h"
#include "support/log_capture.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QTest>

namespace {

JsonArray parseArray(const QByteArray& json) {
    return parseJson(json).toArray();
}

// Rows come back by rowid, so a row updated in place keeps its position and newly pulled rows
// follow the ones a test inserted. The lambda holds the table by reference, which works because
// awaitTask delivers the result before this call returns.
template <class T> QList<typename T::Row> rowsOf(AppDatabase& db, const T& table) {
    return awaitTask(db.run(
        [&table](Session& s) { return s.select(table, {.orderBy = QStringLiteral("rowid")}); }));
}

// Employees with the server ids 7 and 8 (local ids e7 and e8).
void insertEmployees(AppDatabase& db) {
    awaitTask(db.run([](Session& s) {
        for (const char* id : {"7", "8"}) {
            auto c = ContactsCompanion::insert(QStringLiteral("e") + id, id);
            c.serverId = QString(id);
            c.isEmployee = true;
            s.insert(Contact::table(), c);
        }
    }));
}

// Does not set isEmployee, unlike insertEmployees. A salary for this contact is stored all the
// same, so the pull finds its employee by server id and not by that flag.
void insertEmployee(AppDatabase& db, const QString& serverId) {
    awaitTask(db.run([serverId](Session& s) {
        auto c = ContactsCompanion::insert(QStringLiteral("e") + serverId, serverId);
        c.serverId = serverId;
        s.insert(Contact::table(), c);
    }));
}

// Used where a pull fills in the present time itself: that moment cannot be known exactly, so less
// than 60 seconds before or after now is accepted.
bool isRecent(const QDateTime& time) {
    return qAbs(time.secsTo(QDateTime::currentDateTime())) < 60;
}

} // namespace

class TestHrPulls : public QObject {
    Q_OBJECT
private slots:
    void salaries();
    void salaryTimeWaitsForUnknownEmployees();
    void attendance();
    void payrolls();
    void payrollTimeWaitsForUnknownEmployees();
    void payrollUpdateKeepsAStoredPeriod();
    // By its _data ending Qt Test takes this slot as the source of rows for
    // clientErrorsAndOddBodies, which then runs once per row.
    void clientErrorsAndOddBodies_data();
    void clientErrorsAndOddBodies();
};

void TestHrPulls::salaries() {
    SyncTestFixture f;
    insertEmployees(f.db);
    awaitTask(f.db.run([](Session& s) {
        auto c = EmployeeSalariesCompanion::insert("s5", "e8", 900.0);
        c.serverId = QString("5");
        s.insert(EmployeeSalary::table(), c);
    }));
    f.preferences.setText("sync_ts_salaries", "t-1");
    f.serve("/hr/salary/list", listAnswer("salaries", parseArray(R"([
        {"id": 1, "admin_id": 7, "base_salary": 1500, "allowances": "200", "status": "inactive",
         "payment_frequency": "weekly"},
        {"id": 2, "admin_id": "8", "basic_salary": 1000, "base_salary": 5, "status": "paused"},
        {"id": 5, "basic_salary": "abc", "deductions": 50}])")));

    LogCapture log;
    awaitTask(f.service->syncSalaries());

    const auto query = f.requestsTo("/hr/salary/list").front().query;
    QCOMPARE(query.queryItemValue("limit"), QString("500"));
    // The first page is requested with offset 1, not 0.
    QCOMPARE(query.queryItemValue("offset"), QString("1"));
    QCOMPARE(query.queryItemValue("updated_since"), QString("t-1"));
    const auto salaries = rowsOf(f.db, f.db.employeeSalaries());
    QCOMPARE(salaries.size(), 3);
    // An existing salary without "admin_id" keeps its employee, and keeps its
    // amount when the one sent cannot be read.
    QCOMPARE(salaries[0].contactId, QString("e8"));
    QCOMPARE(salaries[0].baseSalary, 900.0);
    QCOMPARE(salaries[0].deductions, 50.0);
    QVERIFY(salaries[0].active && salaries[0].synced);
    QCOMPARE(salaries[1].serverId, QString("1"));
    QCOMPARE(salaries[1].contactId, QString("e7"));
    QCOMPARE(salaries[1].baseSalary, 1500.0);
    QCOMPARE(salaries[1].allowances, 200.0);
    QCOMPARE(salaries[1].paymentFrequency, QString("weekly"));
    QVERIFY(!salaries[1].active);
    QVERIFY(isRecent(salaries[1].updatedAt));
    // basic_salary wins over base_salary when both are sent: salary 2 gets 1000, not 5. Salary 1
    // has base_salary alone and gets 1500.
    QCOMPARE(salaries[2].baseSalary, 1000.0);
    QCOMPARE(salaries[2].paymentFrequency, QString("monthly"));
    // Of the statuses tried here only "inactive" switches a salary off; "paused", and the missing
    // status of salary 5, read as active.
    QVERIFY(salaries[2].active);
    QVERIFY(f.preferences.text("sync_ts_salaries") != QString("t-1"));
    QVERIFY(log.text().contains("DataSync: synced 3 salaries (delta=true)"));
}

// A salary for an employee the database does not know is skipped, and the pull time is then not
// stored. With a stored time the next request would ask only for later changes, and salary 2 would
// not be sent again.
void TestHrPulls::salaryTimeWaitsForUnknownEmployees() {
    SyncTestFixture f;
    insertEmployee(f.db, "7");
    f.serve("/hr/salary/list", listAnswer("salaries", parseArray(R"([
        {"id": 1, "admin_id": 7, "basic_salary": 100},
        {"id": 2, "admin_id": 9, "basic_salary": 200}])")));

    awaitTask(f.service->syncSalaries());
    QCOMPARE(rowsOf(f.db, f.db.employeeSalaries()).size(), 1);
    QVERIFY(!f.preferences.text("sync_ts_salaries"));

    // The employee arrives with the contacts; the next salary pull asks for
    // the same changes again and stores the salary it skipped.
    f.serve("/contacts", listAnswer("contacts", parseArray(R"([
        {"id": 7, "name": "Amal", "type": "employee"},
        {"id": 9, "name": "Badr", "type": "employee"}])")));
    awaitTask(f.service->syncContacts());
    awaitTask(f.service->syncSalaries());

    // Index 1 is the request of the second pull; without a stored time it asks for the whole list,
    // so salary 1 comes a second time too and must be matched with its row.
    QVERIFY(!f.requestsTo("/hr/salary/list")[1].query.hasQueryItem("updated_since"));
    const auto salaries = rowsOf(f.db, f.db.employeeSalaries());
    QCOMPARE(salaries.size(), 2);
    QCOMPARE(salaries[1].baseSalary, 200.0);
    // Contacts made by a pull have local ids the test cannot predict, unlike the e7 it inserted,
    // so the expected id is looked up in the service's map.
    QCOMPARE(salaries[1].contactId, f.service->maps().contactIdMap.value("9"));
    QVERIFY(f.preferences.text("sync_ts_salaries"));
}

// Two pulls of the same answer against one stored record. Records are matched by server id, so the
// second pull must leave the four rows of the first.
void TestHrPulls::attendance() {
    SyncTestFixture f;
    insertEmployees(f.db);
    const QDateTime stored(QDate(2024, 1, 10), QTime(8, 0));
    awaitTask(f.db.run([&stored](Session& s) {
        auto c = AttendancesCompanion::insert("a3", "e8", stored, "late");
        c.serverId = QString("3");
        s.insert(Attendance::table(), c);
    }));
    f.serve("/hr/attendance/list", listAnswer("attendance", parseArray(R"([
        {"id": 1, "admin_id": 7, "date": "2024-04-02", "status": "absent", "check_in": "08:00",
         "hours_worked": "7.5", "notes": "sick"},
        {"id": 2, "admin_id": 7},
        {"id": 4, "admin_id": 99},
        {"id": 3, "date": "garbage", "check_out": "17:00"},
        {"id": 6, "admin_id": 8, "date": ""}])")));

    LogCapture log;
    awaitTask(f.service->syncAttendance());
    awaitTask(f.service->syncAttendance());

    // Attendance never sends a pull time and stores none.
    for (const RecordedRequest& request : f.requestsTo("/hr/attendance/list")) {
        QCOMPARE(request.query.queryItemValue("limit"), QString("500"));
        QVERIFY(!request.query.hasQueryItem("updated_since"));
    }
    const auto rows = rowsOf(f.db, f.db.attendances());
    QCOMPARE(rows.size(), 4);
    // The stored record keeps its employee and, without a usable date, its date.
    QCOMPARE(rows[0].contactId, QString("e8"));
    QCOMPARE(rows[0].date, stored);
    // No status was sent for record 3, and present replaces the stored late: unlike employee and
    // date, a status that is not sent is not kept.
    QCOMPARE(rows[0].status, QString("present"));
    QCOMPARE(rows[0].checkOut, QString("17:00"));
    QVERIFY(!rows[0].checkIn);
    QCOMPARE(rows[1].serverId, QString("1"));
    QCOMPARE(rows[1].contactId, QString("e7"));
    QCOMPARE(rows[1].date, QDateTime(QDate(2024, 4, 2), QTime(0, 0)));
    QCOMPARE(rows[1].status, QString("absent"));
    QCOMPARE(rows[1].checkIn, QString("08:00"));
    QCOMPARE(rows[1].hoursWorked, 7.5);
    QCOMPARE(rows[1].notes, QString("sick"));
    QVERIFY(isRecent(rows[2].date));
    QCOMPARE(rows[2].status, QString("present"));
    QCOMPARE(rows[2].hoursWorked, 0.0);
    QCOMPARE(rows[3].serverId, QString("6"));
    QVERIFY(isRecent(rows[3].date));
    // The log counts the 5 records received and not the 4 rows kept, so record 4 with its unknown
    // employee is included.
    QVERIFY(log.text().contains("DataSync: synced 5 attendance records"));
}

void TestHrPulls::payrolls() {
    SyncTestFixture f;
    insertEmployees(f.db);
    // A payroll made on the device and already known to the server.
    awaitTask(f.db.run([](Session& s) {
        auto p = PayrollsCompanion::insert("p20", "PAY-2024-03", 3, 2024);
        p.serverId = QString("20");
        s.insert(Payroll::table(), p);
        // Neither item has a server id, so the pull can only match them by their payroll and
        // employee.
        s.insert(PayrollItem::table(),
                 PayrollItemsCompanion::insert("pi7", "p20", "e7", 900.0, 900.0));
        s.insert(PayrollItem::table(),
                 PayrollItemsCompanion::insert("pi8", "p20", "e8", 800.0, 800.0));
    }));
    // Payroll 20 sends a total_amount that is no number, and total is used instead. In payroll 21
    // item 211 names the unknown admin_id 99 and is matched by contact_id 8, and the string "x" is
    // passed over. In payroll 22 items is an object and not a list; payroll_items is then not read
    // in its place, so item 221 is not stored.
    f.serve("/hr/payroll/list", listAnswer("payrolls", parseArray(R"([
        {"id": 20, "reference": "PAY-2024-03", "month": "3", "year": 2024, "status": "approved",
         "total_amount": "abc", "total": "3000", "items": [
            {"id": 201, "admin_id": 7, "basic_salary": 1000, "allowances": 100,
             "net_salary": 1100, "days_worked": 22.0, "days_absent": "1"}]},
        {"id": 21, "payroll_items": [
            {"id": 211, "admin_id": 99, "contact_id": 8, "base_salary": 500, "status": "paid"},
            {"id": 212, "contact_id": 7},
            "x"]},
        {"id": 22, "reference_number": "R-22", "month": 12, "total_amount": 10,
         "items": {"a": 1}, "payroll_items": [{"id": 221, "admin_id": 7}]}])")));

    LogCapture log;
    awaitTask(f.service->syncPayroll());
    const auto firstTime = f.preferences.text("sync_ts_payroll");
    // Also guards the *firstTime below: a failed QVERIFY leaves the test before the empty value is
    // read.
    QVERIFY(firstTime);
    awaitTask(f.service->syncPayroll());

    QCOMPARE(f.requestsTo("/hr/payroll/list").last().query.queryItemValue("updated_since"),
             *firstTime);
    QVERIFY(log.text().contains("DataSync: synced 3 payrolls (delta=false)"));
    QVERIFY(log.text().contains("DataSync: synced 3 payrolls (delta=true)"));

    const auto payrolls = rowsOf(f.db, f.db.payrolls());
    QCOMPARE(payrolls.size(), 3);
    QCOMPARE(payrolls[0].id, QString("p20"));
    QCOMPARE(payrolls[0].status, QString("approved"));
    QCOMPARE(payrolls[0].totalAmount, 3000.0);
    QVERIFY(payrolls[0].synced);
    // Payroll 21 sends nothing but its id and items: the reference falls back to the server id,
    // the month to January, the year to the current one, the status to draft and the amount to 0.
    QCOMPARE(payrolls[1].reference, QString("21"));
    QCOMPARE(payrolls[1].month, 1);
    QCOMPARE(payrolls[1].year, QDate::currentDate().year());
    QCOMPARE(payrolls[1].status, QString("draft"));
    QCOMPARE(payrolls[1].totalAmount, 0.0);
    QCOMPARE(payrolls[2].reference, QString("R-22"));
    QCOMPARE(payrolls[2].month, 12);
    QCOMPARE(payrolls[2].totalAmount, 10.0);

    // Items are matched by payroll and employee, updated in place, never removed.
    const auto items = rowsOf(f.db, f.db.payrollItems());
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0].id, QString("pi7"));
    QCOMPARE(items[0].serverId, QString("201"));
    QCOMPARE(items[0].baseSalary, 1000.0);
    QCOMPARE(items[0].allowances, 100.0);
    QCOMPARE(items[0].netSalary, 1100.0);
    QCOMPARE(items[0].daysWorked, 22);
    QCOMPARE(items[0].daysAbsent, 1);
    QCOMPARE(items[0].status, QString("pending"));
    QVERIFY(items[0].synced);
    QCOMPARE(items[1].id, QString("pi8"));
    QCOMPARE(items[1].baseSalary, 800.0);
    QVERIFY(!items[1].serverId);
    QCOMPARE(items[2].payrollId, payrolls[1].id);
    QCOMPARE(items[2].contactId, QString("e8"));
    QCOMPARE(items[2].serverId, QString("211"));
    QCOMPARE(items[2].baseSalary, 500.0);
    QCOMPARE(items[2].status, QString("paid"));
    QCOMPARE(items[3].contactId, QString("e7"));
    QCOMPARE(items[3].serverId, QString("212"));
}

// One unknown employee among the items is enough to hold back the pull time. The payroll and the
// item of employee 7 are stored at once; only item 302 is left for a later pull.
void TestHrPulls::payrollTimeWaitsForUnknownEmployees() {
    SyncTestFixture f;
    insertEmployee(f.db, "7");
    f.serve("/hr/payroll/list", listAnswer("payrolls", parseArray(R"([
        {"id": 30, "items": [{"id": 301, "admin_id": 7}, {"id": 302, "admin_id": 9}]}])")));
    awaitTask(f.service->syncPayroll());
    QCOMPARE(rowsOf(f.db, f.db.payrolls()).size(), 1);
    QCOMPARE(rowsOf(f.db, f.db.payrollItems()).size(), 1);
    QVERIFY(!f.preferences.text("sync_ts_payroll"));
}

// An update without a month or a year keeps the stored period.
void TestHrPulls::payrollUpdateKeepsAStoredPeriod() {
    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        // The stored period is 11/2023 and the answer sends only a year. Month and year fall back
        // separately, giving 11/2024; a new payroll without a month would get 1, as in payrolls().
        auto p = PayrollsCompanion::insert("p40", "PAY-40", 11, 2023);
        p.serverId = QString("40");
        s.insert(Payroll::table(), p);
    }));
    f.serve("/hr/payroll/list", listAnswer("payrolls", parseArray(R"([
        {"id": 40, "year": 2024, "status": "approved", "items": []}])")));
    awaitTask(f.service->syncPayroll());
    const auto payrolls = rowsOf(f.db, f.db.payrolls());
    QCOMPARE(payrolls.size(), 1);
    QCOMPARE(payrolls[0].month, 11);
    QCOMPARE(payrolls[0].year, 2024);
    QCOMPARE(payrolls[0].status, QString("approved"));
}

// storedTime names the pull whose time must be in store afterwards, by the ending of its sync_ts_
// key; log is a text the captured log must contain.
void TestHrPulls::clientErrorsAndOddBodies_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<QString>("storedTime");
    QTest::addColumn<QString>("log");

    const FakeResponse failed = FakeResponse::json(500, JsonObject{});
    const FakeResponse notAnObject = FakeResponse::json(200, JsonArray{JsonObject{{"id", 1}}});
    const FakeResponse noList = FakeResponse::json(200, JsonObject{{"salary", JsonArray{}}});
    QTest::newRow("salary, server error") << "/hr/salary/list" << failed << ""
                                          << "DataSync: salary sync failed: ";
    QTest::newRow("salary, lost connection") << "/hr/salary/list" << FakeResponse::closed() << ""
                                             << "DataSync: salary sync failed: ";
    QTest::newRow("salary, body is no object") << "/hr/salary/list" << notAnObject << ""
                                               << "";
    // An object without the expected list counts as a finished pull of zero records, so the time
    // is stored, unlike after an error.
    QTest::newRow("salary, no list") << "/hr/salary/list" << noList << "salaries"
                                     << "DataSync: synced 0 salaries (delta=false)";
    QTest::newRow("attendance, server error") << "/hr/attendance/list" << failed << ""
                                              << "DataSync: attendance sync failed: ";
    QTest::newRow("attendance, no list") << "/hr/attendance/list" << noList << ""
                                         << "DataSync: synced 0 attendance records";
    QTest::newRow("payroll, server error") << "/hr/payroll/list" << failed << ""
                                           << "DataSync: payroll sync failed: ";
    QTest::newRow("payroll, body is no object") << "/hr/payroll/list" << notAnObject << ""
                                                << "";
    QTest::newRow("payroll, no list") << "/hr/payroll/list" << noList << "payroll"
                                      << "DataSync: synced 0 payrolls (delta=false)";
}

void TestHrPulls::clientErrorsAndOddBodies() {
    QFETCH(QString, path);
    QFETCH(FakeResponse, answer);
    QFETCH(QString, storedTime);
    QFETCH(QString, log);
    SyncTestFixture f;
    insertEmployee(f.db, "1");
    f.serve(path, answer);

    LogCapture capture;
    // Guarded: a client error is logged, and the pull completes.
    if (path.contains("salary"))
        awaitTask(f.service->syncSalaries());
    else if (path.contains("attendance"))
        awaitTask(f.service->syncAttendance());
    else
        awaitTask(f.service->syncPayroll());

    QVERIFY2(capture.text().contains(log), qPrintable(capture.text()));
    // Both keys are checked for every row, so a pull that stores its own time must not store the
    // other's.
    for (const char* key : {"salaries", "payroll"})
        QCOMPARE(f.preferences.text(QStringLiteral("sync_ts_") + key).has_value(),
                 storedTime == key);
    QCOMPARE(rowsOf(f.db, f.db.employeeSalaries()).size(), 0);
    QCOMPARE(rowsOf(f.db, f.db.attendances()).size(), 0);
    QCOMPARE(rowsOf(f.db, f.db.payrolls()).size(), 0);
}

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it.
LUMORA_TEST_GUILESS_MAIN(TestHrPulls)
#include "tst_hr_pulls.moc"
