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
#include <QTimer>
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
        QWidget* host = column->parentWidget();
        m_grid = new DashboardStatGrid(figures, m_services.router, host);
        column->addWidget(m_grid);
        m_trend = new DashboardTrendCard(figures, m_services.clock, host);
        column->addWidget(m_trend);
        m_lowerAt = column->count();
        column->addSpacing(80);
    });
    // What lies below the trend is made once the first figures are on screen
    // (or shortly after the screen is shown, if they are slow to come): the
    // grid and the trend fill the first view, and making the rest with them
    // held the first figures back by as long again.
    m_grid->installEventFilter(this);
    m_lowerFallback.setSingleShot(true);
    m_lowerFallback.setInterval(m_services.lowerSectionsWait);
    connect(&m_lowerFallback, &QTimer::timeout, this, &DashboardScreen::buildLowerSections);
    connect(&figures, &DashboardFigures::changed, this, &DashboardScreen::render);
    connect(&figures, &DashboardFigures::selectionChanged, m_trend, &DashboardTrendCard::render);
    // The cards, quick actions and links lead only where the role may go.
    connect(&m_services.router, &Router::accessChanged, this, &DashboardScreen::renderAll);
    renderAll();
}

void DashboardScreen::buildLowerSections() {
    if (m_status)
        return;
    m_lowerFallback.stop();
    DashboardFigures& figures = m_services.figures;
    QWidget* host = m_column->parentWidget();
    int at = m_lowerAt;
    m_charts = new QBoxLayout(m_wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_charts->setSpacing(16);
    m_status = new DashboardStatusCard(figures, host);
    m_top = new DashboardTopProductsCard(figures, host);
    m_charts->addWidget(m_status, 1, m_wide ? Qt::AlignTop : Qt::Alignment());
    m_charts->addWidget(m_top, 1, m_wide ? Qt::AlignTop : Qt::Alignment());
    m_column->insertLayout(at++, m_charts);
    m_actions = new DashboardQuickActions(m_services.router, host);
    m_column->insertWidget(at++, m_actions);
    m_lowStock =
        new DashboardAlertCard(DashboardAlertCard::Kind::lowStock, figures, m_services.clock, host);
    m_column->insertWidget(at++, m_lowStock);
    m_expiry =
        new DashboardAlertCard(DashboardAlertCard::Kind::expiry, figures, m_services.clock, host);
    m_column->insertWidget(at++, m_expiry);
    m_recent = new DashboardRecentOrders(figures, m_services.router, host);
    m_column->insertWidget(at++, m_recent);
    for (QWidget* section : lowerSections())
        section->show();
    renderLower();
    noteShown();
}

QList<QWidget*> DashboardScreen::lowerSections() const {
    if (!m_status)
        return {};
    return {m_status, m_top, m_actions, m_lowStock, m_expiry, m_recent};
}

bool DashboardScreen::eventFilter(QObject* watched, QEvent* event) {
    // The grid's first frame with its figures: the rest is made after it.
    if (watched == m_grid && event->type() == QEvent::Paint && m_showsFigures && !m_status &&
        !m_lowerQueued) {
        m_lowerQueued = true;
        QTimer::singleShot(0, this, &DashboardScreen::buildLowerSections);
    }
    return QWidget::eventFilter(watched, event);
}

void DashboardScreen::refresh() {
    if (m_services.startFullSync)
        m_services.startFullSync();
    m_services.figures.refresh();
}

void DashboardScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_status && !m_lowerFallback.isActive())
        m_lowerFallback.start();
    fitWidth();
}

void DashboardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitWidth();
}

void DashboardScreen::fitWidth() {
    const bool wideWindow = window()->width() >= wideWidth;
    const int inset = wideWindow ? 24 : 16;
    if (m_column)
        m_column->setContentsMargins(inset, inset, inset, inset);
    // The cards share the screen's width inside its margins.
    const int room = width() - 2 * inset;
    m_grid->setColumns(wideWindow ? 4 : 2, room);
    // The two charts share a row only where each keeps its legend and its
    // products' names whole: beside a side menu that is the screen's own
    // width, not the window's.
    const bool wide = wideWindow && room >= 2 * chartMinimumWidth + 16;
    if (wide == m_wide)
        return;
    m_wide = wide;
    if (!m_charts)
        return;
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
    renderLower();
    noteShown();
}

void DashboardScreen::renderLower() {
    if (!m_status)
        return;
    m_status->render();
    m_top->render();
    m_actions->render();
    m_lowStock->render();
    m_expiry->render();
    m_recent->render();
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
        if (m_top)
            m_top->render();
        break;
    case DashboardSection::statuses:
        if (m_status)
            m_status->render();
        break;
    case DashboardSection::expiring:
        if (m_expiry)
            m_expiry->render();
        break;
    case DashboardSection::lowStock:
        if (m_lowStock)
            m_lowStock->render();
        break;
    case DashboardSection::recentOrders:
        if (m_recent)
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
    // Every section drawn: the lower ones made as well.
    if (!m_showsEveryFigure && settled == dashboardSectionCount && m_status) {
        m_showsEveryFigure = true;
        emit everyFigureShown();
    }
}
