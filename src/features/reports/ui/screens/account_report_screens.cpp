/*
 * Builds the trial balance, profit and loss and balance sheet screens and fills them from figures
 * that are computed elsewhere. Each constructor creates the content widgets, wraps them in a
 * frame, adds the app bar buttons, connects the signals, renders once and then asks the figures to
 * be ensured. The buttons only change the period or request a recompute; the screen is redrawn
 * when the period or the figures signal a change. Each render reads everything afresh from the
 * services, so it can run any number of times and in any order of signals. The helpers at the top
 * are shared between the screens.
 */
#include "features/reports/ui/screens/account_report_screens.h"

#include "core/l10n/reading_name.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "features/reports/providers/report_period.h"
#include "features/reports/ui/report_texts.h"
#include "features/reports/ui/widgets/as_of_dialog.h"
#include "features/reports/ui/widgets/report_frame.h"
#include "features/reports/ui/widgets/report_table.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/date_range_dialog.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/scroll_column.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

// An empty string stands for no banner text. One bound is enough for a line; the missing side is
// passed on as an empty optional.
QString periodBanner(const DateRangeFilter& filter) {
    if (!filter.hasBound())
        return {};
    return ReportTexts::current().periodLine(reportDayText(filter.startDate),
                                             reportDayText(filter.endDate));
}

// The choice of language is made at each call, so a later render follows the reading language of
// that moment.
QString accountName(const ProfitLossEntry& entry) {
    return nameInReadingLanguage(entry.accountName, entry.accountNameAr, readingArabic());
}

// The period buttons of the trial balance and profit and loss: pick, clear
// while a day is set, refresh; returns the clear button.
template <class Data>
LButton* addPeriodActions(ReportFrame* frame, QWidget* owner,
                          AccountReportServices<Data> services) {
    const ReportTexts& texts = ReportTexts::current();
    LButton* pick = frame->addAction(QStringLiteral("date-range"), texts.dateRange,
                                     QStringLiteral("pickPeriod"));
    // The services are captured by value, but their members are references: the copy still points
    // at the feature's period, figures and clock, and does not depend on this function's
    // parameter.
    QObject::connect(pick, &QPushButton::clicked, owner, [owner, services] {
        // Read at the click and not when the button is built, so a screen left open overnight
        // offers the right day.
        const QDate today = services.clock.today();
        const DayRange initial = accountReportPickRange(services.period.filter(), today);
        // An empty result leaves the period as it was. A picked range is only stored here; the
        // banner and figures follow from the period's change signal.
        if (const auto picked = DateRangeDialog::pick(owner, initial, today))
            services.period.setRange(*picked);
    });
    LButton* clear =
        frame->addAction(QStringLiteral("close"), texts.cancel, QStringLiteral("clearPeriod"));
    // The owner is the connection's context, so the callback cannot run once the screen is
    // destroyed.
    QObject::connect(clear, &QPushButton::clicked, owner, [services] { services.period.clear(); });
    LButton* refresh = frame->addAction(QStringLiteral("refresh"), texts.refreshData,
                                        QStringLiteral("refreshReport"));
    // A request by the user passes true, as the frame's own callback does, while the feature's
    // reaction to a changed period passes false.
    QObject::connect(refresh, &QPushButton::clicked, owner,
                     [services] { services.figures.recompute(true); });
    // The caller keeps this button because each render shows or hides it with the period.
    return clear;
}

// A strip telling whether two sides agree: green "Balanced", or red
// "Unbalanced (Difference: x)".
QLabel* balanceStrip(QWidget* parent) {
    // The text and hue stay unset until showBalance is called with figures.
    auto* strip = dataLabel(QString(), parent, TextRole::label);
    strip->setObjectName(QStringLiteral("balanceStrip"));
    strip->setContentsMargins(12, 10, 12, 10);
    look::setComponent(strip, look::Component::card);
    return strip;
}

// The verdict is taken from the data and not worked out from the difference, so a balanced report
// shows no remainder even if the two sums differ slightly. The sign is dropped because the line
// does not tell which side is larger: debits of 100 against credits of 120 read as a difference of
// 20.
void showBalance(QLabel* strip, bool balanced, double difference) {
    const ReportTexts& texts = ReportTexts::current();
    strip->setText(balanced ? texts.balanced
                            : texts.unbalancedLine(Formatters::amount(std::abs(difference))));
    look::setHue(strip, balanced ? Hue::green : Hue::red);
}

