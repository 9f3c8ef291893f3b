/*
 * Builds the navigation around the routed screens: a sidebar in the wide layout, a bottom bar with
 * a floating button in the narrow one, and a stack of screens beside or above them. Clicks on the
 * navigation go to the router; the screens are handed in through setChild and pushChild and taken
 * away by popChild, and the navigation is refreshed after each change. Counts arrive by signals
 * and are cached in members, which the refresh methods turn into texts, colours and visibility
 * together with the profile, the sync state and the router's path. The width sets m_wide, which
 * decides the layout shown.
 */
#include "app/shell/main_shell.h"

#include "app/shell/bottom_nav_item.h"
#include "app/shell/sidebar_tile.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/data/pending_orders_count.h"
#include "core/l10n/common_texts.h"
#include "core/l10n/shell_screen_texts.h"
#include "core/l10n/storage_texts.h"
#include "core/l10n/sync_log_texts.h"
#include "core/sync/sync_state.h"
#include "core/utils/bound_task.h"
#include "shared/app/app_context.h"
#include "shared/layouts/module_menus.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_confirm_dialog.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/tap_frame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int sidebarWidth = 260;
constexpr int floatingButtonSize = 60;
// Used both for the hint handed to the message bar and for the time within which a second back
// press leaves, so the two stay equal.
constexpr int exitHintMs = 2000;
const QString syncFailuresLocation = QStringLiteral("/settings/sync-log?tab=failed");
// The sync log opens on its Recent tab, where the pulls are logged.
const QString syncLogLocation = QStringLiteral("/settings/sync-log");

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName("divider");
    look::setComponent(line, look::Component::divider);
    return line;
}

struct BottomDestination {
    QString route;
    QString icon;
    // A pointer to the member rather than the text itself: the list is built once, while
    // refreshBottomBar looks the label up in the language then in force.
    QString ShellScreenTexts::*label;
    // Shown only to a role with this module, as the sidebar's entry is.
    std::optional<ModulePermission> module{};
};

// The order matters beyond the look: buildBottomBar puts the gap before index 2, refreshBottomBar
// puts the orders badge on index 1 and compares each index with currentNavIndex. Adding or moving
// an entry means changing those places too.
const QList<BottomDestination>& bottomDestinations() {
    static const QList<BottomDestination> destinations{
        {"/dashboard", "dashboard", &ShellScreenTexts::home},
        {"/orders", "receipt", &ShellScreenTexts::orders},
        {"/accounts", "bank", &ShellScreenTexts::accounts, ModulePermission::account},
        {"/more", "grid", &ShellScreenTexts::more},
    };
    return destinations;
}

} // namespace

