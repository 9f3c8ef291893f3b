/*
 * Keeps each employee's pay terms, the configurations a payroll run is worked out from. Creating
 * and updating pass the terms through the same check and rounding, then use the result for both
 * the row and the queued change, so the two carry equal figures. Deleting also has to settle what
 * is still waiting in the sync queue, and its course depends on whether the server has given the
 * configuration an id. Row changes and queue changes share one transaction, so a refusal leaves
 * neither behind.
 */
#include "features/hr/data/salary_repository.h"

#include "core/api/endpoints.h"
#include "core/data/figure_bounds.h"
#include "core/data/repository_support.h"
#include "core/db/result_row.h"
#include "core/l10n/reading_name.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/money.h"
#include "features/hr/data/hr_texts.h"

#include <QUuid>

#include <stdexcept>

namespace {

// No id in this path: the server does not know the configuration until this request has been
// answered.
const ChangeRoute salaryCreate{.operation = QStringLiteral("create"),
                               .endpoint = QStringLiteral("/hr/salary/store"),
                               .method = QStringLiteral("POST")};

// Update and delete share one path ending in the configuration's key; only the operation and the
// method tell them apart.
ChangeRoute salaryRoute(const QString& operation, const QString& method, const QString& target) {
    return {.operation = operation,
            .endpoint = Endpoints::requiredPath({u"hr", u"salary", u"store", target}),
            .method = method};
}

// The terms rounded to the base currency's digits; refuses what cannot be
// stored. The base and the allowances are checked as a whole too: their sum
// is the largest net a payroll run works out from them.
SalaryTerms storedTerms(Session& s, SalaryTerms terms) {
    // The localized names are passed along so that a refusal can say which amount it is about.
    const HrTexts& texts = HrTexts::current();
    figure_bounds::amount(terms.baseSalary, texts.baseSalary);
    figure_bounds::amount(terms.allowances, texts.allowances);
    figure_bounds::amount(terms.deductions, texts.deductions);
    // Two amounts can each be within the limit and exceed it together: 60% of the limit twice
    // makes 120%. Deductions stay out of the sum because they can only lower a net.
    figure_bounds::amount(terms.baseSalary + terms.allowances,
                          salaryWholeName(texts.baseSalary, texts.allowances));
    // The pointers reach into the by-value copy, so the rounding happens in place and the caller's
    // terms stay as entered. It follows the checks, which therefore judge the amounts as entered.
    for (double* amount : {&terms.baseSalary, &terms.allowances, &terms.deductions})
        *amount = money::roundedToBase(s, *amount);
    return terms;
}

// Empty for an unknown id; update and remove turn that case into NotFoundError.
std::optional<EmployeeSalary> salaryById(Session& s, const QString& id) {
    return s.selectSingle(EmployeeSalary::table(),
                          {.where = QStringLiteral("id = ?"), .args = {id}});
}

NotFoundError salaryNotFound(const QString& id) {
    return NotFoundError(QStringLiteral("Salary configuration not found: %1").arg(id));
}

} // namespace

QString salaryWholeName(const QString& baseSalary, const QString& allowances) {
    return baseSalary + QStringLiteral(" + ") + allowances;
}

SalaryRepository::SalaryRepository(AppDatabase& db, const Clock& clock)
    : m_db(db)
    , m_clock(clock) {}

// The id is made before the transaction and is the same one stored in the row, queued as local_id
// and returned.
QCoro::Task<QString> SalaryRepository::create(QString contactId, SalaryTerms terms) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QDateTime now = m_clock.now();
    return m_db.transaction([id, contactId, terms, now](Session& s) {
        // The amounts are checked first, then the employee, then the duplicate, so a call wrong in
        // several ways reports its amounts.
        const SalaryTerms stored = storedTerms(s, terms);
        // An employee the server deleted can never be named to it.
        requireRecord(s, QStringLiteral("contacts"), contactId, NamedRecord::employee, contactId);
        // Checked in the same transaction as the insert, which keeps the rule of one configuration
        // per employee that getByEmployee and the payroll run count on.
        if (s.count(EmployeeSalary::table(), QStringLiteral("contact_id = ?"), {contactId}) > 0)
            throw SalaryExistsError();
        auto row = EmployeeSalariesCompanion::insert(id, contactId, stored.baseSalary);
        row.allowances = stored.allowances;
        row.deductions = stored.deductions;
        row.paymentFrequency = stored.paymentFrequency;
        row.active = true;
        row.synced = false;
        row.createdAt = now;
        row.updatedAt = now;
        s.insert(EmployeeSalary::table(), row);
        // The body sends the rounded amounts, not the entered ones, and names the employee by the
        // reference serverReferenceTo gives instead of the local contact id.
        queueChange(s, SalaryRepository::entityType, id, salaryCreate,
                    JsonObject{{"local_id", id},
                               {"admin_id",
                                serverReferenceTo(s, QStringLiteral("contacts"), contactId).value},
                               {"basic_salary", stored.baseSalary},
                               {"allowances", stored.allowances},
                               {"deductions", stored.deductions},
                               {"payment_frequency", stored.paymentFrequency}});
        return id;
    });
}

