/*
 * Lists the salary configurations and lets them be added, edited and deleted. SalaryScreen watches
 * the repository and rebuilds its rows from each list the watch delivers. Adding and editing share
 * SalaryFormDialog, which picks its mode by whether it was given an existing salary, checks the
 * fields through salary_form and stores only when the check yields terms. Neither a save nor a
 * delete touches the rows directly: both go to the repository, and the list changes when the watch
 * reports it.
 */
#include "features/hr/ui/screens/salary_screen.h"

#include "core/data/action_outcome.h"
#include "core/l10n/reading_name.h"
#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "features/contacts/data/contact_repository.h"
#include "features/hr/data/hr_texts.h"
#include "features/hr/providers/salary_form.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/list_runner.h"
#include "shared/widgets/master_list_model.h"
#include "shared/widgets/master_list_pane.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/typed_number_validator.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace {

LTextField* salaryAmountField(const QString& label, const QString& name, const QString& icon,
                              QWidget* parent) {
    auto* field = new LTextField(label, parent);
    field->setObjectName(name);
    field->setPrefixIcon(icon);
    // The hint asks an on-screen keyboard for its number layout; by itself it does not check what
    // a hardware keyboard types, so the text still has to pass salary_form::check().
    field->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

// A store as the form reports it: an employee who has a configuration already
// is refused in the form's own words.
QCoro::Task<void> refusingDuplicate(QCoro::Task<void> storing) {
    try {
        // Other exceptions are not caught here and go on to whoever awaits this task, which is
        // runAction() in save().
        co_await std::move(storing);
    } catch (const SalaryExistsError&) {
        throw RefusedError(HrTexts::current().salaryExists);
    }
}

} // namespace

