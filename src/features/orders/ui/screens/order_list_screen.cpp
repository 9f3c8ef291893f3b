/*
 * Shows the local sales orders as a list of cards under three summary figures, and turns a tap, a
 * swipe or the context menu into navigation. The search field, status chips and date range write
 * to the shared filter, whose changed signal redraws the filter widgets and reads the figures
 * again. Rows come from the notifier and reach the view through the model, while the range of
 * visible rows goes back to the notifier for paging. Mouse events of the list's viewport pass
 * through eventFilter first, which tells a swipe from a click.
 */
#include "features/orders/ui/screens/order_list_screen.h"

#include "core/data/document_numbers.h"
#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/orders/data/order_texts.h"
#include "features/orders/providers/order_list_filter.h"
#include "features/orders/providers/order_list_notifier.h"
#include "features/orders/providers/return_items_notifier.h"
#include "features/orders/ui/models/order_list_model.h"
#include "features/orders/ui/widgets/order_card_delegate.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/date_range_dialog.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_confirm_dialog.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/status_chips.h"
#include "shared/widgets/visible_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// confirmReturn pushes the screen by this name while returnsOffered asks for it by the path below,
// so both constants have to stand for the same route.
const QString salesReturnCreateRoute = QStringLiteral("sales-return-create");
const QString salesReturnCreatePath = QStringLiteral("/returns/sales/create");
// How far a card is dragged towards its start edge before letting go starts
// a sales return.
constexpr int swipeThreshold = 80;
// Rows from the end that ask for the next page.
constexpr int orderLoadMoreDistance = 200;

QToolButton* headerButton(QWidget* owner, const QString& name, const QString& icon,
                          const QString& tip) {
    auto* button = new QToolButton(owner);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    look::setIcon(button, icon, look::Tone::normal);
    return button;
}

} // namespace

OrderListScreen::OrderListScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("orderListScreen"));
    m_list = new OrderListNotifier(services.repository, services.filter, services.database, this);
    m_model = new OrderListModel(*m_list, this);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    // The builders append to one vertical layout, so the order of these calls is the order on the
    // screen from top to bottom. renderFilters, render and loadStats use widgets made here and may
    // run only afterwards.
    buildHeader();
    buildBanner();
    buildFilters();
    buildBody();
    connect(m_list, &OrderListNotifier::changed, this, &OrderListScreen::render);
    connect(m_list, &OrderListNotifier::rowsReset, this, &OrderListScreen::render);
    connect(m_list, &OrderListNotifier::rowsInserted, this, &OrderListScreen::render);
    connect(m_list, &OrderListNotifier::rowsRemoved, this, &OrderListScreen::render);
    connect(&services.filter, &OrderListFilter::changed, this, &OrderListScreen::renderFilters);
    // The figures count the orders the list shows.
    connect(&services.filter, &OrderListFilter::changed, this, &OrderListScreen::loadStats);
    // A search kept from an earlier opening shows in its open field.
    if (!services.filter.search().isEmpty()) {
        m_search->setText(services.filter.search());
        setSearching(true);
    }
    renderFilters();
    m_list->reload();
    loadStats();
    render();
}

// The title and the search field both get stretch 1 and setSearching shows one of them at a time,
// so the search takes over the title's place and the buttons after it stay put.
void OrderListScreen::buildHeader() {
    const OrderTexts& texts = OrderTexts::current();
    auto* header = new QHBoxLayout;
    m_title = new QLabel(texts.orders, this);
    m_title->setObjectName(QStringLiteral("ordersTitle"));
    styleScreenTitle(m_title);
    header->addWidget(m_title, 1);
    m_search = new LSearchBar(texts.search, LSearchBar::defaultDebounceMs, this);
    m_search->setObjectName(QStringLiteral("orderSearch"));
    m_search->setVisible(false);
    connect(m_search, &LSearchBar::searchChanged, &m_services.filter, &OrderListFilter::setSearch);
    header->addWidget(m_search, 1);
    m_searchToggle =
        headerButton(this, QStringLiteral("searchToggle"), QStringLiteral("search"), texts.search);
    connect(m_searchToggle, &QToolButton::clicked, this, [this] { setSearching(!m_searching); });
    header->addWidget(m_searchToggle);
    auto* date = headerButton(this, QStringLiteral("dateFilterButton"),
                              QStringLiteral("date-range"), texts.filterByDate);
    // A dialog closed without a range leaves the filter as it was. Taking the range away is left
    // to the clear button in buildFilters.
    connect(date, &QToolButton::clicked, this, [this] {
        if (const auto picked = DateRangeDialog::pick(this, m_services.filter.dateRange()))
            m_services.filter.setDateRange(picked);
    });
    header->addWidget(date);
    auto* refresh =
        headerButton(this, QStringLiteral("refreshButton"), QStringLiteral("refresh"), texts.retry);
    connect(refresh, &QToolButton::clicked, this, &OrderListScreen::refresh);
    header->addWidget(refresh);
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    connect(shortcut, &QShortcut::activated, this, &OrderListScreen::refresh);
    // layout() returns a plain QLayout, which has no addLayout. The cast holds as long as the
    // constructor installs a QVBoxLayout; buildBody relies on the same.
    static_cast<QVBoxLayout*>(layout())->addLayout(header);
}

