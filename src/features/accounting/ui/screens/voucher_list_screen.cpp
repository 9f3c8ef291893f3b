/*
 * Lays out the voucher list page and wires it so that the filter is the one place the search text,
 * type and status are kept. Input writes into the filter: typed text after a pause, chips at once.
 * The notifier, built on the repository, the filter and the database, holds the rows; its signals
 * lead to render(), which picks what the body shows from the loading flag, the error and the row
 * count. A tap on a row, or on a tile of the new-voucher sheet, ends in a push on the router. The
 * constructor's order matters, because the body needs the row model and render() needs the body.
 */
#include "features/accounting/ui/screens/voucher_list_screen.h"

#include "features/accounting/data/accounting_texts.h"
#include "features/accounting/providers/voucher_list.h"
#include "features/accounting/ui/widgets/voucher_card_delegate.h"
#include "features/accounting/ui/widgets/voucher_list_model.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/status_chips.h"
#include "shared/widgets/tap_frame.h"
#include "shared/widgets/title_search.h"
#include "shared/widgets/visible_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The pause after the last keystroke before the list follows the search.
constexpr int searchPauseMs = 300;

// One screen that writes a voucher, as the new-voucher sheet offers it.
struct NewVoucherEntry {
    QString title;
    QString subtitle;
    QString icon;
    Hue hue;
    // The name given to the router's pushNamed; it also ends the tile's object name.
    QString route;
    // Used only to ask the router whether the screen exists; opening goes by the route name
    // instead.
    QString path;
};

// The order here is the order of the tiles, and openNewVoucherMenu() puts its divider before index
// 2, so moving or inserting an entry means changing that index too. The texts are read at each
// call, so a sheet opened later takes the texts current at that time.
QList<NewVoucherEntry> newVoucherEntries() {
    const AccountingTexts& texts = AccountingTexts::current();
    return {
        {texts.quickReceipt, texts.quickReceiptDesc, QStringLiteral("arrow-down"), Hue::green,
         QStringLiteral("quick-receipt"), QStringLiteral("/vouchers/quick-receipt")},
        {texts.quickPayment, texts.quickPaymentDesc, QStringLiteral("arrow-up"), Hue::red,
         QStringLiteral("quick-payment"), QStringLiteral("/vouchers/quick-payment")},
        {texts.journalEntry, texts.voucherItems, QStringLiteral("swap"), Hue::blue,
         QStringLiteral("journal-entry"), QStringLiteral("/vouchers/new")},
    };
}

// Builds the tile without connecting it: the caller decides what a tap does. The icon label, both
// text labels and the layout are children of the tile, so they go when it goes. The object name is
// built from the route, for example "new-quick-receipt".
TapFrame* entryTile(const NewVoucherEntry& entry, QWidget* parent) {
    auto* tile = new TapFrame(parent);
    tile->setObjectName(QStringLiteral("new-") + entry.route);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setAccessibleName(entry.title);
    look::setComponent(tile, look::Component::tile);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(14);
    auto* icon = new QLabel(tile);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(44, 44);
    look::setComponent(icon, look::Component::note);
    look::setHue(icon, entry.hue);
    look::setIconPixmap(icon, entry.icon, entry.hue, 24);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(entry.title, tile);
    // Plain text keeps QLabel from guessing a format and reading markup into the words.
    title->setTextFormat(Qt::PlainText);
    look::setTextRole(title, TextRole::label);
    auto* subtitle = new QLabel(entry.subtitle, tile);
    subtitle->setTextFormat(Qt::PlainText);
    look::setText(subtitle, TextRole::caption, look::Tone::muted);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    return tile;
}

} // namespace