// A section of account lines: its heading with an icon in the section's hue,
// the lines (code, name, amount) or "No data available", and its total.
template <class Section>
Section addSection(QVBoxLayout* column, const QString& icon, Hue hue, const QString& heading,
                   const QString& totalCaption, const QString& name) {
    const ReportTexts& texts = ReportTexts::current();
    auto* card = new QWidget(column->parentWidget());
    card->setObjectName(name);
    look::setComponent(card, look::Component::card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    auto* head = new QHBoxLayout;
    auto* mark = new QLabel(card);
    look::setIconPixmap(mark, icon, hue, 22);
    auto* title = new QLabel(heading, card);
    look::setTextRole(title, TextRole::subheading);
    look::setHue(title, hue);
    head->addWidget(mark);
    head->addWidget(title, 1);
    layout->addLayout(head);
    // Section is a template parameter because each screen declares its own private struct of that
    // name, which code outside the class cannot spell. It must have the members table, empty and
    // total. As it appears only in the return type, callers have to give it explicitly.
    Section section;
    section.table = new ReportTable({texts.accountCode, texts.accountName, texts.total}, card);
    // The header is hidden, so these captions are not seen; rows are still added in this order of
    // code, name and amount.
    section.table->horizontalHeader()->hide();
    section.table->setStretchColumn(1);
    // The child names are built from the section's name, which keeps them distinct within a
    // screen: "assetSection" gives "assetSectionLines", "assetSectionEmpty" and
    // "assetSectionTotal".
    section.table->setObjectName(name + QStringLiteral("Lines"));
    // An empty section says so first; its extra rows (the equity's net
    // profit or loss) follow under that line.
    section.empty = new QLabel(texts.noDataAvailable, card);
    section.empty->setObjectName(name + QStringLiteral("Empty"));
    look::setText(section.empty, TextRole::body, look::Tone::muted);
    layout->addWidget(section.empty);
    layout->addWidget(section.table);
    auto* rule = new QWidget(card);
    look::setComponent(rule, look::Component::divider);
    layout->addWidget(rule);
    auto* totalRow = new QHBoxLayout;
    auto* caption = new QLabel(totalCaption, card);
    look::setTextRole(caption, TextRole::label);
    section.total = dataLabel(QString(), card, TextRole::figure);
    section.total->setObjectName(name + QStringLiteral("Total"));
    look::setHue(section.total, hue);
    alignData(section.total, Qt::AlignTrailing | Qt::AlignVCenter);
    // The caption takes the spare width, which pushes the total to the trailing edge.
    totalRow->addWidget(caption, 1);
    totalRow->addWidget(section.total);
    layout->addLayout(totalRow);
    column->addWidget(card);
    // The returned pointers do not own anything: the widgets belong to the card, and the card to
    // the column's parent widget.
    return section;
}

template <class Section>
void showSection(Section& section, const QList<ProfitLossEntry>& entries, double total,
                 const QList<QList<ReportCell>>& extraRows = {}) {
    // Rows are rebuilt from nothing, so a repeated render does not add the same accounts twice.
    section.table->clearRows();
    for (const ProfitLossEntry& entry : entries)
        section.table->addRow(
            {{entry.accountCode}, {accountName(entry)}, {Formatters::amount(entry.amount), true}});
    // Extra rows come after the accounts and are not added to the total, which the caller supplies
    // as a finished figure.
    for (const QList<ReportCell>& row : extraRows)
        section.table->addRow(row);
    // Visibility is decided after the rows are in, and the two tests differ on purpose: the table
    // goes by its rows, the empty line by the accounts. With no accounts and one extra row both
    // are visible; with no accounts and no extra rows only the empty line is.
    section.table->setVisible(section.table->rowCountShown() > 0);
    section.empty->setVisible(entries.isEmpty());
    section.total->setText(Formatters::amount(total));
}

} // namespace

// ---- Trial balance ----