void OrderListScreen::buildBanner() {
    const OrderTexts& texts = OrderTexts::current();
    auto* banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("todayStats"));
    look::setComponent(banner, look::Component::card);
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(16, 8, 16, 4);
    // The colour is auto because callers pass either a look::Tone or a Hue. The value label is
    // returned so that loadStats can fill it; it reads 0 until the first answer.
    const auto stat = [&](const QString& name, const QString& caption, const QString& icon,
                          auto colour) {
        auto* item = new QWidget(banner);
        auto* column = new QVBoxLayout(item);
        column->setSpacing(2);
        auto* iconLabel = new QLabel(item);
        look::setIconPixmap(iconLabel, icon, colour, 20);
        iconLabel->setAlignment(Qt::AlignCenter);
        auto* value = new QLabel(QStringLiteral("0"), item);
        value->setObjectName(name);
        value->setTextFormat(Qt::PlainText);
        value->setAlignment(Qt::AlignCenter);
        look::setText(value, TextRole::figure);
        auto* label = new QLabel(caption, item);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        look::setText(label, TextRole::fine, look::Tone::muted);
        column->addWidget(iconLabel);
        column->addWidget(value);
        column->addWidget(label);
        row->addWidget(item, 1);
        return value;
    };
    const auto rule = [&] {
        auto* line = new QFrame(banner);
        look::setComponent(line, look::Component::rule);
        line->setFixedHeight(40);
        row->addWidget(line, 0, Qt::AlignVCenter);
    };
    m_countValue = stat(QStringLiteral("orderCountValue"), texts.orderCount, QStringLiteral("cart"),
                        look::Tone::primary);
    rule();
    m_revenueValue = stat(QStringLiteral("totalRevenueValue"), texts.totalRevenue,
                          QStringLiteral("arrow-up"), Hue::green);
    rule();
    m_averageValue = stat(QStringLiteral("averageOrderValue"), texts.averageOrder,
                          QStringLiteral("report"), Hue::violet);
    layout()->addWidget(banner);
}

void OrderListScreen::buildFilters() {
    const OrderTexts& texts = OrderTexts::current();
    m_chips = new LChipRow(this);
    m_chips->setObjectName(QStringLiteral("statusChips"));
    showStatusChips<OrderStatus>(*m_chips, texts.viewAll, m_services.filter.status(),
                                 orderListStatuses);
    // A chip's tap: its status, also when already chosen; none is "View All".
    connect(m_chips, &LChipRow::chipTapped, this, [this](const QString& key) {
        m_services.filter.setStatus(statusFromWire<OrderStatus>(key));
        // Called directly so the chips match the filter after a tap that leaves the status
        // unchanged, without relying on a changed signal.
        renderFilters();
    });
    layout()->addWidget(m_chips);

    m_rangeChip = new QWidget(this);
    m_rangeChip->setObjectName(QStringLiteral("dateRangeChip"));
    auto* row = new QHBoxLayout(m_rangeChip);
    row->setContentsMargins(0, 0, 0, 0);
    m_rangeText = new QLabel(m_rangeChip);
    m_rangeText->setObjectName(QStringLiteral("dateRangeText"));
    m_rangeText->setTextFormat(Qt::PlainText);
    look::setComponent(m_rangeText, look::Component::pill);
    look::setTone(m_rangeText, look::Tone::primary);
    auto* clear = headerButton(m_rangeChip, QStringLiteral("clearDateRange"),
                               QStringLiteral("close"), texts.clearDateRange);
    clear->setIconSize({16, 16});
    connect(clear, &QToolButton::clicked, this,
            [this] { m_services.filter.setDateRange(std::nullopt); });
    row->addWidget(m_rangeText);
    row->addWidget(clear);
    row->addStretch(1);
    layout()->addWidget(m_rangeChip);
}

