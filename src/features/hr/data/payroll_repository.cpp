/*
 * Turns the active salary configurations and a month's attendance into a draft payroll run, then
 * moves that run to approved and to paid. Each write runs in a single transaction: it reads the
 * stored state, refuses by throwing if the step is not allowed, changes the rows with synced
 * cleared, and queues a change for the server. The statuses enforce the order, since approval
 * needs a draft run and payment an approved one. The reads either fetch a single row or watch a
 * query that joins items to contacts.
 */
#include "features/hr/data/payroll_repository.h"

#include "core/api/endpoints.h"
#include "core/data/repository_support.h"
#include "core/db/result_row.h"
#include "core/l10n/reading_name.h"
#include "core/utils/money.h"

#include <QUuid>

#include <cmath>
#include <stdexcept>

namespace {

// Creation has a fixed path, as the server has no id for the run yet; the later steps build theirs
// from the run's or the item's key.
const ChangeRoute payrollCreate{.operation = QStringLiteral("create"),
                                .endpoint = QStringLiteral("/hr/payroll/generate"),
                                .method = QStringLiteral("POST")};

ChangeRoute payrollUpdate(const QString& endpoint) {
    return {.operation = QStringLiteral("update"),
            .endpoint = endpoint,
            .method = QStringLiteral("PUT")};
}

// Takes the caller's session, so a status check and the write that depends on it happen in the
// same transaction. Empty when no row has the id.
std::optional<Payroll> payrollById(Session& s, const QString& id) {
    return s.selectSingle(Payroll::table(), {.where = QStringLiteral("id = ?"), .args = {id}});
}

// Ids are made locally, so a run and its items can be linked to each other before the server has
// seen them.
QString newPayrollId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

namespace payroll_figures {

// A base of 3000 gives 100 a day, in February as in March.
double dailyRate(double baseSalary) {
    return baseSalary / 30.0;
}

// With base 3000, allowances 200, deductions 100 and 2 days absent: 3000 + 200 - 100 - 2 × 100 =
// 2900. Enough absence or deductions take the result below 0; generate does the clamping, not this
// function.
double net(double baseSalary, double allowances, double deductions, qint64 daysAbsent) {
    return baseSalary + allowances - deductions - double(daysAbsent) * dailyRate(baseSalary);
}

// 18 present, 2 late and 1 half day give 21. The figure is stored on the item for information; net
// works from the absent days alone.
qint64 daysWorked(const AttendanceMonthSummary& month) {
    return month.present + month.late + month.halfDay;
}

} // namespace payroll_figures

// The month is padded to two digits, base 10, with a leading zero, so month 3 reads 03; the year
// is written as it is.
QString payrollReference(int month, int year) {
    return QStringLiteral("PAY-%1-%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
}

PayrollRepository::PayrollRepository(AppDatabase& db, const Clock& clock)
    : m_db(db)
    , m_clock(clock) {}

// The time is read once, before the transaction, and captured by value with the period, so the
// work holds no reference to this call's arguments.
QCoro::Task<QString> PayrollRepository::generate(int month, int year) {
    const QDateTime now = m_clock.now();
    return m_db.transaction(
        [month, year, now](Session& s) { return generate(s, month, year, now); });
}

// All three refusals come before the first insert. This overload works in the caller's session and
// reads no clock, so its writes join whatever transaction that session is in.
QString PayrollRepository::generate(Session& s, int month, int year, const QDateTime& now) {
    if (month < 1 || month > 12 || year < 1 || year > 9999)
        throw std::invalid_argument("a payroll period is a month 1 to 12 of a year 1 to 9999");
    if (s.count(Payroll::table(), QStringLiteral("year = ? AND month = ?"),
                {qint64(year), qint64(month)}) > 0)
        throw PayrollExistsError();
    const QList<EmployeeSalary> salaries =
        s.select(EmployeeSalary::table(),
                 {.where = QStringLiteral("active = 1"), .orderBy = QStringLiteral("rowid")});
    if (salaries.isEmpty())
        throw PayrollValidationException(PayrollValidationException::noActiveSalaries);
    const QString id = newPayrollId();
    const QString reference = payrollReference(month, year);
    // The items carry the run's id, so the run goes in first with a total of 0; the real total is
    // known only after the loop.
    auto run = PayrollsCompanion::insert(id, reference, month, year);
    run.status = statusWire(PayrollStatus::draft);
    run.totalAmount = 0.0;
    run.synced = false;
    run.createdAt = now;
    s.insert(Payroll::table(), run);
    // Read once, so that rounding, adding up and converting back all use the same number of
    // digits.
    const int places = money::baseDecimalPlaces(s);
    // Whole units add up exactly where doubles drift: at 2 places, three nets of 0.10 are 10 + 10
    // + 10 = 30 units, that is 0.30, while 0.1 + 0.1 + 0.1 as doubles is slightly more.
    qint64 totalUnits = 0;
    for (const EmployeeSalary& salary : salaries) {
        const AttendanceMonthSummary days =
            AttendanceRepository::monthSummary(s, salary.contactId, month, year);
        const double net = payroll_figures::net(salary.baseSalary, salary.allowances,
                                                salary.deductions, days.absent);
        // A net below 0, or not a number, is paid as nothing.
        const double stored = std::isfinite(net) && net > 0 ? money::roundedTo(net, places) : 0.0;
        // Adds the rounded net, so the total matches the items shown. At 2 places, two nets of
        // 10.004 are stored as 10.00 each and total 20.00; rounding their raw sum of 20.008 would
        // give 20.01.
        totalUnits += money::toUnits(stored, places);
        // The item copies the salary figures and day counts, so the run keeps the terms it was
        // worked out from when the configuration is edited later.
        auto item = PayrollItemsCompanion::insert(newPayrollId(), id, salary.contactId,
                                                  salary.baseSalary, stored);
        item.allowances = salary.allowances;
        item.deductions = salary.deductions;
        item.daysWorked = payroll_figures::daysWorked(days);
        item.daysAbsent = days.absent;
        item.status = statusWire(PayrollItemStatus::pending);
        item.synced = false;
        s.insert(PayrollItem::table(), item);
    }
    // Only the total is set here, which leaves the columns written by the insert as they are.
    PayrollsCompanion total;
    total.totalAmount = money::fromUnits(totalUnits, places);
    s.update(Payroll::table(), total, QStringLiteral("id = ?"), {id});
    // One change stands for the whole run. It names the period and reference; the items and the
    // total are not part of it.
    queueChange(s, runEntity, id, payrollCreate,
                JsonObject{{"local_id", id},
                           {"reference", reference},
                           {"month", qint64(month)},
                           {"year", qint64(year)}});
    return id;
}

// Approval touches the run only; its items stay pending until they are paid. A second approval is
// refused, as the run is no longer a draft.
QCoro::Task<void> PayrollRepository::approve(QString payrollId) {
    return m_db.transaction([payrollId](Session& s) {
        const auto run = payrollById(s, payrollId);
        if (!run)
            throw PayrollValidationException(PayrollValidationException::notFound);
        // A status text the application does not know gives an empty optional, which differs from
        // draft and is refused too.
        if (statusOf(*run) != PayrollStatus::draft)
            throw PayrollValidationException(PayrollValidationException::onlyDraftApproved);
        PayrollsCompanion change;
        change.status = statusWire(PayrollStatus::approved);
        change.synced = false;
        s.update(Payroll::table(), change, QStringLiteral("id = ?"), {payrollId});
        // The run's server id, else its local id, which the push translates
        // once the creation has given it one.
        const QString key = run->serverId.value_or(payrollId);
        queueChange(
            s, runEntity, payrollId,
            payrollUpdate(Endpoints::requiredPath({u"hr", u"payroll", u"list", key, u"approve"})),
            JsonObject{{"id", key}, {"status", statusWire(PayrollStatus::approved)}});
    });
}

QCoro::Task<void> PayrollRepository::markItemPaid(QString itemId) {
    return m_db.transaction([itemId](Session& s) {
        const auto item = s.selectSingle(PayrollItem::table(),
                                         {.where = QStringLiteral("id = ?"), .args = {itemId}});
        if (!item)
            throw NotFoundError(QStringLiteral("Payroll item not found: %1").arg(itemId));
        // A draft run, a run the server cancelled or one of a status the
        // application does not know pays nothing; neither does a paid item.
        const auto run = payrollById(s, item->payrollId);
        // The test for a missing run must stay ahead of the one that dereferences it.
        if (statusOf(*item) != PayrollItemStatus::pending || !run ||
            statusOf(*run) != PayrollStatus::approved)
            throw PayrollValidationException(PayrollValidationException::onlyApprovedPaid);
        PayrollItemsCompanion paid;
        paid.status = statusWire(PayrollItemStatus::paid);
        paid.synced = false;
        s.update(PayrollItem::table(), paid, QStringLiteral("id = ?"), {itemId});
        // Counted after the update above, so the item just paid is no longer among the pending
        // ones: of three items, the third payment finds 0 and closes the run. Counting earlier
        // would always find at least this item.
        if (s.count(PayrollItem::table(), QStringLiteral("payroll_id = ? AND status = ?"),
                    {item->payrollId, statusWire(PayrollItemStatus::pending)}) == 0) {
            // This inner run hides the stored one read above and holds just the columns to write.
            PayrollsCompanion run;
            run.status = statusWire(PayrollStatus::paid);
            run.synced = false;
            s.update(Payroll::table(), run, QStringLiteral("id = ?"), {item->payrollId});
        }
        // The item's server id comes with a pull of its run; until then the
        // push holds this change.
        const QString key = item->serverId.value_or(itemId);
        queueChange(s, itemEntity, itemId,
                    payrollUpdate(Endpoints::requiredPath({u"hr", u"payroll", u"pay", key})),
                    JsonObject{{"id", key}, {"status", statusWire(PayrollItemStatus::paid)}});
    });
}

// Unlike paying items one by one, this queues a single change under the run, whatever the number
// of items. The run becomes paid even if no item was pending.
QCoro::Task<void> PayrollRepository::markAllPaid(QString payrollId) {
    return m_db.transaction([payrollId](Session& s) {
        const auto run = payrollById(s, payrollId);
        if (!run)
            throw NotFoundError(QStringLiteral("Payroll not found: %1").arg(payrollId));
        if (statusOf(*run) != PayrollStatus::approved)
            throw PayrollValidationException(PayrollValidationException::onlyApprovedPaid);
        PayrollItemsCompanion item;
        item.status = statusWire(PayrollItemStatus::paid);
        item.synced = false;
        // The status condition leaves items already paid untouched, their synced flag included.
        s.update(PayrollItem::table(), item, QStringLiteral("payroll_id = ? AND status = ?"),
                 {payrollId, statusWire(PayrollItemStatus::pending)});
        PayrollsCompanion paid;
        paid.status = statusWire(PayrollStatus::paid);
        paid.synced = false;
        s.update(Payroll::table(), paid, QStringLiteral("id = ?"), {payrollId});
        const QString key = run->serverId.value_or(payrollId);
        queueChange(
            s, runEntity, payrollId,
            payrollUpdate(Endpoints::requiredPath({u"hr", u"payroll", u"pay", key, u"all"})),
            JsonObject{{"id", key}, {"status", statusWire(PayrollStatus::paid)}});
    });
}

QCoro::Task<std::optional<Payroll>> PayrollRepository::getById(QString payrollId) {
    return m_db.run([payrollId](Session& s) { return payrollById(s, payrollId); });
}

// The pair finds one item per employee because generate inserts one for each configuration and an
// employee has a single configuration.
QCoro::Task<std::optional<PayrollItem>> PayrollRepository::getItem(QString payrollId,
                                                                   QString contactId) {
    return m_db.run([payrollId, contactId](Session& s) {
        return s.selectSingle(PayrollItem::table(),
                              {.where = QStringLiteral("payroll_id = ? AND contact_id = ?"),
                               .args = {payrollId, contactId}});
    });
}

// Year sorts before month, so January 2025 stands above December 2024; the id settles ties and
// keeps the order stable.
std::unique_ptr<Watch<QList<Payroll>>> PayrollRepository::watchAll() {
    return m_db.watchSelect(Payroll::table(),
                            {.orderBy = QStringLiteral("year DESC, month DESC, id ASC")});
}

// The two-argument arg call fills %1 and %2 in one pass, so a percent sign in the inserted text is
// not replaced again; ?1 stays for the database to bind. The alias must remain the name that
// watchItems reads.
QString PayrollRepository::itemsSql() {
    return QStringLiteral("SELECT %1, %2 AS \"c.name\" FROM payroll_items i "
                          "JOIN contacts c ON c.id = i.contact_id WHERE i.payroll_id = ?1 "
                          "ORDER BY c.name ASC, i.id ASC")
        .arg(PayrollItem::table().selectList(QStringLiteral("i")),
             readingNameSql(QStringLiteral("c")));
}

// Both tables are listed because the rows join them: a renamed employee has to refresh the list
// just as a paid item does.
std::unique_ptr<Watch<QList<PayrollItemWithEmployee>>>
PayrollRepository::watchItems(QString payrollId) {
    return m_db.watch<QList<PayrollItemWithEmployee>>(
        {PayrollItem::table().actualTableName(), Contact::table().actualTableName()},
        [payrollId](Session& s) {
            QList<PayrollItemWithEmployee> rows;
            // The prefix given to map must match the alias given to selectList in itemsSql, or the
            // item's columns are not found.
            for (const ResultRow& row : s.customSelect(itemsSql(), {payrollId}))
                rows.append({PayrollItem::table().map(row, QStringLiteral("i")),
                             row.text(QStringLiteral("c.name"))});
            return rows;
        });
}