TrialBalanceScreen::TrialBalanceScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("trialBalanceScreen"));
    const ReportTexts& texts = ReportTexts::current();
    auto* layout = new QVBoxLayout(this);
    // buildContent() runs while the arguments are evaluated, so the labels and the table already
    // exist when the frame takes the content. The last callback lets the frame ask for a recompute
    // itself.
    m_frame = new ReportFrame(
        texts.trialBalance, buildContent(), QString(), texts.noDataAvailable,
        [this] { m_services.figures.recompute(true); }, this);
    // Must come before the first render, which sets this button's visibility.
    m_clear = addPeriodActions(m_frame, this, m_services);
    layout->addWidget(m_frame);
    // Both signals lead to the same render: the period alone already changes the banner and the
    // clear button, and the figures may change later or without it.
    connect(&m_services.period, &ReportPeriod::changed, this, &TrialBalanceScreen::render);
    connect(&m_services.figures, &ReportFiguresBase::changed, this, &TrialBalanceScreen::render);
    // Draws whatever the feature already keeps, so figures computed on an earlier visit show at
    // once. ensure() comes last, when the signal is connected, so a change it causes reaches
    // render().
    render();
    m_services.figures.ensure();
}

QWidget* TrialBalanceScreen::buildContent() {
    const ReportTexts& texts = ReportTexts::current();
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    // The callback fills m_balance, m_totals and m_table. render() writes to them without a null
    // check, so they have to be set by the time this method returns.
    addScrollColumn(layout, content, QStringLiteral("trialBalanceBody"), [&](QVBoxLayout* column) {
        auto* strip = new QWidget(column->parentWidget());
        auto* row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 0, 0);
        m_balance = balanceStrip(strip);
        row->addWidget(m_balance, 1);
        m_totals = dataLabel(QString(), strip, TextRole::caption);
        m_totals->setObjectName(QStringLiteral("trialBalanceTotals"));
        alignData(m_totals, Qt::AlignTrailing | Qt::AlignVCenter);
        row->addWidget(m_totals);
        column->addWidget(strip);
        // render() adds its cells in this column order; a change here needs the same change in
        // both of its addRow calls.
        m_table = new ReportTable({texts.accountCode, texts.accountName, texts.debit, texts.credit},
                                  column->parentWidget());
        m_table->setObjectName(QStringLiteral("trialBalanceTable"));
        m_table->setStretchColumn(1);
        column->addWidget(m_table);
    });
    return content;
}

void TrialBalanceScreen::render() {
    const ReportTexts& texts = ReportTexts::current();
    // The banner and the clear button follow the period even while there are no figures to show.
    m_frame->setBanner(periodBanner(m_services.period.filter()));
    m_clear->setVisible(m_services.period.filter().hasBound());
    const auto& data = m_services.figures.data();
    // Without data the widgets keep their earlier contents, and the frame is told below that there
    // is nothing to show.
    if (data) {
        // Debit less credit; the strip shows only the size of the gap.
        showBalance(m_balance, data->isBalanced, data->totalDebit - data->totalCredit);
        m_totals->setText(
            texts.figureLine(texts.totalDebit, Formatters::amount(data->totalDebit)) +
            QLatin1Char('\n') +
            texts.figureLine(texts.totalCredit, Formatters::amount(data->totalCredit)));
        m_table->clearRows();
        // An amount that is not above zero leaves its cell blank, so an account with debit 150 and
        // credit 0 shows 150 and an empty credit cell.
        const auto cell = [](double amount) {
            return ReportCell{amount > 0 ? Formatters::amount(amount) : QString(), true};
        };
        for (const TrialBalanceEntry& entry : data->entries)
            m_table->addRow(
                {{entry.accountCode},
                 {nameInReadingLanguage(entry.accountName, entry.accountNameAr, readingArabic())},
                 cell(entry.debit),
                 cell(entry.credit)});
        // The closing row uses the report's own totals and does not sum the rows above. It is
        // added even when there are no entries, so emptiness has to be judged by the entries and
        // not by the table's rows.
        m_table->addRow({{QString()},
                         {texts.total, false, true},
                         {Formatters::amount(data->totalDebit), true, true},
                         {Formatters::amount(data->totalCredit), true, true}},
                        true);
    }
    // Called on every render, with or without data, as the frame needs to know both cases. The
    // last argument is true only when figures exist and hold no entries.
    m_frame->render(m_services.figures, data.has_value(), data && data->entries.isEmpty());
}

// ---- Profit and loss ----

