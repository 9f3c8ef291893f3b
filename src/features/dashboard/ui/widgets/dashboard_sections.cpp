/*
 * Builds the dashboard's cards once in their constructors and fills them anew on each render().
 * The data cards read their loads from the shared DashboardFigures and pick one page of a
 * DashboardPages for the loading, failed, empty or filled state. Titles and captions are set in
 * render() too, so a card has no readable text before its first call and takes up a new language
 * on the next. Lists of varying length are thrown away and rebuilt rather than updated. Clicks go
 * to the Router or back to the figures without rendering here, so render() has to be called from
 * outside after a change.
 */
#include "features/dashboard/ui/widgets/dashboard_sections.h"

#include "core/l10n/reading_name.h"
#include "core/utils/clock.h"
#include "core/utils/form_text.h"
#include "core/utils/formatters.h"
#include "features/dashboard/providers/dashboard_chart_model.h"
#include "features/dashboard/ui/dashboard_texts.h"
#include "features/dashboard/ui/widgets/dashboard_charts.h"
#include "features/dashboard/ui/widgets/dashboard_painted.h"
#include "features/orders/data/order_status.h"
#include "features/products/ui/product_texts.h"
#include "shared/router/router.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_loading_shimmer.h"
#include "shared/widgets/status_pill.h"
#include "shared/widgets/tap_frame.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes an empty label that the parent owns. Plain text format keeps Qt from guessing at rich
// text, so a name holding a tag such as <b> is shown as typed.
QLabel* textLabel(QWidget* parent, TextRole role, look::Tone tone = look::Tone::normal) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    look::setText(label, role, tone);
    return label;
}

// Turns a frame into a card and returns its column for the caller to fill. The frame must not have
// a layout yet, because Qt keeps the first one and refuses a second.
QVBoxLayout* cardLayout(QFrame* card, const char* name) {
    card->setObjectName(name);
    look::setComponent(card, look::Component::card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    return layout;
}

// A small pill in a hue holding an arrow and a percentage.
QFrame* changeBadge(QWidget* parent, QLabel** icon, QLabel** text) {
    // The badge owns both labels. The caller gets them through the two out pointers and hands them
    // to showChange() later, when there is a figure to show.
    auto* badge = new QFrame(parent);
    look::setComponent(badge, look::Component::pill);
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(2);
    *icon = new QLabel(badge);
    *text = textLabel(badge, TextRole::tag);
    row->addWidget(*icon);
    row->addWidget(*text);
    return badge;
}

// The sign alone picks the hue and the arrow, and zero counts as a rise. showCard() leaves a zero
// out before it gets here, while renderTotal() passes on whatever change it is given. The
// statistic cards ask for no decimals, the trend card for one.
void showChange(QFrame* badge, QLabel* icon, QLabel* text, double change, int decimals) {
    const Hue hue = change >= 0 ? Hue::green : Hue::red;
    look::setHue(badge, hue);
    look::setHue(text, hue);
    look::setIconPixmap(
        icon, change >= 0 ? QStringLiteral("arrow-up") : QStringLiteral("arrow-down"), hue, 12);
    text->setText(dashboard_chart::percentText(change, decimals));
}

// Three grey bars sweeping while a section first loads.
QWidget* shimmer(int rows, QWidget* parent) {
    // The row count comes from the caller, which passes 3, 4 or 5. The object name is the same in
    // each card that uses this, so a lookup by name has to start from the card and not from the
    // whole dashboard.
    auto* placeholder = new LLoadingShimmer(LShimmerType::list, rows, 28.0, parent);
    placeholder->setObjectName("sectionShimmer");
    return placeholder;
}

// Turns a screen's name into its location: "pos" becomes "/pos".
QString routeOf(const QString& name) {
    return QLatin1Char('/') + name;
}

} // namespace

// Holds pages in an ordinary box layout and hides all but the current one. A box layout gives
// hidden widgets no room, so the height follows the page on show instead of the tallest page.
// Cards that need a steady height fix it on the pages themselves.
DashboardPages::DashboardPages(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void DashboardPages::addWidget(QWidget* page) {
    page->setParent(this);
    layout()->addWidget(page);
    // The list is still empty for the first page, so that page starts visible and later ones start
    // hidden. This has to come before the append, and after setParent(), which hides a widget as
    // it moves it to a new parent.
    page->setVisible(m_pages.isEmpty());
    m_pages.append(page);
}

void DashboardPages::setCurrentIndex(int index) {
    // An index that matches no page hides them all and is still kept as the current one.
    m_current = index;
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(i == index);
}

void DashboardPages::setCurrentWidget(QWidget* page) {
    // For a widget that was not added, indexOf() gives -1, which matches no page and so leaves the
    // area blank.
    setCurrentIndex(int(m_pages.indexOf(page)));
}

// ---------------------------------------------------------------- stat grid

DashboardStatGrid::DashboardStatGrid(DashboardFigures& figures, Router& router, QWidget* parent)
    : QWidget(parent)
    , m_figures(figures)
    , m_router(router) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new DashboardPages(this);
    layout->addWidget(m_stack);
    m_shimmer = new LLoadingShimmer(LShimmerType::grid, 4, 100.0, m_stack);
    m_shimmer->setObjectName("dashboardStatsShimmer");
    m_cards = new QWidget(m_stack);
    m_grid = new QGridLayout(m_cards);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(12);
    m_stack->addWidget(m_shimmer);
    m_stack->addWidget(m_cards);
    // The order is a contract with render(), which fills the cards by index: 0 sales, 1 orders, 2
    // products, 3 customers. Sales and orders share one route, so they are shown or hidden
    // together.
    m_card = {
        makeCard("dashboardSalesCard", QStringLiteral("payments"), Hue::green,
                 QStringLiteral("/orders")),
        makeCard("dashboardOrdersCard", QStringLiteral("long-receipt"), Hue::blue,
                 QStringLiteral("/orders")),
        makeCard("dashboardProductsCard", QStringLiteral("inventory"), Hue::amber,
                 QStringLiteral("/products")),
        makeCard("dashboardCustomersCard", QStringLiteral("people"), Hue::violet,
                 QStringLiteral("/contacts")),
    };
    // place() divides by m_columns, which therefore has to be above zero before the first
    // setColumns().
    place();
}