SalaryFormDialog::SalaryFormDialog(SalaryRepository& salaries, ContactRepository& contacts,
                                   std::optional<SalaryWithEmployee> existing, QWidget* parent)
    : QDialog(parent)
    , m_salaries(salaries)
    , m_existing(std::move(existing)) {
    // From here on the code reads m_existing, because the parameter has been moved from.
    const HrTexts& texts = HrTexts::current();
    setObjectName(QStringLiteral("salaryFormDialog"));
    setWindowTitle(m_existing ? texts.editSalary : texts.addSalary);
    setMinimumWidth(400);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->addWidget(
        dataLabel(m_existing ? texts.editSalary : texts.addSalary, this, TextRole::heading));
    // The employee can be chosen only for a new salary. An edit builds neither the combo nor its
    // error label, which is why save() tests both pointers before using them.
    if (!m_existing) {
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        column->addWidget(
            dataLabel(texts.selectEmployee, this, TextRole::caption, look::Tone::muted));
        m_employee = new QComboBox(this);
        m_employee->setObjectName(QStringLiteral("salaryEmployee"));
        m_employee->setPlaceholderText(texts.selectEmployee);
        column->addWidget(m_employee);
        m_employeeError = dataLabel(QString(), this, TextRole::caption, look::Tone::error);
        m_employeeError->setVisible(false);
        column->addWidget(m_employeeError);
        layout->addLayout(column);
        // The member keeps the watch alive after the constructor returns; the employees arrive
        // later, through changed.
        m_employees = contacts.watchEmployees();
        connect(m_employees.get(), &WatchBase::changed, this, [this] {
            // Refilling empties the combo, so the choice is remembered by id and looked up again.
            // An employee who moves from index 1 to index 3 stays chosen; one who has left the
            // list gives -1 from findData(), which clears the choice and brings the placeholder
            // back.
            const QString chosen = m_employee->currentData().toString();
            m_employee->clear();
            for (const Contact& employee : m_employees->value().value_or(QList<Contact>()))
                m_employee->addItem(readingName(employee), employee.id);
            const int at = m_employee->findData(chosen);
            m_employee->setCurrentIndex(at);
        });
    }
    m_base = salaryAmountField(texts.baseSalary, QStringLiteral("baseSalaryField"),
                               QStringLiteral("payments"), this);
    m_allowances = salaryAmountField(texts.allowances, QStringLiteral("allowancesField"),
                                     QStringLiteral("add"), this);
    m_deductions = salaryAmountField(texts.deductions, QStringLiteral("deductionsField"),
                                     QStringLiteral("minus"), this);
    // The fields get the plain form of an amount and not the one Formatters gives for display,
    // since save() reads this text back through salary_form::check().
    const auto amountText = [](double amount) { return plainAmountText(amount); };
    // A new form starts with an empty base and with 0 in the two other fields, so an employee
    // without allowances or deductions needs only the base typed.
    m_base->setText(m_existing ? amountText(m_existing->salary.baseSalary) : QString());
    m_allowances->setText(m_existing ? amountText(m_existing->salary.allowances)
                                     : QStringLiteral("0"));
    m_deductions->setText(m_existing ? amountText(m_existing->salary.deductions)
                                     : QStringLiteral("0"));
    layout->addWidget(m_base);
    layout->addWidget(m_allowances);
    layout->addWidget(m_deductions);

    auto* frequencyColumn = new QVBoxLayout;
    frequencyColumn->setSpacing(4);
    frequencyColumn->addWidget(
        dataLabel(texts.paymentFrequency, this, TextRole::caption, look::Tone::muted));
    m_frequency = new QComboBox(this);
    m_frequency->setObjectName(QStringLiteral("salaryFrequency"));
    for (const QString& value : SalaryRepository::frequencies)
        m_frequency->addItem(HrTexts::current().frequencyLabel(value), value);
    // A stored frequency not offered stays as it is until another is chosen.
    const QString stored =
        m_existing ? m_existing->salary.paymentFrequency : QStringLiteral("monthly");
    // The stored value is added as both label and data, so the lookup below always finds an entry
    // and an untouched combo hands the same value back to save().
    if (m_frequency->findData(stored) < 0)
        m_frequency->addItem(stored, stored);
    m_frequency->setCurrentIndex(m_frequency->findData(stored));
    frequencyColumn->addWidget(m_frequency);
    layout->addLayout(frequencyColumn);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new LButton(texts.cancel, LButtonVariant::text, this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_save = new LButton(texts.save, LButtonVariant::primary, this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &SalaryFormDialog::save);
}

SalaryFormDialog::~SalaryFormDialog() = default;

// Locks both buttons while a store runs. The callback in save() has to release them on each
// outcome, or a refused save would leave a form that can be neither corrected nor cancelled by its
// buttons.
void SalaryFormDialog::setSaving(bool saving) {
    m_saving = saving;
    m_save->setLoading(saving);
    m_save->setActionEnabled(!saving);
    m_cancel->setEnabled(!saving);
}

void SalaryFormDialog::save() {
    if (m_saving)
        return;
    // An edit has no combo, so the id stays empty; the first argument of check() tells it whether
    // this is a new salary.
    const QString employeeId = m_employee ? m_employee->currentData().toString() : QString();
    const salary_form::Check check =
        salary_form::check(!m_existing, employeeId, m_base->text(), m_allowances->text(),
                           m_deductions->text(), m_frequency->currentData().toString());
    // Gives the text for a field's error, or none for a field in order. Each field is handed its
    // result on every save, none included, so the messages follow the latest check.
    const auto message =
        [](std::optional<salary_form::FieldError> error) -> std::optional<QString> {
        if (!error)
            return std::nullopt;
        const HrTexts& texts = HrTexts::current();
        return *error == salary_form::FieldError::required ? texts.fieldRequired
                                                           : texts.invalidAmount;
    };
    if (m_employeeError) {
        m_employeeError->setText(message(check.employee).value_or(QString()));
        m_employeeError->setVisible(check.employee.has_value());
    }
    m_base->setError(message(check.baseSalary));
    m_allowances->setError(message(check.allowances));
    m_deductions->setError(message(check.deductions));
    // Without terms there is nothing to store: the form stays open with the errors just set and
    // the typed text, and the busy state has not been entered yet.
    if (!check.terms)
        return;
    setSaving(true);
    // Both branches must have the same type, so withoutResult() turns the task of create() into
    // one without a value, as update() returns. An edit is addressed by the salary's own id and
    // passes no employee, so it cannot move a salary to someone else.
    auto storing =
        refusingDuplicate(m_existing ? m_salaries.update(m_existing->salary.id, *check.terms)
                                     : withoutResult(m_salaries.create(employeeId, *check.terms)));
    // A refusal arrives as an outcome of another kind than done, so this one callback handles
    // success and failure alike.
    bindTask(this, runAction(std::move(storing)), [this](const ActionOutcome& outcome) {
        setSaving(false);
        const HrTexts& texts = HrTexts::current();
        if (outcome.kind == ActionOutcome::Kind::done) {
            // accept() closes the dialog, so the success message goes to the parent, where it
            // outlasts the form. A failure is shown on the dialog itself, which stays open with
            // what was typed.
            MessageBar::show(parentWidget() ? parentWidget() : this, texts.salarySaved);
            emit saved();
            accept();
            return;
        }
        MessageBar::show(this, outcome.message);
    });
}

SalaryScreen::SalaryScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("salaryScreen"));
    const HrTexts& texts = HrTexts::current();
    auto* layout = new QVBoxLayout(this);
    LButton* add = addScreenHeader(layout, this, texts.employeeSalaries, texts.addSalary,
                                   QStringLiteral("addSalaryButton"));
    connect(add, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    m_pane = new MasterListPane({.emptyIcon = QStringLiteral("wallet"),
                                 .emptyTitle = texts.noSalaries,
                                 .emptyAction = texts.addSalary,
                                 .onEmptyAction = [this] { openForm(std::nullopt); }},
                                nullptr, this);
    m_pane->setObjectName(QStringLiteral("salaryList"));
    layout->addWidget(m_pane, 1);
    // A tap on the line edits it, as its edit button does; its delete button asks first.
    connect(m_pane, &MasterListPane::partClicked, this,
            [this](int row, MasterRowDelegate::Part part) {
                if (part == MasterRowDelegate::Part::remove)
                    confirmDelete(row);
                else
                    openForm(row);
            });
    // The member has to hold the watch for as long as the screen lives, as the connections below
    // depend on it.
    m_watch = m_services.salaries.watchAll();
    connect(m_watch.get(), &WatchBase::changed, this,
            [this] { present(m_watch->value().value_or(QList<SalaryWithEmployee>())); });
    // A failure goes straight to the pane's model and leaves m_listed as it was.
    connect(m_watch.get(), &WatchBase::failed, m_pane->model(), &MasterListModel::setFailed);
}

