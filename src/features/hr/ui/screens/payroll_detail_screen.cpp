/*
 * Shows one payroll run with its items and lets the user approve it or pay it, whole or item by
 * item. Two sources feed the page: the run, read once per reload(), and the items, watched by a
 * list model. showRun() draws only when both are there, and an answer from the items triggers
 * another read of the run. Buttons and rows lead to confirmAndRun(), which passes the wording and
 * the repository call to one shared ActionRunner.
 */
#include "features/hr/ui/screens/payroll_detail_screen.h"

#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "features/hr/data/hr_texts.h"
#include "features/hr/providers/payroll_rules.h"
#include "features/hr/ui/widgets/payroll_item_delegate.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/action_runner.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/document_page.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/load_state_stack.h"
#include "shared/widgets/status_pill.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace {

// Paying one item and paying them all share the same wording, so only approval is told apart.
DocumentAction payrollAction(PayrollDetailScreen::Action action) {
    const HrTexts& texts = HrTexts::current();
    if (action == PayrollDetailScreen::Action::approve)
        return {.title = texts.approvePayroll,
                .question = texts.approveQuestion,
                .confirmLabel = texts.approvePayroll,
                .doneMessage = texts.payrollApproved,
                .doneInGreen = true};
    return {.title = texts.markAsPaid,
            .question = texts.payQuestion,
            .confirmLabel = texts.markAsPaid,
            .doneMessage = texts.markedPaid,
            .doneInGreen = true};
}

// A figure of the header over its caption, in its colour.
QLabel* addPayrollTile(QHBoxLayout* row, QWidget* parent, const QString& caption,
                       const QString& name, std::optional<Hue> hue) {
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel* value = dataLabel(QString(), parent, TextRole::figure);
    value->setObjectName(name);
    value->setAlignment(Qt::AlignCenter);
    QLabel* label = dataLabel(caption, parent, TextRole::caption, look::Tone::muted);
    label->setAlignment(Qt::AlignCenter);
    // A given hue colours both figure and caption; without one the figure takes the primary tone
    // and the caption stays muted.
    if (hue) {
        look::setHue(value, *hue);
        look::setHue(label, *hue);
    } else {
        look::setTone(value, look::Tone::primary);
    }
    column->addWidget(value);
    column->addWidget(label);
    // Equal stretch gives the tiles of a row the same share of its width.
    row->addLayout(column, 1);
    return value;
}

} // namespace

PayrollDetailScreen::PayrollDetailScreen(Services services, QString id, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_id(std::move(id)) {
    setObjectName(QStringLiteral("payrollDetailScreen"));
    const HrTexts& texts = HrTexts::current();
    const DocumentPage page = buildDocumentPage(
        this, texts.payrollDetail, texts.noData, [this] { reload(); }, QStringLiteral("payments"));
    m_states = page.states;
    QVBoxLayout* column = page.content;
    QWidget* content = column->parentWidget();
    column->addWidget(buildHeader());
    m_action = new LButton(QString(), LButtonVariant::primary, content);
    m_action->setObjectName(QStringLiteral("payrollActionButton"));
    m_action->setFullWidth(true);
    // Stays hidden until showRun() knows the run and finds that it offers something.
    m_action->setVisible(false);
    // The action is chosen at the click from the run as last read, by the same test that set the
    // label in showRun(). The button shows only for approval or for paying all, so a run that does
    // not offer approval means the latter.
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (m_run && payroll_rules::offersApproval(*m_run))
            confirmAndRun(Action::approve);
        else
            confirmAndRun(Action::payAll);
    });
    column->addWidget(m_action);

    PayrollRepository& repository = m_services.repository;
    // The model's source keeps its own copy of the id and a reference to the repository, so it
    // does not reach into the screen.
    const QString runId = m_id;
    m_items = new PayrollItemListModel(
        [&repository, runId] { return repository.watchItems(runId); },
        [](const PayrollItemWithEmployee& row) { return row.item.id; }, this);
    m_view = new QListView(content);
    m_view->setObjectName(QStringLiteral("payrollItems"));
    m_view->setModel(m_items);
    m_delegate = new PayrollItemDelegate(m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setMouseTracking(true);
    connect(m_delegate, &PayrollItemDelegate::payRequested, this,
            [this](int row) { confirmAndRun(Action::payItem, m_items->rowAt(row).item.id); });
    connect(m_delegate, &PayrollItemDelegate::openRequested, this,
            &PayrollDetailScreen::openPayslip);
    column->addWidget(m_view, 1);
    // One runner serves all three actions. While it is busy, the button above the list shows
    // loading and is disabled, even when the payment was started from a row.
    m_runner = new ActionRunner(
        this, {.router = m_services.router,
               .failureTexts =
                   [] {
                       const HrTexts& texts = HrTexts::current();
                       return ActionFailureTexts{texts.beingSynced, QStringLiteral("%1")};
                   },
               .setBusy =
                   [this](bool busy) {
                       m_action->setLoading(busy);
                       m_action->setActionEnabled(!busy);
                   },
               .reload = [this] { reload(); }});
    // Each answer of the items shows their figures; a payment of the last
    // one may have paid the run, so the run is read again too.
    m_items->setOnStatus([this] {
        // Before the run has been read, an answer from the items is left alone: the first reload()
        // is still to finish, and its showRun() will find the items ready. If the run comes first,
        // showRun() shows busy and the items' answer reloads the page. Either order thus ends with
        // both on show.
        if (m_runRead)
            reload();
    });
    reload();
}

