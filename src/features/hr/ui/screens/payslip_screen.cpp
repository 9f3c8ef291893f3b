/*
 * Reads one employee's part of a payroll run once, when the screen is constructed, and lays it out
 * as a single scrolling card. The constructor builds an empty card, shows the busy state and binds
 * load(), which reads the run, the item, the contact and the month's attendance one after another.
 * A full result goes to showPayslip(), which appends to the card from top to bottom, so the order
 * of its calls is the order on the page. loaded() is emitted once the reading has ended, whatever
 * came of it.
 */
#include "features/hr/ui/screens/payslip_screen.h"

#include "core/l10n/reading_name.h"
#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "features/contacts/data/contact_repository.h"
#include "features/hr/data/hr_texts.h"
#include "features/hr/providers/payroll_rules.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/load_state_stack.h"
#include "shared/widgets/scroll_column.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

PayslipScreen::PayslipScreen(Services services, QString payrollId, QString contactId,
                             QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("payslipScreen"));
    const HrTexts& texts = HrTexts::current();
    auto* layout = new QVBoxLayout(this);
    addScreenTitle(layout, this, texts.payslip);
    auto* scroll = new QScrollArea(this);
    // The scroll area fits the page to its own width, so the rows stretch with the window instead
    // of keeping the width of their size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 8, 0, 16);
    // m_cardWidget is the frame that parents the labels and bands; m_card is its layout, to which
    // the add helpers append.
    m_cardWidget = new QFrame(page);
    m_cardWidget->setObjectName(QStringLiteral("payslipCard"));
    look::setComponent(m_cardWidget, look::Component::card);
    m_card = new QVBoxLayout(m_cardWidget);
    m_card->setContentsMargins(20, 20, 20, 20);
    m_card->setSpacing(10);
    pageLayout->addWidget(m_cardWidget);
    // Takes the spare height, so a short payslip keeps its own height at the top instead of being
    // pulled down the page.
    pageLayout->addStretch(1);
    scroll->setWidget(page);
    m_states =
        new LoadStateStack(scroll, nullptr, QStringLiteral("receipt"), texts.noData, {}, this);
    layout->addWidget(m_states, 1);
    m_states->showBusy();
    // load() is static and gets its own copies of the ids and of the service references, so it
    // does not touch the screen's members while it waits.
    bindTask(
        this, load(services, std::move(payrollId), std::move(contactId)),
        [this](const std::optional<PayslipData>& data) {
            // A missing record is not treated as an error: the stack is asked for its content with
            // true, where showPayslip() ends with false.
            if (data)
                showPayslip(*data);
            else
                m_states->showContent(true);
            // Emitted after the state has been switched, so a listener finds the page as it will
            // stay.
            emit loaded();
        },
        [this](const QString& error) {
            m_states->showError(HrTexts::current().error, error);
            emit loaded();
        });
}

// Stops at the first record that is missing, so a run that is gone costs one read and not four.
// The ids are taken by value because they must live in the coroutine's frame across each wait; a
// reference to the caller's string could dangle by then.
QCoro::Task<std::optional<PayslipData>> PayslipScreen::load(Services services, QString payrollId,
                                                            QString contactId) {
    auto readingRun = services.payrolls.getById(payrollId);
    const std::optional<Payroll> run = co_await std::move(readingRun);
    if (!run)
        co_return std::nullopt;
    auto readingItem = services.payrolls.getItem(payrollId, contactId);
    const std::optional<PayrollItem> item = co_await std::move(readingItem);
    if (!item)
        co_return std::nullopt;
    auto readingContact = services.contacts.getById(contactId);
    const std::optional<Contact> contact = co_await std::move(readingContact);
    if (!contact)
        co_return std::nullopt;
    // The month counted is the run's own period and not today's, which is why the run has to be
    // read before this.
    auto counting = services.attendance.monthSummary(contactId, int(run->month), int(run->year));
    const AttendanceMonthSummary attendance = co_await std::move(counting);
    co_return PayslipData{*run, *item, *contact, attendance};
}

void PayslipScreen::addDivider() {
    auto* line = new QFrame(m_cardWidget);
    look::setComponent(line, look::Component::divider);
    m_card->addWidget(line);
}