MainShell::MainShell(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName("mainShell");
    setFocusPolicy(Qt::StrongFocus);
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_sidebar = buildSidebar();
    root->addWidget(m_sidebar);
    // A separate line rather than a border, so that it follows the sidebar
    // to either side with the layout direction.
    m_sidebarEdge = new QFrame(this);
    look::setComponent(m_sidebarEdge, look::Component::rule);
    root->addWidget(m_sidebarEdge);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    m_profileBand = buildProfileBand();
    column->addWidget(m_profileBand);
    m_syncAlertBand = buildSyncAlertBand();
    column->addWidget(m_syncAlertBand);
    m_content = new QStackedWidget(this);
    column->addWidget(m_content, 1);
    m_bottomBar = buildBottomBar();
    column->addWidget(m_bottomBar);
    root->addLayout(column, 1);

    // A direct child of the shell that is in no layout, because it overlaps the content and the
    // bar; placeFloatingButton has to position it after each change of size.
    m_floatingPos = new QPushButton(this);
    m_floatingPos->setObjectName("floatingPosButton");
    m_floatingPos->setFixedSize(floatingButtonSize, floatingButtonSize);
    look::setComponent(m_floatingPos, look::Component::floatingButton);
    look::setIcon(m_floatingPos, QStringLiteral("pos"), look::Tone::onPrimary, 28);
    m_floatingPos->setCursor(Qt::PointingHandCursor);
    // Checked while the point of sale is open: the bar's current item.
    m_floatingPos->setCheckable(true);
    // A click on a checkable button flips its checked state before this runs. The refresh sets it
    // again from the router's path; without it, a click while the point of sale is already open
    // would leave the button unchecked.
    connect(m_floatingPos, &QPushButton::clicked, this, [this] {
        m_context.router().go(QStringLiteral("/pos"));
        refreshBottomBar();
    });

    connect(&m_context.profile(), &CurrentUserProfileNotifier::changed, this, &MainShell::refresh);
    connect(&m_context.auth(), &AuthNotifier::changed, this, &MainShell::refreshProfileBand);
    // Coming back to the foreground starts a full sync; the sync engine's
    // cool-down decides whether one really runs.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    m_context.startFullSync();
            });
    // The counts are read once here and followed by signal from then on. They are stored directly
    // rather than through the setters, since the refresh at the end of the constructor draws them
    // all.
    m_pendingSyncCount = m_context.pendingSyncCount();
    connect(&m_context, &AppContext::pendingSyncCountChanged, this,
            &MainShell::setPendingSyncCount);
    m_failedSyncCount = m_context.failedSyncCount();
    connect(&m_context, &AppContext::failedSyncCountChanged, this, &MainShell::setFailedSyncCount);
    // Where a tap on the sync row leads depends on the screens the router offers, so the row and
    // its cursor are worked out again when access changes.
    connect(&m_context.router(), &Router::accessChanged, this, &MainShell::refreshSyncRow);
    connect(&m_context.syncState(), &SyncStateHolder::changed, this, &MainShell::refreshSyncRow);
    m_pendingOrdersCount = m_context.pendingOrders().count();
    connect(&m_context.pendingOrders(), &PendingOrdersCount::changed, this,
            &MainShell::setPendingOrdersCount);
    // Has to come last: it touches the widgets of all the builders and the floating button, and
    // reads the counts cached above.
    refresh();
}

// Texts and labels are left empty here and filled in by refresh, so that a change of language
// needs no new sidebar. The module entries are missing too: rebuildSidebarItems adds them to
// m_itemsLayout.
QWidget* MainShell::buildSidebar() {
    auto* sidebar = new QWidget(this);
    sidebar->setObjectName("sidebar");
    sidebar->setFixedWidth(sidebarWidth);
    sidebar->setAttribute(Qt::WA_StyledBackground);
    look::setComponent(sidebar, look::Component::navigation);
    auto* layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(16, 20, 16, 12);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    m_headerIcon = new QLabel(sidebar);
    m_headerIcon->setFixedSize(40, 40);
    m_headerIcon->setAlignment(Qt::AlignCenter);
    look::setComponent(m_headerIcon, look::Component::iconBadge);
    look::setIconPixmap(m_headerIcon, QStringLiteral("pos"), look::Tone::primary, 24);
    header->addWidget(m_headerIcon);
    m_appName = new QLabel(sidebar);
    look::setTextRole(m_appName, TextRole::title);
    header->addWidget(m_appName, 1);
    layout->addLayout(header);

    m_userName = new QLabel(sidebar);
    m_userName->setObjectName("sidebarUserName");
    m_userName->setTextFormat(Qt::PlainText);
    look::setText(m_userName, TextRole::caption, look::Tone::muted);
    layout->addWidget(m_userName);

    m_syncRow = new TapFrame(sidebar);
    m_syncRow->setObjectName("syncStatusRow");
    auto* syncRow = new QHBoxLayout(m_syncRow);
    syncRow->setContentsMargins(0, 0, 0, 0);
    syncRow->setSpacing(6);
    m_syncIcon = new QLabel(m_syncRow);
    m_syncText = new QLabel(m_syncRow);
    m_syncText->setObjectName("syncStatusText");
    m_syncText->setWordWrap(true);
    look::setTextRole(m_syncText, TextRole::caption);
    syncRow->addWidget(m_syncIcon, 0, Qt::AlignTop);
    syncRow->addWidget(m_syncText, 1);
    connect(m_syncRow, &TapFrame::tapped, this, &MainShell::openSyncRow);
    layout->addWidget(m_syncRow);
    layout->addWidget(divider(sidebar));

    m_posButton = new LButton(QString(), LButtonVariant::primary, sidebar);
    m_posButton->setObjectName("sidebarPosButton");
    m_posButton->setIconName("pos");
    m_posButton->setFullWidth(true);
    connect(m_posButton, &QPushButton::clicked, this,
            [this] { m_context.router().go(QStringLiteral("/pos")); });
    layout->addWidget(m_posButton);
    m_posDivider = divider(sidebar);
    layout->addWidget(m_posDivider);

    auto* scroll = new QScrollArea(sidebar);
    scroll->setObjectName("sidebarItems");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* items = new QWidget(scroll);
    m_itemsLayout = new QVBoxLayout(items);
    m_itemsLayout->setContentsMargins(0, 0, 0, 0);
    m_itemsLayout->setSpacing(2);
    // Keeps the tiles together at the top when there are few of them. It must stay the last item
    // of the layout, because rebuildSidebarItems counts on it when it inserts.
    m_itemsLayout->addStretch();
    scroll->setWidget(items);
    layout->addWidget(scroll, 1);

    layout->addWidget(divider(sidebar));
    m_logoutTile = new SidebarTile("logout", QString(), true, sidebar);
    m_logoutTile->setObjectName("sidebarLogout");
    connect(m_logoutTile, &QAbstractButton::clicked, this, &MainShell::confirmSignOut);
    layout->addWidget(m_logoutTile);
    return sidebar;
}