void OrderListScreen::buildBody() {
    const OrderTexts& texts = OrderTexts::current();
    m_body = new LListBody({.icon = QStringLiteral("receipt"), .title = texts.noOrdersFound}, this);
    m_body->emptyState()->setObjectName(QStringLiteral("ordersEmpty"));
    m_view = m_body->view();
    m_view->setObjectName(QStringLiteral("orderList"));
    m_view->setModel(m_model);
    // setItemDelegate doesn't take ownership, so the view is passed as the parent that deletes the
    // delegate.
    m_delegate = new OrderCardDelegate(*m_model, m_view);
    m_view->setItemDelegate(m_delegate);
    // Lets the view measure one row and assume the same size for the rest, which keeps long lists
    // quick. The delegate therefore has to give the same size hint for each row.
    m_view->setUniformItemSizes(true);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Moves now arrive with no button held too, which is why eventFilter tests for the left button
    // before it treats a move as a drag.
    m_view->setMouseTracking(true);
    // A scroll area gets its mouse events on the viewport, so a filter on the view itself would
    // miss the swipe.
    m_view->viewport()->installEventFilter(this);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QListView::clicked, this,
            [this](const QModelIndex& index) { openOrder(index.row()); });
    connect(m_view, &QListView::activated, this,
            [this](const QModelIndex& index) { openOrder(index.row()); });
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // For a scroll area this position is in viewport coordinates, which is what indexAt
        // expects and why the viewport maps it to the global position below.
        const QModelIndex index = m_view->indexAt(at);
        if (!index.isValid() || !returnsOffered())
            return;
        QMenu menu(this);
        QAction* create = menu.addAction(OrderTexts::current().createSalesReturn, this,
                                         [this, row = index.row()] { confirmReturn(row); });
        create->setObjectName(QStringLiteral("createSalesReturnAction"));
        menu.exec(m_view->viewport()->mapToGlobal(at));
    });
    followVisibleRows(
        m_view, this, [this](int first, int last) { m_list->setVisibleRows(first, last); },
        orderLoadMoreDistance);
    layout()->addWidget(m_body);
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(m_body, 1);
}

void OrderListScreen::setSearching(bool searching) {
    m_searching = searching;
    m_title->setVisible(!searching);
    m_search->setVisible(searching);
    const OrderTexts& texts = OrderTexts::current();
    look::setIcon(m_searchToggle, searching ? QStringLiteral("close") : QStringLiteral("search"),
                  look::Tone::normal);
    m_searchToggle->setToolTip(searching ? texts.closeSearch : texts.search);
    if (searching) {
        m_search->setFocus();
    } else {
        // Closing the field ends the search as well. The filter is set directly so the list
        // needn't wait for the search bar's debounce delay.
        m_search->clear();
        m_services.filter.setSearch(QString());
    }
}

// Takes a new number per call, and both callbacks compare theirs with the latest before touching
// the labels. If the filter changes twice in a row, loads 4 and 5 are under way; when the answer
// to 4 comes last it finds m_statsLoad at 5 and returns, so the figures of the older filter can't
// replace the newer ones.
void OrderListScreen::loadStats() {
    const int load = ++m_statsLoad;
    const auto show = [this, load](const TodayOrderStats& stats) {
        if (load != m_statsLoad)
            return;
        m_countValue->setText(QString::number(stats.orderCount));
        m_revenueValue->setText(Formatters::amount(stats.totalAmount));
        m_averageValue->setText(Formatters::amount(stats.averageAmount));
    };
    const auto failed = [this, load](const QString& error) {
        if (load != m_statsLoad)
            return;
        qCWarning(lcUi).noquote() << "OrderListScreen: the figures failed:" << error;
        // Zeros replace the old figures, which may belong to a filter no longer set.
        for (QLabel* value : {m_countValue, m_revenueValue, m_averageValue})
            value->setText(QStringLiteral("0"));
    };
    bindTask(this, m_services.repository.getListStats(m_services.filter.filter()), show, failed);
}

void OrderListScreen::refresh() {
    m_list->reload();
    loadStats();
}

// Loading and failure take over the body only while there are no rows. With 50 rows loaded and an
// error from a later read the status stays ready, so the cards remain visible. No rows, no loading
// and no error also counts as ready, which is the case the empty state is for.
void OrderListScreen::render() {
    const RowListFlags& flags = m_list->flags();
    const bool empty = m_model->rowCount() == 0;
    ListStatus status = ListStatus::ready;
    if (empty && flags.isLoading)
        status = ListStatus::loading;
    else if (empty && !flags.error.isEmpty())
        status = ListStatus::failed;
    m_body->render(status, OrderTexts::current().errorLine.arg(flags.error));
}

