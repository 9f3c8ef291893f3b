/*
 * Shows the sync log on two tabs, recent activity and failed changes, each a stack of a spinner,
 * an error text, an empty state and a list. The rows reach the list through a model on the tab's
 * provider, while the provider's changed signal makes render() choose which part of the stack is
 * visible. The failed tab adds retrying and archiving, which run as coroutines on the queue and
 * report with a message. Texts, icons and empty states are set in retranslate(), which the
 * constructor calls after building the widgets and which runs again when the language or palette
 * changes.
 */
#include "features/settings/ui/screens/sync_log_screen.h"

#include "core/l10n/sync_log_texts.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "features/settings/providers/sync_log_providers.h"
#include "features/settings/ui/models/sync_log_model.h"
#include "features/settings/ui/widgets/sync_item_delegate.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_confirm_dialog.h"
#include "shared/widgets/l_empty_state.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/scroll_column.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Runs the push that a retry asks for without waiting for it; a failure is
// only logged, as every background push is.
QCoro::Task<void> pushInBackground(SyncEngine& engine) {
    // The caller drops the task, so an exception that left this function would reach nobody; it
    // ends here in the log.
    try {
        auto push = engine.pushPending();
        co_await push;
    } catch (const std::exception& error) {
        qCWarning(lcSync).noquote() << "SyncLogScreen: push failed:" << error.what();
    }
}

// The first failed queue row of the record back to pending, then a push
// that nobody waits for; nothing when no failed row is left.
QCoro::Task<void> retryFailedRow(SyncQueueDao& queue, std::function<SyncEngine&()> engine,
                                 std::optional<QString> entityId) {
    // The parameters other than the queue are copies, so the coroutine can go on after the row
    // that was clicked has changed or gone. The queue is a reference and has to outlive it.
    auto reading = queue.getAll();
    const QList<SyncQueueData> rows = co_await reading;
    for (const SyncQueueData& row : rows) {
        // The status is checked as well as the record, because a record can also have rows in the
        // queue that have not failed.
        if (row.entityId == entityId && row.status == SyncQueueDao::statusFailed) {
            auto retry = queue.retryOne(row.id);
            co_await retry;
            pushInBackground(engine());
            // Stops at the first match in the order the queue returns. If a record has two failed
            // rows, the second one waits for another retry.
            co_return;
        }
    }
}

// The count is what the queue reports as reset, returned without waiting for the push. If the
// reset throws, no push is started.
QCoro::Task<int> retryAllFailed(SyncQueueDao& queue, std::function<SyncEngine&()> engine) {
    auto retry = queue.retryAllFailed();
    const int count = co_await retry;
    pushInBackground(engine());
    co_return count;
}

// The confirmation of Archive All: Cancel, or Archive as a filled button in
// the error colour.
bool confirmArchiveAll(QWidget* parent) {
    const SyncLogTexts& texts = SyncLogTexts::current();
    return LConfirmDialog::show(parent, texts.archiveAllQuestion, texts.archiveAll, texts.archive,
                                /*destructive=*/true, /*filled=*/true);
}

// A tab of the header: icon, label and, for the Failed tab, a count badge.
QPushButton* tabButton(QLabel*& icon, QLabel*& label, QWidget* parent) {
    // The icon and label are handed back through the reference parameters, still empty:
    // renderTabs() draws the icon and retranslate() sets the text.
    auto* button = new QPushButton(parent);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    // A push button takes its size from its own text and icon, not from a layout inside it, so the
    // height is set here.
    button->setMinimumHeight(46);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(6);
    // This is the first half of the centring. buildTabs() adds the matching stretch at the end,
    // after the badge has been put in.
    row->addStretch(1);
    icon = new QLabel(button);
    label = new QLabel(button);
    label->setTextFormat(Qt::PlainText);
    for (QLabel* part : {icon, label}) {
        // Lets clicks on the icon and the text pass through to the button underneath.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(part);
    }
    return button;
}

} // namespace

// The builders create the widgets without their texts, so retranslate() has to come after them; it
// also draws the first state of both tabs. showTab() then selects the recent tab.
SyncLogScreen::SyncLogScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services)) {
    setObjectName("page");
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    buildHeader(layout);
    buildTabs(layout);
    buildPages(layout);

    // Desktop form of pulling the list down: read the queue afresh.
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] { m_services.stream.refresh(); });
    connect(&m_services.recent, &RecentSyncProvider::changed, this, &SyncLogScreen::renderRecent);
    connect(&m_services.failed, &FailedSyncProvider::changed, this, &SyncLogScreen::renderFailed);

    retranslate();
    showTab(Tab::recent);
}

