/*
 * Reads one stock take with its items and shows the outcome on one of three stacked pages:
 * loading, a message, or the report. The constructor builds the first two and an empty body, then
 * starts the read; showReport() fills the body when the data arrives. From then on the kept report
 * feeds the line list again at each filter change, while the summary figures stay those of all
 * items. Crossing the width limit moves the summary cards and shows or hides the table header,
 * without reading or rebuilding anything.
 */
#include "features/stock_take/ui/screens/stock_take_report_screen.h"

#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "features/stock_take/data/stock_take_status.h"
#include "features/stock_take/data/stock_take_texts.h"
#include "features/stock_take/providers/stock_take_rules.h"
#include "features/stock_take/ui/widgets/stock_take_report_delegate.h"
#include "shared/theme/look.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/scroll_column.h"
#include "shared/widgets/status_pill.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The width in pixels from which the wide arrangement applies: 600 is wide, 599 is narrow.
// showReport() and resizeEvent() must use the same limit.
constexpr int reportWideFrom = 600;

QLabel* reportLabel(const QString& text, QWidget* parent, TextRole role,
                    look::Tone tone = look::Tone::normal) {
    auto* label = new QLabel(text, parent);
    // References and notes are data, and a label left to guess the format could read markup in
    // them as rich text. Plain text shows the characters as they are.
    label->setTextFormat(Qt::PlainText);
    look::setText(label, role, tone);
    return label;
}

// A pill of a hue with an optional icon before its text.
QWidget* reportBadge(const QString& text, Hue hue, const QString& icon, QWidget* parent) {
    auto* badge = new QFrame(parent);
    look::setComponent(badge, look::Component::pill);
    look::setHue(badge, hue);
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(4);
    if (!icon.isEmpty()) {
        auto* mark = new QLabel(badge);
        look::setIconPixmap(mark, icon, hue, 14);
        row->addWidget(mark);
    }
    auto* label = reportLabel(text, badge, TextRole::tag);
    look::setHue(label, hue);
    row->addWidget(label);
    // Maximum keeps the pill from growing wider than its content when the row has room to spare.
    badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return badge;
}

} // namespace

