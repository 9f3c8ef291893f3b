/*
 * Shows the reports as a grid of tappable cards and opens the chosen one through the router. The
 * constructor goes through a fixed list, makes a card for each report the router has a screen for,
 * and connects its tap to the route name. Cards are created without a place; placeCards puts them
 * into the grid and sets their height, first at the end of the constructor and then on each
 * resize. The set of cards is settled at construction, so later resizes only move and size them.
 */
#include "features/reports/ui/screens/reports_screen.h"

#include "features/reports/ui/report_texts.h"
#include "features/reports/ui/widgets/report_frame.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/scroll_column.h"
#include "shared/widgets/tap_frame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// What one card shows and where it leads.
struct ReportCardData {
    QString icon;
    QString title;
    QString subtitle;
    // Names the route pushed on a tap and also ends the card's object name, so "aging-report"
    // gives "report-aging-report".
    QString routeName;
    // Used to ask the router whether the screen exists; the tap itself goes by routeName.
    QString path;
    Hue color;
};

// Serves as the grid's spacing and in the width sum of placeCards; the two must agree or the card
// proportions drift.
constexpr int cardGap = 12;

// Builds one card as a child of the given parent, without placing it or connecting its tap.
TapFrame* reportCard(const ReportCardData& data, QWidget* parent) {
    auto* card = new TapFrame(parent);
    card->setObjectName(QStringLiteral("report-") + data.routeName);
    card->setCursor(Qt::PointingHandCursor);
    card->setAccessibleName(data.title);
    look::setComponent(card, look::Component::card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    auto* icon = new QLabel(card);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(44, 44);
    look::setComponent(icon, look::Component::note);
    look::setHue(icon, data.color);
    look::setIconPixmap(icon, data.icon, data.color, 24);
    column->addWidget(icon, 0, Qt::AlignLeading);
    auto* title = new QLabel(data.title, card);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    // Leaves room for about two lines, so that a long title cannot take the whole card.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 4);
    look::setTextRole(title, TextRole::subheading);
    column->addWidget(title);
    auto* subtitle = new QLabel(data.subtitle, card);
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setWordWrap(true);
    subtitle->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // The card's height is fixed from outside, so the subtitle's own wish for height is ignored.
    // With the stretch of 1 it takes what the icon, title and arrow leave, and longer text is cut
    // off.
    subtitle->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    look::setText(subtitle, TextRole::caption, look::Tone::muted);
    column->addWidget(subtitle, 1);
    auto* arrow = new QLabel(card);
    arrow->setObjectName(QStringLiteral("cardArrow"));
    // The forward arrow points to the reading end in either direction.
    look::setIconPixmap(arrow,
                        card->layoutDirection() == Qt::RightToLeft
                            ? QStringLiteral("arrow-back")
                            : QStringLiteral("arrow-forward"),
                        data.color, 18);
    column->addWidget(arrow, 0, Qt::AlignTrailing);
    return card;
}

} // namespace

ReportsScreen::ReportsScreen(Router& router, QWidget* parent)
    : QWidget(parent)
    , m_router(router) {
    setObjectName(QStringLiteral("reportsScreen"));
    const ReportTexts& texts = ReportTexts::current();
    auto* layout = new QVBoxLayout(this);
    addScreenTitle(layout, this, texts.reports);
    // The order of this list is the order of the cards; a report left out below leaves no gap,
    // because places are counted over the cards made.
    const QList<ReportCardData> reports{
        {QStringLiteral("balance"), texts.trialBalance, texts.trialBalanceSubtitle,
         QStringLiteral("trial-balance"), QStringLiteral("/reports/trial-balance"), Hue::blue},
        {QStringLiteral("trend-up"), texts.profitLoss, texts.profitLossSubtitle,
         QStringLiteral("profit-loss"), QStringLiteral("/reports/profit-loss"), Hue::green},
        {QStringLiteral("bank"), texts.balanceSheet, texts.balanceSheetSubtitle,
         QStringLiteral("balance-sheet"), QStringLiteral("/reports/balance-sheet"), Hue::violet},
        {QStringLiteral("clock"), texts.agingReport, texts.agingReportSubtitle,
         QStringLiteral("aging-report"), QStringLiteral("/reports/aging"), Hue::amber},
        {QStringLiteral("bar-chart"), texts.dailySales, texts.dailySalesSubtitle,
         QStringLiteral("daily-sales"), QStringLiteral("/reports/daily-sales"), Hue::teal},
        {QStringLiteral("archive"), texts.inventoryReport, texts.inventoryReportSubtitle,
         QStringLiteral("inventory-report"), QStringLiteral("/reports/inventory"), Hue::slate},
        {QStringLiteral("leaderboard"), texts.salesPerformance, texts.salesPerformanceSubtitle,
         QStringLiteral("sales-performance"), QStringLiteral("/reports/sales-performance"),
         Hue::indigo},
        {QStringLiteral("cart"), texts.purchasedGoods, texts.purchasedGoodsSubtitle,
         QStringLiteral("purchased-goods"), QStringLiteral("/reports/purchased-goods"), Hue::red},
        {QStringLiteral("tag"), texts.soldGoods, texts.soldGoodsSubtitle,
         QStringLiteral("sold-goods"), QStringLiteral("/reports/sold-goods"), Hue::pink},
    };
    addScrollColumn(layout, this, QStringLiteral("reportCards"), [&](QVBoxLayout* column) {
        auto* grid = new QWidget(column->parentWidget());
        m_grid = new QGridLayout(grid);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setSpacing(cardGap);
        for (const ReportCardData& report : reports) {
            // A report whose screen is not built yet stays hidden, as menu entries do.
            if (!m_router.hasScreen(report.path))
                continue;
            TapFrame* card = reportCard(report, grid);
            // The route name is copied into the handler, since the list it comes from ends with
            // the constructor.
            connect(card, &TapFrame::tapped, this,
                    [this, route = report.routeName] { m_router.pushNamed(route); });
            m_cards.append(card);
        }
        column->addWidget(grid);
    });
    // Must come after the cards exist. m_columns is still 0, so this call fills the grid whatever
    // the width.
    placeCards();
}

void ReportsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCards();
}

// Needs the layout and grid from the constructor. Example with side margins of 11: a width of 630
// leaves 600, so three cards of (600 - 24) / 3 = 192 and a height of 174. A width of 400 leaves
// 370, so two cards of 179 and a height of 218.
void ReportsScreen::placeCards() {
    const bool tablet = width() >= reportTabletWidth;
    const int columns = tablet ? 3 : 2;
    const QMargins margins = layout()->contentsMargins();
    // The lower bound of 1 here and below keeps the sizes positive when the window is narrower
    // than its margins and gaps.
    const int available = std::max(1, width() - margins.left() - margins.right() - 8);
    const int cardWidth = std::max(1, (available - (columns - 1) * cardGap) / columns);
    // Cards are 1.1 times as wide as high on a tablet, 0.82 times otherwise.
    const int cardHeight = int(cardWidth / (tablet ? 1.1 : 0.82));
    // The cards move only when the column count changes; all are taken out first so that none
    // keeps an old cell.
    if (columns != m_columns) {
        m_columns = columns;
        for (TapFrame* card : m_cards)
            m_grid->removeWidget(card);
        for (int index = 0; index < m_cards.size(); ++index)
            m_grid->addWidget(m_cards[index], index / columns, index % columns);
    }
    // The height depends on the exact width, so it is set on every call, even when the columns
    // stay the same.
    for (TapFrame* card : m_cards)
        card->setFixedHeight(cardHeight);
}