ProfitLossScreen::ProfitLossScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("profitLossScreen"));
    const ReportTexts& texts = ReportTexts::current();
    auto* layout = new QVBoxLayout(this);
    // The content is built first, as an argument, so the summary and both sections are in place
    // before the first render.
    m_frame = new ReportFrame(
        texts.profitLoss, buildContent(), QString(), texts.noDataAvailable,
        [this] { m_services.figures.recompute(true); }, this);
    m_clear = addPeriodActions(m_frame, this, m_services);
    layout->addWidget(m_frame);
    connect(&m_services.period, &ReportPeriod::changed, this, &ProfitLossScreen::render);
    connect(&m_services.figures, &ReportFiguresBase::changed, this, &ProfitLossScreen::render);
    // The first render uses figures kept from an earlier visit, if there are any; ensure() follows
    // once its change signal can be heard.
    render();
    m_services.figures.ensure();
}

QWidget* ProfitLossScreen::buildContent() {
    const ReportTexts& texts = ReportTexts::current();
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    addScrollColumn(layout, content, QStringLiteral("profitLossBody"), [&](QVBoxLayout* column) {
        m_summary = new QWidget(column->parentWidget());
        m_summary->setObjectName(QStringLiteral("profitLossSummary"));
        look::setComponent(m_summary, look::Component::card);
        auto* summary = new QVBoxLayout(m_summary);
        summary->setContentsMargins(16, 14, 16, 14);
        auto* sides = new QHBoxLayout;
        // Returns the box as well as the figure: the box still has to be placed in the row, while
        // the figure is kept so that render() can set its text.
        const auto side = [&](const QString& caption, Hue hue, const QString& name) {
            auto* box = new QVBoxLayout;
            auto* label = new QLabel(caption, m_summary);
            look::setText(label, TextRole::caption, look::Tone::muted);
            auto* figure = dataLabel(QString(), m_summary, TextRole::figureLarge);
            figure->setObjectName(name);
            look::setHue(figure, hue);
            box->addWidget(label);
            box->addWidget(figure);
            return std::pair{box, figure};
        };
        // The pairs are bound to new locals because a structured binding cannot assign to existing
        // members; the figures are copied to the members just below.
        auto [revenueBox, revenue] =
            side(texts.revenue, Hue::green, QStringLiteral("revenueFigure"));
        auto [expenseBox, expenses] =
            side(texts.expenses, Hue::red, QStringLiteral("expenseFigure"));
        m_revenue = revenue;
        m_expenses = expenses;
        // Each figure under its caption: revenue at the start of the reading
        // direction, expenses at its end (a number on its own would stand at
        // the left in either direction).
        alignData(m_revenue, Qt::AlignLeading);
        alignData(m_expenses, Qt::AlignTrailing);
        // Only the revenue box stretches, so the expenses are pushed to the far end of the row.
        sides->addLayout(revenueBox, 1);
        sides->addLayout(expenseBox);
        summary->addLayout(sides);
        auto* rule = new QWidget(m_summary);
        look::setComponent(rule, look::Component::divider);
        summary->addWidget(rule);
        auto* net = new QHBoxLayout;
        // The icon, caption and amount of the net line stay blank here, since all of them depend
        // on the sign of the result.
        m_netIcon = new QLabel(m_summary);
        m_net = new QLabel(m_summary);
        m_net->setObjectName(QStringLiteral("netCaption"));
        look::setTextRole(m_net, TextRole::subheading);
        m_netAmount = dataLabel(QString(), m_summary, TextRole::figureLarge);
        m_netAmount->setObjectName(QStringLiteral("netFigure"));
        net->addWidget(m_netIcon);
        net->addWidget(m_net, 1);
        net->addWidget(m_netAmount);
        summary->addLayout(net);
        column->addWidget(m_summary);
        // The explicit template argument names this screen's private Section, which is allowed
        // here because this is a member function.
        m_revenues =
            addSection<Section>(column, QStringLiteral("trend-up"), Hue::green, texts.revenue,
                                texts.totalRevenue, QStringLiteral("revenueSection"));
        m_expenseRows =
            addSection<Section>(column, QStringLiteral("trend-down"), Hue::red, texts.expenses,
                                texts.totalExpenses, QStringLiteral("expenseSection"));
    });
    return content;
}