// Creates the back button and the title without icon or text, which retranslate() supplies.
void SyncLogScreen::buildHeader(QVBoxLayout* layout) {
    auto* header = new QHBoxLayout;
    m_back = new QToolButton(this);
    m_back->setObjectName("backButton");
    m_back->setAutoRaise(true);
    m_back->setIconSize(QSize(20, 20));
    // Only a pushed page leads back.
    m_back->setVisible(m_services.router.stack().size() > 1);
    connect(m_back, &QToolButton::clicked, this, [this] { m_services.router.pop(); });
    header->addWidget(m_back);
    m_title = new QLabel(this);
    m_title->setObjectName("screenTitle");
    styleScreenTitle(m_title);
    header->addWidget(m_title, 1);
    layout->addLayout(header);
}

void SyncLogScreen::buildTabs(QVBoxLayout* layout) {
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    m_recentTab = tabButton(m_recentTabIcon, m_recentTabLabel, this);
    m_recentTab->setObjectName("recentTab");
    m_failedTab = tabButton(m_failedTabIcon, m_failedTabLabel, this);
    m_failedTab->setObjectName("failedTab");
    m_failedBadge = new QLabel(m_failedTab);
    m_failedBadge->setObjectName("failedCountBadge");
    m_failedBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_failedBadge->setAlignment(Qt::AlignCenter);
    // The badge takes the width of its number and does not stretch with the tab. The minimum of
    // 20, equal to the height, keeps a single digit from making it narrower than it is high.
    m_failedBadge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_failedBadge->setFixedHeight(20);
    m_failedBadge->setMinimumWidth(20);
    m_failedBadge->hide();
    // Relies on tabButton() having given the button a QHBoxLayout; the cast is not checked.
    auto* failedRow = static_cast<QHBoxLayout*>(m_failedTab->layout());
    failedRow->addWidget(m_failedBadge);
    for (QPushButton* tab : {m_recentTab, m_failedTab}) {
        // The closing stretch goes in last so that icon, label and badge are centred together.
        static_cast<QHBoxLayout*>(tab->layout())->addStretch(1);
        tabs->addWidget(tab, 1);
    }
    // A click on the tab already shown unchecks its button; showTab() ends in renderTabs(), which
    // checks it again.
    connect(m_recentTab, &QPushButton::clicked, this, [this] { showTab(Tab::recent); });
    connect(m_failedTab, &QPushButton::clicked, this, [this] { showTab(Tab::failed); });
    layout->addLayout(tabs);
}

// Builds both tabs in one stack. The failed page has a bar of buttons above its list, hidden until
// renderFailed() finds rows to act on.
void SyncLogScreen::buildPages(QVBoxLayout* layout) {
    m_pages = new QStackedWidget(this);
    auto* recentPage = new QWidget(m_pages);
    auto* recentLayout = new QVBoxLayout(recentPage);
    recentLayout->setContentsMargins(0, 0, 0, 0);
    m_recentPage = makePage(recentPage, m_services.recent, false);
    recentLayout->addWidget(m_recentPage.body);

    auto* failedPage = new QWidget(m_pages);
    auto* failedLayout = new QVBoxLayout(failedPage);
    failedLayout->setContentsMargins(0, 0, 0, 0);
    failedLayout->setSpacing(8);
    m_failedActions = new QWidget(failedPage);
    auto* actions = new QHBoxLayout(m_failedActions);
    actions->setContentsMargins(0, 4, 0, 4);
    actions->setSpacing(12);
    m_retryAll = new LButton(QString(), LButtonVariant::primary, m_failedActions);
    m_retryAll->setObjectName("retryAllButton");
    m_retryAll->setIconName("refresh");
    m_archiveAll = new LButton(QString(), LButtonVariant::outlined, m_failedActions);
    m_archiveAll->setObjectName("archiveAllButton");
    m_archiveAll->setIconName("archive");
    for (LButton* button : {m_retryAll, m_archiveAll}) {
        button->setFullWidth(true);
        actions->addWidget(button, 1);
    }
    connect(m_retryAll, &QPushButton::clicked, this, [this] { retryAll(); });
    connect(m_archiveAll, &QPushButton::clicked, this, [this] { archiveAll(); });
    m_failedActions->hide();
    failedLayout->addWidget(m_failedActions);
    m_failedPage = makePage(failedPage, m_services.failed, true);
    failedLayout->addWidget(m_failedPage.body, 1);

    // showTab() selects by number, so the recent page has to be added first, as 0, and the failed
    // page second, as 1.
    m_pages->addWidget(recentPage);
    m_pages->addWidget(failedPage);
    layout->addWidget(m_pages, 1);
}

SyncLogScreen::~SyncLogScreen() = default;