VoucherListScreen::VoucherListScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("voucherListScreen"));
    // The notifier comes first because the row model is built on a reference to it; both are
    // children of the screen.
    m_list = new VoucherListNotifier(services.repository, services.filter, services.database, this);
    m_model = new VoucherListModel(*m_list, this);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    // Each build step appends to the vertical layout, so this order is the order on the page:
    // header, chips, list.
    buildHeader();
    buildChips();
    buildBody();
    // Row signals matter to render() as well as the flags, since the first row inserted or the
    // last one removed switches the body between its rows and its empty state.
    connect(m_list, &VoucherListNotifier::changed, this, &VoucherListScreen::render);
    connect(m_list, &VoucherListNotifier::rowsReset, this, &VoucherListScreen::render);
    connect(m_list, &VoucherListNotifier::rowsInserted, this, &VoucherListScreen::render);
    connect(m_list, &VoucherListNotifier::rowsRemoved, this, &VoucherListScreen::render);
    // A filter changed from elsewhere also moves the highlighted chips.
    connect(&services.filter, &ListFilterBase::changed, this, &VoucherListScreen::renderChips);
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, m_list, &VoucherListNotifier::reload);
    // The first read starts only after the signals are connected, so nothing it announces is lost.
    // The render() after it draws the state reached so far, even if no signal has come yet.
    m_list->reload();
    render();
}

void VoucherListScreen::buildHeader() {
    const AccountingTexts& texts = AccountingTexts::current();
    auto* header = new QHBoxLayout;
    m_search = new TitleSearch(header, this, {texts.voucherList, texts.search, texts.closeSearch},
                               QStringLiteral("voucherSearch"));
    // A search kept from an earlier opening shows in its open field: the list
    // never filters by a text it does not show.
    if (!m_services.filter.search().isEmpty()) {
        // The text is put back before textChanged is connected below, so restoring it does not
        // start the pause or write the same search to the filter again.
        m_search->field()->setText(m_services.filter.search());
        m_search->setOpen(true);
    }
    m_searchPause = new QTimer(this);
    m_searchPause->setSingleShot(true);
    m_searchPause->setInterval(searchPauseMs);
    connect(m_searchPause, &QTimer::timeout, this,
            [this] { m_services.filter.setSearch(m_search->field()->text()); });
    // Starting a running timer restarts it, so only a full pause lets the search through:
    // keystrokes at 0, 200 and 400 ms give one filter change, at about 700 ms. The overload is
    // named because QTimer::start also has a form taking an interval.
    connect(m_search->field(), &QLineEdit::textChanged, m_searchPause, qOverload<>(&QTimer::start));
    connect(m_search, &TitleSearch::closed, this, [this] {
        // Stopped before the search is cleared; a pause still running would fire later and write
        // the field's text into the filter again.
        m_searchPause->stop();
        m_services.filter.setSearch(QString());
    });
    m_add = new LButton(texts.newVoucher, LButtonVariant::primary, this);
    m_add->setObjectName(QStringLiteral("newVoucherButton"));
    m_add->setIconName(QStringLiteral("add"));
    m_add->setToolTip(texts.newVoucher);
    // Offered once a screen that writes a voucher exists.
    bool offered = false;
    // One existing screen among the entries is enough to show the button. This is asked once,
    // while the header is built, whereas the sheet asks again for each entry when it opens.
    for (const NewVoucherEntry& entry : newVoucherEntries())
        offered = offered || m_services.router.hasScreen(entry.path);
    m_add->setVisible(offered);
    connect(m_add, &QPushButton::clicked, this, [this] { openNewVoucherMenu(); });
    header->addWidget(m_add);
    static_cast<QVBoxLayout*>(layout())->addLayout(header);
}

void VoucherListScreen::buildChips() {
    m_typeChips = new LChipRow(this);
    m_typeChips->setObjectName(QStringLiteral("voucherTypeChips"));
    // A chip only chooses; "View All" alone clears the choice.
    connect(m_typeChips, &LChipRow::chipTapped, this, [this](const QString& key) {
        // The tapped chip's key is turned back into the enum value the filter stores. The rows are
        // then drawn from the filter, not from the tap, so the highlight shows what the filter
        // holds.
        m_services.filter.setType(statusFromWire<VoucherType>(key));
        renderChips();
    });
    m_statusChips = new LChipRow(this);
    m_statusChips->setObjectName(QStringLiteral("voucherStatusChips"));
    connect(m_statusChips, &LChipRow::chipTapped, this, [this](const QString& key) {
        m_services.filter.setStatus(statusFromWire<VoucherStatus>(key));
        renderChips();
    });
    layout()->addWidget(m_typeChips);
    layout()->addWidget(m_statusChips);
    // Gives both rows their chips at once, with a choice kept in the filter already highlighted.
    renderChips();
}

