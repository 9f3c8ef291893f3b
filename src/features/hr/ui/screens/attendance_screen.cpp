/*
 * Shows the attendance of one day, or a month's counts per employee, from a view state shared
 * beyond the screen. The buttons and the date dialog change only that state; its changed signal
 * leads to follow(), which brings labels, rows and delegate into line with it. The employee list
 * comes from a watching model, while monthly counts are read separately and handed to the month
 * delegate. Taps on a row come back from the day delegate as row numbers and end in record(),
 * which writes the entry.
 */
#include "features/hr/ui/screens/attendance_screen.h"

#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "features/hr/data/hr_texts.h"
#include "features/hr/providers/payroll_rules.h"
#include "features/hr/ui/widgets/attendance_delegates.h"
#include "shared/theme/look.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QToolButton>
#include <QVBoxLayout>

// The shown day starts as the state's own, so the first follow() does not restart the model that
// buildBody() has just created.
AttendanceScreen::AttendanceScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_shownDay(services.state.day()) {
    setObjectName(QStringLiteral("attendanceScreen"));
    // The builders add to this layout through layout() and cast it to QVBoxLayout, so it must
    // exist, with this type, before they run.
    new QVBoxLayout(this);
    buildHeader();
    buildDateBar();
    buildBody();
    connect(&m_services.state, &AttendanceViewState::changed, this, &AttendanceScreen::follow);
    // Comes after the builders because it uses the mode button, the date button, the model, the
    // view and both delegates.
    follow();
}

void AttendanceScreen::buildHeader() {
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(HrTexts::current().attendance, this);
    styleScreenTitle(title);
    header->addWidget(title, 1);
    m_mode = new QToolButton(this);
    m_mode->setObjectName(QStringLiteral("attendanceModeButton"));
    m_mode->setAutoRaise(true);
    connect(m_mode, &QToolButton::clicked, this,
            [this] { m_services.state.setMonthly(!m_services.state.monthly()); });
    header->addWidget(m_mode);
    static_cast<QVBoxLayout*>(layout())->addLayout(header);
}

void AttendanceScreen::buildDateBar() {
    const HrTexts& texts = HrTexts::current();
    auto* bar = new QHBoxLayout;
    const auto stepButton = [this](const QString& name, const QString& tip, int direction) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setToolTip(tip);
        button->setAutoRaise(true);
        // The chevrons point the way the dates go in the reading direction.
        const bool pointsLeft = (direction < 0) == (layoutDirection() == Qt::LeftToRight);
        // The previous button (-1) points left in a left-to-right layout and right in a
        // right-to-left one; the next button does the opposite.
        look::setIcon(button,
                      pointsLeft ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right"),
                      look::Tone::normal);
        connect(button, &QToolButton::clicked, this,
                [this, direction] { m_services.state.step(direction); });
        return button;
    };
    bar->addWidget(stepButton(QStringLiteral("previousDateButton"), texts.previous, -1));
    m_date = new LButton(QString(), LButtonVariant::text, this);
    m_date->setObjectName(QStringLiteral("attendanceDateButton"));
    m_date->setToolTip(texts.pickDate);
    connect(m_date, &QPushButton::clicked, this, &AttendanceScreen::pickDate);
    bar->addWidget(m_date, 1);
    bar->addWidget(stepButton(QStringLiteral("nextDateButton"), texts.next, 1));
    static_cast<QVBoxLayout*>(layout())->addLayout(bar);
}

void AttendanceScreen::buildBody() {
    const HrTexts& texts = HrTexts::current();
    AttendanceRepository& repository = m_services.repository;
    AttendanceViewState& state = m_services.state;
    // The day is read from the state whenever the model calls this, not fixed at creation, so a
    // restart after a date change asks for the new day.
    m_model = new EmployeeDayModel(
        [&repository, &state] { return repository.watchEmployeeDays(state.day()); },
        [](const EmployeeDay& row) { return row.employee.id; }, this);
    m_body = new LListBody({.icon = QStringLiteral("people"),
                            .title = texts.noEmployees,
                            .subtitle = {},
                            .action = {},
                            .onAction = {}},
                           this);
    m_body->emptyState()->setObjectName(QStringLiteral("employeesEmpty"));
    m_view = m_body->view();
    m_view->setObjectName(QStringLiteral("attendanceList"));
    m_view->setModel(m_model);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setMouseTracking(true);
    // Both delegates live as long as the view, which is their parent. follow() chooses which one
    // draws, since setItemDelegate does not take ownership.
    m_dayDelegate = new AttendanceDayDelegate(m_view);
    m_monthDelegate = new AttendanceMonthDelegate(m_view);
    connect(m_dayDelegate, &AttendanceDayDelegate::statusTapped, this,
            &AttendanceScreen::setStatus);
    connect(m_dayDelegate, &AttendanceDayDelegate::quickTapped, this,
            &AttendanceScreen::quickAction);
    layout()->addWidget(m_body);
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(m_body, 1);
    m_model->setOnStatus([this] { render(); });
    // Shows the status the model has already, without waiting for its next change.
    render();
}

