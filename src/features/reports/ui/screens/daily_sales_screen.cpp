/*
 * Builds the daily sales page once and then refills it in place. The constructor has buildContent
 * create the cards, chart and day tree with no figures in them, and render writes the period and
 * the current data into them. Changes of the period and of the figures both lead to render, so it
 * must cope with data that has not arrived. The summary grid is laid out apart from this, by
 * width, on construction and on each resize. The day tree has a fixed height inside the scrolling
 * column, so it has to be fitted again whenever its visible rows change.
 */
#include "features/reports/ui/screens/daily_sales_screen.h"

#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "features/reports/providers/report_period.h"
#include "features/reports/ui/report_texts.h"
#include "features/reports/ui/widgets/daily_sales_chart_view.h"
#include "features/reports/ui/widgets/report_frame.h"
#include "features/reports/ui/widgets/report_table.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/date_range_dialog.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/scroll_column.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// A tree as tall as its rows, so the page scrolls as a whole.
class DailySalesDayView : public QTreeView {
public:
    using QTreeView::QTreeView;

    // Walks the rows with indexBelow, which passes over the children of collapsed days, so the
    // height follows what is open at the moment. Without a model or rows the loop does not run and
    // only the frame is counted.
    QSize sizeHint() const override {
        int height = 2 * frameWidth();
        for (QModelIndex index = model() ? model()->index(0, 0) : QModelIndex(); index.isValid();
             index = indexBelow(index))
            height += rowHeight(index);
        return {QTreeView::sizeHint().width(), height};
    }
    // The width of 0 lets the column become narrower than the text, while the height still covers
    // the visible rows.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

    // The height is a snapshot: with the scroll bars off, rows that appear later would be cut off
    // until this is called again.
    void fit() { setFixedHeight(sizeHint().height() + 4); }
};

} // namespace

// The signals are connected before ensure, so a change it causes reaches render. The render before
// it gives the page its banner and state from whatever the figures hold already.
DailySalesScreen::DailySalesScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("dailySalesScreen"));
    const ReportTexts& texts = ReportTexts::current();
    auto* layout = new QVBoxLayout(this);
    // buildContent runs as an argument here, while m_frame is still null, so it must not use the
    // frame.
    m_frame = new ReportFrame(
        texts.dailySalesReport, buildContent(), QStringLiteral("receipt"), texts.noOrdersFound,
        [this] { m_services.figures.recompute(true); }, this);
    LButton* pick = m_frame->addAction(QStringLiteral("date-range"), texts.dateRange,
                                       QStringLiteral("pickPeriod"));
    connect(pick, &QPushButton::clicked, this, [this] {
        // The day is read at each click rather than kept, so a screen left open does not hold on
        // to an old upper end for the range.
        const QDate today = m_services.clock.today();
        const DayRange initial = salesReportPickRange(m_services.period.filter(), today);
        // A dialog closed without a choice leaves the period as it was.
        if (const auto picked = DateRangeDialog::pick(this, initial, today))
            m_services.period.setRange(*picked);
    });
    LButton* refresh = m_frame->addAction(QStringLiteral("refresh"), texts.refreshData,
                                          QStringLiteral("refreshReport"));
    connect(refresh, &QPushButton::clicked, this, [this] { m_services.figures.recompute(true); });
    layout->addWidget(m_frame);
    connect(&m_services.period, &ReportPeriod::changed, this, &DailySalesScreen::render);
    // The signal comes from the base class because a class template cannot declare its own with
    // Q_OBJECT.
    connect(&m_services.figures, &ReportFiguresBase::changed, this, &DailySalesScreen::render);
    render();
    m_services.figures.ensure();
}