QWidget* MainShell::buildProfileBand() {
    auto* band = new QWidget(this);
    band->setObjectName("profileBand");
    look::setComponent(band, look::Component::band);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(16, 8, 16, 8);
    m_profileText = new QLabel(band);
    m_profileText->setObjectName("profileUnreadable");
    m_profileText->setWordWrap(true);
    look::setText(m_profileText, TextRole::body, look::Tone::error);
    row->addWidget(m_profileText, 1);
    m_profileRetry = new LButton(QString(), LButtonVariant::outlined, band);
    m_profileRetry->setObjectName("profileRetry");
    connect(m_profileRetry, &QPushButton::clicked, this, &MainShell::retryProfile);
    row->addWidget(m_profileRetry);
    // Starts hidden; refreshProfileBand decides when it shows.
    band->hide();
    return band;
}

// Stands in for the sidebar's sync row in the narrow layout, where the sidebar is hidden. It
// carries failures only, never progress or success, and a tap leads to the same place as the row.
TapFrame* MainShell::buildSyncAlertBand() {
    auto* band = new TapFrame(this);
    band->setObjectName("syncAlertBand");
    look::setComponent(band, look::Component::band);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    m_syncAlertIcon = new QLabel(band);
    m_syncAlertText = new QLabel(band);
    m_syncAlertText->setObjectName("syncAlertText");
    m_syncAlertText->setWordWrap(true);
    look::setText(m_syncAlertText, TextRole::body, look::Tone::error);
    row->addWidget(m_syncAlertIcon, 0, Qt::AlignTop);
    row->addWidget(m_syncAlertText, 1);
    connect(band, &TapFrame::tapped, this, &MainShell::openSyncRow);
    band->hide();
    return band;
}

void MainShell::refreshProfileBand() {
    m_profileText->setText(ShellScreenTexts::current().profileUnreadable);
    m_profileRetry->setLabel(CommonTexts::current().retry);
    // Shown only to a user who is signed in but whose profile is not held. Signed out there is
    // nothing to retry, and with a profile held the band has no purpose.
    m_profileBand->setVisible(m_context.auth().state().isAuthenticated() &&
                              !m_context.profile().state().isHeld());
}