namespace {
// A statistic card's stripe and its content's margins, across.
constexpr int cardStripe = 4;
constexpr int cardMargin = 12;
// The stripe and both margins come to 4 + 24 = 28 pixels that a card needs beyond its content.
// makeCard() uses the same margin, so fit() stays right when it changes.
constexpr int cardInsets = cardStripe + 2 * cardMargin;
} // namespace

// Builds one card: the accent stripe, and beside it a column with the caption and icon, the
// figure, and the change badge with the sparkline. The frame becomes a child of m_cards but is in
// no layout until place() gives it a cell. The returned Card only points at the widgets; their Qt
// parents own them.
DashboardStatGrid::Card DashboardStatGrid::makeCard(const char* name, const QString& icon, Hue hue,
                                                    const QString& route) {
    Card card{};
    card.route = route;
    card.frame = new TapFrame(m_cards);
    card.frame->setObjectName(name);
    look::setComponent(card.frame, look::Component::card);
    card.frame->setFixedHeight(110);
    card.frame->setCursor(Qt::PointingHandCursor);
    auto* outer = new QHBoxLayout(card.frame);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new DashboardAccentStripe(hue, card.frame));
    auto* column = new QVBoxLayout;
    column->setContentsMargins(cardMargin, 10, cardMargin, 10);
    column->setSpacing(4);
    outer->addLayout(column, 1);
    auto* top = new QHBoxLayout;
    card.title = textLabel(card.frame, TextRole::caption, look::Tone::muted);
    card.title->setObjectName("statTitle");
    // The small minimum lets the label shrink below its text, so that a long caption cannot force
    // the grid wider than its space. fit() reads the size hint instead, which still tells the full
    // width of the text.
    card.title->setMinimumWidth(10);
    top->addWidget(card.title, 1);
    card.icon = new QLabel(card.frame);
    look::setComponent(card.icon, look::Component::iconBadge);
    card.icon->setFixedSize(24, 24);
    card.icon->setAlignment(Qt::AlignCenter);
    look::setHue(card.icon, hue);
    look::setIconPixmap(card.icon, icon, hue, 14);
    top->addWidget(card.icon);
    column->addLayout(top);
    card.value = textLabel(card.frame, TextRole::figureLarge);
    card.value->setObjectName("statValue");
    card.value->setMinimumWidth(10);
    column->addWidget(card.value);
    auto* bottom = new QHBoxLayout;
    card.badge = changeBadge(card.frame, &card.badgeIcon, &card.badgeText);
    card.badge->setObjectName("statChange");
    bottom->addWidget(card.badge);
    // The stretch holds the badge and the sparkline at opposite ends, so the sparkline keeps its
    // place when the badge is hidden.
    bottom->addStretch();
    card.sparkline = new DashboardSparkline(hue, card.frame);
    card.sparkline->setObjectName("statSparkline");
    bottom->addWidget(card.sparkline);
    column->addLayout(bottom);
    // The route is captured by copy, since the parameter is only a reference and the tap comes
    // long after this call.
    connect(card.frame, &TapFrame::tapped, this, [this, route] { m_router.go(route); });
    return card;
}

// Takes the most columns allowed and the width to fill. Both are stored because render() calls
// fit() again without them when the figures change.
void DashboardStatGrid::setColumns(int columns, int width) {
    m_mostColumns = columns;
    m_width = width;
    fit();
}

void DashboardStatGrid::fit() {
    // A card needs its caption beside its icon, its figure, and its change
    // beside its week, each whole.
    int needed = 0;
    // The widest need among the cards decides for the whole grid, as its columns share the width
    // evenly. Cards hidden for want of a screen are measured as well.
    for (const Card& card : m_card) {
        int bottom = 0;
        // isVisibleTo() asks whether the part would show if its card did. isVisible() would be
        // false while the cards are behind the shimmer or the window is not yet open, and the
        // parts would go unmeasured.
        for (QWidget* part :
             {static_cast<QWidget*>(card.badge), static_cast<QWidget*>(card.sparkline)})
            if (part->isVisibleTo(card.frame))
                bottom += part->sizeHint().width() + 8;
        const int top = card.title->sizeHint().width() + 8 + card.icon->width();
        // A caption 90 wide needs 90 + 8 + 24 = 122 with its icon. If the figure takes 140 and the
        // bottom row less, the card needs 28 + 140 = 168.
        needed =
            std::max(needed, cardInsets + std::max({top, card.value->sizeHint().width(), bottom}));
    }
    const int spacing = m_grid->horizontalSpacing();
    int columns = m_mostColumns;
    // Steps down from four or three columns to two and then to one, so four cards that do not fit
    // never go to three and leave one alone. With 700 pixels, a spacing of 12 and 168 needed, four
    // columns give (700 - 36) / 4 = 166, which is too little, and two give 344, which fits. One
    // column is accepted however narrow it is.
    while (columns > 1 && (m_width - (columns - 1) * spacing) / columns < needed)
        columns = columns > 2 ? 2 : 1;
    // setColumns() can come with widths that change nothing, and the cards are then left where
    // they are.
    if (columns == m_columns)
        return;
    m_columns = columns;
    place();
}

// Puts the cards into the grid afresh. All of them are taken out first, so no card keeps a cell
// from an earlier column count; on the first call there is nothing to take out and removeWidget()
// does nothing.
void DashboardStatGrid::place() {
    for (const Card& card : m_card)
        m_grid->removeWidget(card.frame);
    int index = 0;
    for (const Card& card : m_card) {
        // Only shown cards advance the index, so a hidden one leaves no gap. In two columns
        // without the products card, customers gets index 2 and stands in row 1, column 0.
        const bool shown = m_router.hasScreen(card.route);
        card.frame->setVisible(shown);
        if (!shown)
            continue;
        m_grid->addWidget(card.frame, index / m_columns, index % m_columns);
        ++index;
    }
    // A grid layout remembers the stretch of columns no longer in use. Going from four columns to
    // two, the last two have to be set back to 0 or they would go on taking half the width.
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnStretch(c, c < m_columns ? 1 : 0);
}

