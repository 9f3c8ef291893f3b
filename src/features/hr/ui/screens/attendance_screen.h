#pragma once

#include "features/hr/data/attendance_repository.h"
#include "features/hr/providers/attendance_rules.h"
#include "features/hr/ui/widgets/hr_list_model.h"

#include <QWidget>

class AttendanceDayDelegate;
class AttendanceMonthDelegate;
class LButton;
class LListBody;
class QListView;
class QToolButton;

using EmployeeDayModel = HrListModel<EmployeeDay>;

// Attendance (route "hr-attendance"): every employee with the day's status
// chips, times and quick Check In / Check Out, or, in the monthly summary,
// each employee's counts of the month. The bar above steps a day (a month
// in the summary) or picks a date; the choices outlive the screen.
class AttendanceScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        AttendanceRepository& repository;
        AttendanceViewState& state;
        const Clock& clock;
    };

    explicit AttendanceScreen(Services services, QWidget* parent = nullptr);

    EmployeeDayModel& model() const { return *m_model; }
    QListView* view() const { return m_view; }
    QToolButton* modeButton() const { return m_mode; }
    // The date bar's label.
    QString dateLabel() const;
    // What the chips and quick buttons do for a row.
    void setStatus(int row, AttendanceStatus status);
    void quickAction(int row, attendance_rules::QuickAction action);
    // The month's counts once read (the monthly summary).
    const std::optional<QHash<QString, AttendanceMonthSummary>>& summaries() const {
        return m_summaries;
    }

signals:
    // The monthly counts were read.
    void summariesRead();

private:
    void buildHeader();
    void buildDateBar();
    void buildBody();
    void follow();
    void render();
    void record(const AttendanceEntry& entry);
    void pickDate();
    void readSummaries();

    Services m_services;
    QDate m_shownDay;
    EmployeeDayModel* m_model = nullptr;
    AttendanceDayDelegate* m_dayDelegate = nullptr;
    AttendanceMonthDelegate* m_monthDelegate = nullptr;
    LListBody* m_body = nullptr;
    QListView* m_view = nullptr;
    QToolButton* m_mode = nullptr;
    LButton* m_date = nullptr;
    std::optional<QHash<QString, AttendanceMonthSummary>> m_summaries;
    int m_summaryRequest = 0;
};