void MainShell::retryProfile() {
    // A failed read is logged and leaves the band as it is.
    m_profileRetry->setLoading(true);
    // The callback only ends the loading state. When the reload brings a profile, it is the
    // profile's changed signal that runs refresh and so hides the band.
    bindTask(this, m_context.reloadProfile(), [this] { m_profileRetry->setLoading(false); });
}

QWidget* MainShell::buildBottomBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName("bottomBar");
    bar->setAttribute(Qt::WA_StyledBackground);
    look::setComponent(bar, look::Component::navigationBar);
    bar->setFixedHeight(64);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 0, 8, 4);
    layout->setSpacing(0);
    const auto& destinations = bottomDestinations();
    for (int index = 0; index < destinations.size(); ++index) {
        // With all four items shown, the gap leaves two on either side of the middle, where the
        // floating button sits. Its 72 px are the button's 60 plus 6 on each side.
        if (index == 2) {
            auto* gap = new QWidget(bar);
            gap->setObjectName("floatingGap");
            gap->setFixedWidth(48 + 24);
            layout->addWidget(gap);
        }
        auto* item = new BottomNavItem(destinations[index].icon, QString(), bar);
        item->setObjectName(QStringLiteral("bottomNav%1").arg(index));
        connect(item, &QAbstractButton::clicked, this,
                [this, index] { m_context.router().go(bottomDestinations()[index].route); });
        layout->addWidget(item);
        m_navItems.append(item);
    }
    return bar;
}