void DashboardStatGrid::showCard(Card& card, const QString& title, const QString& value,
                                 std::optional<double> change, const QList<double>& sparkline) {
    card.title->setText(title.toUpper());
    card.value->setText(value);
    // A missing change and a change of exactly zero both hide the badge. The test is repeated
    // below because the optional may only be read when it holds a value.
    card.badge->setVisible(change && *change != 0);
    if (change && *change != 0)
        showChange(card.badge, card.badgeIcon, card.badgeText, *change, 0);
    const bool spark = dashboard_chart::showsSparkline(sparkline);
    card.sparkline->setVisible(spark);
    // Without a sparkline the list is emptied, so values() does not go on returning an earlier
    // week.
    card.sparkline->setValues(spark ? sparkline : QList<double>());
}

void DashboardStatGrid::render() {
    const auto& load = m_figures.stats();
    if (load.loading()) {
        m_stack->setCurrentWidget(m_shimmer);
        return;
    }
    m_stack->setCurrentWidget(m_cards);
    // A failure shows the cards with zero figures, as an empty day would.
    const DashboardStatsWithTrend figures = load.value.value_or(
        DashboardStatsWithTrend{{}, QList<double>(7, 0.0), QList<double>(7, 0.0), 0.0, 0.0});
    const DashboardTexts& texts = DashboardTexts::current();
    showCard(m_card[0], texts.todaySales, Formatters::baseAmount(figures.stats.todaySales),
             figures.salesChange, figures.salesTrend);
    showCard(m_card[1], texts.todayOrders, QString::number(figures.stats.todayOrders),
             figures.ordersChange, figures.ordersTrend);
    showCard(m_card[2], texts.totalProducts, QString::number(figures.stats.totalProducts),
             std::nullopt, {});
    showCard(m_card[3], texts.totalCustomers, QString::number(figures.stats.totalCustomers),
             std::nullopt, {});
    // New figures can be wider than the old ones, so the column count is checked again once the
    // texts are in. fit() returns early when the count stays the same, so place() has to be called
    // here as well to follow what the router now offers. When the count does change, place()
    // simply runs twice.
    fit();
    place();
}

// ---------------------------------------------------------------- sales trend

DashboardTrendCard::DashboardTrendCard(DashboardFigures& figures, const Clock& clock,
                                       QWidget* parent)
    : QFrame(parent)
    , m_figures(figures)
    , m_clock(clock) {
    // Both builders append to this one layout, so the order of the calls is the order on the card:
    // titles and segments, the period row, the chart area, and the total.
    QVBoxLayout* layout = cardLayout(this, "dashboardTrend");
    buildHeader(layout);
    buildBody(layout);
}

void DashboardTrendCard::buildHeader(QVBoxLayout* layout) {
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = textLabel(this, TextRole::subheading);
    m_subtitle = textLabel(this, TextRole::caption, look::Tone::muted);
    m_subtitle->setObjectName("trendSubtitle");
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    // A button group is exclusive by default, so just one of the two segments can be checked at a
    // time.
    auto* toggle = new QButtonGroup(this);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    // The loop goes over the addresses of the members because it creates the buttons itself. Their
    // names and connections can only follow after it.
    for (QPushButton** segment : {&m_day, &m_week}) {
        *segment = new QPushButton(this);
        (*segment)->setCheckable(true);
        look::setComponent(*segment, look::Component::segment);
        toggle->addButton(*segment);
        segments->addWidget(*segment);
    }
    m_day->setObjectName("trendDay");
    m_week->setObjectName("trendWeek");
    // A click only tells the figures which period is wanted. The chart and the period's name stay
    // as they are until render() is called.
    connect(m_day, &QPushButton::clicked, this, [this] { m_figures.setPeriod(ChartPeriod::day); });
    connect(m_week, &QPushButton::clicked, this,
            [this] { m_figures.setPeriod(ChartPeriod::week); });
    header->addLayout(segments);
    layout->addLayout(header);

    auto* nav = new QHBoxLayout;
    nav->addStretch();
    m_previous = new QToolButton(this);
    m_previous->setObjectName("trendPrevious");
    m_next = new QToolButton(this);
    m_next->setObjectName("trendNext");
    for (QToolButton* button : {m_previous, m_next}) {
        look::setComponent(button, look::Component::iconBadge);
        button->setAutoRaise(true);
    }
    m_period = textLabel(this, TextRole::label, look::Tone::primary);
    m_period->setObjectName("trendPeriod");
    nav->addWidget(m_previous);
    nav->addWidget(m_period);
    nav->addWidget(m_next);
    nav->addStretch();
    layout->addLayout(nav);
    connect(m_previous, &QToolButton::clicked, this, [this] { m_figures.stepBack(); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_figures.stepForward(); });
}

