// Salaries, attendance and payrolls. The server names the employee of every
// record by "admin_id", the server id of the employee's contact.

#include "core/sync/answer_readers.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/document_readers.h"
#include "core/sync/local_columns.h"
#include "core/sync/payload_readers.h"
#include "core/sync/pulled_figures.h"

#include "core/utils/log_categories.h"

using namespace PayloadReaders;
using namespace DocumentReaders;

namespace {

// Page size shared by the three pulls below.
constexpr int hrLimit = 500;

// The result is the local contact id, which the writers store as contactId; it is empty when the
// contacts map has no entry for the employee.
std::optional<QString> employeeOf(const JsonValue& item, const ServerIdMap& contacts) {
    return linked(contacts, item[QStringLiteral("admin_id")]);
}

// Returns false when a new salary was skipped for an unknown employee.
bool writeSalary(Session& s, const JsonValue& item, const ServerIdMap& contacts) {
    // Finds the local row first, then decides between update and insert. Columns left unset in the
    // companion keep their stored values on update, which is why optional fields go through
    // setWhenGiven.
    const QString id = serverId(item);
    const auto stored =
        unmappedRowOf(s, EmployeeSalary::table().actualTableName(), id, echoedLocalIdOf(item));
    const auto employee = employeeOf(item, contacts);
    // Only a new salary needs a known employee. A stored row already has its contact, so it is
    // still updated and its contactId is left unset below.
    if (!stored && !employee) {
        qCDebug(lcSync).noquote() << "DataSync: salary " + id + " skipped - employee " +
                                         textForm(item[QStringLiteral("admin_id")]) + " not found";
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    EmployeeSalariesCompanion c;
    if (employee)
        c.contactId = *employee;
    // "basic_salary" is preferred to "base_salary"; if neither gives an amount, the column stays
    // unset.
    setWhenGiven(c.baseSalary, pulled_figures::firstAmount(item, {QStringLiteral("basic_salary"),
                                                                  QStringLiteral("base_salary")}));
    setWhenGiven(c.allowances, pulled_figures::amount(item, QStringLiteral("allowances")));
    setWhenGiven(c.deductions, pulled_figures::amount(item, QStringLiteral("deductions")));
    c.paymentFrequency =
        str(item, QStringLiteral("payment_frequency")).value_or(QStringLiteral("monthly"));
    // Just the word "inactive" switches the salary off; a missing status or any other word leaves
    // it active.
    c.active = statusWord(item, QStringLiteral("status"), {}) != QLatin1String("inactive");
    c.synced = true;
    c.updatedAt = now;
    c.serverId = id;
    if (stored) {
        s.update(EmployeeSalary::table(), c, QStringLiteral("id = ?"), {*stored});
        return true;
    }
    // The local id and the creation time belong to inserts alone, so they are set after the update
    // branch has returned.
    c.id = newLocalId();
    c.createdAt = now;
    // A new row needs a base salary, so 0 stands in for one that was not sent. Doing this before
    // the update branch would overwrite a stored salary with 0.
    fillWhenUnset(c.baseSalary, 0.0);
    s.insert(EmployeeSalary::table(), c);
    return true;
}

void writeAttendance(Session& s, const JsonValue& item, const ServerIdMap& contacts) {
    // Follows the same steps as writeSalary but returns nothing: the attendance pull has no stored
    // time to hold back, so a skipped record needs no report.
    const QString id = serverId(item);
    const auto stored =
        unmappedRowOf(s, Attendance::table().actualTableName(), id, echoedLocalIdOf(item));
    const auto employee = employeeOf(item, contacts);
    // As with salaries, an unknown employee stops a new record only; a stored one is updated
    // without touching its contact.
    if (!stored && !employee)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    AttendancesCompanion c;
    if (employee)
        c.contactId = *employee;
    // An update keeps the stored date when the item carries no usable one.
    if (const auto date = parseDate(item[QStringLiteral("date")]))
        c.date = *date;
    else if (!stored)
        c.date = now;
    c.status = statusWord(item, QStringLiteral("status"), QStringLiteral("present"));
    c.checkIn = str(item, QStringLiteral("check_in"));
    c.checkOut = str(item, QStringLiteral("check_out"));
    setWhenGiven(c.hoursWorked, pulled_figures::amount(item, QStringLiteral("hours_worked")));
    c.notes = str(item, QStringLiteral("notes"));
    c.synced = true;
    c.serverId = id;
    if (stored) {
        s.update(Attendance::table(), c, QStringLiteral("id = ?"), {*stored});
        return;
    }
    c.id = newLocalId();
    c.createdAt = now;
    s.insert(Attendance::table(), c);
}

// Returns false when an item was skipped for an unknown employee.
bool writePayrollItems(Session& s, const JsonValue& payroll, const QString& payrollId,
                       const ServerIdMap& contacts) {
    // An empty list under "items" is not null, so it is used as it stands and "payroll_items" is
    // not consulted.
    JsonValue items = payroll[QStringLiteral("items")];
    if (items.isNull())
        items = payroll[QStringLiteral("payroll_items")];
    // A payroll sent without a list of items counts as fully written, since nothing was skipped.
    if (!items.isArray())
        return true;
    // One skipped item turns the result false for the whole payroll, yet the loop goes on and
    // writes the remaining items.
    bool allWritten = true;
    for (const JsonValue& element : items.toArray()) {
        if (!element.isObject())
            continue;
        auto employee = employeeOf(element, contacts);
        // The fallback looks "contact_id" up in the same server-id map, so it is taken as a server
        // id too, not as a local one.
        if (!employee)
            employee = linked(contacts, element[QStringLiteral("contact_id")]);
        if (!employee) {
            qCDebug(lcSync).noquote() << "DataSync: payroll item skipped - employee " +
                                             textForm(element[QStringLiteral("admin_id")]) +
                                             " not found";
            allWritten = false;
            continue;
        }
        // Items are matched by payroll and employee, not by their own server id. If a list names
        // the same employee twice, the second element updates the row the first one wrote, so
        // there is one row per employee and the later values win.
        const auto stored = s.selectSingle(
            PayrollItem::table(), {.where = QStringLiteral("payroll_id = ? AND contact_id = ?"),
                                   .args = {payrollId, *employee}});
        PayrollItemsCompanion c;
        // An item may come without an id of its own; the match above does not depend on it.
        const JsonValue itemId = element[QStringLiteral("id")];
        c.serverId = itemId.isNull() ? std::nullopt : std::optional(textForm(itemId));
        // Amounts and days not read keep their stored values on update.
        setWhenGiven(c.baseSalary,
                     pulled_figures::firstAmount(
                         element, {QStringLiteral("basic_salary"), QStringLiteral("base_salary")}));
        setWhenGiven(c.allowances, pulled_figures::amount(element, QStringLiteral("allowances")));
        setWhenGiven(c.deductions, pulled_figures::amount(element, QStringLiteral("deductions")));
        setWhenGiven(c.netSalary, pulled_figures::amount(element, QStringLiteral("net_salary")));
        setWhenGiven(c.daysWorked, integer(element[QStringLiteral("days_worked")]));
        setWhenGiven(c.daysAbsent, integer(element[QStringLiteral("days_absent")]));
        c.status = statusWord(element, QStringLiteral("status"), QStringLiteral("pending"));
        c.synced = true;
        // An update leaves payrollId and contactId unset, because the row was found by exactly
        // those two values.
        if (stored) {
            s.update(PayrollItem::table(), c, QStringLiteral("id = ?"), {stored->id});
            continue;
        }
        c.id = newLocalId();
        c.payrollId = payrollId;
        c.contactId = *employee;
        // Zeros are filled in for inserts only and replace just the figures that were not read: an
        // item with a net salary of 900 and no allowances is stored with 900 and 0.
        for (Value<double>* amount : {&c.baseSalary, &c.allowances, &c.deductions, &c.netSalary})
            fillWhenUnset(*amount, 0.0);
        fillWhenUnset(c.daysWorked, qint64(0));
        fillWhenUnset(c.daysAbsent, qint64(0));
        s.insert(PayrollItem::table(), c);
    }
    return allWritten;
}

// Returns false when an item of the payroll was skipped.
bool writePayroll(Session& s, const JsonValue& item, ServerIdMap& payrolls,
                  const ServerIdMap& contacts, const LocalKnowledge& kept) {
    // Writes the payroll row before its items, because the items are stored under the payroll's
    // local id, which a new payroll has only after the insert.
    const QString id = serverId(item);
    const QDateTime now = QDateTime::currentDateTime();
    PayrollsCompanion c;
    c.serverId = id;
    // A payroll with neither reference key is given its server id as reference.
    c.reference = firstText(item, {QStringLiteral("reference"), QStringLiteral("reference_number")})
                      .value_or(id);
    // A payroll without its period keeps the stored one; a new one gets
    // January of this year.
    const std::optional<qint64> month = integer(item[QStringLiteral("month")]);
    // Month and year are read separately, so a payload with only one of them changes that one and
    // leaves the other unset.
    const std::optional<qint64> year = integer(item[QStringLiteral("year")]);
    if (month)
        c.month = int(*month);
    if (year)
        c.year = int(*year);
    c.status = statusWord(item, QStringLiteral("status"), QStringLiteral("draft"));
    setWhenGiven(c.totalAmount, pulled_figures::firstAmount(item, {QStringLiteral("total_amount"),
                                                                   QStringLiteral("total")}));
    c.synced = true;
    // A row that already stands is tried first and is written through `kept`. When that yields a
    // local id, the items go under it and the upsert below is not reached.
    if (const auto written = updateStandingRow(s, Payroll::table().actualTableName(), payrolls, id,
                                               echoedLocalIdOf(item), [&](const QString& localId) {
                                                   return kept.update(s, Payroll::table(), item,
                                                                      localId, c);
                                               }))
        return writePayrollItems(s, item, *written, contacts);
    // The defaults go into the insert's companion, not into `c`, so they cannot reach the period
    // or total of a stored row. A new payroll without month, year or total, first pulled during
    // 2031, gets month 1, year 2031 and total 0.
    const QString localId =
        upsertThroughMap(s, Payroll::table(), payrolls, id, echoedLocalIdOf(item), c, now,
                         [&](PayrollsCompanion& insert) {
                             if (!month)
                                 insert.month = 1;
                             if (!year)
                                 insert.year = now.date().year();
                             fillWhenUnset(insert.totalAmount, 0.0);
                         });
    return writePayrollItems(s, item, localId, contacts);
}

} // namespace

QCoro::Task<void> DataSyncService::syncSalaries() {
    const QString timeKey = QStringLiteral("salaries");
    // The contact map must be filled before the first page arrives, as writeSalary resolves each
    // employee through it.
    co_await m_db.run(
        [this](Session& s) { fillWhenEmpty(s, Contact::table(), m_maps.contactIdMap); });

    // Covers the whole run, not one page: a skip on the first page still counts when the time is
    // decided. The callbacks hold it by reference, so it has to outlive the awaited pull.
    bool allNewWritten = true;
    PagedPull pull{
        .kind = timeKey,
        .path = QStringLiteral("/hr/salary/list"),
        .timeKey = timeKey,
        .pageSize = hrLimit,
        .failureText = QStringLiteral("DataSync: salary sync failed: "),
        .items =
            [](const JsonValue& body) {
                return readList(body, QStringLiteral("salaries"), QStringLiteral("data"));
            },
        .storePage =
            [&](const JsonArray& page) {
                return commitUntilFailure(m_db, [&](Session& s) {
                    for (const JsonValue& item : page)
                        pulled_figures::writeOrRefuse(s, timeKey, serverId(item), [&] {
                            // The write stands on the left of && on purpose: with the operands
                            // swapped, the first skipped salary would short-circuit the rest and
                            // they would not be written. For results true, false, true all three
                            // calls run and the flag ends false.
                            allNewWritten =
                                writeSalary(s, item, m_maps.contactIdMap) && allNewWritten;
                        });
                });
            },
        // A salary skipped for an employee not known yet would never come
        // again after the stored time: ask for the same changes next time.
        .deletionType = QStringLiteral("employee_salaries"),
        .timeMayMove =
            [&] {
                if (!allNewWritten)
                    qCDebug(lcSync).noquote()
                        << "DataSync: salary time not stored: new salaries were skipped";
                return allNewWritten;
            },
    };
    auto run = runPagedPull(std::move(pull));
    // The callbacks refer to locals of this coroutine, which stay alive in its frame until the
    // pull has finished.
    const PagedResult paged = co_await run;
    // Only a complete run is reported; delta is true when the pull was given a time to ask from.
    if (paged.complete)
        qCDebug(lcSync).noquote() << syncedLine(paged.count, QStringLiteral(" salaries (delta="),
                                                paged.since.has_value());
}

QCoro::Task<void> DataSyncService::syncAttendance() {
    // Attendance is tied to employees through the same contact map, so it is filled here as well,
    // whichever pull runs first.
    co_await m_db.run(
        [this](Session& s) { fillWhenEmpty(s, Contact::table(), m_maps.contactIdMap); });

    // Neither a time key nor a timeMayMove check is set, in contrast to the other two pulls, and
    // the closing log line therefore names no delta.
    PagedPull pull{
        .kind = QStringLiteral("attendance"),
        .path = QStringLiteral("/hr/attendance/list"),
        .pageSize = hrLimit,
        .failureText = QStringLiteral("DataSync: attendance sync failed: "),
        .items =
            [](const JsonValue& body) {
                return readList(body, QStringLiteral("attendance"), QStringLiteral("data"));
            },
        .storePage =
            [&](const JsonArray& page) {
                return commitUntilFailure(m_db, [&](Session& s) {
                    for (const JsonValue& item : page)
                        pulled_figures::writeOrRefuse(
                            s, QStringLiteral("attendance"), serverId(item),
                            [&] { writeAttendance(s, item, m_maps.contactIdMap); });
                });
            },
        .deletionType = QStringLiteral("attendances"),
    };
    auto run = runPagedPull(std::move(pull));
    const PagedResult paged = co_await run;
    if (paged.complete)
        qCDebug(lcSync).noquote()
            << QStringLiteral("DataSync: synced %1 attendance records").arg(paged.count);
}

QCoro::Task<void> DataSyncService::syncPayroll() {
    const QString timeKey = QStringLiteral("payroll");
    // Both maps are prepared in one database run. The contact map belongs to the service, while
    // the payroll map lives for this run only and is passed by reference to each writePayroll, so
    // all pages work on the same one.
    ServerIdMap payrolls = co_await m_db.run([this](Session& s) {
        fillWhenEmpty(s, Contact::table(), m_maps.contactIdMap);
        ServerIdMap map;
        fillServerIdMap(s, Payroll::table(), map);
        return map;
    });

    // Turns false when an item is skipped, even though the payroll row itself was written.
    bool allItemsWritten = true;
    PagedPull pull{
        .kind = timeKey,
        .path = QStringLiteral("/hr/payroll/list"),
        .timeKey = timeKey,
        .pageSize = hrLimit,
        .failureText = QStringLiteral("DataSync: payroll sync failed: "),
        .items =
            [](const JsonValue& body) {
                return readList(body, QStringLiteral("payrolls"), QStringLiteral("data"));
            },
        .storePage =
            [&](const JsonArray& page) {
                return commitUntilFailure(m_db, [&](Session& s) {
                    // Built afresh for each page, inside that page's session, and shared by the
                    // payrolls of the page.
                    const LocalKnowledge kept(s, Payroll::table().actualTableName());
                    for (const JsonValue& item : page)
                        pulled_figures::writeOrRefuse(s, timeKey, serverId(item), [&] {
                            // The call comes before the flag for the same reason as in
                            // syncSalaries: a skip in one payroll must not stop the following ones
                            // from being written.
                            allItemsWritten =
                                writePayroll(s, item, payrolls, m_maps.contactIdMap, kept) &&
                                allItemsWritten;
                        });
                });
            },
        .deletionType = QStringLiteral("payrolls"),
        .timeMayMove =
            [&] {
                // Keeping the old time means payrolls already written can come again. That does
                // not double their items, since writePayrollItems finds them by payroll and
                // employee and updates them.
                if (!allItemsWritten)
                    qCDebug(lcSync).noquote()
                        << "DataSync: payroll time not stored: payroll items were skipped";
                return allItemsWritten;
            },
    };
    auto run = runPagedPull(std::move(pull));
    const PagedResult paged = co_await run;
    // As for salaries, an incomplete run leaves no summary line.
    if (paged.complete)
        qCDebug(lcSync).noquote() << syncedLine(paged.count, QStringLiteral(" payrolls (delta="),
                                                paged.since.has_value());
}