// Replaces the whole stack with one screen. removeWidget takes a screen out of the stack but
// neither deletes it nor changes its parent, hence the explicit hide. Deletion waits for the event
// loop, because the event being handled may come from one of the old screens.
void MainShell::setChild(QWidget* screen) {
    while (m_content->count() > 0) {
        QWidget* old = m_content->widget(0);
        m_content->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    pushChild(screen);
}

// Puts a screen on top and keeps those below alive for popChild. The refresh reads the router's
// current path, so the router must already stand at the new location for the right entry to be
// marked.
void MainShell::pushChild(QWidget* screen) {
    m_content->addWidget(screen);
    m_content->setCurrentWidget(screen);
    refresh();
}

// Removes the top screen but never the last one: with three screens, index 2 goes and index 1
// becomes current, while with one or none nothing happens.
void MainShell::popChild() {
    if (m_content->count() <= 1)
        return;
    QWidget* top = m_content->widget(m_content->count() - 1);
    m_content->removeWidget(top);
    top->hide();
    top->deleteLater();
    m_content->setCurrentIndex(m_content->count() - 1);
    refresh();
}

QWidget* MainShell::currentChild() const {
    return m_content->currentWidget();
}

void MainShell::setPendingSyncCount(int count) {
    m_pendingSyncCount = count;
    refreshSyncRow();
}

void MainShell::setFailedSyncCount(int count) {
    m_failedSyncCount = count;
    refreshSyncRow();
}

void MainShell::setPendingOrdersCount(int count) {
    m_pendingOrdersCount = count;
    refreshBottomBar();
}

// Reads texts, profile and router state afresh, so that a new language, a new profile and a new
// location can all be served by the same call. updateLayout comes after refreshSyncRow because it
// uses the m_syncAlert set there, and it measures the width again before it settles what is
// visible.
void MainShell::refresh() {
    const ShellScreenTexts& texts = ShellScreenTexts::current();
    const CurrentUserProfile& profile = m_context.profile().state();
    m_appName->setText(texts.appName);
    m_userName->setText(profile.name);
    m_userName->setVisible(!profile.name.isEmpty());
    // Both are needed: a role that may use the point of sale, and a router that has its screen.
    // The divider goes with the button, so that no two lines are left next to each other.
    const bool posAllowed = profile.hasPermission(ModulePermission::pos) &&
                            m_context.router().hasScreen(QStringLiteral("/pos"));
    m_posButton->setLabel(texts.pointOfSale);
    m_posButton->setVisible(posAllowed);
    m_posDivider->setVisible(posAllowed);
    m_logoutTile->setLabel(texts.logout);
    rebuildSidebarItems();
    refreshSyncRow();
    refreshBottomBar();
    refreshProfileBand();
    updateLayout();
}

// Brings the tiles in line with the entries the role and the router allow. The tiles carry their
// route in the object name, so comparing two lists of names tells whether the set or its order has
// changed; only then are the tiles built again.
void MainShell::rebuildSidebarItems() {
    const ShellScreenTexts& texts = ShellScreenTexts::current();
    const QString path = m_context.router().currentPath();
    auto entries = visibleEntries(sidebarItems(), m_context.profile().state(), m_context.router());
    if (sidebarOffersMoreScreen(m_context.profile().state(), m_context.router()))
        entries.append(moreScreenEntry());
    QStringList names;
    for (const ModuleMenuEntry& entry : entries)
        names.append(QStringLiteral("sidebarItem:") + entry.route);
    QStringList shownNames;
    for (const SidebarTile* tile : std::as_const(m_itemTiles))
        shownNames.append(tile->objectName());
    // The same entries keep their tiles (the one clicked among them): only
    // the labels and the current one follow.
    if (names == shownNames) {
        // Equal name lists mean equal length and order, so one index serves both the entries and
        // the tiles.
        for (qsizetype index = 0; index < entries.size(); ++index) {
            m_itemTiles[index]->setLabel(entries[index].labelIn(texts));
            // A prefix is enough, so that an entry stays marked on the screens below it: a route
            // "/orders" would also match a path "/orders/5".
            m_itemTiles[index]->setSelected(path.startsWith(entries[index].route));
        }
        return;
    }
    // A tile's own click may be what changed the entries: it goes once its
    // events are done.
    for (SidebarTile* tile : std::as_const(m_itemTiles)) {
        m_itemsLayout->removeWidget(tile);
        // Losing its parent hides the tile at once, so it does not stay on screen beside the new
        // ones while it waits to be deleted.
        tile->setParent(nullptr);
        tile->deleteLater();
    }
    m_itemTiles.clear();
    for (const ModuleMenuEntry& entry : entries) {
        auto* tile = new SidebarTile(entry.icon, entry.labelIn(texts), false);
        tile->setObjectName(QStringLiteral("sidebarItem:") + entry.route);
        tile->setSelected(path.startsWith(entry.route));
        // Copied for the lambda, which outlives the local list of entries.
        const QString route = entry.route;
        connect(tile, &QAbstractButton::clicked, this,
                [this, route] { m_context.router().go(route); });
        // Inserts before the trailing stretch, which keeps the order of the entries: with two
        // tiles in place count() is 3, and the new tile goes to index 2.
        m_itemsLayout->insertWidget(m_itemsLayout->count() - 1, tile);
        // Shown now, not once the events in hand are done, so that the sidebar
        // never stands without its entries while it is visible.
        tile->show();
        m_itemTiles.append(tile);
    }
}

// Shows one state at a time, in a fixed order: a failure, a running sync, waiting changes, done.
// With 3 failed and 5 waiting changes, the row speaks of the 3 failed ones only. A failure also
// fills the band of the narrow layout.
void MainShell::refreshSyncRow() {
    const ShellScreenTexts& texts = ShellScreenTexts::current();
    const Qt::CursorShape cursor = syncRowLocation() ? Qt::PointingHandCursor : Qt::ArrowCursor;
    m_syncRow->setCursor(cursor);
    m_syncAlertBand->setCursor(cursor);
    // Changes that failed for good are told before anything else, until the
    // shop has dealt with them: no sync sends them again. A sync that left
    // lists not read whole is no success, whatever the queue holds
    // meanwhile; the next sync that reads them whole clears it.
    const std::optional<QString> failure =
        m_context.pendingSyncCountUnreadable()
            ? std::optional(StorageTexts::current().syncStateUnreadable)
        : m_failedSyncCount > 0 ? std::optional(texts.failedSyncCount(m_failedSyncCount))
        : lastSyncIncomplete()  ? std::optional(texts.lastSyncIncomplete)
                                : std::nullopt;
    // Kept in a member so that updateLayout can show or hide the band when the width changes,
    // without working out the failure again.
    m_syncAlert = failure.has_value();
    m_syncAlertBand->setVisible(m_syncAlert && !m_wide);
    if (failure) {
        for (QLabel* icon : {m_syncIcon, m_syncAlertIcon})
            look::setIconPixmap(icon, QStringLiteral("error"), look::Tone::error, 16);
        m_syncText->setText(*failure);
        m_syncAlertText->setText(*failure);
        // An earlier call may have left the green hue of the finished state on the label, so it is
        // cleared before the tone is set.
        look::clearHue(m_syncText);
        look::setTone(m_syncText, look::Tone::error);
        return;
    }
    // A sync under way is told as such, whatever the queue holds meanwhile.
    const bool syncing = m_context.syncState().state().isSyncing;
    m_syncText->setText(syncing                  ? SyncLogTexts::current().syncing
                        : m_pendingSyncCount > 0 ? texts.pendingSyncCount.arg(m_pendingSyncCount)
                                                 : texts.syncComplete);
    if (syncing || m_pendingSyncCount > 0) {
        look::setIconPixmap(m_syncIcon, QStringLiteral("sync"), look::Tone::primary, 16);
        look::clearHue(m_syncText);
        look::setTone(m_syncText, look::Tone::primary);
    } else {
        // Done: the success hue.
        look::setIconPixmap(m_syncIcon, QStringLiteral("cloud-done"), Hue::green, 16);
        look::setHue(m_syncText, Hue::green);
    }
}

// False while a sync runs, so that the row tells of the running sync rather than of the previous
// result. A missing list and an empty one both mean that nothing was left unread.
bool MainShell::lastSyncIncomplete() const {
    const SyncState& state = m_context.syncState().state();
    return !state.isSyncing && state.notReadWhole && !state.notReadWhole->isEmpty();
}

// Where a tap on the row or the band leads, or nothing if there is no place to go. Failed changes
// come first, then an incomplete sync; a waiting count that cannot be read has no screen of its
// own and leads nowhere unless there are failed changes as well.
std::optional<QString> MainShell::syncRowLocation() const {
    std::optional<QString> location;
    if (m_failedSyncCount > 0)
        location = syncFailuresLocation;
    else if (!m_context.pendingSyncCountUnreadable() && lastSyncIncomplete())
        location = syncLogLocation;
    // Without a screen for the location, the row gets the plain arrow cursor from refreshSyncRow
    // and a tap does nothing.
    if (location && !m_context.router().hasScreen(*location))
        location.reset();
    return location;
}

// The location is worked out at the moment of the tap, by the same method that chose the cursor.
void MainShell::openSyncRow() {
    if (const std::optional<QString> location = syncRowLocation())
        m_context.router().go(*location);
}

// The items were appended in the order of bottomDestinations, so one index serves both lists.
// Labels, marks and visibility are all set again here, which lets it serve a new language, path,
// profile or order count alike.
void MainShell::refreshBottomBar() {
    const ShellScreenTexts& texts = ShellScreenTexts::current();
    const int current = currentNavIndex(m_context.router().currentPath());
    const auto& destinations = bottomDestinations();
    for (int index = 0; index < m_navItems.size(); ++index) {
        BottomNavItem* item = m_navItems[index];
        item->setLabel(texts.*(destinations[index].label));
        item->setSelected(index == current);
        // An item whose screen is not built yet stays hidden until it is, and
        // one of a module the role lacks stays hidden.
        const std::optional<ModulePermission>& module = destinations[index].module;
        item->setVisible(m_context.router().hasScreen(destinations[index].route) &&
                         (!module || m_context.profile().state().hasPermission(*module)));
    }
    // Index 1 is the orders item of bottomDestinations.
    m_navItems[1]->setBadgeText(countBadgeText(m_pendingOrdersCount));
    const bool posExists = m_context.router().hasScreen(QStringLiteral("/pos"));
    // The gap is looked up by the object name given in buildBottomBar, so the two names have to
    // stay the same. Without the point of sale it closes together with the button it makes room
    // for.
    m_bottomBar->findChild<QWidget*>("floatingGap")->setVisible(posExists);
    m_floatingPos->setVisible(!m_wide && posExists);
    // A negative index means that none of the bar's items is current; the floating button then
    // counts as the current one.
    m_floatingPos->setChecked(current < 0);
}

// Applies the layout for the present width; a width of exactly wideThreshold is already wide. The
// sync band needs both an alert and the narrow layout, since the sidebar shows the same text in
// the wide one.
void MainShell::updateLayout() {
    m_wide = width() >= wideThreshold;
    m_sidebar->setVisible(m_wide);
    m_sidebarEdge->setVisible(m_wide);
    m_bottomBar->setVisible(!m_wide);
    m_syncAlertBand->setVisible(m_syncAlert && !m_wide);
    m_floatingPos->setVisible(!m_wide && m_context.router().hasScreen(QStringLiteral("/pos")));
    // The wide layout has no double press to leave, so a first press made before the window was
    // widened must not count once it is narrow again.
    if (m_wide)
        m_lastBackPress.reset();
    placeFloatingButton();
}

// Centres the button across the shell, over the upper edge of the bar. In a shell of 400 by 800
// with the bar's 64 it goes to x = 170 and y = 800 - 64 - 30 + 6 = 712, so its middle lies at 742,
// 6 px below the bar's edge at 736. Raising it keeps it above its siblings, the content and the
// bar.
void MainShell::placeFloatingButton() {
    m_floatingPos->move((width() - floatingButtonSize) / 2,
                        height() - m_bottomBar->height() - floatingButtonSize / 2 + 6);
    m_floatingPos->raise();
}

void MainShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool wide = width() >= wideThreshold;
    // Visibility changes only when the width crosses the threshold, while the floating button has
    // to move with every new size.
    if (wide != m_wide)
        updateLayout();
    placeFloatingButton();
}

