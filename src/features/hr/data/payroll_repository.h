#pragma once

#include "core/data/refusals.h"
#include "core/db/app_database.h"
#include "core/utils/clock.h"
#include "features/hr/data/attendance_repository.h"
#include "features/hr/data/hr_status.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// A refused payroll operation; nothing was written. Its text form is the
// class name, a colon, a blank and the message.
class PayrollValidationException : public RefusedError {
public:
    static constexpr const char* kind = "PayrollValidationException";
    static inline const QString alreadyExists =
        QStringLiteral("Payroll already exists for this period");
    static inline const QString noActiveSalaries =
        QStringLiteral("No active salary configurations found");
    static inline const QString notFound = QStringLiteral("Payroll not found");
    static inline const QString onlyDraftApproved =
        QStringLiteral("Only draft payrolls can be approved");
    static inline const QString onlyApprovedPaid =
        QStringLiteral("Only pending items of an approved payroll can be paid");

    explicit PayrollValidationException(const QString& message)
        : RefusedError(kind, message) {}
};

// The period asked for already has a run; nothing was written.
class PayrollExistsError : public PayrollValidationException {
public:
    PayrollExistsError()
        : PayrollValidationException(alreadyExists) {}
};

// One item of a run with its employee's name.
struct PayrollItemWithEmployee {
    PayrollItem item;
    QString employeeName;

    bool operator==(const PayrollItemWithEmployee&) const = default;
};

// The figures of one item of pay: a month is 30 days whatever its length,
// each absent day takes a 30th of the base salary.
namespace payroll_figures {
double dailyRate(double baseSalary);
// Base + allowances − deductions − absent days × the daily rate, unbounded.
double net(double baseSalary, double allowances, double deductions, qint64 daysAbsent);
// Days worked: present, late and half days (a half day counts whole).
qint64 daysWorked(const AttendanceMonthSummary& month);
} // namespace payroll_figures

// "PAY-2025-03".
QString payrollReference(int month, int year);

// Payroll runs: one per month, made from the active salary configurations
// and the month's attendance, approved, then paid item by item or whole.
// Each operation writes its rows (not synced) and queues its one change in
// one transaction. Nothing posts to the accounts. Ids in and out are local.
class PayrollRepository {
public:
    static inline const QString runEntity = QStringLiteral("payroll");
    static inline const QString itemEntity = QStringLiteral("payroll_item");

    static std::optional<PayrollStatus> statusOf(const Payroll& run) {
        return statusFromWire<PayrollStatus>(run.status);
    }
    static std::optional<PayrollItemStatus> statusOf(const PayrollItem& item) {
        return statusFromWire<PayrollItemStatus>(item.status);
    }

    PayrollRepository(AppDatabase& db, const Clock& clock);

    // The new run's id. Each item's net is stored rounded to the base
    // currency's digits and never below 0; the run's total is the sum of the
    // items' stored nets. Refusals: a run of the period exists, no active
    // configuration; a month outside 1 to 12 or a year outside 1 to 9999
    // throws std::invalid_argument.
    QCoro::Task<QString> generate(int month, int year);
    static QString generate(Session& session, int month, int year, const QDateTime& now);
    QCoro::Task<void> approve(QString payrollId);
    // Pays one pending item of an approved run; the run is paid once none of
    // its items is pending. Throws NotFoundError for an unknown item and
    // refuses (onlyApprovedPaid) an item that is not pending or whose run is
    // not approved, writing and queuing nothing.
    QCoro::Task<void> markItemPaid(QString itemId);
    // Pays the pending items of an approved run and the run, in one change of
    // the run. Throws NotFoundError for an unknown run and refuses
    // (onlyApprovedPaid) a run that is not approved.
    QCoro::Task<void> markAllPaid(QString payrollId);

    QCoro::Task<std::optional<Payroll>> getById(QString payrollId);
    QCoro::Task<std::optional<PayrollItem>> getItem(QString payrollId, QString contactId);
    // Every run, newest period first.
    std::unique_ptr<Watch<QList<Payroll>>> watchAll();
    // The run's items whose employee exists, by name.
    std::unique_ptr<Watch<QList<PayrollItemWithEmployee>>> watchItems(QString payrollId);
    static QString itemsSql();

private:
    AppDatabase& m_db;
    const Clock& m_clock;
};