// Creates the parts of one tab and returns plain pointers to them; the widgets belong to their Qt
// parents under page.body. With showRetry set, the model is made for retrying and the delegate's
// retry signal is connected.
SyncLogScreen::Page SyncLogScreen::makePage(QWidget* parent, SyncLogListProvider& list,
                                            bool showRetry) {
    Page page;
    page.body = new QStackedWidget(parent);
    auto* loading = new QWidget(page.body);
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* spinner = makeProgressBar(loading, QStringLiteral("loadingIndicator"), 0);
    spinner->setMaximumWidth(120);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    page.loading = loading;
    page.error = new QLabel(page.body);
    page.error->setObjectName("loadError");
    page.error->setTextFormat(Qt::PlainText);
    page.error->setAlignment(Qt::AlignCenter);
    page.error->setWordWrap(true);
    // A placeholder that keeps the position in the stack until retranslate() replaces it with the
    // worded empty state.
    page.empty = new QWidget(page.body);
    page.model = new SyncLogModel(list, showRetry, page.body);
    page.view = new QListView(page.body);
    page.view->setObjectName(showRetry ? "failedList" : "recentList");
    page.delegate = new SyncItemDelegate(page.view);
    page.view->setModel(page.model);
    page.view->setItemDelegate(page.delegate);
    // The rows are for reading and for the retry button, so a click does not leave one
    // highlighted.
    page.view->setSelectionMode(QAbstractItemView::NoSelection);
    page.view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    page.view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows wrap their reasons to the width shown: laid out again on a resize.
    page.view->setResizeMode(QListView::Adjust);
    page.view->setFrameShape(QFrame::NoFrame);
    // The handler captures the model pointer by value, because page is a local that is returned by
    // value and a reference to it would not survive this call. The clicked row number is turned
    // into its entry by the model.
    if (showRetry)
        connect(page.delegate, &SyncItemDelegate::retryClicked, this,
                [this, model = page.model](const QModelIndex& index) {
                    retryOne(model->entryAt(index.row()));
                });
    // The first widget added to a stack becomes the current one, so a page starts with the
    // spinner.
    for (QWidget* part : {page.loading, static_cast<QWidget*>(page.error), page.empty,
                          static_cast<QWidget*>(page.view)})
        page.body->addWidget(part);
    return page;
}

// m_tab is set before renderTabs(), which reads it to decide which button is checked and coloured.
void SyncLogScreen::showTab(Tab tab) {
    m_tab = tab;
    m_pages->setCurrentIndex(tab == Tab::recent ? 0 : 1);
    renderTabs();
}

// This and the two accessors below pick the part from the page of the given tab. The pointers are
// set in buildPages(), so they hold once the constructor has run.
SyncLogModel& SyncLogScreen::model(Tab tab) const {
    return *(tab == Tab::recent ? m_recentPage : m_failedPage).model;
}

QListView* SyncLogScreen::view(Tab tab) const {
    return (tab == Tab::recent ? m_recentPage : m_failedPage).view;
}

SyncItemDelegate* SyncLogScreen::delegate(Tab tab) const {
    return (tab == Tab::recent ? m_recentPage : m_failedPage).delegate;
}

// A palette change needs the same work as a language change, because the icons are pixmaps already
// drawn in the old colours. The event is passed on to QWidget in either case.
void SyncLogScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        // Guards against change events sent while the texts and colours are replaced.
        if (!m_retranslating) {
            m_retranslating = true;
            retranslate();
            m_retranslating = false;
        }
    }
    QWidget::changeEvent(event);
}

// Sets everything that depends on language or colours and then renders both tabs again. It uses
// the widgets without null checks, so it must not run before the builders.
void SyncLogScreen::retranslate() {
    const SyncLogTexts& texts = SyncLogTexts::current();
    // The back arrow follows the layout direction, pointing right in a right-to-left layout, so it
    // is fetched again with the language.
    m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack, nullptr, this));
    m_back->setToolTip(texts.back);
    m_title->setText(texts.syncLog);
    m_recentTabLabel->setText(texts.recent);
    m_failedTabLabel->setText(texts.failed);
    m_retryAll->setLabel(texts.retryAll);
    m_archiveAll->setLabel(texts.archiveAll);
    m_archiveAll->setAccent(LButtonAccent::error);

    // Swaps the empty state of a page for a new one in the same position of the stack. Whether the
    // old one was showing is noted first, since removing the current widget makes the stack choose
    // another; the new one is then selected. The old widget is deleted later, once control is back
    // in the event loop.
    const auto replaceEmpty = [](Page& page, QWidget* empty) {
        const bool current = page.body->currentWidget() == page.empty;
        page.body->insertWidget(page.body->indexOf(page.empty), empty);
        page.body->removeWidget(page.empty);
        page.empty->deleteLater();
        page.empty = empty;
        if (current)
            page.body->setCurrentWidget(empty);
    };
    // The texts are given to the empty state when it is created, so new wording means a new
    // widget.
    replaceEmpty(m_recentPage, new LEmptyState(QStringLiteral("sync"), texts.noSyncActivity,
                                               texts.lastHourHint, {}, {}, m_recentPage.body));
    replaceEmpty(m_failedPage, new LEmptyState(QStringLiteral("check-circle"), texts.allSynced,
                                               texts.nothingFailed, {}, {}, m_failedPage.body));
    // Rows word their times and reasons in the language in force.
    for (Page* page : {&m_recentPage, &m_failedPage}) {
        // The model announces the new wording first; the view then lays out its rows again, since
        // a reason of another length can wrap to a different height.
        page->model->textsChanged();
        page->view->doItemsLayout();
    }
    // Chooses the visible part of each page again. renderFailed() also runs renderTabs(), which
    // redraws the tab icons in the new colours.
    renderRecent();
    renderFailed();
}