StockTakeReportScreen::StockTakeReportScreen(StockTakeRepository& repository, QString stockTakeId,
                                             QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("stockTakeReportScreen"));
    const StockTakeTexts& texts = StockTakeTexts::current();
    auto* layout = new QVBoxLayout(this);
    addScreenTitle(layout, this, texts.report);
    // The order in which pages are added is their index, and the rest of the class uses the bare
    // numbers: 0 is loading, 1 the message, 2 the report body. A page inserted between them would
    // shift those numbers.
    m_pages = new QStackedWidget(this);
    auto* loading = new QWidget(m_pages);
    auto* loadingColumn = new QVBoxLayout(loading);
    auto* progress = makeProgressBar(loading, QString(), 0);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(progress);
    loadingColumn->addStretch(1);
    m_pages->addWidget(loading);
    m_message = reportLabel({}, m_pages, TextRole::body, look::Tone::muted);
    m_message->setObjectName(QStringLiteral("reportMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_pages->addWidget(m_message);
    auto* body = new QWidget(m_pages);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(body);
    layout->addWidget(m_pages, 1);
    // The line model exists before the read ends, so lines() can return a reference at once; it
    // gets its lines from renderLines() after the report has arrived.
    m_lines = new StockTakeReportLines(this);

    // The read ends in one of two callbacks. A finished read goes to showReport(), even when it
    // found no take; a failed one is logged and its text shown on the message page in the error
    // tone.
    bindTask(
        this, repository.getWithItems(std::move(stockTakeId)),
        [this](const std::optional<StockTakeWithItems>& report) { showReport(report); },
        [this](const QString& error) {
            qCWarning(lcUi).noquote() << "StockTakeReportScreen: not read:" << error;
            m_message->setText(error);
            look::setTone(m_message, look::Tone::error);
            m_pages->setCurrentIndex(1);
        });
}

// Builds the report page from the data read. It appends new widgets to the body each time it runs,
// so it is meant for a single call per screen. Without a report it shows the "no data" text in the
// muted tone the message label was given at the start, and isLoaded() stays false.
void StockTakeReportScreen::showReport(const std::optional<StockTakeWithItems>& report) {
    const StockTakeTexts& texts = StockTakeTexts::current();
    if (!report) {
        m_message->setText(texts.noData);
        m_pages->setCurrentIndex(1);
        return;
    }
    // Kept before anything is built, because buildSummary() and renderLines() read the items from
    // the member, not from the argument.
    m_report = report;
    const stock_take_rules::ReportTotals totals = stock_take_rules::reportTotals(report->items);
    QWidget* body = m_pages->widget(2);
    m_body->addWidget(buildHeader(report->stockTake));
    m_body->addWidget(buildSummary());
    m_chips = new LChipRow(body);
    m_chips->setObjectName(QStringLiteral("reportChips"));
    // The chips count all the items, whatever the filter. The current filter is passed as the
    // selection, so one set before the report arrived is already marked. The ids are the strings
    // setFilter() receives on a tap.
    m_chips->setItems(
        {{QStringLiteral("all"), texts.allChip.arg(totals.lines), QStringLiteral("chip-all")},
         {QStringLiteral("matched"), texts.matchedChip.arg(totals.matched),
          QStringLiteral("chip-matched")},
         {QStringLiteral("variance"), texts.varianceChip.arg(totals.withVariance),
          QStringLiteral("chip-variance")}},
        m_filter);
    connect(m_chips, &LChipRow::chipTapped, this, &StockTakeReportScreen::setFilter);
    m_body->addWidget(m_chips);

    m_tableHeader = new QFrame(body);
    m_tableHeader->setObjectName(QStringLiteral("reportTableHeader"));
    look::setComponent(m_tableHeader, look::Component::band);
    auto* headerRow = new QHBoxLayout(m_tableHeader);
    headerRow->addWidget(reportLabel(texts.products, m_tableHeader, TextRole::caption), 1);
    for (const QString& caption : {texts.systemQty, texts.countedQty, texts.variance}) {
        auto* label = reportLabel(caption, m_tableHeader, TextRole::caption);
        label->setAlignment(Qt::AlignCenter);
        // A longer caption (the Arabic ones) takes a second line.
        label->setWordWrap(true);
        // The captions take the column width of the delegate that paints the rows, so each heading
        // stands above its numbers. The products caption takes the rest through its stretch of 1.
        label->setFixedWidth(StockTakeReportDelegate::columnWidth);
        headerRow->addWidget(label);
    }
    m_body->addWidget(m_tableHeader);

    m_view = new QListView(body);
    m_view->setObjectName(QStringLiteral("reportLines"));
    m_view->setModel(m_lines);
    m_view->setItemDelegate(new StockTakeReportDelegate(*m_lines, m_view));
    // Rows share one height, so the view can measure a single one instead of the whole list.
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setFrameShape(QFrame::NoFrame);
    m_body->addWidget(m_view, 1);
    // The list and this label have the same stretch and stand for each other: renderLines() shows
    // one and hides the other, so the visible one fills the space.
    m_noLines = reportLabel(texts.noData, body, TextRole::body, look::Tone::muted);
    m_noLines->setObjectName(QStringLiteral("reportNoLines"));
    m_noLines->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_noLines, 1);
    m_pages->setCurrentIndex(2);
    // The width is read here because resizeEvent() acts only when the wide state flips. The first
    // placement has to be made by hand even if the screen is never resized, and after the table
    // header is built, since placeSummary() also sets its visibility.
    m_wide = width() >= reportWideFrom;
    placeSummary();
    renderLines();
}

