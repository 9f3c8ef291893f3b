// Payroll over 1,000 employees (LUMORA_BENCH_EMPLOYEES) with a month of
// attendance each (22 working days): generating the month's run (the run, an
// item per active salary from the employee's counts of the month, the total
// and the queued creation, in one transaction) and reading the attendance
// screen's day list (every employee by name with the day's row), each
// against raw prepared SQLite statements doing the same work in the same run
// on the same file. Times are wall-clock (the repositories work on the
// database worker). Goal: at most 2x raw.

#include "bench_main.h"
#include "core/utils/clock.h"
#include "core/utils/time_zone.h"
#include "features/hr/data/attendance_repository.h"
#include "features/hr/data/payroll_repository.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>

namespace {

// Read at start-up, so it can't be constexpr. qEnvironmentVariableIntValue returns 0 for an unset
// or non-numeric variable, so those cases, like zero and negative values, give 1,000.
const int kEmployees = qEnvironmentVariableIntValue("LUMORA_BENCH_EMPLOYEES") > 0
                           ? qEnvironmentVariableIntValue("LUMORA_BENCH_EMPLOYEES")
                           : 1'000;
// The seeding, the generated run and the listed day share this month. March 2026 starts on a
// Sunday and has exactly 22 weekdays, the last being the 31st, so the seeding loop just reaches
// its 22 rows. A month with fewer weekdays would seed fewer.
constexpr int kMonth = 3;
constexpr int kYear = 2026;
// A Tuesday, so the seeding gives each employee a row on it. On a weekend date the list would have
// no attendance to read.
const QDate kListDay(kYear, kMonth, 17);

// Builds the database on the first call and returns the same path afterwards. The benchmarks make
// that first call ahead of their loops, so seeding isn't timed. The static directory lasts until
// the program exits and then removes the file. The seeding connection is a local of the lambda,
// gone before a benchmark opens its own.
const QString& payrollFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("payroll.db");
        AppDatabase db(p);
        const QDateTime now = QDateTime::currentDateTime();
        const char* statuses[] = {"present",  "present", "late",   "present",
                                  "half_day", "present", "absent", "leave"};
        // The lambda captures locals by reference, so the await must hold this function until the
        // transaction has ended.
        await(db.transaction([&](Session& s) {
            for (int i = 0; i < kEmployees; ++i) {
                const QString id = QStringLiteral("employee-%1").arg(i, 5, 10, QChar('0'));
                // Multiplying by 7919 scatters the names against insertion order: with 1,000
                // employees, number 1 is "Employee 919" and number 2 "Employee 838". Sorting by
                // name then has real work to do. The qint64 keeps the product from overflowing an
                // int at large employee counts.
                auto contact = ContactsCompanion::insert(
                    id, QStringLiteral("Employee %1").arg(qint64(i) * 7919 % kEmployees));
                contact.isEmployee = true;
                contact.createdAt = now;
                contact.updatedAt = now;
                s.insert(db.contacts(), contact);
                // Salaries cycle with different periods (17, 5 and 3), so the amounts vary between
                // neighbours. Employee 1 gets 3125.50 base, 100 allowances and 50 deductions.
                auto salary = EmployeeSalariesCompanion::insert(QStringLiteral("salary-%1").arg(i),
                                                                id, 3000 + (i % 17) * 125.5);
                salary.allowances = double(i % 5) * 100;
                salary.deductions = double(i % 3) * 50;
                salary.createdAt = now;
                salary.updatedAt = now;
                s.insert(EmployeeSalary::table(), salary);
                int worked = 0;
                for (int day = 1; day <= 31 && worked < 22; ++day) {
                    const QDate date(kYear, kMonth, day);
                    // Qt numbers Saturday 6 and Sunday 7.
                    if (date.dayOfWeek() >= 6)
                        continue;
                    ++worked;
                    // The status shifts by one with both day and employee. Employee 0 is late on
                    // the 2nd (index 2), absent on the 6th and 30th and on leave on the 23rd and
                    // 31st, which leaves 18 days that count as worked.
                    auto row =
                        AttendancesCompanion::insert(QStringLiteral("att-%1-%2").arg(i).arg(day),
                                                     id, AttendanceRepository::dayStart(date),
                                                     QString::fromLatin1(statuses[(day + i) % 8]));
                    row.createdAt = now;
                    s.insert(Attendance::table(), row);
                }
            }
        }));
        return p;
    }();
    return path;
}