void VoucherListScreen::renderChips() {
    const AccountingTexts& texts = AccountingTexts::current();
    showStatusChips(*m_typeChips, texts.viewAll, m_services.filter.type());
    showStatusChips(*m_statusChips, texts.viewAll, m_services.filter.status());
}

void VoucherListScreen::buildBody() {
    const AccountingTexts& texts = AccountingTexts::current();
    m_body =
        new LListBody({.icon = QStringLiteral("receipt"), .title = texts.noVouchersFound}, this);
    m_body->emptyState()->setObjectName(QStringLiteral("vouchersEmpty"));
    m_view = m_body->view();
    m_view->setObjectName(QStringLiteral("voucherList"));
    m_view->setModel(m_model);
    // The delegate is a child of the view, because setItemDelegate() does not take ownership.
    m_view->setItemDelegate(new VoucherCardDelegate(*m_model, m_view));
    // Lets the view measure one row and use that size for the rest, so the delegate has to give
    // every card the same height.
    m_view->setUniformItemSizes(true);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_view, &QListView::clicked, this,
            [this](const QModelIndex& index) { openVoucher(index.row()); });
    connect(m_view, &QListView::activated, this,
            [this](const QModelIndex& index) { openVoucher(index.row()); });
    // Tells the notifier which rows are on screen as the view moves.
    followVisibleRows(m_view, this,
                      [this](int first, int last) { m_list->setVisibleRows(first, last); });
    layout()->addWidget(m_body);
    // The cast holds because the constructor installed a QVBoxLayout. The stretch gives the body
    // the height left over by the header and the chips.
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(m_body, 1);
}

// Passes the body three facts: whether a read is running, the error line (an empty string when
// there is no error), and whether there are rows to show.
void VoucherListScreen::render() {
    const RowListFlags& flags = m_list->flags();
    m_body->renderRead(flags.isLoading,
                       flags.error.isEmpty() ? QString()
                                             : AccountingTexts::current().errorLine(flags.error),
                       m_model->rowCount() > 0);
}

void VoucherListScreen::openVoucher(int row) {
    // The row comes from a view index, so it is checked against the model's present count before
    // rowAt() reads it.
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_services.router.pushNamed(QStringLiteral("voucher-detail"),
                                {{QStringLiteral("id"), m_model->rowAt(row).id}});
}

// Builds a new sheet at each call, as a child of the screen, and returns it already open. Entries
// whose screen the router does not have are skipped, so the sheet can hold fewer tiles than
// newVoucherEntries() lists.
LBottomSheet* VoucherListScreen::openNewVoucherMenu() {
    const AccountingTexts& texts = AccountingTexts::current();
    auto* sheet =
        new LBottomSheet(this, {.initial = 0.5, .smallest = 0.3, .fitContent = true}, 560);
    sheet->setObjectName(QStringLiteral("newVoucherSheet"));
    sheet->padContent();
    QVBoxLayout* content = sheet->contentLayout();
    auto* title = new QLabel(texts.newVoucher, sheet->panel());
    title->setTextFormat(Qt::PlainText);
    look::setTextRole(title, TextRole::heading);
    content->addWidget(title);
    const QList<NewVoucherEntry> entries = newVoucherEntries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const NewVoucherEntry& entry = entries[i];
        if (!m_services.router.hasScreen(entry.path))
            continue;
        // The journal entry stands apart from the two quick vouchers.
        if (i == 2 && content->count() > 1) {
            // The heading already counts as one item in the layout, so a count above 1 means at
            // least one quick tile stands above. With both quick screens absent the journal entry
            // follows the heading with no divider.
            auto* divider = new QFrame(sheet->panel());
            look::setComponent(divider, look::Component::divider);
            content->addWidget(divider);
        }
        TapFrame* tile = entryTile(entry, sheet->panel());
        // The route is captured by value because the entries are local to this function and gone
        // by the time a tile is tapped. The sheet is dismissed before the new screen is pushed.
        connect(tile, &TapFrame::tapped, this, [this, sheet, route = entry.route] {
            sheet->dismiss();
            m_services.router.pushNamed(route);
        });
        content->addWidget(tile);
    }
    // Takes up spare height below the tiles, keeping them together at the top.
    content->addStretch(1);
    sheet->open();
    return sheet;
}