void ProfitLossScreen::render() {
    const ReportTexts& texts = ReportTexts::current();
    m_frame->setBanner(periodBanner(m_services.period.filter()));
    m_clear->setVisible(m_services.period.filter().hasBound());
    const auto& data = m_services.figures.data();
    if (data) {
        // A result of exactly zero counts as a profit. This one test picks the hue, the arrow and
        // the caption, so they cannot disagree.
        const bool profit = data->netProfit >= 0;
        const Hue hue = profit ? Hue::green : Hue::red;
        look::setHue(m_summary, hue);
        m_revenue->setText(Formatters::amount(data->totalRevenue));
        m_expenses->setText(Formatters::amount(data->totalExpenses));
        look::setIconPixmap(
            m_netIcon, profit ? QStringLiteral("arrow-up") : QStringLiteral("arrow-down"), hue, 22);
        m_net->setText(profit ? texts.netProfit : texts.netLoss);
        look::setHue(m_net, hue);
        // The caption already says whether it is a profit or a loss, so the sign is dropped: a net
        // result of -250 reads as net loss 250.
        m_netAmount->setText(Formatters::amount(std::abs(data->netProfit)));
        look::setHue(m_netAmount, hue);
        // No extra rows are passed here, so a side without accounts hides its table and shows only
        // the empty line and the total.
        showSection(m_revenues, data->revenues, data->totalRevenue);
        showSection(m_expenseRows, data->expenses, data->totalExpenses);
    }
    // Passes false for emptiness even when there are no accounts: the summary and the sections'
    // own empty lines are shown in that case, unlike the trial balance.
    m_frame->render(m_services.figures, data.has_value(), false);
}

// ---- Balance sheet ----

BalanceSheetScreen::BalanceSheetScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("balanceSheetScreen"));
    const ReportTexts& texts = ReportTexts::current();
    auto* layout = new QVBoxLayout(this);
    m_frame = new ReportFrame(
        texts.balanceSheet, buildContent(), QString(), texts.noDataAvailable,
        [this] { m_services.figures.recompute(true); }, this);
    // The buttons are built here and not by addPeriodActions because this report has a single day,
    // picked in a different dialog. The object names for clear and refresh are the same as on the
    // other two screens.
    LButton* pick =
        m_frame->addAction(QStringLiteral("calendar"), texts.asOfDate, QStringLiteral("pickAsOf"));
    connect(pick, &QPushButton::clicked, this, [this] {
        const QDate today = m_services.clock.today();
        // The dialog opens on the day already set, or on today when the report covers every date.
        const QDate current = m_services.period.filter().endDate.value_or(today);
        if (const auto picked = AsOfDialog::pick(this, current, today))
            m_services.period.set({std::nullopt, *picked});
    });
    m_clear =
        m_frame->addAction(QStringLiteral("close"), texts.cancel, QStringLiteral("clearPeriod"));
    // Clearing removes the as-of day; the period's change signal then updates the banner and
    // starts the recompute.
    connect(m_clear, &QPushButton::clicked, this, [this] { m_services.period.clear(); });
    LButton* refresh = m_frame->addAction(QStringLiteral("refresh"), texts.refreshData,
                                          QStringLiteral("refreshReport"));
    connect(refresh, &QPushButton::clicked, this, [this] { m_services.figures.recompute(true); });
    layout->addWidget(m_frame);
    connect(&m_services.period, &ReportPeriod::changed, this, &BalanceSheetScreen::render);
    connect(&m_services.figures, &ReportFiguresBase::changed, this, &BalanceSheetScreen::render);
    // As on the other screens, kept figures are drawn first and ensure() is called after the
    // signals are connected.
    render();
    m_services.figures.ensure();
}