QWidget* DailySalesScreen::buildContent() {
    const ReportTexts& texts = ReportTexts::current();
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    // The callback sets the members that render and placeSummary use, so neither may run before
    // this call has returned.
    addScrollColumn(layout, content, QStringLiteral("dailySalesBody"), [&](QVBoxLayout* column) {
        auto* summary = new QWidget(column->parentWidget());
        m_summaryGrid = new QGridLayout(summary);
        m_summaryGrid->setContentsMargins(0, 0, 0, 0);
        m_summaryGrid->setSpacing(12);
        // Returns the value label for render to fill in. The box is only created and listed here;
        // its place in the grid comes from placeSummary, in the order of these calls.
        const auto card = [&](const QString& icon, const QString& caption, const QString& name) {
            auto* box = new QWidget(summary);
            look::setComponent(box, look::Component::card);
            auto* boxLayout = new QVBoxLayout(box);
            boxLayout->setContentsMargins(12, 10, 12, 10);
            auto* top = new QHBoxLayout;
            auto* mark = new QLabel(box);
            look::setIconPixmap(mark, icon, look::Tone::primary, 18);
            auto* label = new QLabel(caption, box);
            look::setText(label, TextRole::caption, look::Tone::muted);
            top->addWidget(mark);
            top->addWidget(label, 1);
            boxLayout->addLayout(top);
            auto* value = dataLabel(QString(), box, TextRole::figure);
            value->setObjectName(name);
            boxLayout->addWidget(value);
            m_summaryCards.append(box);
            return value;
        };
        m_totalSales =
            card(QStringLiteral("payments"), texts.totalSales, QStringLiteral("totalSales"));
        m_orderCount =
            card(QStringLiteral("receipt"), texts.orderCount, QStringLiteral("orderCount"));
        m_averageOrder =
            card(QStringLiteral("trend-up"), texts.averageOrder, QStringLiteral("averageOrder"));
        m_totalTax = card(QStringLiteral("percent"), texts.totalTax, QStringLiteral("totalTax"));
        column->addWidget(summary);

        auto* chartCard = new QWidget(column->parentWidget());
        look::setComponent(chartCard, look::Component::card);
        auto* chartLayout = new QVBoxLayout(chartCard);
        chartLayout->setContentsMargins(14, 12, 14, 12);
        auto* chartTitle = new QLabel(texts.salesChart, chartCard);
        look::setTextRole(chartTitle, TextRole::subheading);
        chartLayout->addWidget(chartTitle);
        m_chart = new DailySalesChartView(chartCard);
        chartLayout->addWidget(m_chart);
        column->addWidget(chartCard);

        auto* heading = new QLabel(texts.dailyBreakdown, column->parentWidget());
        look::setTextRole(heading, TextRole::subheading);
        column->addWidget(heading);
        // Column 0 holds the day or caption and column 1 the amount, for the day rows as well as
        // the detail rows below them.
        m_dayModel = new QStandardItemModel(0, 2, this);
        auto* days = new DailySalesDayView(column->parentWidget());
        days->setObjectName(QStringLiteral("dailyBreakdown"));
        days->setModel(m_dayModel);
        days->setItemDelegate(makeReportCellDelegate(days));
        days->header()->hide();
        days->header()->setStretchLastSection(false);
        // The captions take the spare width and the amounts get what their text needs, which
        // requires the last section not to stretch.
        days->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        days->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        days->setEditTriggers(QAbstractItemView::NoEditTriggers);
        days->setSelectionMode(QAbstractItemView::NoSelection);
        days->setFocusPolicy(Qt::NoFocus);
        days->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        days->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        days->setFrameShape(QFrame::NoFrame);
        // Day rows have two lines of text and detail rows one, so the view must measure each row
        // by itself.
        days->setUniformRowHeights(false);
        // Opening or closing a day changes the number of visible rows, so the fixed height has to
        // be worked out anew.
        connect(days, &QTreeView::expanded, days, [days] { days->fit(); });
        connect(days, &QTreeView::collapsed, days, [days] { days->fit(); });
        m_days = days;
        column->addWidget(days);
        column->addSpacing(80);
    });
    // m_summaryColumns is still 0 here, which matches neither 2 nor 4, so this first call does
    // place the cards.
    placeSummary();
    return content;
}

void DailySalesScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSummary();
}

// Example: card 3 stands at row 0, column 3 with four columns, and at row 1, column 1 with two.
void DailySalesScreen::placeSummary() {
    const int columns = width() >= reportTabletWidth ? 4 : 2;
    // Resizes that keep the column count stop here, so dragging the window does not rebuild the
    // grid each time.
    if (columns == m_summaryColumns)
        return;
    m_summaryColumns = columns;
    // Each card leaves its old cell before any is added again. removeWidget takes it out of the
    // layout but keeps it as a child of the summary.
    for (QWidget* card : m_summaryCards)
        m_summaryGrid->removeWidget(card);
    for (int index = 0; index < m_summaryCards.size(); ++index)
        m_summaryGrid->addWidget(m_summaryCards[index], index / columns, index % columns);
}

// Safe to repeat, as it replaces the content and adds no widgets. The banner is set even without
// data; the cards, chart and tree then keep what they showed before.
void DailySalesScreen::render() {
    const ReportTexts& texts = ReportTexts::current();
    const DateRangeFilter& period = m_services.period.filter();
    m_frame->setBanner(
        texts.periodLine(reportDayText(period.startDate), reportDayText(period.endDate)));
    const auto& data = m_services.figures.data();
    if (data) {
        m_totalSales->setText(Formatters::amount(data->totalAmount));
        m_orderCount->setText(QString::number(data->totalOrders));
        m_averageOrder->setText(Formatters::amount(data->averageOrder));
        m_totalTax->setText(Formatters::amount(data->totalTax));
        m_chart->setReport(*data);
        // Removing the rows keeps the two columns, which clear() would drop too. The new rows
        // start collapsed, so days the user had opened close on each render.
        m_dayModel->removeRows(0, m_dayModel->rowCount());
        const QLocale locale;
        for (const DailySalesEntry& entry : data->entries) {
            // The names follow the default locale; in English a Monday, 5 January reads "Mon, Jan
            // 5". The line break below puts the order count on a second line of the same cell.
            const QString day = locale.toString(entry.date, QStringLiteral("ddd, MMM d"));
            QList<QStandardItem*> row =
                reportItems({{day + QLatin1Char('\n') + texts.orders(entry.orderCount)},
                             {Formatters::amount(entry.totalAmount), true, true}});
            // Details hang on the item in the first column, since a tree view shows the children
            // of column 0.
            QStandardItem* parent = row.first();
            const auto detail = [parent](const QString& caption, const QString& value,
                                         bool heading = false) {
                parent->appendRow(reportItems({{caption, false, heading}, {value, true}}));
            };
            detail(texts.tax, Formatters::amount(entry.totalTax));
            detail(texts.discount, Formatters::amount(entry.totalDiscount));
            detail(texts.averageOrder, Formatters::amount(entry.averageOrder));
            // A day without payment methods gets no heading either. The methods are siblings of
            // the heading, not its children, and each shows its amount followed by the count, such
            // as "(3)".
            if (!entry.paymentMethods.isEmpty()) {
                detail(texts.paymentMethods, QString(), true);
                for (const PaymentMethodBreakdown& method : entry.paymentMethods)
                    detail(texts.paymentMethod(method.method),
                           Formatters::amount(method.total) + QStringLiteral(" (") +
                               QString::number(method.count) + QLatin1Char(')'));
            }
            // The day joins the model after its details are attached, so the view receives it
            // complete. The model then owns the items.
            m_dayModel->appendRow(row);
        }
        // The cast holds because buildContent stores a DailySalesDayView in m_days. The fit must
        // follow the loop, when all days are in the model.
        static_cast<DailySalesDayView*>(m_days)->fit();
    }
    // The last flag is false while there is no data, so the frame can tell missing figures from a
    // period without entries.
    m_frame->render(m_services.figures, data.has_value(), data && data->entries.isEmpty());
}