// Removes the runs, items and queued rows a round wrote, outside the timing.
void clearRuns(const QString& path) {
    // Uses a short-lived connection of its own, so both generate benchmarks can call it whatever
    // connection they hold. The queue is emptied whole, not just of payroll rows, and items go
    // before the runs they refer to.
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "BEGIN; DELETE FROM payroll_items; DELETE FROM payrolls; DELETE FROM sync_queue; "
                 "COMMIT;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_Generate_Repository(benchmark::State& state) {
    keepFreedMemory();
    AppDatabase db(payrollFile());
    Clock clock;
    PayrollRepository payrolls(db, clock);
    // A run left in the shared file by an earlier benchmark would otherwise be there when the
    // first round starts.
    clearRuns(payrollFile());
    for (auto _ : state) {
        const QString id = await(payrolls.generate(kMonth, kYear));
        state.PauseTiming();
        // Counted with the clock stopped, and by the returned id, so the check covers this round's
        // run alone.
        if (await(db.run([id](Session& s) {
                return s.count(PayrollItem::table(), "payroll_id = ?", {id});
            })) != kEmployees)
            state.SkipWithError("wrong item count");
        // Each round generates the same month, so the run has to go before the next one starts.
        clearRuns(payrollFile());
        state.ResumeTiming();
    }
    state.counters["items"] = double(kEmployees);
}

QString payrollRawText(sqlite3_stmt* st, int i) {
    // Copies the text, because SQLite's pointer is valid only until the statement is next stepped
    // or reset. A NULL column comes back as an empty string.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                             sqlite3_column_bytes(st, i));
}