MasterListModel* SalaryScreen::model() const {
    return m_pane->model();
}

QListView* SalaryScreen::view() const {
    return m_pane->view();
}

// Amounts of 1000, 200 and 50 give a long subtitle that names each of them, a short one that reads
// 1000 + 200 − 50, and 1150 as the figure, each in the format of Formatters::amount(). The net is
// worked out here for display and is not read from the salary.
MasterRow SalaryScreen::rowOf(const SalaryWithEmployee& row) {
    const HrTexts& texts = HrTexts::current();
    const EmployeeSalary& salary = row.salary;
    const QString separator = QStringLiteral(" · ");
    const auto part = [](const QString& caption, double amount) {
        return caption + QStringLiteral(" ") + Formatters::amount(amount);
    };
    const QString subtitle = texts.frequencyLabel(salary.paymentFrequency) + separator +
                             part(texts.baseSalary, salary.baseSalary) + separator +
                             part(texts.allowances, salary.allowances) + separator +
                             part(texts.deductions, salary.deductions);
    // Where the captions do not fit: the base, plus the allowances, less the
    // deductions, which come to the net at the line's end.
    const QString shortSubtitle = texts.frequencyLabel(salary.paymentFrequency) + separator +
                                  Formatters::amount(salary.baseSalary) + QStringLiteral(" + ") +
                                  Formatters::amount(salary.allowances) + QStringLiteral(" \u2212 ") +
                                  Formatters::amount(salary.deductions);
    return {.id = salary.id,
            .title = row.employeeName,
            .subtitle = subtitle,
            .shortSubtitle = shortSubtitle,
            .icon = QStringLiteral("person"),
            .figure = Formatters::amount(salary.baseSalary + salary.allowances - salary.deductions),
            .status = salary.active ? StatusLook{texts.active, Hue::green, {}}
                                    : StatusLook{texts.inactive, Hue::red, {}},
            .editable = true,
            .deletable = true};
}

// m_listed and the model's rows are replaced together and in the same order. openForm() and
// confirmDelete() use the pane's row number as an index into m_listed, so sorting or filtering
// only one of the two would edit or delete the wrong salary.
void SalaryScreen::present(const QList<SalaryWithEmployee>& salaries) {
    m_listed = salaries;
    QList<MasterRow> rows;
    rows.reserve(salaries.size());
    for (const SalaryWithEmployee& salary : salaries)
        rows.append(rowOf(salary));
    m_pane->model()->setRows(rows);
}

// No row opens an empty form, a row number an edit. A row out of range opens nothing and returns
// null, so a caller has to test the result before using it.
SalaryFormDialog* SalaryScreen::openForm(std::optional<int> row) {
    std::optional<SalaryWithEmployee> existing;
    if (row) {
        if (*row < 0 || *row >= m_listed.size())
            return nullptr;
        // The form gets its own copy, so a change to the list while it is open does not alter what
        // is being edited.
        existing = m_listed.at(*row);
    }
    auto* dialog =
        new SalaryFormDialog(m_services.salaries, m_services.contacts, std::move(existing), this);
    // open() returns at once, so the dialog lives on the heap and deletes itself when closed; the
    // returned pointer must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

void SalaryScreen::confirmDelete(int row) {
    if (row < 0 || row >= m_listed.size())
        return;
    const HrTexts& texts = HrTexts::current();
    // The id is taken before the question is asked. The watch may replace m_listed while the user
    // decides, and a row number kept until then could point at another salary.
    const QString id = m_listed.at(row).salary.id;
    ListAction action{.title = texts.deleteAction,
                      .question = texts.deleteSalaryQuestion,
                      .confirmLabel = texts.deleteAction,
                      .doneMessage = texts.salaryDeleted};
    // A marker alone as the pattern adds no words of its own around the text put in its place.
    action.failures = {.beingSynced = texts.salaryBeingSynced,
                       .errorLine = QStringLiteral("%1"),
                       .refusalLine = QStringLiteral("%1")};
    // The removal is handed over as a function, because calling remove() here would start the
    // deletion before the question is answered.
    list_runner::run(this, action, [this, id] { return m_services.salaries.remove(id); });
}
