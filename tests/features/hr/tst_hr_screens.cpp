// The HR screens offscreen, made through the feature with its clock set: the
// hub's cards, attendance chips and quick buttons with the monthly summary,
// the salary form's checks, save, refusal and delete, payroll generation,
// the run's approval and payments, and the payslip's figures.

#include "core/router/route_table.h"
#include "core/utils/formatters.h"
#include "features/hr/data/attendance_repository.h"
#include "features/hr/data/hr_texts.h"
#include "features/hr/data/payroll_repository.h"
#include "features/hr/data/salary_repository.h"
#include "features/hr/providers/attendance_rules.h"
#include "features/hr/providers/payroll_rules.h"
#include "features/hr/ui/hr_feature.h"
#include "features/hr/ui/screens/attendance_screen.h"
#include "features/hr/ui/screens/hr_hub_screen.h"
#include "features/hr/ui/screens/payroll_detail_screen.h"
#include "features/hr/ui/screens/payroll_list_screen.h"
#include "features/hr/ui/screens/payslip_screen.h"
#include "features/hr/ui/screens/salary_screen.h"
#include "features/hr/ui/widgets/attendance_delegates.h"
#include "features/hr/ui/widgets/payroll_card_delegate.h"
#include "features/hr/ui/widgets/payroll_item_delegate.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/master_list_model.h"
#include "shared/widgets/master_row_delegate.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/status_pill.h"
#include "shared/widgets/tap_frame.h"
#include "support/app_fixture.h"
#include "support/model_watch.h"
#include "support/test_main.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <functional>

namespace {

// Clicks the named button of the next modal dialog once it shows.
void answerHrDialog(const QString& button) {
    // The dialog is looked for from a timer because opening a modal dialog can hold the caller in
    // its own event loop. A test therefore calls this before the step that opens the dialog;
    // called after it, the click might never be scheduled.
    QTimer::singleShot(20, [button] {
        QWidget* dialog = QApplication::activeModalWidget();
        // With no modal widget yet, the function schedules itself again, so a dialog that opens
        // late is still answered. The wait has no limit here and goes on for as long as the event
        // loop runs.
        if (!dialog)
            return answerHrDialog(button);
        // The name must belong to a button inside the dialog: findChild gives null for an unknown
        // name and the click would go through it.
        dialog->findChild<QPushButton*>(button)->click();
    });
}

// A test makes this first and its screens after it, so that the screens are destroyed before the
// application, database and router they work with. The clock's source captures this object's
// address, so it has to stay where it was made.
struct HrScreens {
    AppFixture app;
    HrFeature* hr = nullptr;
    // The pinned time gives the expected values of the attendance test: a check-in at 10:00, June
    // as the current month.
    QDateTime now{QDate(2026, 6, 15), QTime(10, 0)};

    explicit HrScreens(const QString& language = QStringLiteral("en"))
        : app(language) {
        // The features are added before one is asked for, since feature<HrFeature>() looks among
        // those the application holds.
        app.holdAdministratorProfile();
        app.addFeatures();
        hr = &app.feature<HrFeature>();
        // The source reads the field at each call, so a test moves the clock just by assigning
        // now, as the attendance test does for the check-out.
        hr->clock().setSource([this] { return now; });
        // The attendance day is kept apart from the clock, so it is set to the same date;
        // otherwise the screen could open on a day other than the pinned one.
        hr->attendanceState().setDay(now.date());
    }
    AppDatabase& db() { return app.ctx().database(); }
    // Writes the contact straight to the database and returns its new id. The employee flag is set
    // because the tests need the contact to appear in the attendance list and the salary form.
    QString employee(const QString& name, std::optional<QString> phone = std::nullopt) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto row = ContactsCompanion::insert(id, name);
        row.isEmployee = true;
        row.phone = phone;
        await(db().insert(db().contacts(), row));
        return id;
    }
    // Goes to the location and builds the screen of the matching route; the caller owns the
    // result. The location must match a route, since the match is dereferenced unchecked, and S
    // must be the type that route builds, since the cast is static.
    template <class S> std::unique_ptr<S> open(const QString& location) {
        app.router().go(location);
        std::unique_ptr<S> screen(
            static_cast<S*>(app.router().buildScreen(*matchLocation(location))));
        // The screen gets a size and is shown because the tests click at positions taken from
        // laid-out list rows and ask whether widgets are visible.
        screen->resize(900, 1000);
        screen->show();
        watchViewModels(screen.get());
        return screen;
    }
    // Reads the stored row past the screen's model, to prove that a change reached the database.
    // The filter names the contact but no day, so it suits a contact with a single attendance row.
    std::optional<Attendance> dayOf(const QString& contactId) {
        return await(db().run([contactId](Session& s) {
            return s.selectSingle(Attendance::table(),
                                  {.where = QStringLiteral("contact_id = ?"), .args = {contactId}});
        }));
    }
};