void AttendanceScreen::render() {
    m_body->render(m_model->status(),
                   HrTexts::current().error + QStringLiteral(": ") + m_model->error());
}

QString AttendanceScreen::dateLabel() const {
    const QDate day = m_services.state.day();
    // The formatter is given a date and time, so midnight fills in the time part.
    return m_services.state.monthly() ? payroll_rules::periodText(day.month(), day.year())
                                      : Formatters::date(QDateTime(day, QTime(0, 0)));
}

// Runs on any change of the state, and must cope with a change of day, of mode or of both.
void AttendanceScreen::follow() {
    const HrTexts& texts = HrTexts::current();
    const bool monthly = m_services.state.monthly();
    m_mode->setToolTip(monthly ? texts.dailyView : texts.monthlySummary);
    m_mode->setText(monthly ? texts.dailyView : texts.monthlySummary);
    look::setIcon(m_mode, monthly ? QStringLiteral("calendar") : QStringLiteral("report"),
                  look::Tone::primary);
    m_date->setLabel(dateLabel());
    // Only another day restarts the model. Switching the mode on the same day keeps the rows and
    // just changes how they are drawn.
    if (m_services.state.day() != m_shownDay) {
        m_shownDay = m_services.state.day();
        m_model->restart();
    }
    // The cast gives both branches a common type, as the two delegate classes are unrelated
    // pointers to the compiler.
    m_view->setItemDelegate(monthly ? static_cast<QAbstractItemDelegate*>(m_monthDelegate)
                                    : m_dayDelegate);
    if (monthly)
        readSummaries();
    // Row heights come from the delegate, so they are worked out again after a possible swap.
    m_view->doItemsLayout();
    m_view->viewport()->update();
}

// Reads the counts anew each time follow() runs in monthly mode. The old counts are dropped first,
// so one month's numbers never stand under another month's label.
void AttendanceScreen::readSummaries() {
    m_summaries.reset();
    m_monthDelegate->setSummaries(std::nullopt);
    // Numbers the reads so that a late answer can be told apart. If March is request 1 and the
    // user steps to April, request 2, the March answer finds 1 against 2 and is ignored.
    const int request = ++m_summaryRequest;
    bindTask(
        this,
        m_services.repository.monthSummaries(m_services.state.month(), m_services.state.year()),
        [this, request](const QHash<QString, AttendanceMonthSummary>& summaries) {
            if (request != m_summaryRequest)
                return;
            m_summaries = summaries;
            m_monthDelegate->setSummaries(summaries);
            m_view->viewport()->update();
            emit summariesRead();
        },
        // The cards keep their busy line when the counts cannot be read.
        [](const QString&) {});
}

// Success needs no handling here; a failure is shown as a message over the screen.
void AttendanceScreen::record(const AttendanceEntry& entry) {
    bindTask(
        this, m_services.repository.record(entry), [](const QString&) {},
        [this](const QString& error) { MessageBar::show(this, error); });
}

void AttendanceScreen::setStatus(int row, AttendanceStatus status) {
    // The row number comes from outside, so it is checked against the present rows before rowAt
    // uses it.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const EmployeeDay& day = m_model->rowAt(row);
    // The entry is for the day on show, which need not be today, while the time of day is the
    // clock's present one. The employee's existing record, if there is one, goes along.
    record(attendance_rules::statusEntry(day.employee.id, m_services.state.day(), status, day.day,
                                         m_services.clock.now().time()));
}

void AttendanceScreen::quickAction(int row, attendance_rules::QuickAction action) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    const EmployeeDay& day = m_model->rowAt(row);
    // A check-in or check-out builds on an existing record of the day. Without one there is
    // nothing to dereference below, so the tap does nothing.
    if (!day.day || action == attendance_rules::QuickAction::none)
        return;
    const QTime now = m_services.clock.now().time();
    // With none ruled out above, whatever is not a check-in is taken as a check-out.
    record(
        action == attendance_rules::QuickAction::checkIn
            ? attendance_rules::checkInEntry(day.employee.id, m_services.state.day(), *day.day, now)
            : attendance_rules::checkOutEntry(day.employee.id, m_services.state.day(), *day.day,
                                              now));
}

void AttendanceScreen::pickDate() {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("attendanceDateDialog"));
    dialog.setWindowTitle(HrTexts::current().pickDate);
    auto* layout = new QVBoxLayout(&dialog);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setMinimumDate(QDate(2020, 1, 1));
    // The dates on offer end 365 days after the clock's today.
    calendar->setMaximumDate(m_services.clock.today().addDays(365));
    calendar->setSelectedDate(m_services.state.day());
    layout->addWidget(calendar);
    // The dialog has no buttons: a click on a date, or activating it by keyboard, accepts at once.
    // Closing the dialog any other way leaves the state as it was.
    connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    connect(calendar, &QCalendarWidget::clicked, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QDate picked = calendar->selectedDate();
    // The monthly view settles on the first of the month, so picking 17 March 2025 there sets 1
    // March 2025; the daily view takes the date as picked.
    m_services.state.setDay(m_services.state.monthly() ? QDate(picked.year(), picked.month(), 1)
                                                       : picked);
}