// Brings its own divider, so showPayslip() places none between the sections.
void PayslipScreen::addSection(const QString& title) {
    addDivider();
    m_card->addWidget(dataLabel(title, m_cardWidget, TextRole::subheading, look::Tone::primary));
}

// Label and value have the same stretch, so they share the row's width and a long name has room;
// an amount row gives its value only the width it needs.
void PayslipScreen::addInfoRow(const QString& label, const QString& value, const QString& name) {
    auto* row = new QHBoxLayout;
    row->addWidget(dataLabel(label, m_cardWidget, TextRole::body, look::Tone::muted), 1);
    QLabel* shown = dataLabel(value, m_cardWidget, TextRole::body);
    shown->setObjectName(name);
    alignData(shown, Qt::AlignTrailing);
    row->addWidget(shown, 1);
    m_card->addLayout(row);
}

// The sign picks the prefix and the colour and leaves the amount as it is, so a deduction has to
// come in as its positive size. An amount formatted as 200 shows as +200 in green for 1, as -200
// in the error tone for -1, and as plain 200 for 0.
void PayslipScreen::addAmountRow(const QString& label, double amount, int sign,
                                 const QString& name) {
    auto* row = new QHBoxLayout;
    row->addWidget(dataLabel(label, m_cardWidget, TextRole::body, look::Tone::muted), 1);
    const QString prefix = sign > 0 ? QStringLiteral("+") : sign < 0 ? QStringLiteral("-") : "";
    QLabel* shown = dataLabel(prefix + Formatters::amount(amount), m_cardWidget, TextRole::label);
    shown->setObjectName(name);
    if (sign > 0)
        look::setHue(shown, Hue::green);
    else if (sign < 0)
        look::setTone(shown, look::Tone::error);
    alignData(shown, Qt::AlignTrailing);
    row->addWidget(shown);
    m_card->addLayout(row);
}

// Adds nothing up itself: the caller passes the finished sum. The labels are parented to the band,
// so they sit on its background and go with it.
void PayslipScreen::addSubtotal(const QString& label, double amount, const QString& name) {
    auto* band = new QFrame(m_cardWidget);
    look::setComponent(band, look::Component::well);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(dataLabel(label, band, TextRole::label), 1);
    QLabel* shown = dataLabel(Formatters::amount(amount), band, TextRole::label);
    shown->setObjectName(name);
    alignData(shown, Qt::AlignTrailing);
    row->addWidget(shown);
    m_card->addWidget(band);
}

void PayslipScreen::addAttendance(const PayslipData& data) {
    const HrTexts& texts = HrTexts::current();
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // The order of the entries is the order of the tiles, and name becomes the object name of the
    // count's label, by which it can be found.
    const struct {
        QString label;
        qint64 count;
        Hue hue;
        QString name;
    } counts[] = {{texts.present, data.attendance.present, Hue::green, "presentCount"},
                  {texts.absent, data.attendance.absent, Hue::red, "absentCount"},
                  {texts.late, data.attendance.late, Hue::amber, "lateCount"},
                  {texts.leave, data.attendance.leave, Hue::violet, "leaveCount"}};
    for (const auto& entry : counts) {
        auto* tile = new QFrame(m_cardWidget);
        look::setComponent(tile, look::Component::note);
        look::setHue(tile, entry.hue);
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(6, 8, 6, 8);
        column->setSpacing(2);
        QLabel* count = dataLabel(QString::number(entry.count), tile, TextRole::figure);
        count->setObjectName(entry.name);
        count->setAlignment(Qt::AlignCenter);
        look::setHue(count, entry.hue);
        QLabel* label = dataLabel(entry.label, tile, TextRole::fine);
        label->setAlignment(Qt::AlignCenter);
        look::setHue(label, entry.hue);
        column->addWidget(count);
        column->addWidget(label);
        // The same stretch for each tile keeps the four equally wide, whatever the length of their
        // labels.
        chips->addWidget(tile, 1);
    }
    m_card->addLayout(chips);
}