QWidget* PayrollDetailScreen::buildHeader() {
    const HrTexts& texts = HrTexts::current();
    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("payrollHeader"));
    look::setComponent(band, look::Component::card);
    look::setHue(band, Hue::blue);
    auto* column = new QVBoxLayout(band);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    m_period = dataLabel(QString(), band, TextRole::heading);
    m_period->setObjectName(QStringLiteral("payrollPeriod"));
    // The Arabic month name stands where an English row begins too.
    alignToReadingStart(m_period);
    m_reference = dataLabel(QString(), band, TextRole::caption, look::Tone::muted);
    m_reference->setObjectName(QStringLiteral("payrollReference"));
    alignToReadingStart(m_reference);
    names->addWidget(m_period);
    names->addWidget(m_reference);
    // The names take the spare width, which pushes the status pill to the far end at its own size.
    top->addLayout(names, 1);
    // The draft look only fills the place until showRun() sets the run's real status.
    m_status = new StatusPill(statusLook(PayrollStatus::draft), StatusPill::Size::large, band);
    m_status->setObjectName(QStringLiteral("payrollStatus"));
    top->addWidget(m_status, 0, Qt::AlignTop);
    column->addLayout(top);
    auto* tiles = new QHBoxLayout;
    m_total = addPayrollTile(tiles, band, texts.totalPayroll, QStringLiteral("payrollTotal"),
                             std::nullopt);
    m_paid = addPayrollTile(tiles, band, texts.paid, QStringLiteral("payrollPaid"), Hue::green);
    m_pending =
        addPayrollTile(tiles, band, texts.pending, QStringLiteral("payrollPending"), Hue::amber);
    column->addLayout(tiles);
    return band;
}

// Reads the run again and redraws. It serves the first load, the page's reload callback, the
// runner and changes of the items, so it must be fit to run repeatedly.
void PayrollDetailScreen::reload() {
    bindTask(
        this, m_services.repository.getById(m_id),
        [this](const std::optional<Payroll>& run) {
            m_run = run;
            // Tells "read, but no such run" from "not read yet", as m_run is empty in both cases.
            m_runRead = true;
            showRun();
            emit loaded();
        },
        [this](const QString& error) {
            // A failed read leaves m_run and m_runRead as they were. The loaded signal still
            // follows, so it marks the end of a read and not its success.
            m_states->showError(HrTexts::current().error, error);
            emit loaded();
        });
}

// The order of the tests matters: a run that was not found comes first, then failed items, then
// items still loading. Only past all three are the run and its rows both at hand for the header,
// the button and the list.
void PayrollDetailScreen::showRun() {
    const HrTexts& texts = HrTexts::current();
    if (!m_run) {
        // The read worked but found no run, so the page shows its empty state instead of an error.
        m_states->showContent(true);
        return;
    }
    if (m_items->status() == ListStatus::failed) {
        m_states->showError(texts.error, m_items->error());
        return;
    }
    if (m_items->status() == ListStatus::loading) {
        m_states->showBusy();
        return;
    }
    m_period->setText(payroll_rules::periodText(int(m_run->month), int(m_run->year)));
    m_reference->setText(m_run->reference);
    m_status->setLook(statusLookOfWire<PayrollStatus>(m_run->status));
    // The figures come from the rows on show, not from the run. With 3 items and 1 paid, pending
    // is 2 and an approved run offers paying all; once pending is 0 the button goes.
    const payroll_rules::DetailFigures figures = payroll_rules::detailFigures(m_items->rows());
    m_total->setText(Formatters::amount(figures.total));
    m_paid->setText(QString::number(figures.paid));
    m_pending->setText(QString::number(figures.pending));
    if (payroll_rules::offersApproval(*m_run)) {
        m_action->setLabel(texts.approvePayroll);
        m_action->setIconName(QStringLiteral("check"));
        m_action->setVisible(true);
    } else if (payroll_rules::offersPayAll(*m_run, figures)) {
        m_action->setLabel(texts.markAsPaid);
        m_action->setIconName(QStringLiteral("payments"));
        m_action->setVisible(true);
    } else {
        m_action->setVisible(false);
    }
    // The delegate needs the current run before the layout below, because whether a row shows its
    // payment affects the height it asks for.
    m_delegate->setRun(m_run);
    // The rows' heights follow whether their payment shows.
    m_view->doItemsLayout();
    m_view->viewport()->update();
    m_states->showContent(false);
}

bool PayrollDetailScreen::isBusy() const {
    return m_runner->isBusy();
}

// Only payItem uses itemId; the other two actions work on the whole run.
void PayrollDetailScreen::confirmAndRun(Action action, const QString& itemId) {
    PayrollRepository& repository = m_services.repository;
    const QString id = m_id;
    // The ids and the action are captured by value, so the call does not depend on this method's
    // locals if it runs after the method has returned.
    m_runner->run(payrollAction(action), [&repository, id, itemId, action] {
        switch (action) {
        case Action::approve:
            return repository.approve(id);
        case Action::payAll:
            return repository.markAllPaid(id);
        case Action::payItem:
            // Paying an item leaves the switch for the return below it, which gives the lambda a
            // result on every path.
            break;
        }
        return repository.markItemPaid(itemId);
    });
}

void PayrollDetailScreen::openPayslip(int row) {
    // Guards rowAt against a row that the list does not hold, in which case nothing opens.
    if (row < 0 || row >= m_items->rowCount())
        return;
    m_services.router.pushNamed(
        QStringLiteral("hr-payslip"),
        {{QStringLiteral("payrollId"), m_id},
         {QStringLiteral("contactId"), m_items->rowAt(row).item.contactId}});
}