QWidget* BalanceSheetScreen::buildContent() {
    const ReportTexts& texts = ReportTexts::current();
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    addScrollColumn(layout, content, QStringLiteral("balanceSheetBody"), [&](QVBoxLayout* column) {
        m_balance = balanceStrip(column->parentWidget());
        column->addWidget(m_balance);
        // The section names must differ from each other, because the names of the inner widgets
        // are built from them.
        m_assets = addSection<Section>(column, QStringLiteral("wallet"), Hue::blue, texts.assets,
                                       texts.total, QStringLiteral("assetSection"));
        m_liabilities =
            addSection<Section>(column, QStringLiteral("receipt"), Hue::amber, texts.liabilities,
                                texts.total, QStringLiteral("liabilitySection"));
        m_equity = addSection<Section>(column, QStringLiteral("savings"), Hue::violet, texts.equity,
                                       texts.total, QStringLiteral("equitySection"));
        auto* equation = new QWidget(column->parentWidget());
        equation->setObjectName(QStringLiteral("accountingEquation"));
        look::setComponent(equation, look::Component::card);
        auto* card = new QVBoxLayout(equation);
        card->setContentsMargins(16, 14, 16, 14);
        auto* title = new QLabel(texts.accountingEquation, equation);
        look::setTextRole(title, TextRole::subheading);
        card->addWidget(title);
        auto* row = new QHBoxLayout;
        // Adds a captioned figure to the row and returns the figure for render() to fill. Each
        // term has the same stretch and the signs between them have none, so the three terms share
        // the width evenly.
        const auto term = [&](const QString& caption, const QString& name) {
            auto* box = new QVBoxLayout;
            auto* label = new QLabel(caption, equation);
            label->setAlignment(Qt::AlignCenter);
            look::setText(label, TextRole::caption, look::Tone::muted);
            auto* figure = dataLabel(QString(), equation, TextRole::figure);
            figure->setObjectName(name);
            figure->setAlignment(Qt::AlignCenter);
            box->addWidget(label);
            box->addWidget(figure);
            row->addLayout(box, 1);
            return figure;
        };
        const auto sign = [&](const QString& text) {
            auto* label = new QLabel(text, equation);
            look::setTextRole(label, TextRole::heading);
            row->addWidget(label);
        };
        // The order of these calls is the order on screen: assets = liabilities + equity.
        m_equationAssets = term(texts.assets, QStringLiteral("equationAssets"));
        sign(QStringLiteral("="));
        m_equationLiabilities = term(texts.liabilities, QStringLiteral("equationLiabilities"));
        sign(QStringLiteral("+"));
        m_equationEquity = term(texts.equity, QStringLiteral("equationEquity"));
        card->addLayout(row);
        // Kept so that resizeEvent can turn the same row into a column without rebuilding it.
        m_equation = row;
        column->addWidget(equation);
    });
    return content;
}

void BalanceSheetScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A width of exactly reportTabletWidth already counts as wide. Only the direction changes, so
    // the terms and signs keep their order. The row is used without a null check, which relies on
    // the constructor having run buildContent().
    m_equation->setDirection(width() >= reportTabletWidth ? QBoxLayout::LeftToRight
                                                          : QBoxLayout::TopToBottom);
}

void BalanceSheetScreen::render() {
    const ReportTexts& texts = ReportTexts::current();
    // Only the end of the period matters for this report, both here and in the query that computes
    // its figures.
    const std::optional<QDate> asOf = m_services.period.filter().endDate;
    m_frame->setBanner(asOf ? texts.figureLine(texts.asOf, reportDayText(asOf)) : QString());
    m_clear->setVisible(asOf.has_value());
    const auto& data = m_services.figures.data();
    if (data) {
        // The gap is what the equation leaves over: assets of 1000 against liabilities of 600 and
        // equity of 350 give 50.
        showBalance(m_balance, data->isBalanced,
                    data->totalAssets - (data->totalLiabilities + data->totalEquity));
        showSection(m_assets, data->assets, data->totalAssets);
        showSection(m_liabilities, data->liabilities, data->totalLiabilities);
        // Zero is green, matching the rule of the profit and loss screen.
        const Hue netHue = data->netIncome >= 0 ? Hue::green : Hue::red;
        // The net result is an extra row without an account code. Unlike on the profit and loss
        // screen it keeps its sign, because its caption covers both profit and loss. It does not
        // change the total, which is the data's totalEquity as it stands.
        showSection(m_equity, data->equity, data->totalEquity,
                    {{{QString()},
                      {.text = texts.netProfitLoss, .italic = true},
                      {Formatters::amount(data->netIncome), true, false, netHue}}});
        // These repeat the section totals from the same data, so the equation and the sections
        // agree.
        m_equationAssets->setText(Formatters::amount(data->totalAssets));
        m_equationLiabilities->setText(Formatters::amount(data->totalLiabilities));
        m_equationEquity->setText(Formatters::amount(data->totalEquity));
    }
    // Like the profit and loss screen, it never reports itself as empty; each section says so on
    // its own.
    m_frame->render(m_services.figures, data.has_value(), false);
}