void OrderListScreen::renderFilters() {
    const OrderListFilter& filter = m_services.filter;
    m_chips->setSelected(filter.status() ? statusWire(*filter.status()) : QString());
    const auto& range = filter.dateRange();
    m_rangeChip->setVisible(range.has_value());
    // The range holds plain dates while the formatter takes a QDateTime; an empty time makes Qt
    // use midnight. Without a range the old text stays in the label, whose chip is hidden.
    if (range)
        m_rangeText->setText(
            OrderTexts::current().dateRangeChip.arg(Formatters::date(QDateTime(range->start, {})),
                                                    Formatters::date(QDateTime(range->end, {}))));
}

void OrderListScreen::openOrder(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_services.router.pushNamed(QStringLiteral("order-details"),
                                {{QStringLiteral("id"), m_model->rowAt(row).order.id}});
}

// The gate for both ways into a sales return: the context menu and the swipe ask here first.
// confirmReturn doesn't ask, so another caller has to.
bool OrderListScreen::returnsOffered() const {
    return m_services.router.hasScreen(salesReturnCreatePath);
}

void OrderListScreen::confirmReturn(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Copied by value: the dialog below runs its own event loop, during which the live list can
    // change and the row can come to mean another order.
    const Order order = m_model->rowAt(row).order;
    const OrderTexts& texts = OrderTexts::current();
    const QString reference = document_numbers::sale(order);
    const QString message = texts.createSalesReturn + QStringLiteral("\n\n") +
                            texts.orderReference.arg(reference) + QStringLiteral("\n") +
                            Formatters::amount(order.orderAmount);
    if (!LConfirmDialog::show(this, message, texts.salesReturns, texts.confirm))
        return;
    // The order's lines are read after the confirmation. If the sale isn't found or the read
    // fails, no form is opened.
    bindTask(
        this, m_services.repository.saleForReturn(order.id),
        [this](const std::optional<SaleForReturn>& sale) {
            if (!sale)
                return;
            // The return lines are filled before the form is pushed, so it opens with them in
            // place.
            m_services.returnItems.loadSale(*sale);
            m_services.router.pushNamed(salesReturnCreateRoute);
        },
        [](const QString& error) {
            qCWarning(lcUi).noquote() << "OrderListScreen: order lines failed:" << error;
        });
}

// Follows one drag through press, move and release. A press on a card stores the row, a move far
// enough sideways turns it into a swipe, and the release decides. Returning true swallows the
// moves and the release of a swipe; the rest goes on to the view, so an ordinary click still opens
// the order.
bool OrderListScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view->viewport())
        return QWidget::eventFilter(watched, event);
    // Positive towards the start edge in either layout direction. Left to right, a drag from x 300
    // to 210 gives dx -90 and offset 90; right to left, a drag from 100 to 190 gives 90 as well.
    const auto offsetOf = [this](const QPoint& at) {
        const int dx = at.x() - m_swipeStart.x();
        return layoutDirection() == Qt::LeftToRight ? -dx : dx;
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_view->indexAt(press->position().toPoint());
        m_swiping = false;
        m_swipeRow.reset();
        if (press->button() == Qt::LeftButton && index.isValid() && returnsOffered()) {
            m_swipeRow = index.row();
            m_swipeStart = press->position().toPoint();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        if (!m_swipeRow || !(move->buttons() & Qt::LeftButton))
            break;
        const QPoint at = move->position().toPoint();
        const int offset = offsetOf(at);
        // A swipe needs more than 10 pixels and more sideways than vertical travel: offset 12 with
        // 5 down starts one, offset 12 with 15 down doesn't. Once started it isn't tested again,
        // so the card also follows the pointer back.
        if (!m_swiping && offset > 10 && offset > std::abs(at.y() - m_swipeStart.y()))
            m_swiping = true;
        if (m_swiping) {
            m_delegate->setSwipe(m_swipeRow, offset);
            m_view->viewport()->update();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_swiping)
            break;
        auto* release = static_cast<QMouseEvent*>(event);
        // m_swiping is set only while a row is stored, and both are cleared together, so the
        // optional holds a value here. It has to be read before the reset below.
        const int row = *m_swipeRow;
        const bool far = offsetOf(release->position().toPoint()) >= swipeThreshold;
        // The card springs back whatever the answer: it never leaves the list.
        m_swiping = false;
        m_swipeRow.reset();
        m_delegate->setSwipe(std::nullopt, 0);
        m_view->viewport()->update();
        // Comes last because the dialog blocks here: by now the swipe state is cleared and the
        // card's redraw is requested. An offset of 80 asks the question, 79 doesn't.
        if (far)
            confirmReturn(row);
        // Without the release the view reports no click, so a swipe doesn't open the order too.
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