void BM_Generate_RawSqlite(benchmark::State& state) {
    keepFreedMemory();
    sqlite3* db = nullptr;
    sqlite3_open(payrollFile().toUtf8().constData(), &db);
    useApplicationJournal(db);
    clearRuns(payrollFile());
    // Statements are prepared once, ahead of the loop, so the rounds pay for binding, stepping and
    // resetting but not for parsing SQL.
    const auto prepare = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db));
        return st;
    };
    sqlite3_stmt* existing =
        prepare("SELECT COUNT(*) FROM payrolls WHERE year = ?1 AND month = ?2");
    sqlite3_stmt* salaries = prepare("SELECT contact_id, base_salary, allowances, deductions FROM "
                                     "employee_salaries WHERE active = 1 ORDER BY rowid");
    // The date range is half-open: a row stamped exactly at the end bound belongs to the next
    // month.
    sqlite3_stmt* counts =
        prepare("SELECT status, COUNT(*) FROM attendances WHERE contact_id = ?1 AND date >= ?2 AND "
                "date < ?3 GROUP BY status");
    // The run goes in with a zero total because the items need its id first; the total is known
    // after the last item and set by the update below.
    sqlite3_stmt* run =
        prepare("INSERT INTO payrolls (id, reference, month, year, status, total_amount, synced, "
                "created_at) VALUES (?1, ?2, ?3, ?4, 'draft', 0, 0, ?5)");
    sqlite3_stmt* item = prepare(
        "INSERT INTO payroll_items (id, payroll_id, contact_id, base_salary, allowances, "
        "deductions, days_worked, days_absent, net_salary, status, synced) VALUES (?1, ?2, ?3, ?4, "
        "?5, ?6, ?7, ?8, ?9, 'pending', 0)");
    sqlite3_stmt* total = prepare("UPDATE payrolls SET total_amount = ?1 WHERE id = ?2");
    sqlite3_stmt* queued = prepare(
        "INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method, "
        "priority, idempotency_key, created_at) VALUES ('payroll', ?1, 'create', ?2, "
        "'/hr/payroll/generate', 'POST', 1, ?3, ?4)");
    // Dates are compared as whole seconds since the epoch, so the month's bounds are converted
    // once here.
    const qint64 start = AttendanceRepository::monthStart(kMonth, kYear).toSecsSinceEpoch();
    const qint64 end = AttendanceRepository::monthEnd(kMonth, kYear).toSecsSinceEpoch();
    for (auto _ : state) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // One transaction spans the check, the run, its items, the total and the queue row, so the
        // round pays for a single commit rather than one per insert.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(existing, 1, kYear);
        sqlite3_bind_int64(existing, 2, kMonth);
        sqlite3_step(existing);
        if (sqlite3_column_int64(existing, 0) != 0)
            state.SkipWithError("a run exists");
        sqlite3_reset(existing);
        const QString reference =
            QStringLiteral("PAY-%1-%2").arg(kYear).arg(kMonth, 2, 10, QChar('0'));
        bindText(run, 1, id);
        bindText(run, 2, reference);
        sqlite3_bind_int64(run, 3, kMonth);
        sqlite3_bind_int64(run, 4, kYear);
        sqlite3_bind_int64(run, 5, now);
        sqlite3_step(run);
        sqlite3_reset(run);
        // The total is summed in whole hundredths, so adding many fractional amounts gathers no
        // floating-point error.
        qint64 totalUnits = 0;
        while (sqlite3_step(salaries) == SQLITE_ROW) {
            const QString contact = payrollRawText(salaries, 0);
            const double base = sqlite3_column_double(salaries, 1);
            const double allowances = sqlite3_column_double(salaries, 2);
            const double deductions = sqlite3_column_double(salaries, 3);
            // This query runs once per salary while the salaries cursor stays open, so the two
            // need separate statements.
            bindText(counts, 1, contact);
            sqlite3_bind_int64(counts, 2, start);
            sqlite3_bind_int64(counts, 3, end);
            qint64 worked = 0;
            qint64 absent = 0;
            while (sqlite3_step(counts) == SQLITE_ROW) {
                const QString status = payrollRawText(counts, 0);
                const qint64 n = sqlite3_column_int64(counts, 1);
                // Other statuses count on neither side: a leave day isn't worked, but costs
                // nothing either.
                if (status == QLatin1String("absent"))
                    absent += n;
                else if (status == QLatin1String("present") || status == QLatin1String("late") ||
                         status == QLatin1String("half_day"))
                    worked += n;
            }
            // SQLite refuses new bindings on a stepped statement until it is reset, so the next
            // employee depends on this.
            sqlite3_reset(counts);
            // An absent day costs a thirtieth of the base, whatever the month's length. Employee 1
            // has two absences: 3125.50 + 100 - 50 - 2 * 104.1833 = 2967.1333, stored as 2967.13
            // and added to the total as 296713.
            const double net = base + allowances - deductions - double(absent) * (base / 30.0);
            // Deductions and absences can't push the stored pay below zero.
            const double stored = net > 0 ? std::round(net * 100) / 100 : 0.0;
            totalUnits += qint64(std::llround(stored * 100));
            bindText(item, 1, QUuid::createUuid().toString(QUuid::WithoutBraces));
            bindText(item, 2, id);
            bindText(item, 3, contact);
            sqlite3_bind_double(item, 4, base);
            sqlite3_bind_double(item, 5, allowances);
            sqlite3_bind_double(item, 6, deductions);
            sqlite3_bind_int64(item, 7, worked);
            sqlite3_bind_int64(item, 8, absent);
            sqlite3_bind_double(item, 9, stored);
            sqlite3_step(item);
            sqlite3_reset(item);
        }
        sqlite3_reset(salaries);
        sqlite3_bind_double(total, 1, double(totalUnits) / 100);
        bindText(total, 2, id);
        sqlite3_step(total);
        sqlite3_reset(total);
        // Joined by hand without escaping, which works because the id is a UUID and the reference
        // is made of letters, digits and hyphens.
        const QByteArray payload = "{\"local_id\":\"" + id.toUtf8() + "\",\"reference\":\"" +
                                   reference.toUtf8() +
                                   "\",\"month\":" + QByteArray::number(kMonth) +
                                   ",\"year\":" + QByteArray::number(kYear) + "}";
        bindText(queued, 1, id);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the payload.
        sqlite3_bind_text(queued, 2, payload.constData(), int(payload.size()), SQLITE_TRANSIENT);
        bindText(queued, 3, QUuid::createUuid().toString(QUuid::WithoutBraces));
        sqlite3_bind_int64(queued, 4, now);
        sqlite3_step(queued);
        sqlite3_reset(queued);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        clearRuns(payrollFile());
        state.ResumeTiming();
    }
    // Finalized ahead of the close, since sqlite3_close refuses a connection that still has open
    // statements.
    for (sqlite3_stmt* st : {existing, salaries, counts, run, item, total, queued})
        sqlite3_finalize(st);
    sqlite3_close(db);
    state.counters["items"] = double(kEmployees);
}