void DashboardTrendCard::buildBody(QVBoxLayout* layout) {
    m_body = new DashboardPages(this);
    // The fixed height keeps the card from jumping as its pages change, since DashboardPages would
    // otherwise take the height of the page on show.
    m_body->setFixedHeight(200);
    m_loading = shimmer(5, m_body);
    m_failed = textLabel(m_body, TextRole::body, look::Tone::muted);
    m_failed->setObjectName("trendFailed");
    m_failed->setAlignment(Qt::AlignCenter);
    m_empty = new QWidget(m_body);
    m_empty->setObjectName("trendEmpty");
    auto* empty = new QVBoxLayout(m_empty);
    empty->addStretch();
    auto* icon = new QLabel(m_empty);
    look::setIconPixmap(icon, QStringLiteral("report"), look::Tone::faint, 40);
    icon->setAlignment(Qt::AlignCenter);
    empty->addWidget(icon);
    m_emptyText = textLabel(m_empty, TextRole::body, look::Tone::muted);
    m_emptyText->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_emptyText);
    empty->addStretch();
    m_chart = new DashboardTrendChart(m_body);
    m_chart->setObjectName("trendChart");
    // The loading page goes in first and is therefore the one visible until render() picks
    // another.
    for (QWidget* page :
         {m_loading, static_cast<QWidget*>(m_failed), m_empty, static_cast<QWidget*>(m_chart)})
        m_body->addWidget(page);
    layout->addWidget(m_body);

    // The total stands outside the pages, so it can be hidden on its own and take no room while
    // the chart area keeps its height.
    m_total = new QFrame(this);
    m_total->setObjectName("trendTotal");
    look::setComponent(m_total, look::Component::pill);
    auto* total = new QHBoxLayout(m_total);
    total->setContentsMargins(12, 4, 12, 4);
    m_totalText = textLabel(m_total, TextRole::label, look::Tone::primary);
    m_totalText->setObjectName("trendTotalText");
    total->addWidget(m_totalText);
    m_change = changeBadge(m_total, &m_changeIcon, &m_changeText);
    m_change->setObjectName("trendChange");
    total->addWidget(m_change);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_total);
    row->addStretch();
    layout->addLayout(row);
}

// Sets the texts first, whatever the state, so a language change also reaches a card that is
// loading or has failed. Only then does it pick the page, and the chart and total are filled only
// when the load has neither a pending nor a failed state.
void DashboardTrendCard::render() {
    const DashboardTexts& texts = DashboardTexts::current();
    const bool day = m_figures.period() == ChartPeriod::day;
    m_title->setText(texts.salesTrend);
    m_subtitle->setText(day ? texts.vsYesterday : texts.vsLastPeriod);
    m_day->setText(texts.day);
    m_week->setText(texts.week);
    // setChecked() does not emit clicked, so this does not call setPeriod() again. An exclusive
    // group refuses to uncheck its checked button, so on a change to the week the first call has
    // no effect and checking m_week is what clears m_day.
    m_day->setChecked(day);
    m_week->setChecked(!day);
    m_failed->setText(texts.noSalesData);
    m_emptyText->setText(texts.noSalesData);
    renderPeriod(day);

    const TrendSeries series = trendSeries(day);
    // Hidden before the early returns, so an old total does not stay under a loading or failed
    // chart. renderTotal() alone brings it back.
    m_total->setVisible(false);
    if (series.loading) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (series.failed) {
        m_body->setCurrentWidget(m_failed);
        return;
    }
    renderChart(series, day);
    renderTotal(series);
}

void DashboardTrendCard::renderPeriod(bool day) {
    const DashboardTexts& texts = DashboardTexts::current();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The time comes from the clock passed in, so which day counts as today or yesterday follows
    // that clock and not the system's directly.
    const QDateTime now = m_clock.now();
    if (day) {
        const QDateTime selected = m_figures.selectedDay();
        switch (dashboard_chart::dayName(selected, now)) {
        case dashboard_chart::DayName::today:
            m_period->setText(texts.today);
            break;
        case dashboard_chart::DayName::yesterday:
            m_period->setText(texts.yesterday);
            break;
        case dashboard_chart::DayName::date:
            m_period->setText(Formatters::date(selected));
            break;
        }
    } else {
        m_period->setText(dashboard_chart::weekLabel(m_figures.selectedWeek()));
    }
    // Both point outwards: back towards the reading start.
    look::setIcon(m_previous,
                  rtl ? QStringLiteral("chevron-right") : QStringLiteral("chevron-left"),
                  look::Tone::muted, 16);
    look::setIcon(m_next, rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right"),
                  m_figures.canStepForward() ? look::Tone::muted : look::Tone::faint, 16);
    m_previous->setToolTip(texts.previous);
    m_next->setToolTip(texts.next);
    // The button is disabled by the same test that makes its icon faint above, so the look and the
    // behaviour agree. Stepping back has no such limit here.
    m_next->setEnabled(m_figures.canStepForward());
}

// Brings the hourly and the weekly load into one shape, so the rest of the card need not know
// which is shown. Loading and failure are taken from the current period only: if the earlier
// period is missing, its series is empty and the card still shows its own figures.
DashboardTrendCard::TrendSeries DashboardTrendCard::trendSeries(bool day) const {
    TrendSeries series;
    if (day) {
        series.loading = m_figures.hourly().loading();
        // For a day, x is the hour stored in the entry, so an hour missing from the list leaves
        // its place on the axis and does not shift the later ones.
        series.failed = m_figures.hourly().failed;
        for (const HourlyRevenue& h : m_figures.hourly().value.value_or(QList<HourlyRevenue>()))
            series.spots.append(QPointF(h.hour, h.revenue));
        for (const HourlyRevenue& h :
             m_figures.previousHourly().value.value_or(QList<HourlyRevenue>()))
            series.previous.append(QPointF(h.hour, h.revenue));
    } else {
        series.loading = m_figures.weekly().loading();
        series.failed = m_figures.weekly().failed;
        const auto days = m_figures.weekly().value.value_or(QList<DailyRevenue>());
        // For a week, x is the position in the list, so the list has to start on Monday and skip
        // no day: entry 2 is labelled Wednesday whatever date it holds.
        for (int i = 0; i < days.size(); ++i)
            series.spots.append(QPointF(i, days[i].revenue));
        const auto before = m_figures.previousWeekly().value.value_or(QList<DailyRevenue>());
        for (int i = 0; i < before.size(); ++i)
            series.previous.append(QPointF(i, before[i].revenue));
    }
    return series;
}

