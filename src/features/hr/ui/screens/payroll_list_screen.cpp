/*
 * Shows the payroll runs as cards and turns a chosen month and year into a new run. The model
 * follows the repository's watch and calls render() when its status changes, so the body is
 * redrawn without polling. The header button and the empty state's action both go through
 * askAndGenerate(), which gets a period from a modal dialog and hands it to generate(). That binds
 * a coroutine whose outcome ends in a message, and on success also in the new run's page.
 * m_generating guards both steps, so a second run cannot start while one is under way.
 */
#include "features/hr/ui/screens/payroll_list_screen.h"

#include "core/utils/bound_task.h"
#include "core/utils/clock.h"
#include "features/hr/data/hr_texts.h"
#include "features/hr/providers/payroll_rules.h"
#include "features/hr/ui/widgets/payroll_card_delegate.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/scroll_column.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// The generate dialog: the question, the month and the year; empty when
// cancelled.
std::optional<std::pair<int, int>> askPayrollPeriod(QWidget* parent, QDate today) {
    const HrTexts& texts = HrTexts::current();
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("generatePayrollDialog"));
    dialog.setWindowTitle(texts.generatePayroll);
    QVBoxLayout* layout = dialogColumn(dialog);
    QLabel* title = dataLabel(texts.generatePayroll, &dialog, TextRole::heading);
    layout->addWidget(title);
    QLabel* question = dataLabel(texts.generateQuestion, &dialog, TextRole::body);
    question->setWordWrap(true);
    layout->addWidget(question);
    auto* fields = new QHBoxLayout;
    auto* monthColumn = new QVBoxLayout;
    monthColumn->addWidget(
        dataLabel(texts.payrollPeriod, &dialog, TextRole::caption, look::Tone::muted));
    auto* month = new QComboBox(&dialog);
    month->setObjectName(QStringLiteral("payrollMonth"));
    const QStringList names = payroll_rules::monthNames();
    // Each entry carries its month number as item data, so the answer does not depend on the shown
    // name or the position: index 0 holds 1, index 11 holds 12.
    for (int m = 1; m <= 12; ++m)
        month->addItem(names.at(m - 1), m);
    // Months count from 1 and combo indexes from 0, so a today in March, month 3, preselects index
    // 2.
    month->setCurrentIndex(today.month() - 1);
    monthColumn->addWidget(month);
    auto* yearColumn = new QVBoxLayout;
    yearColumn->addWidget(dataLabel(texts.year, &dialog, TextRole::caption, look::Tone::muted));
    auto* year = new QComboBox(&dialog);
    year->setObjectName(QStringLiteral("payrollYear"));
    for (int y : payroll_rules::yearChoices(today.year()))
        year->addItem(QString::number(y), y);
    // The index has to match the place of the default year in the list yearChoices() returns; a
    // change to that list's order or length moves the preselected year.
    year->setCurrentIndex(2);
    yearColumn->addWidget(year);
    fields->addLayout(monthColumn, 1);
    fields->addLayout(yearColumn, 1);
    layout->addLayout(fields);
    auto* confirm = addDialogButtons(dialog, *layout, texts.cancel, texts.generatePayroll);
    QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    // exec() runs its own event loop and returns once the dialog is closed; closing it in another
    // way than by the confirm button, Escape included, gives no period.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return std::pair{month->currentData().toInt(), year->currentData().toInt()};
}

// A generation as the list reports it: the new run, or none when the period
// already has one; any other failure is thrown on.
struct Generation {
    std::optional<QString> runId;
};

// Turns the period clash into a value, so that generate() can answer it with its own text while
// other failures reach the error callback. The repository is held by reference across the wait and
// must outlive the task.
QCoro::Task<Generation> generation(PayrollRepository& repository, int month, int year) {
    try {
        auto generating = repository.generate(month, year);
        const QString id = co_await std::move(generating);
        co_return Generation{.runId = id};
    } catch (const PayrollExistsError&) {
        co_return Generation{.runId = std::nullopt};
    }
}

} // namespace