// Draws both tab buttons from m_tab and the badge from the failed provider, so it runs when the
// tab changes and when the failed list does.
void SyncLogScreen::renderTabs() {
    const std::tuple<QPushButton*, QLabel*, QLabel*, QString, bool> tabs[] = {
        {m_recentTab, m_recentTabIcon, m_recentTabLabel, QStringLiteral("history"),
         m_tab == Tab::recent},
        {m_failedTab, m_failedTabIcon, m_failedTabLabel, QStringLiteral("error"),
         m_tab == Tab::failed},
    };
    for (const auto& [button, icon, label, iconName, selected] : tabs) {
        const look::Tone tone = selected ? look::Tone::primary : look::Tone::muted;
        look::setComponent(button, look::Component::tab);
        button->setChecked(selected);
        look::setIconPixmap(icon, iconName, tone, 18);
        look::setText(label, TextRole::label, tone);
    }
    const SyncLogListState& failed = m_services.failed.state();
    const qsizetype count = failed.entries.size();
    // The badge disappears at zero instead of showing "0". It is visible from either tab, so
    // failures are noticed while the recent list is open.
    m_failedBadge->setVisible(count > 0);
    m_failedBadge->setText(QString::number(count));
    look::setComponent(m_failedBadge, look::Component::pill);
    look::setTone(m_failedBadge, look::Tone::error);
}

void SyncLogScreen::renderRecent() {
    render(m_recentPage, m_services.recent.state());
}

// Retry All and Archive All appear just when render() would show the list: not loading, no error
// and at least one entry. The tabs are drawn again because the badge counts the same entries.
void SyncLogScreen::renderFailed() {
    const SyncLogListState& state = m_services.failed.state();
    m_failedActions->setVisible(!state.isLoading && !state.error && !state.entries.isEmpty());
    render(m_failedPage, state);
    renderTabs();
}

// Loading comes before an error and an error before the entries, so a page that is loading again
// shows the spinner even if it still holds rows or an old error.
void SyncLogScreen::render(Page& page, const SyncLogListState& state) {
    // The rows themselves follow the provider through the page's model.
    if (state.isLoading) {
        page.body->setCurrentWidget(page.loading);
    } else if (state.error) {
        page.error->setText(*state.error);
        page.body->setCurrentWidget(page.error);
    } else {
        page.body->setCurrentWidget(state.entries.isEmpty() ? page.empty
                                                            : static_cast<QWidget*>(page.view));
    }
}

// The record's id is copied into the coroutine, so the entry itself is needed only during this
// call. The list is not touched here; it follows its provider.
void SyncLogScreen::retryOne(const SyncLogEntry& entry) {
    bindTask(
        this, retryFailedRow(m_services.queue, m_services.syncEngine, entry.localEntityId),
        [this] { MessageBar::show(this, SyncLogTexts::current().syncing); },
        [](const QString& error) {
            qCWarning(lcSync).noquote() << "SyncLogScreen: retry failed:" << error;
        });
}

// Asks no question first, since the rows are only queued again. The message gives the number of
// rows reset, not the number that synced.
void SyncLogScreen::retryAll() {
    bindTask(
        this, retryAllFailed(m_services.queue, m_services.syncEngine),
        [this](int count) { MessageBar::show(this, SyncLogTexts::current().retriedCount(count)); },
        [](const QString& error) {
            qCWarning(lcSync).noquote() << "SyncLogScreen: retry all failed:" << error;
        });
}

// Cancelling the dialog leaves the queue as it is. After archiving, the message gives the count
// the queue returned, and no push is started, unlike after a retry.
void SyncLogScreen::archiveAll() {
    if (!confirmArchiveAll(this))
        return;
    bindTask(
        this, m_services.queue.archiveFailed(),
        [this](int count) { MessageBar::show(this, SyncLogTexts::current().archivedCount(count)); },
        [](const QString& error) {
            qCWarning(lcSync).noquote() << "SyncLogScreen: archive failed:" << error;
        });
}
