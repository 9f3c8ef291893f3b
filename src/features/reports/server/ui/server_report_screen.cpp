/*
 * Shows one of four server reports, chosen by the kind given to the constructor. The constructor
 * lays out the widgets, subscribes to the load state of that kind, asks for the data and renders;
 * after that each change signal runs render again, which shows the busy state, an error or the
 * lines. The period, the filter, the sort and a refresh go to the load state, and the lines and
 * summary follow only through that signal. Report items are turned into display rows by the free
 * functions at the top, at once for inventory and performance, and on demand for sold and
 * purchased goods. The load states belong to the services and outlive a single screen, which holds
 * mere references to them.
 */
#include "features/reports/server/ui/server_report_screen.h"

#include "core/sync/payload_readers.h"
#include "core/utils/bound_task.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "core/utils/stock_units.h"
#include "features/reports/server/data/server_id_lookup.h"
#include "features/reports/server/data/server_report_texts.h"
#include "features/reports/server/ui/server_line_dialog.h"
#include "features/reports/server/ui/server_report_lines.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/date_range_dialog.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/load_state_stack.h"
#include "shared/widgets/screen_title.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListView>

namespace {

// Amounts as every screen shows them: grouped, rounded as the money helper
// rounds (2.675 gives 2.68, -0.001 gives 0.00); quantities never in exponent
// form.
QString amountText(double value) {
    return Formatters::amount(value);
}

QString quantity(double value) {
    return stockUnits::text(value);
}

// A date the server sent ("2026-12-17", "2026-12-17T07:35:19.880Z") as every
// screen shows one: a day alone as a date, a moment in local time with its
// hour; a text that is no date as sent.
QString dateText(const QString& sent) {
    const std::optional<QDateTime> moment = PayloadReaders::parseDate(JsonValue(sent));
    if (!moment)
        return sent;
    // Ten characters is the length of a bare day, so "2026-12-17" takes the first branch and skips
    // the local time conversion, which could move it to a neighbouring day.
    // "2026-12-17T07:35:19.880Z" has 24 characters and is converted.
    return sent.trimmed().size() <= 10 ? Formatters::date(*moment)
                                       : Formatters::dateTime(moment->toLocalTime());
}

// A line with a number the server sent beyond its bound shows no figures,
// only that it could not be read.
bool markedUnreadable(ServerReportRow& row, const QString& unreadable) {
    // An empty text means there is nothing to mark: the row stays as the caller built it, and the
    // false result tells the caller so.
    if (unreadable.isEmpty())
        return false;
    const ServerReportTexts& texts = ServerReportTexts::current();
    // This replaces the figures and the badge, so the caller has to fill its row first; figures
    // assigned after this call would be shown again. The details are only added to, which keeps
    // lines such as the item's code above the message.
    row.figures.clear();
    row.details.append(texts.unreadableLine.arg(unreadable));
    row.badge = texts.unreadable;
    row.badgeHue = Hue::red;
    return true;
}

QString statusText(InventoryStatus status) {
    const ServerReportTexts& texts = ServerReportTexts::current();
    switch (status) {
    case InventoryStatus::inStock:
        return texts.statusOk;
    case InventoryStatus::lowStock:
        return texts.statusLow;
    case InventoryStatus::outOfStock:
        break;
    }
    // Out of stock leaves the switch and ends here, so the function returns a text on every path.
    // statusHue is built the same way, and a new status needs a case in both.
    return texts.statusOut;
}

Hue statusHue(InventoryStatus status) {
    switch (status) {
    case InventoryStatus::inStock:
        return Hue::green;
    case InventoryStatus::lowStock:
        return Hue::amber;
    case InventoryStatus::outOfStock:
        break;
    }
    return Hue::red;
}

// Flattens the products into one list in report order. A product that shows variants gives a row
// of its own followed by one indented row for each variant, so a product with three variants takes
// four rows and a row's index is not the item's index.
QList<ServerReportRow> inventoryRows(const InventoryReportData& report) {
    const ServerReportTexts& texts = ServerReportTexts::current();
    QList<ServerReportRow> rows;
    for (const InventoryItem& item : report.items) {
        // The status is worked out here from the quantity and the item's own threshold, and each
        // variant below is judged by its own pair, so a product and its variants can carry
        // different badges.
        const InventoryStatus status = inventoryStatusOf(item.quantity, item.effectiveThreshold);
        ServerReportRow row;
        // The key joins code and name, and a variant adds its name to its product's key: code
        // "A1", name "Tea" and variant "Green" give "A1/Tea" and "A1/Tea/Green".
        row.key = item.code + QLatin1Char('/') + item.name;
        row.title = item.name;
        row.details = {item.code};
        row.badge = statusText(status);
        row.badgeHue = statusHue(status);
        if (item.showsVariants()) {
            row.tag = texts.variantCount(item.variants.size());
            row.figures = {QString::number(item.quantity)};
            // Only the product's own row is marked here. Its variants are still listed, each with
            // its figure unless that variant is itself unreadable.
            markedUnreadable(row, item.unreadable);
            // The row is copied, not moved, because the loop below still reads its key to build
            // the variants' keys.
            rows.append(row);
            for (const InventoryVariantItem& variant : item.variants) {
                const InventoryStatus own =
                    inventoryStatusOf(variant.quantity, variant.effectiveThreshold);
                ServerReportRow line;
                line.key = row.key + QLatin1Char('/') + variant.name;
                line.title = variant.name;
                line.figures = {QString::number(variant.quantity)};
                line.badge = statusText(own);
                line.badgeHue = statusHue(own);
                line.indented = true;
                markedUnreadable(line, variant.unreadable);
                rows.append(line);
            }
            continue;
        }
        row.figures = {QString::number(item.quantity) + QLatin1Char(' ') +
                       item.unit.value_or(QString())};
        markedUnreadable(row, item.unreadable);
        rows.append(std::move(row));
    }
    return rows;
}

QList<ServerReportRow> performanceRows(const SalesPerformanceData& report) {
    const ServerReportTexts& texts = ServerReportTexts::current();
    QList<ServerReportRow> rows;
    rows.reserve(report.items.size());
    int rank = 0;
    for (const SalesPerformanceItem& item : report.items) {
        ServerReportRow row;
        row.key = item.name;
        row.title = item.name;
        // The rank is the position in the report counted from 1, so it follows the order of
        // report.items and is not worked out from the revenue.
        row.rank = ++rank;
        row.bar = report.barFraction(item.totalRevenue);
        row.details = {texts.unitsAndOrders.arg(texts.units(item.totalQty),
                                                texts.orderCount(item.transactionCount))};
        row.figures = {amountText(item.totalRevenue)};
        row.figureIsMoney = true;
        // The units and orders text is made of figures too, so it has to go with the rest. The
        // details then hold that text first and the unreadable message second, and removing the
        // first leaves the message alone; a detail put in front of it would be removed in its
        // place.
        if (markedUnreadable(row, item.unreadable)) {
            row.details.removeFirst();
            row.bar = 0.0;
        }
        rows.append(std::move(row));
    }
    return rows;
}

// A sold line's row, made when the line is first shown.
ServerReportRow soldRow(const SoldGoodsItem& item) {
    const ServerReportTexts& texts = ServerReportTexts::current();
    ServerReportRow row;
    row.key = item.id;
    row.title = item.productName;
    // The first detail is the customer's name, or else the sale's source, or else the pos text, so
    // a sold line has something in that place even when both are absent. The second joins the
    // order number and the date.
    row.details = {item.customerName.value_or(item.source.value_or(texts.pos)),
                   texts.order + QLatin1Char(' ') + Formatters::numberSign(item.orderNumber) +
                       QStringLiteral("  •  ") + dateText(item.date)};
    // Two separate figures: the quantity, then the price. A unit such as "kg" is added after a
    // space, and without one nothing follows the number.
    row.figures = {QStringLiteral("× ") + quantity(item.quantity) +
                       (item.unit ? QLatin1Char(' ') + *item.unit : QString()),
                   amountText(item.price)};
    row.badge = item.isPending() ? texts.pending : texts.completed;
    row.badgeHue = item.isPending() ? Hue::amber : Hue::green;
    markedUnreadable(row, item.unreadable);
    return row;
}

// A purchased line's row, made when the line is first shown.
ServerReportRow purchasedRow(const PurchasedGoodsItem& item) {
    const ServerReportTexts& texts = ServerReportTexts::current();
    ServerReportRow row;
    row.key = item.id;
    row.title = item.productName;
    if (item.supplierName)
        row.details.append(*item.supplierName);
    row.details.append(texts.invoice + QLatin1Char(' ') +
                       Formatters::numberSign(item.invoiceNumber) + QStringLiteral("  •  ") +
                       dateText(item.date));
    row.figures = {QStringLiteral("× ") + quantity(item.quantity), amountText(item.unitPrice)};
    row.badge = item.isDraft() ? texts.draft : texts.approved;
    row.badgeHue = item.isDraft() ? Hue::amber : Hue::green;
    markedUnreadable(row, item.unreadable);
    return row;
}

} // namespace