// Employee, active flag and creation time are not part of the change, so the row keeps them.
QCoro::Task<void> SalaryRepository::update(QString id, SalaryTerms terms) {
    const QDateTime now = m_clock.now();
    return m_db.transaction([id, terms, now](Session& s) {
        const SalaryTerms stored = storedTerms(s, terms);
        EmployeeSalariesCompanion change;
        change.baseSalary = stored.baseSalary;
        change.allowances = stored.allowances;
        change.deductions = stored.deductions;
        change.paymentFrequency = stored.paymentFrequency;
        change.synced = false;
        change.updatedAt = now;
        // The number of rows changed serves as the existence test: 0 means the id is unknown, and
        // the throw comes before anything is queued.
        if (s.update(EmployeeSalary::table(), change, QStringLiteral("id = ?"), {id}) == 0)
            throw salaryNotFound(id);
        // The update above matched this row in the same transaction, so the lookup can be
        // dereferenced without a test. Without a server id the local one stands in.
        const QString target = salaryById(s, id)->serverId.value_or(id);
        // The active field is sent with an empty value, since the terms hold no such flag and the
        // stored one is not changed here.
        queueChange(s, SalaryRepository::entityType, id,
                    salaryRoute(QStringLiteral("update"), QStringLiteral("PUT"), target),
                    JsonObject{{"id", target},
                               {"basic_salary", stored.baseSalary},
                               {"allowances", stored.allowances},
                               {"deductions", stored.deductions},
                               {"payment_frequency", stored.paymentFrequency},
                               {"active", JsonValue()}});
    });
}

QCoro::Task<void> SalaryRepository::remove(QString id) {
    return m_db.transaction([id](Session& s) {
        // Read before the delete, because the server id is still needed once the row is gone.
        const auto stored = salaryById(s, id);
        if (!stored)
            throw salaryNotFound(id);
        // Without a server id there is nothing a delete request could name, so a creation on its
        // way would leave the server with a configuration no longer held here. Once the id is
        // known, changes in flight do not block the delete.
        if (!stored->serverId && SyncQueueDao::hasInFlight(s, SalaryRepository::entityType, id))
            throw SalaryBeingSyncedError();
        s.remove(EmployeeSalary::table(), QStringLiteral("id = ?"), {id});
        // Its creation and edits not sent yet would bring it back.
        SyncQueueDao::removeUnsent(s, SalaryRepository::entityType, id);
        if (!stored->serverId)
            return;
        // Queued only after removeUnsent has run, as that call clears this configuration's waiting
        // changes and would take the delete with them.
        queueChange(
            s, SalaryRepository::entityType, id,
            salaryRoute(QStringLiteral("delete"), QStringLiteral("DELETE"), *stored->serverId),
            JsonObject{{"id", *stored->serverId}});
    });
}

QCoro::Task<std::optional<EmployeeSalary>> SalaryRepository::getById(QString id) {
    return m_db.run([id](Session& s) { return salaryById(s, id); });
}

// Does not filter on active, so an inactive configuration is returned too.
QCoro::Task<std::optional<EmployeeSalary>> SalaryRepository::getByEmployee(QString contactId) {
    return m_db.run([contactId](Session& s) {
        return s.selectSingle(EmployeeSalary::table(),
                              {.where = QStringLiteral("contact_id = ?"), .args = {contactId}});
    });
}

// Takes no parameters. The id as second sort key keeps employees of the same name in a stable
// order, and the quoted alias is the name watchAll reads back.
QString SalaryRepository::listSql() {
    return QStringLiteral("SELECT %1, %2 AS \"c.name\" FROM employee_salaries s "
                          "JOIN contacts c ON c.id = s.contact_id ORDER BY c.name ASC, s.id ASC")
        .arg(EmployeeSalary::table().selectList(QStringLiteral("s")),
             readingNameSql(QStringLiteral("c")));
}

// Contacts are watched as well, since the employee's name in each row comes from there.
std::unique_ptr<Watch<QList<SalaryWithEmployee>>> SalaryRepository::watchAll() {
    return m_db.watch<QList<SalaryWithEmployee>>(
        {EmployeeSalary::table().actualTableName(), Contact::table().actualTableName()},
        [](Session& s) {
            QList<SalaryWithEmployee> rows;
            // The prefix here and the alias in listSql must stay the same for the columns to map.
            for (const ResultRow& row : s.customSelect(listSql()))
                rows.append({EmployeeSalary::table().map(row, QStringLiteral("s")),
                             row.text(QStringLiteral("c.name"))});
            return rows;
        });
}