PayrollListScreen::PayrollListScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("payrollListScreen"));
    const HrTexts& texts = HrTexts::current();
    PayrollRepository& repository = m_services.repository;
    // The lambda keeps a reference to the repository, which therefore has to outlive the model.
    m_model = new PayrollListModel([&repository] { return repository.watchAll(); },
                                   [](const Payroll& run) { return run.id; }, this);
    auto* layout = new QVBoxLayout(this);
    m_generate = addScreenHeader(layout, this, texts.payroll, texts.generatePayroll,
                                 QStringLiteral("generatePayrollButton"));
    connect(m_generate, &QPushButton::clicked, this, &PayrollListScreen::askAndGenerate);
    m_busy = makeProgressBar(this, QStringLiteral("generatingBar"), 0);
    m_busy->setVisible(false);
    layout->addWidget(m_busy);
    m_body = new LListBody({.icon = QStringLiteral("payments"),
                            .title = texts.noPayrolls,
                            .subtitle = {},
                            .action = texts.generatePayroll,
                            .onAction = [this] { askAndGenerate(); }},
                           this);
    m_body->emptyState()->setObjectName(QStringLiteral("payrollsEmpty"));
    m_view = m_body->view();
    m_view->setObjectName(QStringLiteral("payrollList"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new PayrollCardDelegate(m_view));
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setFrameShape(QFrame::NoFrame);
    connect(m_view, &QListView::clicked, this,
            [this](const QModelIndex& index) { open(index.row()); });
    connect(m_view, &QListView::activated, this,
            [this](const QModelIndex& index) { open(index.row()); });
    layout->addWidget(m_body, 1);
    // The callback covers later status changes; the direct call after it draws the state the model
    // has already.
    m_model->setOnStatus([this] { render(); });
    render();
}

void PayrollListScreen::render() {
    m_body->render(m_model->status(),
                   HrTexts::current().error + QStringLiteral(": ") + m_model->error());
}

// A row outside the model, such as the -1 of an invalid index, is ignored, so rowAt() is reached
// only with a row in range.
void PayrollListScreen::open(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_services.router.pushNamed(QStringLiteral("hr-payroll-detail"),
                                {{QStringLiteral("id"), m_model->rowAt(row).id}});
}

// The guard comes before the dialog, so no period is asked for while a run is being made.
void PayrollListScreen::askAndGenerate() {
    if (m_generating)
        return;
    const auto period = askPayrollPeriod(this, m_services.clock.today());
    if (period)
        generate(period->first, period->second);
}

// Keeps the flag, the button and the bar in step. Each way a generation can end has to pass false
// here, or the button stays disabled and generate() returns at once from then on.
void PayrollListScreen::setGenerating(bool generating) {
    m_generating = generating;
    m_generate->setLoading(generating);
    m_generate->setActionEnabled(!generating);
    m_busy->setVisible(generating);
}

void PayrollListScreen::generate(int month, int year) {
    // Checked again because this method is public and can be called without the dialog.
    if (m_generating)
        return;
    // A QCoro task starts running as soon as it is called, so the busy state goes up before the
    // task is made and the callbacks lower it afterwards.
    setGenerating(true);
    bindTask(
        this, generation(m_services.repository, month, year),
        [this](const Generation& outcome) {
            // The busy state ends before the outcome is looked at, so the early return for an
            // existing period still leaves the button usable.
            setGenerating(false);
            if (!outcome.runId) {
                MessageBar::show(this, HrTexts::current().payrollExists);
                return;
            }
            MessageBar::show(this, HrTexts::current().payrollGenerated);
            m_services.router.pushNamed(QStringLiteral("hr-payroll-detail"),
                                        {{QStringLiteral("id"), *outcome.runId}});
        },
        [this](const QString& error) {
            setGenerating(false);
            MessageBar::show(this, error);
        });
}