void DashboardTrendCard::renderChart(const TrendSeries& series, bool day) {
    // Without sales the empty page replaces the chart, which keeps its earlier data unseen.
    // render() still goes on to renderTotal(), which decides for itself whether there is a total
    // to show.
    if (!dashboard_chart::hasSales(series.spots)) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    const DashboardTexts& texts = DashboardTexts::current();
    const QStringList weekdays{texts.monday, texts.tuesday,  texts.wednesday, texts.thursday,
                               texts.friday, texts.saturday, texts.sunday};
    // The weekday names are captured by copy, so the function does not depend on a list that ends
    // with this call.
    const auto label = [day, weekdays, &texts](int x) -> QString {
        if (day)
            return dashboard_chart::hourLabel(x, texts.hourMorning, texts.hourEvening);
        // A position outside the week gets no label instead of reading past the seven names.
        return x >= 0 && x < 7 ? weekdays[x] : QString();
    };
    // The number is the last x of the axis: hours run from 0 to 23 and weekdays from 0 to 6.
    m_chart->setData(series.spots, series.previous, day ? 23 : 6, label,
                     Formatters::baseCurrencySymbol());
    m_body->setCurrentWidget(m_chart);
}

// Adds up both series and lets totalPill() decide whether there is a total at all and whether it
// carries a change. Spots of 100, 250 and 50 give a current total of 400. An empty earlier series
// counts as 0.
void DashboardTrendCard::renderTotal(const TrendSeries& series) {
    double current = 0;
    for (const QPointF& p : series.spots)
        current += p.y();
    double before = 0;
    for (const QPointF& p : series.previous)
        before += p.y();
    const auto pill = dashboard_chart::totalPill(current, before);
    m_total->setVisible(pill.has_value());
    if (!pill)
        return;
    m_totalText->setText(DashboardTexts::current().total.arg(Formatters::amount(
        pill->current, Formatters::basePlaces(), Formatters::baseCurrencySymbol())));
    // The total can stand without a change, so the badge is switched separately from the pill
    // around it.
    m_change->setVisible(pill->change.has_value());
    if (pill->change)
        showChange(m_change, m_changeIcon, m_changeText, *pill->change, 1);
}

// ---------------------------------------------------------------- order status

namespace {

// The legend's name of a status: the order table's for the five statuses the
// legend names, and any other (a refund, a confirmed order, a text of no row)
// as it is stored.
QString legendLabel(const QString& status) {
    const std::optional<OrderStatus> known = orderStatusOf(status);
    if (!known || *known == OrderStatus::confirmed || *known == OrderStatus::refunded)
        return status;
    return statusLabel(*known);
}

} // namespace

DashboardStatusCard::DashboardStatusCard(DashboardFigures& figures, QWidget* parent)
    : QFrame(parent)
    , m_figures(figures) {
    m_layout = cardLayout(this, "dashboardStatus");
    m_title = textLabel(this, TextRole::subheading);
    m_layout->addWidget(m_title);
    m_body = new DashboardPages(this);
    // Fixed for the pages alone. The legend is added below them, so the card still grows with its
    // number of rows.
    m_body->setFixedHeight(180);
    auto* loading = shimmer(4, m_body);
    m_failed = textLabel(m_body, TextRole::body, look::Tone::muted);
    m_failed->setObjectName("statusFailed");
    m_failed->setAlignment(Qt::AlignCenter);
    auto* ring = new QWidget(m_body);
    auto* grid = new QGridLayout(ring);
    grid->setContentsMargins(0, 0, 0, 0);
    m_donut = new DashboardDonutChart(ring);
    m_donut->setObjectName("statusDonut");
    // The donut and the column of texts share cell 0, 0, which lays the total over the middle of
    // the ring. The labels are created after the donut, and later siblings are drawn on top.
    grid->addWidget(m_donut, 0, 0);
    auto* hole = new QVBoxLayout;
    hole->addStretch();
    m_total = textLabel(ring, TextRole::figureLarge);
    m_total->setObjectName("statusTotal");
    m_total->setAlignment(Qt::AlignCenter);
    m_totalCaption = textLabel(ring, TextRole::caption, look::Tone::muted);
    m_totalCaption->setAlignment(Qt::AlignCenter);
    hole->addWidget(m_total);
    hole->addWidget(m_totalCaption);
    hole->addStretch();
    grid->addLayout(hole, 0, 0, Qt::AlignCenter);
    // The hole's texts let the pointer through to the slices.
    m_total->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_totalCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    // render() reaches the loading page as index 0 and the ring as index 2, because neither is
    // kept in a member. The order here has to match.
    for (QWidget* page : {loading, static_cast<QWidget*>(m_failed), ring})
        m_body->addWidget(page);
    m_layout->addWidget(m_body);
}

void DashboardStatusCard::render() {
    const DashboardTexts& texts = DashboardTexts::current();
    m_title->setText(texts.orderStatus);
    m_failed->setText(texts.noData);
    m_totalCaption->setText(texts.orders);
    const auto& load = m_figures.statuses();
    // The old legend goes before the state is looked at, so that it is gone from loading, failed
    // and empty cards too. deleteLater() leaves the deletion to the event loop, and the pointer is
    // cleared at once so a further render() does not touch the old widget.
    if (m_legend) {
        m_legend->deleteLater();
        m_legend = nullptr;
    }
    if (load.loading()) {
        m_body->setCurrentIndex(0);
        return;
    }
    if (load.failed) {
        m_body->setCurrentWidget(m_failed);
        return;
    }
    m_body->setCurrentIndex(2);
    // Reading the value without a test relies on a load that is neither loading nor failed having
    // one.
    const QList<OrderStatusData>& data = *load.value;
    QList<DashboardDonutChart::Slice> slices;
    // The number in the ring is the sum of the counts: 5, 3 and 2 show as 10. The percentages are
    // not worked out from it but passed on as the data gives them.
    int total = 0;
    for (const OrderStatusData& entry : data) {
        slices.append(
            {double(entry.count), dashboard_chart::statusHue(entry.status), entry.percentage});
        total += entry.count;
    }
    m_donut->setSlices(slices);
    m_total->setText(QString::number(total));
    look::setTone(m_total, data.isEmpty() ? look::Tone::faint : look::Tone::normal);
    // With no orders the ring keeps a faint 0 and there is no legend, so m_legend stays null.
    if (data.isEmpty())
        return;
    m_legend = new QWidget(this);
    m_legend->setObjectName("statusLegend");
    auto* grid = new QGridLayout(m_legend);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    constexpr int perRow = 3;
    for (int i = 0; i < data.size(); ++i) {
        auto* item = new QWidget(m_legend);
        item->setObjectName("statusLegendItem");
        auto* row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        // The hue comes from the same function as the slice's, which is what ties a legend entry
        // to its part of the ring. A status without a hue gets the swatch's primary colour.
        row->addWidget(new DashboardSwatch(dashboard_chart::statusHue(data[i].status), item));
        row->addWidget(dataLabel(legendLabel(data[i].status), item, TextRole::caption));
        row->addWidget(dataLabel(texts.legendCount.arg(data[i].count), item, TextRole::fine,
                                 look::Tone::muted));
        // Three entries to a row: the fifth, with i = 4, goes to row 1, column 1.
        grid->addWidget(item, i / perRow, i % perRow, Qt::AlignCenter);
    }
    m_layout->addWidget(m_legend);
    // A child created under a parent that is already on screen starts hidden, so it has to be
    // shown.
    m_legend->show();
}