ServerReportScreen::ServerReportScreen(Kind kind, ServerReportServices services, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_services(services) {
    // The frame comes first because render writes to the summary, the model and the load states'
    // stack, which are null until they are built.
    buildFrame();
    // Connected before the load is asked for, so a change signalled during that call is not
    // missed. Having this as the context ends the connection with the screen, while the load state
    // lives on.
    connect(&state(), &ServerReportLoadState::changed, this, [this] { render(); });
    switch (m_kind) {
    case Kind::inventory:
        m_services.inventory.ensureLoaded();
        break;
    case Kind::performance:
        m_services.performance.ensureLoaded();
        break;
    case Kind::sold:
        m_services.sold.ensureLoaded();
        break;
    case Kind::purchased:
        m_services.purchased.ensureLoaded();
        break;
    }
    // Draws the state as it stands, since a report that an earlier screen already loaded may have
    // no further change to signal.
    render();
}

// Gives the load state of this screen's kind as the common base type, so that signals, busy, error
// and result can be handled without knowing the report. It can be const and still return a mutable
// state because the services hold references.
ServerReportLoadState& ServerReportScreen::state() const {
    switch (m_kind) {
    case Kind::inventory:
        return m_services.inventory;
    case Kind::performance:
        return m_services.performance;
    case Kind::sold:
        return m_services.sold;
    case Kind::purchased:
        break;
    }
    return m_services.purchased;
}

void ServerReportScreen::buildFrame() {
    const ServerReportTexts& texts = ServerReportTexts::current();
    // This array and the titles are indexed by the numeric value of the kind, so their order must
    // match the enum: sold is 2 and picks "soldGoodsScreen". A new kind needs an entry here and in
    // the two arrays of buildLines.
    static const char* names[] = {"inventoryReportScreen", "salesPerformanceScreen",
                                  "soldGoodsScreen", "purchasedGoodsScreen"};
    const QString titles[] = {texts.inventoryTitle, texts.performanceTitle, texts.soldTitle,
                              texts.purchasedTitle};
    setObjectName(QString::fromLatin1(names[int(m_kind)]));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    buildBar(layout, titles[int(m_kind)]);
    // The inventory report has no period. Its m_period stays null, and renderPeriod relies on that
    // to do nothing.
    if (m_kind != Kind::inventory) {
        m_period = dataLabel(QString(), this, TextRole::caption, look::Tone::muted);
        m_period->setObjectName(QStringLiteral("periodStrip"));
        layout->addWidget(m_period);
    }
    if (m_kind == Kind::inventory || m_kind == Kind::performance)
        buildChips(layout);

    // The card starts out empty; renderSummary fills it anew whenever there is content to show.
    m_summary = new QFrame(this);
    m_summary->setObjectName(QStringLiteral("reportSummary"));
    look::setComponent(m_summary, look::Component::card);
    m_summaryLayout = new QHBoxLayout(m_summary);
    layout->addWidget(m_summary);
    buildLines(layout);
}

void ServerReportScreen::buildBar(QVBoxLayout* layout, const QString& titleText) {
    const ServerReportTexts& texts = ServerReportTexts::current();
    auto* bar = new QHBoxLayout;
    auto* title = new QLabel(titleText, this);
    title->setObjectName(QStringLiteral("reportTitle"));
    styleScreenTitle(title);
    bar->addWidget(title, 1);
    // An inventory screen must not offer this button: pickPeriod takes a kind that is neither
    // performance nor sold to be purchased, and would change the period of that report.
    if (m_kind != Kind::inventory) {
        auto* range = new LButton(QString(), LButtonVariant::text, this);
        range->setObjectName(QStringLiteral("dateRangeButton"));
        range->setIconName(QStringLiteral("date-range"));
        range->setToolTip(texts.dateRange);
        connect(range, &QPushButton::clicked, this, [this] { pickPeriod(); });
        bar->addWidget(range);
    }
    auto* refresh = new LButton(QString(), LButtonVariant::text, this);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setIconName(QStringLiteral("refresh"));
    refresh->setToolTip(texts.refresh);
    connect(refresh, &QPushButton::clicked, this, [this] { reload(true); });
    bar->addWidget(refresh);
    layout->addLayout(bar);
}

void ServerReportScreen::buildChips(QVBoxLayout* layout) {
    const ServerReportTexts& texts = ServerReportTexts::current();
    m_chips = new LChipRow(this);
    m_chips->setObjectName(m_kind == Kind::inventory ? QStringLiteral("statusChips")
                                                     : QStringLiteral("sortChips"));
    // The first part of each chip is the key that chipTapped hands back and that goes unchanged to
    // setStatus or setSort, so these keys have to be values the load states accept. The last part
    // is the object name.
    QList<LChipItem> items;
    if (m_kind == Kind::inventory)
        items = {{QString(), texts.all, QStringLiteral("chipAll")},
                 {QStringLiteral("ok"), texts.inStock, QStringLiteral("chipOk")},
                 {QStringLiteral("low"), texts.lowStock, QStringLiteral("chipLow")},
                 {QStringLiteral("out"), texts.outOfStock, QStringLiteral("chipOut")}};
    else
        items = {{QStringLiteral("desc"), texts.bestSelling, QStringLiteral("chipDesc")},
                 {QStringLiteral("asc"), texts.leastSelling, QStringLiteral("chipAsc")}};
    // The selection is read from the load state, which outlives the screen, so a reopened report
    // marks the filter or sort still in force.
    m_chips->setItems(items, m_kind == Kind::inventory ? m_services.inventory.status()
                                                       : m_services.performance.sort());
    connect(m_chips, &LChipRow::chipTapped, this, [this](const QString& key) {
        if (m_kind == Kind::inventory)
            m_services.inventory.setStatus(key);
        else
            m_services.performance.setSort(key);
        // The chip is selected here because render does not touch the chips.
        m_chips->setSelected(key);
    });
    layout->addWidget(m_chips);
}

void ServerReportScreen::buildLines(QVBoxLayout* layout) {
    const ServerReportTexts& texts = ServerReportTexts::current();
    m_lines = new ServerReportLineModel(this);
    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("reportLines"));
    m_view->setModel(m_lines);
    // A view does not take ownership of its delegate, so the delegate is given the view as parent
    // and is deleted with it.
    m_view->setItemDelegate(new ServerReportLineDelegate(m_view));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    // With uniform sizes the view measures one row and uses that height for the others, which
    // spares measuring a long list. Inventory mixes product rows with shorter variant rows, and
    // purchased lines may lack the supplier, so both are measured row by row.
    m_view->setUniformItemSizes(m_kind != Kind::inventory && m_kind != Kind::purchased);
    m_view->setMouseTracking(true);
    m_view->viewport()->setBackgroundRole(QPalette::AlternateBase);
    // Only goods lines have actions. openLine counts on this, as it treats a line that is not sold
    // as purchased.
    if (m_kind == Kind::sold || m_kind == Kind::purchased) {
        m_view->viewport()->setCursor(Qt::PointingHandCursor);
        connect(m_view, &QListView::clicked, this,
                [this](const QModelIndex& index) { openLine(index.row()); });
    }
    static const char* icons[] = {"inventory", "bar-chart", "sell", "cart"};
    const QString empties[] = {texts.noProducts, texts.noSales, texts.noSold, texts.noPurchased};
    m_states = new LoadStateStack(
        m_view, nullptr, QString::fromLatin1(icons[int(m_kind)]), empties[int(m_kind)],
        [this] { reload(true); }, this);
    m_states->setObjectName(QStringLiteral("reportStates"));
    layout->addWidget(m_states, 1);
}

