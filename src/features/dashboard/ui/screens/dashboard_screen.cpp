#include "features/dashboard/ui/screens/dashboard_screen.h"

#include "features/dashboard/providers/dashboard_figures.h"
#include "features/dashboard/ui/dashboard_texts.h"
#include "features/dashboard/ui/widgets/dashboard_sections.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/scroll_column.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

DashboardScreen::DashboardScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services)) {
    setObjectName("page");
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 8);
    m_title = new QLabel(this);
    styleScreenTitle(m_title);
    header->addWidget(m_title, 1);
    m_refresh = new QToolButton(this);
    m_refresh->setObjectName("dashboardRefresh");
    m_refresh->setAutoRaise(true);
    look::setIcon(m_refresh, QStringLiteral("refresh"), look::Tone::muted, 20);
    header->addWidget(m_refresh);
    layout->addLayout(header);
    connect(m_refresh, &QToolButton::clicked, this, &DashboardScreen::refresh);
    auto* f5 = new QShortcut(QKeySequence::Refresh, this);
    connect(f5, &QShortcut::activated, this, &DashboardScreen::refresh);

    DashboardFigures& figures = m_services.figures;
    // The reads go to the database thread now and run while the cards and
    // charts are made here; their answers come through the event loop, after
    // this constructor has connected to them.
    figures.start();
    addScrollColumn(layout, this, QStringLiteral("dashboardBody"), [&](QVBoxLayout* column) {
        m_column = column;
        m_grid = new DashboardStatGrid(figures, m_services.router);
        column->addWidget(m_grid);
        m_trend = new DashboardTrendCard(figures, m_services.clock);
        column->addWidget(m_trend);
        m_charts = new QBoxLayout(QBoxLayout::LeftToRight);
        m_charts->setSpacing(16);
        m_status = new DashboardStatusCard(figures);
        m_top = new DashboardTopProductsCard(figures);
        m_charts->addWidget(m_status, 1, Qt::AlignTop);
        m_charts->addWidget(m_top, 1, Qt::AlignTop);
        column->addLayout(m_charts);
        m_actions = new DashboardQuickActions(m_services.router);
        column->addWidget(m_actions);
        m_lowStock =
            new DashboardAlertCard(DashboardAlertCard::Kind::lowStock, figures, m_services.clock);
        column->addWidget(m_lowStock);
        m_expiry =
            new DashboardAlertCard(DashboardAlertCard::Kind::expiry, figures, m_services.clock);
        column->addWidget(m_expiry);
        m_recent = new DashboardRecentOrders(figures, m_services.router);
        column->addWidget(m_recent);
        column->addSpacing(80);
    });
    connect(&figures, &DashboardFigures::changed, this, &DashboardScreen::render);
    connect(&figures, &DashboardFigures::selectionChanged, m_trend, &DashboardTrendCard::render);
    // The cards, quick actions and links lead only where the role may go.
    connect(&m_services.router, &Router::accessChanged, this, &DashboardScreen::renderAll);
    renderAll();
}

void DashboardScreen::refresh() {
    if (m_services.startFullSync)
        m_services.startFullSync();
    m_services.figures.refresh();
}

void DashboardScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitWidth();
}

void DashboardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitWidth();
}

void DashboardScreen::fitWidth() {
    const bool wide = window()->width() >= wideWidth;
    const int inset = wide ? 24 : 16;
    if (m_column)
        m_column->setContentsMargins(inset, inset, inset, inset);
    // The cards share the screen's width inside its margins.
    m_grid->setColumns(wide ? 4 : 2, width() - 2 * inset);
    if (wide == m_wide)
        return;
    m_wide = wide;
    m_charts->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_charts->setAlignment(m_status, wide ? Qt::AlignTop : Qt::Alignment());
    m_charts->setAlignment(m_top, wide ? Qt::AlignTop : Qt::Alignment());
}

void DashboardScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        renderAll();
    QWidget::changeEvent(event);
}

void DashboardScreen::renderAll() {
    m_title->setText(DashboardTexts::current().title);
    m_refresh->setToolTip(DashboardTexts::current().refresh);
    m_grid->render();
    m_trend->render();
    m_status->render();
    m_top->render();
    m_actions->render();
    m_lowStock->render();
    m_expiry->render();
    m_recent->render();
    noteShown();
}

void DashboardScreen::render(DashboardSection section) {
    switch (section) {
    case DashboardSection::stats:
        m_grid->render();
        break;
    case DashboardSection::hourly:
    case DashboardSection::previousHourly:
    case DashboardSection::weekly:
    case DashboardSection::previousWeekly:
        m_trend->render();
        break;
    case DashboardSection::topProducts:
        m_top->render();
        break;
    case DashboardSection::statuses:
        m_status->render();
        break;
    case DashboardSection::expiring:
        m_expiry->render();
        break;
    case DashboardSection::lowStock:
        m_lowStock->render();
        break;
    case DashboardSection::recentOrders:
        m_recent->render();
        break;
    }
    noteShown();
}

void DashboardScreen::noteShown() {
    const DashboardFigures& figures = m_services.figures;
    const int settled = figures.settledSections();
    if (!m_showsFigures && settled > 0) {
        m_showsFigures = true;
        emit firstFiguresShown();
    }
    if (!m_showsEveryFigure && settled == dashboardSectionCount) {
        m_showsEveryFigure = true;
        emit everyFigureShown();
    }
}