// ---------------------------------------------------------------- top products

namespace {

// Three still, faint rows where no product sold.
class DashboardFaintRows : public QWidget {
public:
    explicit DashboardFaintRows(QWidget* parent)
        : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(look::translucent(look::color(look::Tone::muted), look::Alpha::badge));
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Each bar's share of the free width, falling like a ranking. In a widget 232 wide, 200
        // are free after the 32 for the box and its gap, and the bars are 160, 110 and 60 long.
        const double shares[] = {0.8, 0.55, 0.3};
        for (int i = 0; i < 3; ++i) {
            // The rows start at 12, 52 and 92, so the last box ends at 114. That fits in the
            // minimum height of 140 which the card gives this widget.
            const int y = 12 + i * 40;
            QRectF box(0, y, 22, 22);
            const double free = width() - 32;
            QRectF bar(32, y + 8, free * shares[i], 6);
            if (rtl) {
                // The box and the bar are mirrored each on its own. In a width of 232 the box
                // moves from 0 to 210, and the bars then start at the right and grow to the left.
                box.moveLeft(width() - box.right());
                bar.moveLeft(width() - bar.right());
            }
            painter.drawRoundedRect(box, 6, 6);
            painter.drawRoundedRect(bar, 3, 3);
        }
    }
};

} // namespace

DashboardTopProductsCard::DashboardTopProductsCard(DashboardFigures& figures, QWidget* parent)
    : QFrame(parent)
    , m_figures(figures) {
    QVBoxLayout* layout = cardLayout(this, "dashboardTopProducts");
    m_title = textLabel(this, TextRole::subheading);
    layout->addWidget(m_title);
    m_body = new DashboardPages(this);
    auto* faint = new DashboardFaintRows(m_body);
    faint->setObjectName("topProductsEmpty");
    // The widget only paints and has no size hint, so without a minimum height the layout could
    // give it no room.
    faint->setMinimumHeight(140);
    m_bars = new DashboardProductBars(m_body);
    m_bars->setObjectName("topProductBars");
    // render() picks these pages by number: 0 loading, 1 the faint rows, 2 the bars.
    m_body->addWidget(shimmer(5, m_body));
    m_body->addWidget(faint);
    m_body->addWidget(m_bars);
    layout->addWidget(m_body);
    layout->addStretch();
}

void DashboardTopProductsCard::render() {
    m_title->setText(DashboardTexts::current().topProducts);
    const auto& load = m_figures.topProducts();
    if (load.loading()) {
        m_body->setCurrentIndex(0);
        return;
    }
    // A failed load without a value becomes an empty list, so it shows the same faint rows as a
    // period without sales; this card has no page for a failure. The bars are given the empty list
    // as well and drop their old rows.
    const QList<TopProductData> products = load.value.value_or(QList<TopProductData>());
    m_bars->setProducts(products);
    m_body->setCurrentIndex(products.isEmpty() ? 1 : 2);
}

// ---------------------------------------------------------------- quick actions

DashboardQuickActions::DashboardQuickActions(Router& router, QWidget* parent)
    : QFrame(parent)
    , m_router(router) {
    QVBoxLayout* layout = cardLayout(this, "dashboardQuickActions");
    m_title = textLabel(this, TextRole::subheading);
    layout->addWidget(m_title);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    // What sets one action apart. Without a hue the icon takes the primary tone. The location is
    // both where a tap leads and what render() asks the router about, and push chooses between the
    // router's push() and go().
    struct Spec {
        const char* name;
        const char* icon;
        std::optional<Hue> hue;
        QString location;
        bool push;
    };
    // render() matches its labels to these entries by position, so an entry added, removed or
    // moved here needs the same change there.
    const Spec specs[] = {
        {"quickNewSale", "pos", std::nullopt, routeOf(QStringLiteral("pos")), false},
        {"quickReceipt", "arrow-down", Hue::green, QStringLiteral("/vouchers/quick-receipt"), true},
        {"quickPayment", "arrow-up", Hue::red, QStringLiteral("/vouchers/quick-payment"), true},
        {"quickVoucher", "long-receipt", Hue::blue, routeOf(QStringLiteral("vouchers")), false},
    };
    // A stretch before the first action and one after each spreads them evenly over the row. The
    // stretches are not tied to the frames, so a hidden action still leaves its own behind.
    row->addStretch();
    for (const Spec& spec : specs) {
        auto* frame = new TapFrame(this);
        frame->setObjectName(spec.name);
        frame->setCursor(Qt::PointingHandCursor);
        frame->setFixedWidth(68);
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(0, 4, 0, 4);
        column->setSpacing(6);
        auto* icon = new QLabel(frame);
        look::setComponent(icon, look::Component::iconBadge);
        icon->setFixedSize(44, 44);
        if (spec.hue) {
            look::setHue(icon, *spec.hue);
            look::setIconPixmap(icon, QString::fromLatin1(spec.icon), *spec.hue, 24);
        } else {
            look::setIconPixmap(icon, QString::fromLatin1(spec.icon), look::Tone::primary, 24);
        }
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        auto* label = textLabel(frame, TextRole::caption);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        column->addWidget(label);
        row->addWidget(frame);
        row->addStretch();
        // Copied for the tap handler, because the specs exist only while the constructor runs.
        const QString location = spec.location;
        const bool push = spec.push;
        connect(frame, &TapFrame::tapped, this, [this, location, push] {
            if (push)
                m_router.push(location);
            else
                m_router.go(location);
        });
        m_actions.append({frame, label, location});
    }
}