void MainShell::changeEvent(QEvent* event) {
    // Each visible text of the shell is read again in refresh, so the widgets can stay as they
    // are.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

// Applies to the narrow layout only. From any other path it goes to the dashboard first. There,
// one press shows the hint and notes the time, and a second one within exitHintMs asks to leave:
// 1500 ms later it does, while after 2500 ms the hint is shown again and the wait starts over.
void MainShell::handleBack() {
    if (m_wide)
        return;
    Router& router = m_context.router();
    if (router.currentPath() != QLatin1String("/dashboard")) {
        router.go(QStringLiteral("/dashboard"));
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    if (!m_lastBackPress || m_lastBackPress->msecsTo(now) > exitHintMs) {
        m_lastBackPress = now;
        MessageBar::show(this, ShellScreenTexts::current().pressAgainToExit, exitHintMs);
        return;
    }
    // The shell only announces the wish to leave; acting on it is up to whoever is connected.
    emit exitRequested();
}

void MainShell::confirmSignOut() {
    const ShellScreenTexts& texts = ShellScreenTexts::current();
    // The dialog returns only once it is answered, and events handled in the meantime may delete
    // the shell or narrow the window. The pointer is therefore tested before m_wide is read, and
    // the sign-out goes ahead only if the layout is still the one that shows the sidebar's logout
    // tile.
    QPointer<MainShell> self(this);
    const bool confirmed =
        LConfirmDialog::show(this, texts.logoutConfirm, texts.logout, texts.logout, true);
    if (confirmed && self && m_wide)
        m_context.signOutToLogin();
}