QWidget* StockTakeReportScreen::buildHeader(const StockTake& take) {
    const StockTakeTexts& texts = StockTakeTexts::current();
    auto* card = new QFrame(m_pages->widget(2));
    card->setObjectName(QStringLiteral("reportHeader"));
    look::setComponent(card, look::Component::card);
    auto* column = new QVBoxLayout(card);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(card);
    look::setIconPixmap(icon, QStringLiteral("document"), look::Tone::primary, 24);
    top->addWidget(icon);
    auto* reference = reportLabel(take.reference, card, TextRole::heading);
    reference->setObjectName(QStringLiteral("reportReference"));
    top->addWidget(reference, 1);
    auto* status = new StatusPill(statusLookOfWire<StockTakeStatus>(take.status),
                                  StatusPill::Size::large, card);
    status->setObjectName(QStringLiteral("reportStatus"));
    top->addWidget(status);
    column->addLayout(top);
    auto* second = new QHBoxLayout;
    QWidget* scope =
        reportBadge(texts.scopeLabel(take.scopeType), stock_take_rules::scopeHue(take.scopeType),
                    stock_take_rules::scopeIcon(take.scopeType), card);
    scope->setObjectName(QStringLiteral("reportScope"));
    second->addWidget(scope);
    // The date is turned into local time before it is formatted, so the day shown can differ from
    // the stored one: 22:30 UTC on the 4th reads as the 5th at UTC+3.
    second->addWidget(reportLabel(
        texts.dateLine.arg(take.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"))), card,
        TextRole::body, look::Tone::muted));
    second->addStretch(1);
    column->addLayout(second);
    // Missing notes and empty notes are treated alike: no label is made, so no blank line is left
    // in the card.
    if (take.notes && !take.notes->isEmpty()) {
        auto* notes = reportLabel(*take.notes, card, TextRole::body);
        notes->setObjectName(QStringLiteral("reportNotes"));
        notes->setWordWrap(true);
        column->addWidget(notes);
    }
    return card;
}

// Makes the six summary cards and returns their holder, but puts none of them into the grid; that
// is left to placeSummary(), which can then rearrange them at will. It needs m_report to be set,
// and counts all its items rather than the filtered ones.
QWidget* StockTakeReportScreen::buildSummary() {
    const StockTakeTexts& texts = StockTakeTexts::current();
    const stock_take_rules::ReportTotals totals = stock_take_rules::reportTotals(m_report->items);
    auto* holder = new QWidget(m_pages->widget(2));
    m_summaryGrid = new QGridLayout(holder);
    m_summaryGrid->setContentsMargins(0, 0, 0, 0);
    struct Figure {
        QString icon;
        QString value;
        QString label;
        std::optional<Hue> hue;
    };
    using stock_take_rules::quantityText;
    // The position in this array is the card's identity: it names the widgets and is the number
    // placeSummary() looks up. 0 is the total, 1 matched, 2 with variance, 3 total variance, 4
    // surplus, 5 shortage. Reordering the entries means changing the places there. The third card
    // turns from green to red at the first line with a variance, and the signs of the last two are
    // put in front of the quantity text here.
    const Figure figures[] = {
        {QStringLiteral("inventory"), QString::number(totals.lines), texts.totalItems, {}},
        {QStringLiteral("check"), QString::number(totals.matched), texts.matchedItems, Hue::green},
        {QStringLiteral("warning"), QString::number(totals.withVariance), texts.varianceItems,
         totals.withVariance >= 1 ? Hue::red : Hue::green},
        {QStringLiteral("swap"), quantityText(totals.totalVariance), texts.totalVariance,
         Hue::amber},
        {QStringLiteral("add"), QStringLiteral("+") + quantityText(totals.surplus), texts.surplus,
         Hue::blue},
        {QStringLiteral("minus"), QStringLiteral("-") + quantityText(totals.shortage),
         texts.shortage, Hue::red},
    };
    int which = 0;
    for (const Figure& figure : figures) {
        auto* card = new QFrame(holder);
        card->setObjectName(QStringLiteral("summaryCard%1").arg(which));
        look::setComponent(card, look::Component::card);
        auto* column = new QVBoxLayout(card);
        auto* icon = new QLabel(card);
        // An entry without a hue, here the total, falls back to the primary tone for both its icon
        // and its value.
        if (figure.hue)
            look::setIconPixmap(icon, figure.icon, *figure.hue, 20);
        else
            look::setIconPixmap(icon, figure.icon, look::Tone::primary, 20);
        column->addWidget(icon);
        auto* value = reportLabel(figure.value, card, TextRole::figure);
        value->setObjectName(QStringLiteral("summaryFigure%1").arg(which));
        if (figure.hue)
            look::setHue(value, *figure.hue);
        else
            look::setTone(value, look::Tone::primary);
        column->addWidget(value);
        auto* label = reportLabel(figure.label, card, TextRole::caption, look::Tone::muted);
        column->addWidget(label);
        m_summaryCards.append(card);
        ++which;
    }
    return holder;
}

// Lays the existing cards out anew for the current m_wide. It can be called before the report is
// there, as a resize during loading does, and then does nothing.
void StockTakeReportScreen::placeSummary() {
    if (!m_summaryGrid)
        return;
    // removeWidget() only takes a card out of the layout; the card stays a child of the holder and
    // can be placed again. Without this step a card would be in the grid twice.
    for (QWidget* card : std::as_const(m_summaryCards))
        m_summaryGrid->removeWidget(card);
    // The stretch belongs to the grid, not to the cards. Going from wide to narrow would otherwise
    // leave columns 2 and 3 with a stretch of 1 each, and two empty columns would take up half the
    // width.
    for (int column = 0; column < 4; ++column)
        m_summaryGrid->setColumnStretch(column, 0);
    // Wide: the four counts, then surplus and shortage keeping their width;
    // narrow: total and matched, then surplus and shortage.
    const QList<std::pair<int, QPoint>> places =
        m_wide ? QList<std::pair<int, QPoint>>{{0, {0, 0}}, {1, {1, 0}}, {2, {2, 0}},
                                               {3, {3, 0}}, {4, {0, 1}}, {5, {1, 1}}}
               : QList<std::pair<int, QPoint>>{{0, {0, 0}}, {1, {1, 0}}, {4, {0, 1}}, {5, {1, 1}}};
    // Hidden first, so cards without a place stay out of sight. In the narrow layout these are 2
    // and 3, the variance counts.
    for (QWidget* card : std::as_const(m_summaryCards))
        card->hide();
    for (const auto& [which, at] : places) {
        // A place is a QPoint of column and row, while addWidget() wants the row first, hence y
        // before x. Card 4 at {0, 1} lands in row 1, column 0, beneath the total.
        m_summaryGrid->addWidget(m_summaryCards[which], at.y(), at.x());
        m_summaryCards[which]->show();
    }
    for (int column = 0; column < (m_wide ? 4 : 2); ++column)
        m_summaryGrid->setColumnStretch(column, 1);
    if (m_tableHeader)
        m_tableHeader->setVisible(m_wide);
}

// Can be called before the report has loaded: the value is kept, and the chips and lines pick it
// up when showReport() builds them. Setting the chip selection here keeps the chips in step when
// the call comes from code rather than from a tap.
void StockTakeReportScreen::setFilter(const QString& filter) {
    m_filter = filter;
    if (m_chips)
        m_chips->setSelected(filter);
    renderLines();
}

// Filters afresh from the full report each time, so going back to "all" brings every line back.
// Emptiness is judged after filtering: a report without variances shows the "no data" label under
// the variance chip although it has lines.
void StockTakeReportScreen::renderLines() {
    if (!m_report)
        return;
    m_lines->setLines(stock_take_rules::filteredLines(m_report->items, m_filter));
    const bool empty = m_lines->rowCount() == 0;
    m_view->setVisible(!empty);
    m_noLines->setVisible(empty);
}

void StockTakeReportScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= reportWideFrom;
    // Only crossing the limit causes work. Shrinking from 700 to 650 does nothing; going on to 599
    // flips m_wide and places the cards again.
    if (wide != m_wide) {
        m_wide = wide;
        placeSummary();
    }
}