void ServerReportScreen::renderPeriod() {
    if (!m_period)
        return;
    const ServerReportTexts& texts = ServerReportTexts::current();
    // Inventory has already returned above, so the last branch can only mean purchased goods.
    const DayRange period = m_kind == Kind::performance ? m_services.performance.period()
                            : m_kind == Kind::sold      ? m_services.sold.period()
                                                        : m_services.purchased.period();
    // A bound that is not set is an invalid date and shows the noBound text, so a period may be
    // open at either end.
    const auto day = [&](const QDate& date) {
        // Isolated left to right, so a date keeps its order in an Arabic line.
        return date.isValid()
                   ? QChar(0x2066) + date.toString(QStringLiteral("yyyy-MM-dd")) + QChar(0x2069)
                   : texts.noBound;
    };
    m_period->setText(texts.from + QStringLiteral(": ") + day(period.start) + QStringLiteral("  ") +
                      texts.to + QStringLiteral(": ") + day(period.end));
}

// Takes pairs of value and caption in display order and builds one equally wide cell for each. The
// cells are made anew on each call, so the number of figures may differ between calls.
void ServerReportScreen::renderSummary(const QList<std::pair<QString, QString>>& figures,
                                       bool shown) {
    // Taking an item out of the layout does not delete its widget, so the cell, with its labels,
    // and the layout item are deleted separately. Without the first delete the old cells would
    // stay in the card as children. The loop ends when takeAt returns null.
    while (QLayoutItem* item = m_summaryLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Indexed by the figure's place, so it must have an entry for each inventory figure, in the
    // same order as render passes them. Place 2 is low stock and gets amber, as its badge does.
    // Place 0, the total, takes the primary tone, and its entry keeps the others aligned.
    static const Hue inventoryHues[] = {Hue::blue, Hue::green, Hue::amber, Hue::red};
    int place = 0;
    for (const auto& [value, caption] : figures) {
        auto* cell = new QWidget(m_summary);
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        QLabel* figure = dataLabel(value, cell, TextRole::figure);
        figure->setObjectName(QStringLiteral("summaryFigure"));
        figure->setAlignment(Qt::AlignCenter);
        if (m_kind == Kind::inventory) {
            if (place == 0)
                look::setTone(figure, look::Tone::primary);
            else
                look::setHue(figure, inventoryHues[place]);
        }
        auto* label = new QLabel(caption, cell);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        look::setText(label, TextRole::caption, look::Tone::muted);
        column->addWidget(figure);
        column->addWidget(label);
        m_summaryLayout->addWidget(cell, 1);
        ++place;
    }
    m_summary->setVisible(shown);
}

// Brings the widgets in line with the load state and can run at any time after buildFrame. The
// order of the tests matters: busy first, then no result, then an error, and only after these is
// the report's data dereferenced.
void ServerReportScreen::render() {
    const ServerReportTexts& texts = ServerReportTexts::current();
    renderPeriod();
    ServerReportLoadState& current = state();
    // Busy covers two cases: the state asks for it, or a first load is running with nothing to
    // show yet. A reload over an existing result that does not ask for it falls through and leaves
    // the lines on screen.
    if (current.showsBusy() || (!current.hasResult() && current.isLoading())) {
        m_summary->hide();
        m_states->showBusy();
        return;
    }
    // Nothing is loaded and nothing is loading, so the widgets stay as they are until the next
    // change signal.
    if (!current.hasResult())
        return;
    if (!current.error().isEmpty()) {
        m_summary->hide();
        m_states->showError(texts.errorLine(current.error()));
        return;
    }
    // The reports of many lines (sold and purchased goods) make each line's
    // row when it is first shown; the others' rows are made here.
    bool empty = false;
    switch (m_kind) {
    case Kind::inventory: {
        const InventoryReportData& report = *m_services.inventory.data();
        QList<ServerReportRow> rows = inventoryRows(report);
        // Read before the rows are moved into the model, as the local list cannot be relied on
        // afterwards.
        empty = rows.isEmpty();
        m_lines->setRows(std::move(rows));
        renderSummary({{QString::number(report.totalProducts), texts.total},
                       {QString::number(report.inStockCount), texts.inStock},
                       {QString::number(report.lowStockCount), texts.lowStock},
                       {QString::number(report.outOfStockCount), texts.outOfStock}},
                      true);
        break;
    }
    case Kind::performance: {
        const SalesPerformanceData& report = *m_services.performance.data();
        QList<ServerReportRow> rows = performanceRows(report);
        empty = rows.isEmpty();
        m_lines->setRows(std::move(rows));
        // The summary is hidden when there are no rows, whereas the other three reports keep
        // theirs above the empty text.
        renderSummary({{amountText(report.grandTotalRevenue), texts.totalRevenue},
                       {QString::number(report.grandTotalQty), texts.totalUnits},
                       {QString::number(report.grandTransactionCount), texts.orders}},
                      !empty);
        break;
    }
    case Kind::sold: {
        const SoldGoodsData& report = *m_services.sold.data();
        empty = report.items.isEmpty();
        // The lines are shared with the report, not copied.
        m_lines->setRows(report.items.size(),
                         [items = report.items](qsizetype i) { return soldRow(items.at(i)); });
        renderSummary({{QString::number(report.totalItems), texts.lines},
                       {amountText(report.totalQty), texts.totalQty},
                       {amountText(report.totalRevenue), texts.totalRevenue}},
                      true);
        break;
    }
    case Kind::purchased: {
        const PurchasedGoodsData& report = *m_services.purchased.data();
        empty = report.items.isEmpty();
        // The function keeps its own handle on the list, so rows asked for later still find their
        // items after a reload has replaced the report. Row i is item i, which openLine depends
        // on.
        m_lines->setRows(report.items.size(),
                         [items = report.items](qsizetype i) { return purchasedRow(items.at(i)); });
        renderSummary({{QString::number(report.totalItems), texts.lines},
                       {amountText(report.totalQty), texts.totalQty},
                       {amountText(report.totalValue), texts.totalValue}},
                      true);
        break;
    }
    }
    m_states->showContent(empty);
}

// Both the refresh button and the load states' callback come here with keepShown true. Nothing is
// drawn here; the outcome arrives through the change signal.
void ServerReportScreen::reload(bool keepShown) {
    switch (m_kind) {
    case Kind::inventory:
        m_services.inventory.reload(keepShown);
        break;
    case Kind::performance:
        m_services.performance.reload(keepShown);
        break;
    case Kind::sold:
        m_services.sold.reload(keepShown);
        break;
    case Kind::purchased:
        m_services.purchased.reload(keepShown);
        break;
    }
}

void ServerReportScreen::pickPeriod() {
    const DayRange current = m_kind == Kind::performance ? m_services.performance.period()
                             : m_kind == Kind::sold      ? m_services.sold.period()
                                                         : m_services.purchased.period();
    // The picker takes its today from the services' clock, not from the system, so a fixed clock
    // governs it too. When nothing is picked, the period stays and no load is started.
    const auto picked = DateRangeDialog::pick(this, current, m_services.clock.today());
    if (!picked)
        return;
    if (m_kind == Kind::performance)
        m_services.performance.setPeriod(*picked);
    else if (m_kind == Kind::sold)
        m_services.sold.setPeriod(*picked);
    else
        m_services.purchased.setPeriod(*picked);
}

// Opens a record that the report knows only by its server id. The local id is looked up in the
// given table first, and the route is pushed with it once the lookup answers; if it fails, the
// screen stays where it is and a warning is logged.
void ServerReportScreen::openRoute(const QString& route, const QString& table,
                                   const QString& serverId) {
    // The route is captured by value, because the parameter is a reference that may be gone by the
    // time the lookup answers.
    bindTask(
        this, localIdForServerId(m_services.db, table, serverId),
        [this, route](const QString& id) {
            m_services.router.pushNamed(route, {{QStringLiteral("id"), id}});
        },
        [](const QString& error) {
            qCWarning(lcUi) << "server report could not find the local record:" << error;
        });
}

void ServerReportScreen::openLine(int row) {
    ServerLineActions actions;
    actions.canOpenDocument = true;
    if (m_kind == Kind::sold) {
        const SoldGoodsData& report = *m_services.sold.data();
        // The index comes from the view and the items from the current report, so the row is
        // checked against the list before it is used; -1 from an invalid index is turned away as
        // well.
        if (row < 0 || row >= report.items.size())
            return;
        // A copy, not a reference: the actions below keep the item and may run after a reload has
        // replaced the report it came from.
        const SoldGoodsItem item = report.items.at(row);
        actions.openDocument = [this, item] {
            openRoute(QStringLiteral("order-details"), QStringLiteral("orders"), item.orderId);
        };
        actions.openProduct = [this, item] {
            openRoute(QStringLiteral("product-edit"), QStringLiteral("products"), item.productId);
        };
        // The last argument lets the sheet have the report reloaded; the new lines then reach the
        // view through render.
        openSoldLineSheet(this, item, m_services.repository, actions,
                          [this] { m_services.sold.reload(true); });
        return;
    }
    // Only purchased lines get this far, since the sold branch has returned and the other kinds do
    // not connect the click.
    const PurchasedGoodsData& report = *m_services.purchased.data();
    if (row < 0 || row >= report.items.size())
        return;
    const PurchasedGoodsItem item = report.items.at(row);
    // The invoice opens as the purchase order it was made from; a line
    // without one offers no such action.
    actions.canOpenDocument = !item.purchaseOrderId.isEmpty();
    actions.openDocument = [this, item] {
        openRoute(QStringLiteral("purchase-order-detail"), QStringLiteral("purchase_orders"),
                  item.purchaseOrderId);
    };
    actions.openProduct = [this, item] {
        openRoute(QStringLiteral("product-edit"), QStringLiteral("products"), item.productId);
    };
    openPurchasedLineSheet(this, item, m_services.repository, actions,
                           [this] { m_services.purchased.reload(true); });
}