void DashboardQuickActions::render() {
    const DashboardTexts& texts = DashboardTexts::current();
    m_title->setText(texts.quickActions);
    // One label for each action, in the order the constructor appended them. The loop runs over
    // m_actions, so a fifth action without a label would read past the end of this array.
    const QString labels[] = {texts.newSale, texts.quickReceipt, texts.quickPayment,
                              texts.newVoucher};
    bool any = false;
    for (int i = 0; i < m_actions.size(); ++i) {
        m_actions[i].label->setText(labels[i]);
        const bool shown = m_router.hasScreen(m_actions[i].location);
        m_actions[i].frame->setVisible(shown);
        any = any || shown;
    }
    // The whole card goes when the router has none of the screens, and comes back on a later
    // render() once it has one.
    setVisible(any);
}

// ---------------------------------------------------------------- alerts

DashboardAlertCard::DashboardAlertCard(Kind kind, DashboardFigures& figures, const Clock& clock,
                                       QWidget* parent)
    : QFrame(parent)
    , m_kind(kind)
    , m_figures(figures)
    , m_clock(clock) {
    // One class serves both alerts. The kind is fixed for the card's lifetime: here it picks the
    // name, icon and hues, and in render() the load, the texts and how a row's badge is worked
    // out.
    const bool low = kind == Kind::lowStock;
    QVBoxLayout* layout = cardLayout(this, low ? "dashboardLowStock" : "dashboardExpiry");
    const Hue hue = Hue::amber;
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    look::setComponent(icon, look::Component::iconBadge);
    icon->setFixedSize(32, 32);
    icon->setAlignment(Qt::AlignCenter);
    look::setHue(icon, low ? Hue::amber : Hue::red);
    look::setIconPixmap(icon, low ? QStringLiteral("warning") : QStringLiteral("calendar"),
                        low ? Hue::amber : Hue::red, 20);
    header->addWidget(icon);
    m_title = textLabel(this, TextRole::subheading);
    header->addWidget(m_title, 1);
    m_count = textLabel(this, TextRole::tag);
    m_count->setObjectName("alertCount");
    look::setComponent(m_count, look::Component::pill);
    look::setHue(m_count, low ? hue : Hue::red);
    header->addWidget(m_count);
    layout->addLayout(header);

    m_body = new DashboardPages(this);
    m_failed = textLabel(m_body, TextRole::body, look::Tone::muted);
    m_failed->setAlignment(Qt::AlignCenter);
    auto* empty = new QWidget(m_body);
    empty->setObjectName("alertEmpty");
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(0, 16, 0, 16);
    auto* check = new QLabel(empty);
    look::setIconPixmap(check, QStringLiteral("check-circle"), Hue::green, 32);
    check->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(check);
    m_emptyText = textLabel(empty, TextRole::body, look::Tone::muted);
    m_emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyText);
    auto* rows = new QWidget(m_body);
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    // render() picks these pages by number: 0 loading, 1 failed, 2 empty, 3 the rows. The last
    // number is used again there to find the parent of the rows.
    m_body->addWidget(shimmer(3, m_body));
    m_body->addWidget(m_failed);
    m_body->addWidget(empty);
    m_body->addWidget(rows);
    layout->addWidget(m_body);
}

// Picks the load that belongs to the card's kind. It returns a reference into the figures, so
// render() reads the list in place and does not copy the products.
const DashboardLoad<QList<Product>>& DashboardAlertCard::load() const {
    return m_kind == Kind::lowStock ? m_figures.lowStock() : m_figures.expiring();
}