void BM_DayList_Repository(benchmark::State& state) {
    keepFreedMemory();
    AppDatabase db(payrollFile());
    Clock clock;
    AttendanceRepository attendance(db, clock);
    for (auto _ : state) {
        const QList<EmployeeDay> rows = await(attendance.employeeDays(kListDay));
        if (rows.size() != kEmployees)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
    }
}

// The same statement, each row read into its employee and day.
void BM_DayList_RawSqlite(benchmark::State& state) {
    keepFreedMemory();
    sqlite3* db = nullptr;
    sqlite3_open(payrollFile().toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    // Taken from the repository, so both day list benchmarks run the same SQL and differ in how
    // rows are fetched and built.
    const QByteArray sql = AttendanceRepository::employeeDaysSql().toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        state.SkipWithError(sqlite3_errmsg(db));
    const int columns = sqlite3_column_count(st);
    // The contact's columns come first in each row, so this count is also the index of the first
    // attendance column. The offsets below depend on the column order of both tables.
    const int contactColumns = int(Contact::table().columnDefs().size());
    for (auto _ : state) {
        sqlite3_bind_int64(st, 1, AttendanceRepository::dayStart(kListDay).toSecsSinceEpoch());
        sqlite3_bind_int64(st, 2, AttendanceRepository::dayEnd(kListDay).toSecsSinceEpoch());
        QList<EmployeeDay> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            EmployeeDay row;
            row.employee.id = payrollRawText(st, 0);
            row.employee.name = payrollRawText(st, 2);
            // A NULL attendance id means the employee has no row that day; the employee is still
            // listed, with the day left unset.
            if (sqlite3_column_type(st, contactColumns) != SQLITE_NULL) {
                Attendance day;
                day.id = payrollRawText(st, contactColumns);
                day.contactId = payrollRawText(st, contactColumns + 2);
                day.date =
                    QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(st, contactColumns + 3));
                day.status = payrollRawText(st, contactColumns + 4);
                day.hoursWorked = sqlite3_column_double(st, contactColumns + 7);
                row.day = day;
            }
            // Every other column read as the typed layer reads it.
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            rows.append(row);
        }
        // Rewinds the statement so that the next round can bind and step it again.
        sqlite3_reset(st);
        if (rows.size() != kEmployees)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

} // namespace

// The round count is fixed at five here, while the day list benchmarks let the library choose
// theirs.
BENCHMARK(BM_Generate_Repository)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Generate_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DayList_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DayList_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

LUMORA_BENCH_MAIN()