// Gives null when no label has the name; the payslip tests use that to tell a filled page from one
// without data.
QLabel* labelNamed(QWidget* root, const QString& name) {
    return root->findChild<QLabel*>(name);
}

} // namespace

// Qt Test runs the private slots as test functions. Each test builds its own HrScreens, so no
// rows, clock or chosen day pass from one to the next and they can run alone or in any order.
class TestHrScreens : public QObject {
    Q_OBJECT

private slots:
    void theHubOpensItsThreeAreasInOrder() {
        HrScreens s;
        auto hub = s.open<HrHubScreen>("/hr");
        const QStringList expected{"/hr/salaries", "/hr/attendance", "/hr/payroll"};
        QCOMPARE(hub->entries().size(), 3);
        for (int i = 0; i < 3; ++i) {
            // Going back to the hub's location before each click makes sure that a changed
            // location comes from that click and not from the previous one.
            s.app.router().go("/hr");
            QTest::mouseClick(hub->entries()[i], Qt::LeftButton);
            QCOMPARE(s.app.router().currentLocation(), expected[i]);
        }
    }

    void attendanceChipsQuickButtonsAndMonth() {
        HrScreens s;
        const QString amal = s.employee("Amal");
        s.employee("Badr");
        auto screen = s.open<AttendanceScreen>("/hr/attendance");
        // The rows arrive asynchronously, so the test waits for both before it taps. The steps
        // below rely on Amal being row 0 and Badr row 1.
        QTRY_COMPARE(screen->model().rowCount(), 2);
        QCOMPARE(screen->dateLabel(), Formatters::date(s.now));
        QListView* view = screen->view();
        // The chips are areas of a list row and not widgets, so the click position comes from the
        // delegate's own geometry. It is worked out at each tap, because it takes the row's
        // current day record. The status value is the index into the chips, so the two must keep
        // the same order.
        const auto tapChip = [&](int row, AttendanceStatus status) {
            const QModelIndex index = screen->model().index(row);
            const auto parts = AttendanceDayDelegate::partsOf(
                view->visualRect(index), view->layoutDirection(), screen->model().rowAt(row).day);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              parts.chips[std::size_t(status)].center());
        };
        const auto tapQuick = [&](int row) {
            const QModelIndex index = screen->model().index(row);
            const auto parts = AttendanceDayDelegate::partsOf(
                view->visualRect(index), view->layoutDirection(), screen->model().rowAt(row).day);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, parts.quick.center());
        };
        // The first Present of the day records now as the check-in.
        tapChip(0, AttendanceStatus::present);
        // The tap is saved asynchronously; waiting for the day to have a value also guards the
        // dereferences that follow.
        QTRY_VERIFY(screen->model().rowAt(0).day.has_value());
        QCOMPARE(screen->model().rowAt(0).day->checkIn, std::optional<QString>("10:00"));
        QCOMPARE(attendance_rules::quickActionOf(screen->model().rowAt(0).day),
                 attendance_rules::QuickAction::checkOut);
        // The clock moves before the tap, which reads it as the check-out: from 10:00 to 17:30
        // makes the 7.5 hours expected below.
        s.now = QDateTime(QDate(2026, 6, 15), QTime(17, 30));
        tapQuick(0);
        QTRY_COMPARE(screen->model().rowAt(0).day->checkOut, std::optional<QString>("17:30"));
        QCOMPARE(screen->model().rowAt(0).day->hoursWorked, 7.5);
        // A later status keeps the times and their hours.
        tapChip(0, AttendanceStatus::late);
        QTRY_COMPARE(screen->model().rowAt(0).day->status, QStringLiteral("late"));
        // The hours are read from the database this time, so the status change is shown to have
        // kept them in the stored row and not just in the model.
        QCOMPARE(s.dayOf(amal)->hoursWorked, 7.5);
        // Late on a day without a row records no check-in and offers it.
        tapChip(1, AttendanceStatus::late);
        QTRY_VERIFY(screen->model().rowAt(1).day.has_value());
        QVERIFY(!screen->model().rowAt(1).day->checkIn);
        QCOMPARE(attendance_rules::quickActionOf(screen->model().rowAt(1).day),
                 attendance_rules::QuickAction::checkIn);

        // The monthly summary counts June, and steps by months.
        screen->modeButton()->click();
        QTRY_VERIFY(screen->summaries().has_value());
        // Amal counts as late once, with no present day left, because the second tap changed the
        // status of the same day's row instead of adding another.
        QCOMPARE(screen->summaries()->value(amal).late, 1);
        // The button's tip names the view a press would lead to, so in the monthly view it reads
        // as the daily one.
        QCOMPARE(screen->modeButton()->toolTip(), HrTexts::current().dailyView);
        screen->findChild<QToolButton*>("previousDateButton")->click();
        // In the monthly view a step back lands on the first of the previous month: 15 June
        // becomes 1 May, not 15 May.
        QCOMPARE(s.hr->attendanceState().day(), QDate(2026, 5, 1));
        // A month without records still gives a value, an empty map; no value at all means that
        // the summaries are not there yet.
        QTRY_VERIFY(screen->summaries().has_value());
        QVERIFY(screen->summaries()->isEmpty());
        // The choices outlive the screen.
        screen.reset();
        auto again = s.open<AttendanceScreen>("/hr/attendance");
        // The mode and the day belong to the feature's attendance state, not to the screen, so a
        // newly built screen starts in the monthly view of May.
        QVERIFY(s.hr->attendanceState().monthly());
        QCOMPARE(again->dateLabel(), QString("May 2026"));
    }

    void salaryFormChecksSavesRefusesAndDeletes() {
        HrScreens s;
        const QString amal = s.employee("Amal");
        auto screen = s.open<SalaryScreen>("/hr/salaries");
        QTRY_VERIFY(screen->findChild<QWidget*>("masterEmpty")->isVisible());
        // Without a row the form creates a salary; with a row number it edits that one. Its
        // employees load later, hence the wait for one entry.
        SalaryFormDialog* form = screen->openForm(std::nullopt);
        QTRY_COMPARE(form->employee()->count(), 1);
        // Saving an untouched form marks the empty base salary as required.
        form->save();
        QCOMPARE(form->baseSalary()->error(), std::optional(HrTexts::current().fieldRequired));
        form->employee()->setCurrentIndex(0);
        form->baseSalary()->setText("abc");
        form->allowances()->setText("-5");
        // One save marks both faulty fields: text that is no number and a negative amount get the
        // same error.
        form->save();
        QCOMPARE(form->baseSalary()->error(), std::optional(HrTexts::current().invalidAmount));
        QCOMPARE(form->allowances()->error(), std::optional(HrTexts::current().invalidAmount));
        form->baseSalary()->setText("1500");
        // Allowances may be left empty, unlike the base salary, and are then stored as 0.
        form->allowances()->setText("");
        // The spy is made before the save so that it cannot miss the signal. If none comes, the
        // failure shows the form's message bar text, which can tell the reason.
        QSignalSpy savedSpy(form, &SalaryFormDialog::saved);
        form->save();
        QVERIFY2(savedSpy.wait(kTestWaitMs), qPrintable(MessageBar::currentText(form)));
        QTRY_VERIFY(!form->isVisible());
        QTRY_COMPARE(screen->model()->rowCount(), 1);
        const EmployeeSalary saved = screen->salaryAt(0).salary;
        QCOMPARE(saved.baseSalary, 1500.0);
        QCOMPARE(saved.allowances, 0.0);
        // The line: the employee, the net at its end and whether it is active.
        const MasterRow line = screen->model()->rowAt(0);
        QCOMPARE(line.title, QStringLiteral("Amal"));
        // The form was given no frequency in this test, so the line shows that a new salary is
        // monthly by default.
        QVERIFY2(line.subtitle.startsWith(HrTexts::current().frequencyLabel("monthly")),
                 qPrintable(line.subtitle));
        QCOMPARE(line.figure, QStringLiteral("1,500.00"));
        QCOMPARE(line.status.label, HrTexts::current().active);

        // Editing shows two decimals.
        SalaryFormDialog* edit = screen->openForm(0);
        // The field holds plain digits with two decimals, 1500.00, while the list's line groups
        // thousands, 1,500.00.
        QCOMPARE(edit->baseSalary()->text(), QStringLiteral("1500.00"));
        // A salary's employee cannot be changed: the edit form has no employee choice and
        // employee() gives null, so code that serves both forms must check it.
        QVERIFY(!edit->employee());
        edit->reject();

        // A second configuration of the employee is refused; the form stays.
        SalaryFormDialog* duplicate = screen->openForm(std::nullopt);
        // An employee who already has a salary is still offered in the form; the refusal comes
        // when saving.
        QTRY_COMPARE(duplicate->employee()->count(), 1);
        duplicate->employee()->setCurrentIndex(0);
        duplicate->baseSalary()->setText("10");
        duplicate->save();
        // The refusal arrives asynchronously, so the test waits for the saving to end before it
        // looks at the message and the kept input.
        QTRY_VERIFY(!duplicate->isSaving());
        QTRY_COMPARE(MessageBar::currentText(duplicate), HrTexts::current().salaryExists);
        QVERIFY(duplicate->isVisible());
        QCOMPARE(duplicate->baseSalary()->text(), QStringLiteral("10"));
        duplicate->reject();

        // Deleting asks first; Cancel keeps it.
        answerHrDialog("cancelButton");
        screen->confirmDelete(0);
        QCOMPARE(screen->model()->rowCount(), 1);
        // A tap on the line edits it; its delete button deletes after asking.
        QListView* list = screen->view();
        const QRect place = list->visualRect(list->model()->index(0, 0));
        // The click lands 40 pixels left of the row's centre, on the line itself and away from its
        // delete button.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(place.center().x() - 40, place.center().y()));
        // The forms closed above may not be deleted yet: the tap's is the one shown.
        const auto shownForm = [&screen]() -> SalaryFormDialog* {
            for (SalaryFormDialog* form : screen->findChildren<SalaryFormDialog*>())
                if (form->isVisible())
                    return form;
            return nullptr;
        };
        QTRY_VERIFY(shownForm());
        // The guarded pointer turns null if the form is deleted, which can happen once it closes.
        QPointer<SalaryFormDialog> tapped = shownForm();
        QCOMPARE(tapped->baseSalary()->text(), QStringLiteral("1500.00"));
        tapped->reject();
        answerHrDialog("confirmButton");
        // The delete button is also an area of the row, placed by the delegate from the row's
        // content and the layout direction, so its centre is asked for instead of being fixed in
        // pixels.
        const QRect remove =
            MasterRowDelegate::partRect(place, list->layoutDirection(), screen->model()->rowAt(0),
                                        MasterRowDelegate::Part::remove);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, remove.center());
        QTRY_COMPARE(screen->model()->rowCount(), 0);
        Q_UNUSED(amal);
    }

    // The generate dialog stands in the padding of the application's dialogs.
    void theGenerateDialogHasTheDialogsPadding() {
        HrScreens s;
        auto list = s.open<PayrollListScreen>("/hr/payroll");
        QDialog plain;
        // A bare dialog given the shared column serves as the measure, so the test holds no pixel
        // numbers and follows a change of the common padding.
        const QVBoxLayout* shared = dialogColumn(plain);
        QMargins margins;
        // The spacing starts at -1 so that a value never read from the dialog does not pass for a
        // measured one.
        int spacing = -1;
        // The function is named and captured by reference so that it can schedule itself again
        // until the right dialog is up. The object name is checked because another modal widget
        // could be active. Rejecting the dialog at the end lets the click below return.
        std::function<void()> read = [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != "generatePayrollDialog")
                return QTimer::singleShot(20, read);
            margins = dialog->layout()->contentsMargins();
            spacing = dialog->layout()->spacing();
            dialog->reject();
        };
        // This has to be scheduled before the click: the margins are compared straight after it,
        // so they must be filled in while the dialog is open.
        QTimer::singleShot(0, read);
        list->findChild<QPushButton*>("generatePayrollButton")->click();
        QCOMPARE(margins, shared->contentsMargins());
        QCOMPARE(spacing, shared->spacing());
        QVERIFY(!list->isGenerating());
    }

    void payrollGenerateApproveAndPay() {
        HrScreens s;
        const QString amal = s.employee("Amal");
        const QString badr = s.employee("Badr");
        // The expected total comes from these two salaries: 1000 for Amal and 2000 + 50 for Badr
        // make 3,050.00.
        await(s.hr->salaries().create(amal, {.baseSalary = 1000}));
        await(s.hr->salaries().create(badr, {.baseSalary = 2000, .allowances = 50}));
        auto list = s.open<PayrollListScreen>("/hr/payroll");
        QTRY_VERIFY(list->findChild<QWidget*>("payrollsEmpty")->isVisible());
        list->generate(6, 2026);
        // The busy state is set before generate returns, which is what lets the second call be
        // turned away at once.
        QVERIFY(list->isGenerating());
        // A second press while it runs does nothing.
        list->generate(7, 2026);
        QTRY_VERIFY(!list->isGenerating());
        // A single row shows that the July call was dropped and not queued behind the June one.
        QTRY_COMPARE(list->model().rowCount(), 1);
        QCOMPARE(MessageBar::currentText(list.get()), HrTexts::current().payrollGenerated);
        const QString run = list->model().rowAt(0).id;
        // A successful generation moves the router to the new run's page, while the list object
        // here stays open for the next step.
        QCOMPARE(s.app.router().currentLocation(), "/hr/payroll/" + run);
        // June already has its run, so this is refused with a message and the list keeps one row.
        list->generate(6, 2026);
        QTRY_COMPARE(MessageBar::currentText(list.get()), HrTexts::current().payrollExists);
        QCOMPARE(list->model().rowCount(), 1);

        auto detail = s.open<PayrollDetailScreen>("/hr/payroll/" + run);
        // The run and its items are both awaited, since the steps below need the run's status as
        // well as two item rows.
        QTRY_VERIFY(detail->run().has_value() && detail->items().rowCount() == 2);
        QTRY_VERIFY(detail->actionButton()->isVisible());
        QCOMPARE(labelNamed(detail.get(), "payrollTotal")->text(), QStringLiteral("3,050.00"));
        QCOMPARE(detail->actionButton()->label(), HrTexts::current().approvePayroll);
        answerHrDialog("confirmButton");
        detail->actionButton()->click();
        QTRY_COMPARE(detail->run()->status, QStringLiteral("approved"));
        QTRY_COMPARE(detail->actionButton()->label(), HrTexts::current().markAsPaid);

        // The first item's own button pays it; the run stays approved.
        QListView* view = detail->view();
        // The row has a height only once the view has laid it out; before that its rectangle would
        // give a click position outside it.
        QTRY_VERIFY(view->visualRect(detail->items().index(0)).height() > 0);
        const QRect first = view->visualRect(detail->items().index(0));
        answerHrDialog("confirmButton");
        // An item's pay button is an area of its row, so its centre comes from the delegate for
        // this row and layout direction.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          PayrollItemDelegate::payRect(first, view->layoutDirection()).center());
        QTRY_COMPARE(labelNamed(detail.get(), "payrollPaid")->text(), QStringLiteral("1"));
        QCOMPARE(labelNamed(detail.get(), "payrollPending")->text(), QStringLiteral("1"));
        // With one of two items paid the run is not yet paid; its status changes when none is left
        // pending.
        QCOMPARE(detail->run()->status, QStringLiteral("approved"));
        // Paying all pays the rest and the run; no payment is offered then.
        answerHrDialog("confirmButton");
        detail->actionButton()->click();
        QTRY_COMPARE(detail->run()->status, QStringLiteral("paid"));
        QTRY_COMPARE(labelNamed(detail.get(), "payrollPending")->text(), QStringLiteral("0"));
        QVERIFY(!detail->actionButton()->isVisible());

        // An item opens its payslip.
        s.app.router().go("/hr/payroll/" + run);
        // Row 0 is Amal's item, so the payslip's location ends with her id after the run's.
        detail->openPayslip(0);
        QCOMPARE(s.app.router().currentLocation(), "/hr/payslip/" + run + "/" + amal);
    }

    // A run's month reads in the reading language wherever it shows: the
    // list's card, the run's page, the payslip and the generate dialog's
    // months.
    void aRunsMonthReadsInTheReadingLanguage_data() {
        // Each row runs the test once with a language, the period it should show for December 2026
        // and the name of the first month.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("firstMonth");
        QTest::newRow("English") << "en"
                                 << "December 2026"
                                 << "January";
        QTest::newRow("Arabic") << "ar" << QString::fromUtf8("ديسمبر 2026")
                                << QString::fromUtf8("يناير");
    }
    void aRunsMonthReadsInTheReadingLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, period);
        QFETCH(QString, firstMonth);
        // The language is given to the application before a screen exists, so all the texts are
        // made in it.
        HrScreens s(language);
        const QString amal = s.employee("Amal");
        await(s.hr->salaries().create(amal, {.baseSalary = 1000}));
        // The run is made through the repository, which returns its id, because the generate
        // dialog is not what is tested here.
        const QString run = await(s.hr->payrolls().generate(12, 2026));
        auto list = s.open<PayrollListScreen>("/hr/payroll");
        QTRY_COMPARE(list->model().rowCount(), 1);
        QCOMPARE(PayrollCardDelegate::contentOf(list->model().rowAt(0)).number, period);
        auto detail = s.open<PayrollDetailScreen>("/hr/payroll/" + run);
        QTRY_COMPARE(labelNamed(detail.get(), "payrollPeriod")->text(), period);
        auto slip = s.open<PayslipScreen>("/hr/payslip/" + run + "/" + amal);
        // The label is awaited first, because it may not exist until the payslip has loaded;
        // reading its text straight away could go through null.
        QTRY_VERIFY(labelNamed(slip.get(), "payslipPeriod"));
        QCOMPARE(labelNamed(slip.get(), "payslipPeriod")->text(), period);
        // The generate dialog's months are checked at their source: twelve names, with January
        // first.
        QCOMPARE(payroll_rules::monthNames().size(), 12);
        QCOMPARE(payroll_rules::monthNames().first(), firstMonth);
    }

    // An item's card shows every part of its net, the absent days' deduction
    // too, so that they add up to the net it shows: 6,500 + 1,625 − 150 and
    // one day's 216.67 make 7,758.33.
    void payrollCardShowsEveryPartOfTheNet() {
        HrScreens s;
        const QString amal = s.employee("Amal");
        await(s.hr->salaries().create(amal,
                                      {.baseSalary = 6500, .allowances = 1625, .deductions = 150}));
        // The absence falls in the month of the run. A day costs a thirtieth of the base salary,
        // 6500 / 30 = 216.67, although May has 31 days.
        await(s.hr->attendance().record(
            {.contactId = amal, .day = QDate(2026, 5, 4), .status = AttendanceStatus::absent}));
        const QString run = await(s.hr->payrolls().generate(5, 2026));
        auto detail = s.open<PayrollDetailScreen>("/hr/payroll/" + run);
        QTRY_COMPARE(detail->items().rowCount(), 1);
        const PayrollItem item = detail->items().rowAt(0).item;
        QCOMPARE(Formatters::amount(item.netSalary), QStringLiteral("7,758.33"));
        const HrTexts& texts = HrTexts::current();
        const QList<PayrollItemDelegate::Part> parts = PayrollItemDelegate::partsOf(item);
        // The order counts as well as the amounts: the payslip checks below take the deductions at
        // index 2 and the absent days at index 3. Signs are part of the text, and the base salary
        // has none.
        QCOMPARE(parts, (QList<PayrollItemDelegate::Part>{{texts.baseSalary, "6,500.00"},
                                                          {texts.allowances, "+1,625.00"},
                                                          {texts.deductions, "-150.00"},
                                                          {texts.absentDeduction, "-216.67"}}));
        // The payslip's deductions are the card's two.
        auto slip = s.open<PayslipScreen>("/hr/payslip/" + run + "/" + amal);
        // The spy can be made after the screen because the payslip finishes loading in a later
        // turn of the event loop, which wait then runs.
        QSignalSpy loaded(slip.get(), &PayslipScreen::loaded);
        QVERIFY(loaded.wait(kTestWaitMs));
        QCOMPARE(labelNamed(slip.get(), "deductionsValue")->text(), parts[2].amount);
        QCOMPARE(labelNamed(slip.get(), "absentDeductionValue")->text(), parts[3].amount);
    }

    // A run or an item of a status the application does not know (a pulled
    // "cancelled") shows that text, never another status, and offers no action.
    void anUnknownStatusShowsAsItsOwnText() {
        HrScreens s;
        const QString amal = s.employee("Amal");
        await(s.hr->salaries().create(amal, {.baseSalary = 1000}));
        const QString run = await(s.hr->payrolls().generate(6, 2026));
        // The status is written straight to the database, as no action of the screens gives this
        // one. The companion sets a single field, so the rest of the run stays as generated.
        await(s.db().run([run](Session& session) {
            PayrollsCompanion pulled;
            pulled.status = QStringLiteral("cancelled");
            session.update(Payroll::table(), pulled, QStringLiteral("id = ?"), {run});
        }));
        auto detail = s.open<PayrollDetailScreen>("/hr/payroll/" + run);
        QTRY_VERIFY(detail->run().has_value() && detail->items().rowCount() == 1);
        auto* pill = detail->findChild<StatusPill*>("payrollStatus");
        QTRY_COMPARE(pill->look().label, QStringLiteral("cancelled"));
        // The action button depends on a known status, so an unknown one hides it instead of
        // falling back to approval or payment.
        QVERIFY(!detail->actionButton()->isVisible());
        auto list = s.open<PayrollListScreen>("/hr/payroll");
        QTRY_COMPARE(list->model().rowCount(), 1);
        QCOMPARE(PayrollCardDelegate::contentOf(list->model().rowAt(0)).status.label,
                 QStringLiteral("cancelled"));
    }

    void aMissingRunShowsNoData() {
        HrScreens s;
        // The location still matches the route, since any text can stand as the run's id; the
        // screen itself finds that there is no such run.
        auto detail = s.open<PayrollDetailScreen>("/hr/payroll/missing");
        QSignalSpy loaded(detail.get(), &PayrollDetailScreen::loaded);
        QVERIFY(loaded.wait(kTestWaitMs));
        QVERIFY(visibleTexts(detail.get()).contains(HrTexts::current().noData));
    }

    void payslipFigures() {
        HrScreens s;
        const QString amal = s.employee("Amal", QStringLiteral("0500"));
        const QString badr = s.employee("Badr");
        await(s.hr->salaries().create(amal,
                                      {.baseSalary = 3000, .allowances = 500, .deductions = 200}));
        // Two absent days at 3000 / 30 = 100.00 each give the 200.00 absent deduction.
        for (int day = 1; day <= 2; ++day)
            await(s.hr->attendance().record({.contactId = amal,
                                             .day = QDate(2026, 3, day),
                                             .status = AttendanceStatus::absent}));
        // The half day is not deducted and counts as one day worked, which is why the payslip
        // shows 1 worked and 2 absent.
        await(s.hr->attendance().record(
            {.contactId = amal, .day = QDate(2026, 3, 3), .status = AttendanceStatus::halfDay}));
        // The run keeps the figures of this moment. The present day recorded next raises the
        // present chip to 1, but the days worked stay at 1 instead of becoming 2.
        const QString run = await(s.hr->payrolls().generate(3, 2026));
        // Attendance after the run changes the chips, not the figures.
        await(s.hr->attendance().record(
            {.contactId = amal, .day = QDate(2026, 3, 4), .status = AttendanceStatus::present}));
        auto slip = s.open<PayslipScreen>("/hr/payslip/" + run + "/" + amal);
        QSignalSpy loaded(slip.get(), &PayslipScreen::loaded);
        QVERIFY(loaded.wait(kTestWaitMs));
        // The totals follow from the parts: 3000 + 500 = 3,500.00 earned, 200 + 200 = 400.00
        // deducted, net 3,100.00. The totals carry no sign, while the single allowances and
        // deductions do.
        const QList<std::pair<QString, QString>> expected{{"baseSalaryValue", "3,000.00"},
                                                          {"allowancesValue", "+500.00"},
                                                          {"earningsTotal", "3,500.00"},
                                                          {"deductionsValue", "-200.00"},
                                                          {"absentDeductionValue", "-200.00"},
                                                          {"deductionsTotal", "400.00"},
                                                          {"dailyRateValue", "100.00"},
                                                          {"netSalaryValue", "3,100.00"},
                                                          {"daysWorkedValue", "1"},
                                                          {"daysAbsentValue", "2"},
                                                          {"presentCount", "1"},
                                                          {"absentCount", "2"},
                                                          {"phoneValue", "0500"},
                                                          {"contactNameValue", "Amal"}};
        for (const auto& [name, text] : expected) {
            QLabel* label = labelNamed(slip.get(), name);
            // The label is checked before its text is read, so a missing one fails with its name
            // instead of ending the whole test program.
            QVERIFY2(label, qPrintable(name));
            QCOMPARE(label->text(), text);
        }
        QVERIFY(visibleTexts(slip.get()).contains(QStringLiteral("Absent Deduction (2 x 100.00)")));

        // An employee without an item in the run has no payslip.
        auto none = s.open<PayslipScreen>("/hr/payslip/" + run + "/" + badr);
        QSignalSpy noneLoaded(none.get(), &PayslipScreen::loaded);
        QVERIFY(noneLoaded.wait(kTestWaitMs));
        QVERIFY(visibleTexts(none.get()).contains(HrTexts::current().noData));
        // The figures are not shown as zeros for such an employee: their labels are not made at
        // all.
        QVERIFY(!labelNamed(none.get(), "netSalaryValue"));
    }
};

// The test class is declared in a .cpp file with Q_OBJECT, so its generated meta-object code is
// included right below; without that the class would not link.
LUMORA_TEST_MAIN(TestHrScreens)
#include "tst_hr_screens.moc"
