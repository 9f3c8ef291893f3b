#pragma once

#include "core/data/refusals.h"
#include "core/db/app_database.h"
#include "core/utils/clock.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// A salary configuration refused before anything is written. Its text form is
// the class name, a colon, a blank and the message.
class SalaryValidationException : public RefusedError {
public:
    static constexpr const char* kind = "SalaryValidationException";
    static inline const QString alreadyExists =
        QStringLiteral("Salary configuration already exists for this employee");

    explicit SalaryValidationException(const QString& message)
        : RefusedError(kind, message) {}
};

// The employee has a configuration already; nothing was written.
class SalaryExistsError : public SalaryValidationException {
public:
    SalaryExistsError()
        : SalaryValidationException(alreadyExists) {}
};

// A configuration whose creation is being sent cannot be deleted: the server
// is about to hold it.
class SalaryBeingSyncedError : public BeingSyncedError {
public:
    SalaryBeingSyncedError()
        : BeingSyncedError("salary configuration creation in flight") {}
};

// One row of the salary list: the configuration and its employee's name.
struct SalaryWithEmployee {
    EmployeeSalary salary;
    QString employeeName;

    bool operator==(const SalaryWithEmployee&) const = default;
};

// An employee's pay terms as entered.
struct SalaryTerms {
    double baseSalary = 0.0;
    double allowances = 0.0;
    double deductions = 0.0;
    // "monthly", "weekly" or "biweekly".
    QString paymentFrequency = QStringLiteral("monthly");
};

// The name a refusal of the base and allowances as a whole gives: "Base
// Salary + Allowances" in the language of the two names.
QString salaryWholeName(const QString& baseSalary, const QString& allowances);

// The one writer of salary configurations besides the pulls: one per
// employee. Each write stores the row (not synced) and queues its change in
// one transaction; the amounts are kept at the base currency's digits.
class SalaryRepository {
public:
    static inline const QString entityType = QStringLiteral("employee_salary");
    static inline const QStringList frequencies{QStringLiteral("monthly"), QStringLiteral("weekly"),
                                                QStringLiteral("biweekly")};

    SalaryRepository(AppDatabase& db, const Clock& clock);

    // Refuses (SalaryExistsError) an employee who has a configuration,
    // active or not. An amount below 0, not finite or beyond
    // money::largestAmount, or a base and allowances whose sum is beyond it,
    // is refused (figure_bounds::FigureRefused) and stores nothing.
    QCoro::Task<QString> create(QString contactId, SalaryTerms terms);
    // Throws NotFoundError for an unknown id, queuing nothing.
    QCoro::Task<void> update(QString id, SalaryTerms terms);
    // A hard delete. One the server never had takes its unsent changes with
    // it and queues nothing; it is refused (SalaryBeingSyncedError) while its
    // creation is being sent. Throws NotFoundError for an unknown id.
    QCoro::Task<void> remove(QString id);

    QCoro::Task<std::optional<EmployeeSalary>> getById(QString id);
    QCoro::Task<std::optional<EmployeeSalary>> getByEmployee(QString contactId);
    // Every configuration whose employee exists, active or not, by name.
    std::unique_ptr<Watch<QList<SalaryWithEmployee>>> watchAll();
    static QString listSql();

private:
    AppDatabase& m_db;
    const Clock& m_clock;
};