// Appends to the card without emptying it first, so it may run only once per screen; a second call
// would put another payslip below the first.
void PayslipScreen::showPayslip(const PayslipData& data) {
    const HrTexts& texts = HrTexts::current();
    const PayrollItem& item = data.item;
    // The subtotals, the daily rate and the absent days' deduction are derived from the stored
    // item here, so they follow the current payroll_rules.
    const payroll_rules::PayslipFigures figures = payroll_rules::payslipFigures(item);
    const QString period =
        payroll_rules::periodText(int(data.payroll.month), int(data.payroll.year));

    auto* icon = new QLabel(m_cardWidget);
    icon->setAlignment(Qt::AlignCenter);
    look::setIconPixmap(icon, QStringLiteral("building"), look::Tone::primary, 40);
    m_card->addWidget(icon);
    QLabel* head = dataLabel(texts.companyPayslip, m_cardWidget, TextRole::heading);
    head->setAlignment(Qt::AlignCenter);
    m_card->addWidget(head);
    QLabel* periodLabel = dataLabel(period, m_cardWidget, TextRole::body, look::Tone::muted);
    periodLabel->setAlignment(Qt::AlignCenter);
    periodLabel->setObjectName(QStringLiteral("payslipPeriod"));
    m_card->addWidget(periodLabel);
    QLabel* reference =
        dataLabel(data.payroll.reference, m_cardWidget, TextRole::caption, look::Tone::faint);
    reference->setAlignment(Qt::AlignCenter);
    m_card->addWidget(reference);

    addSection(texts.employeeDetails);
    addInfoRow(texts.contactName, readingName(data.contact), QStringLiteral("contactNameValue"));
    // Without a phone number the whole row is left out, so no phoneValue label exists then.
    if (data.contact.phone)
        addInfoRow(texts.phone, *data.contact.phone, QStringLiteral("phoneValue"));
    addInfoRow(texts.period, period, QStringLiteral("periodValue"));

    addSection(texts.earnings);
    addAmountRow(texts.baseSalary, item.baseSalary, 0, QStringLiteral("baseSalaryValue"));
    addAmountRow(texts.allowances, item.allowances, 1, QStringLiteral("allowancesValue"));
    addSubtotal(texts.total, figures.earnings, QStringLiteral("earningsTotal"));

    addSection(texts.deductions);
    addAmountRow(texts.deductions, item.deductions, -1, QStringLiteral("deductionsValue"));
    // arg() fills the lowest-numbered marker first, so the text takes the absent days and then the
    // daily rate: 2 days at a rate formatted as 100 put 2 in the first place and 100 in the
    // second. The day count is a plain number and cannot bring in a marker of its own.
    addAmountRow(
        texts.absentDeductionLine.arg(item.daysAbsent).arg(Formatters::amount(figures.dailyRate)),
        figures.absentDeduction, -1, QStringLiteral("absentDeductionValue"));
    addSubtotal(texts.total, figures.deductions, QStringLiteral("deductionsTotal"));

    // The tiles count the attendance as read on opening, while the days worked and absent below
    // them come from the run's item. Attendance changed after the run can therefore show in the
    // tiles and not in the rows.
    addSection(texts.attendanceSummary);
    addAttendance(data);
    addInfoRow(texts.daysWorked, QString::number(item.daysWorked),
               QStringLiteral("daysWorkedValue"));
    addInfoRow(texts.daysAbsent, QString::number(item.daysAbsent),
               QStringLiteral("daysAbsentValue"));
    addInfoRow(texts.dailyRate, Formatters::amount(figures.dailyRate),
               QStringLiteral("dailyRateValue"));

    auto* net = new QFrame(m_cardWidget);
    look::setComponent(net, look::Component::note);
    look::setHue(net, Hue::blue);
    auto* row = new QHBoxLayout(net);
    row->setContentsMargins(14, 12, 14, 12);
    row->addWidget(dataLabel(texts.netSalary, net, TextRole::subheading), 1);
    // The net is printed as stored and not worked out from the subtotals above, so it stays the
    // run's amount even if the rules behind those figures change.
    QLabel* value = dataLabel(Formatters::amount(item.netSalary), net, TextRole::figureLarge,
                              look::Tone::primary);
    value->setObjectName(QStringLiteral("netSalaryValue"));
    alignData(value, Qt::AlignTrailing);
    row->addWidget(value);
    m_card->addWidget(net);
    // Switched last, so the card is complete when it takes the place of the busy state.
    m_states->showContent(false);
}