void DashboardAlertCard::render() {
    const DashboardTexts& texts = DashboardTexts::current();
    const ProductTexts& productTexts = ProductTexts::current();
    const bool low = m_kind == Kind::lowStock;
    m_title->setText(low ? texts.lowStockAlert : texts.expiryAlert);
    m_failed->setText(texts.noData);
    m_emptyText->setText(texts.noData);
    const auto& products = load();
    // Worked out before the state is chosen, so the count is also hidden in a card that has no
    // products to show.
    const bool listed = products.value && !products.value->isEmpty();
    m_count->setVisible(listed);
    // All rows live in one container, so deleting it removes every label and layout of the last
    // render(). This comes before the early returns, or old rows would remain behind another page
    // and be added to later.
    if (m_rows) {
        m_rows->deleteLater();
        m_rows = nullptr;
    }
    if (products.loading()) {
        m_body->setCurrentIndex(0);
        return;
    }
    if (products.failed) {
        m_body->setCurrentIndex(1);
        return;
    }
    if (!listed) {
        m_body->setCurrentIndex(2);
        return;
    }
    const int n = int(products.value->size());
    m_count->setText(low ? texts.lowStockCount(n) : texts.expiringCount(n));
    m_body->setCurrentIndex(3);
    m_rows = new QWidget(m_body->widget(3));
    auto* column = new QVBoxLayout(m_rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Read once before the loop, so that all rows are measured against the same moment even if
    // midnight passes while they are built.
    const QDateTime now = m_clock.now();
    for (const Product& product : *products.value) {
        auto* row = new QHBoxLayout;
        auto* name = dataLabel(readingName(product), m_rows, TextRole::body);
        name->setObjectName("alertRowName");
        // The name takes the spare width and may shrink almost to nothing, which leaves the badge
        // its full width in a narrow card.
        name->setMinimumWidth(10);
        alignToReadingStart(name);
        row->addWidget(name, 1);
        QString badgeText;
        Hue badgeHue;
        if (low) {
            badgeText = decimalText(product.quantity);
            badgeHue = dashboard_chart::lowStockHue(product.quantity);
        } else {
            const int days = dashboard_chart::daysLeft(now, product.expiryDate);
            // Zero days left already reads as expired, as does any negative number; the first
            // count shown is that of 1 day. The hue is taken from the same number of days.
            badgeText = days <= 0 ? productTexts.expired : productTexts.daysLeft(days);
            badgeHue = dashboard_chart::expiryHue(days);
        }
        auto* badge = dataLabel(badgeText, m_rows, TextRole::tag);
        badge->setObjectName("alertRowBadge");
        look::setComponent(badge, look::Component::pill);
        look::setHue(badge, badgeHue);
        row->addWidget(badge);
        column->addLayout(row);
    }
    // The outer layout belongs to the page and stays for the card's lifetime. Only the container
    // inside it is replaced.
    m_rowsLayout->addWidget(m_rows);
    m_rows->show();
}

// ---------------------------------------------------------------- recent orders

DashboardRecentOrders::DashboardRecentOrders(DashboardFigures& figures, Router& router,
                                             QWidget* parent)
    : QFrame(parent)
    , m_figures(figures)
    , m_router(router) {
    QVBoxLayout* layout = cardLayout(this, "dashboardRecentOrders");
    auto* header = new QHBoxLayout;
    m_title = textLabel(this, TextRole::subheading);
    header->addWidget(m_title, 1);
    m_viewAll = new LButton(QString(), LButtonVariant::text, this);
    m_viewAll->setObjectName("recentViewAll");
    header->addWidget(m_viewAll);
    layout->addLayout(header);
    connect(m_viewAll, &QPushButton::clicked, this,
            [this] { m_router.go(QStringLiteral("/orders")); });

    m_body = new DashboardPages(this);
    auto* empty = new QWidget(m_body);
    empty->setObjectName("recentEmpty");
    auto* emptyColumn = new QVBoxLayout(empty);
    auto* icon = new QLabel(empty);
    look::setIconPixmap(icon, QStringLiteral("receipt"), look::Tone::faint, 40);
    icon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(icon);
    m_emptyText = textLabel(empty, TextRole::body, look::Tone::muted);
    m_emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyText);
    auto* rows = new QWidget(m_body);
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    // Three pages, picked by number in render(): 0 loading, 1 empty, 2 the rows. There is none for
    // a failure, unlike in the alert cards.
    m_body->addWidget(shimmer(3, m_body));
    m_body->addWidget(empty);
    m_body->addWidget(rows);
    layout->addWidget(m_body);
}

void DashboardRecentOrders::render() {
    const DashboardTexts& texts = DashboardTexts::current();
    m_title->setText(texts.recentOrders);
    m_viewAll->setText(texts.viewAll);
    // The button leads to the orders screen, so it is hidden where the router has no such screen.
    // The list below is shown either way.
    m_viewAll->setVisible(m_router.hasScreen(QStringLiteral("/orders")));
    m_emptyText->setText(texts.noRecentOrders);
    // Cleared before the load is looked at, so a card that goes back to loading or turns empty
    // keeps no rows from the last render().
    if (m_rows) {
        m_rows->deleteLater();
        m_rows = nullptr;
    }
    const auto& load = m_figures.recentOrders();
    if (load.loading()) {
        m_body->setCurrentIndex(0);
        return;
    }
    // A failed load without a value falls back to an empty list and so reads as no recent orders.
    const QList<Order> orders = load.value.value_or(QList<Order>());
    if (orders.isEmpty()) {
        m_body->setCurrentIndex(1);
        return;
    }
    m_body->setCurrentIndex(2);
    // A fresh container for this render(), made a child of the rows page so that Qt deletes it
    // with the card if no later render() does.
    m_rows = new QWidget(m_body->widget(2));
    auto* column = new QVBoxLayout(m_rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const Order& order : orders) {
        auto* tile = new QWidget(m_rows);
        tile->setObjectName("recentOrderRow");
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(0, 0, 0, 0);
        auto* icon = new QLabel(tile);
        look::setComponent(icon, look::Component::iconBadge);
        icon->setFixedSize(36, 36);
        icon->setAlignment(Qt::AlignCenter);
        look::setIconPixmap(icon, QStringLiteral("receipt"), look::Tone::primary, 18);
        row->addWidget(icon);
        auto* middle = new QVBoxLayout;
        middle->setSpacing(2);
        auto* number = dataLabel(dashboard_chart::shortOrderNumber(order), tile, TextRole::label);
        number->setObjectName("recentNumber");
        alignToReadingStart(number);
        middle->addWidget(number);
        auto* time = dataLabel(Formatters::dateTime(order.createdAt), tile, TextRole::caption,
                               look::Tone::muted);
        alignToReadingStart(time);
        middle->addWidget(time);
        // The stretch gives the number and time all the spare width, which pushes the amount and
        // status to the trailing edge, in line from row to row.
        row->addLayout(middle, 1);
        auto* end = new QVBoxLayout;
        end->setSpacing(2);
        auto* amount = dataLabel(Formatters::amount(order.orderAmount), tile, TextRole::label);
        amount->setObjectName("recentAmount");
        alignData(amount, Qt::AlignTrailing);
        end->addWidget(amount);
        // The stored status as it stands, in its hue; another status in slate.
        const StatusLook statusLook{
            order.orderStatus, dashboard_chart::statusHue(order.orderStatus).value_or(Hue::slate)};
        auto* pill = new StatusPill(statusLook, status_pill::Size::small, tile);
        pill->setObjectName("recentStatus");
        end->addWidget(pill, 0, Qt::AlignTrailing);
        row->addLayout(end);
        column->addWidget(tile);
    }
    m_rowsLayout->addWidget(m_rows);
    // From the second render() on, the page is usually on screen already, and a child added then
    // stays hidden until it is shown.
    m_rows->show();
}
