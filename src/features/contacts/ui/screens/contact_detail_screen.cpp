/*
 * Builds one contact's page in two stages: the constructor makes a frame with title, edit button
 * and state stack, and the body is filled once the contact has been read. Showing the contact
 * builds the details and tabs anew and then starts separate reads for balance, statement, sales
 * orders and purchase orders, so one can fail while the rest still appear. Balance and statement
 * may be asked for again while a read is out, so both go through bindLatest and a counter of their
 * own. Opening another page arms a one-time reload for the way back.
 */
#include "features/contacts/ui/screens/contact_detail_screen.h"

#include "core/l10n/reading_name.h"
#include "core/theme/design_constants.h"
#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/accounting/providers/statement_range_state.h"
#include "features/accounting/ui/widgets/statement_entry_card.h"
#include "features/accounting/ui/widgets/statement_range_bar.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/data/contact_statement_repository.h"
#include "features/contacts/providers/contact_balance_look.h"
#include "features/contacts/providers/contact_statement_loads.h"
#include "features/contacts/ui/contact_texts.h"
#include "features/contacts/ui/widgets/contact_card_delegate.h"
#include "features/contacts/ui/widgets/document_card.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/l_loading_shimmer.h"
#include "shared/widgets/load_state_stack.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/scroll_column.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

const QString editRoute = QStringLiteral("contact-edit");
const QString receiptRoute = QStringLiteral("quick-receipt");
const QString paymentRoute = QStringLiteral("quick-payment");
const QString orderRoute = QStringLiteral("order-details");

// A template because callers colour the icon either by a muted tone or by a hue, which are
// different types.
template <class Ink> QLabel* iconLabel(const QString& icon, Ink ink, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    look::setIconPixmap(label, icon, ink, size);
    label->setFixedSize(size, size);
    return label;
}

// A view owns neither its model nor its delegate, so the callers give both the screen as parent.
// Mouse tracking makes the view receive moves without a pressed button, which hover effects need.
QListView* cardList(QAbstractItemModel* model, QAbstractItemDelegate* delegate, QWidget* parent) {
    auto* view = new QListView(parent);
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setMouseTracking(true);
    return view;
}

// The switch has no default, so compilers can warn when a new wording is not handled. A value
// outside the enumerators gives an empty text.
QString balanceWording(ContactBalanceLook::Wording wording) {
    const ContactTexts& texts = ContactTexts::current();
    switch (wording) {
    case ContactBalanceLook::Wording::settled:
        return texts.accountSettled;
    case ContactBalanceLook::Wording::youOweSupplier:
        return texts.youOweSupplier;
    case ContactBalanceLook::Wording::customerOwesYou:
        return texts.customerOwesYou;
    case ContactBalanceLook::Wording::supplierOwesYou:
        return texts.supplierOwesYou;
    case ContactBalanceLook::Wording::youOweCustomer:
        return texts.youOweCustomer;
    }
    return {};
}

// Neutral leaves the switch and shares the slate return with any value that is not an enumerator.
Hue toneHue(ContactBalanceLook::Tone tone) {
    switch (tone) {
    case ContactBalanceLook::Tone::good:
        return Hue::green;
    case ContactBalanceLook::Tone::bad:
        return Hue::red;
    case ContactBalanceLook::Tone::neutral:
        break;
    }
    return Hue::slate;
}

// Runs one of a series of loads of the same figures and hands on its answer
// only while no later load of the series has started: an earlier answer that
// arrives last never takes the place of a newer one.
template <class T, class Owner, class Done, class Failed>
void bindLatest(Owner* owner, int& loads, QCoro::Task<T> task, Done done, Failed failed) {
    // The number is captured by value and the counter by reference. With loads 1 and 2 both out,
    // the counter stands at 2: answer 1 compares 1 with 2 and is dropped, answer 2 passes.
    // Failures are filtered the same way, so an old error cannot cover a newer answer. The counter
    // has to outlive the callbacks, which is why callers pass a member of the owner.
    const int load = ++loads;
    bindTask(
        owner, std::move(task),
        [&loads, load, done = std::move(done)](T value) {
            if (load == loads)
                done(std::move(value));
        },
        [&loads, load, failed = std::move(failed)](const QString& error) {
            if (load == loads)
                failed(error);
        });
}

} // namespace

// The frame comes first because loadContact() at once puts the state stack into its busy state.
ContactDetailScreen::ContactDetailScreen(Services services, QString id, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_id(std::move(id)) {
    setObjectName(QStringLiteral("contactDetailScreen"));
    buildFrame();
    loadContact();
}

// Defined here and not in the header, which only forward-declares Watch: the unique_ptr needs the
// full type to delete it.
ContactDetailScreen::~ContactDetailScreen() = default;

// Called each time the contact is shown. The check at the top keeps one watch and one connection
// for the screen's whole life; without it each return from another page would start a further
// watch.
void ContactDetailScreen::followMoney() {
    if (m_money)
        return;
    m_money = m_services.statements.watchMoney(m_id);
    auto* live = m_money.get();
    connect(live, &WatchBase::changed, this, [this, live] {
        // A watch without a value counts as an empty string. With readings A, A, B the first is
        // only remembered, the second changes nothing, and the third reloads both balance and
        // statement.
        const QString now = live->value().value_or(QString());
        // The first reading is what the page loaded with.
        const bool moved = m_moneySeen && *m_moneySeen != now;
        m_moneySeen = now;
        if (moved && m_balance && m_statement) {
            loadBalance();
            loadStatement();
        }
    });
}

// Makes what stays for the screen's life. The body is an empty widget until showContact() gives it
// a layout, and the edit button stays hidden until a contact has been read.
void ContactDetailScreen::buildFrame() {
    const ContactTexts& texts = ContactTexts::current();
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_title = plainDataLabel(texts.contactDetail, this);
    m_title->setObjectName(QStringLiteral("detailTitle"));
    styleScreenTitle(m_title);
    bar->addWidget(m_title, 1);
    m_edit = new LButton(texts.edit, LButtonVariant::outlined, this);
    m_edit->setObjectName(QStringLiteral("editButton"));
    m_edit->setIconName(QStringLiteral("edit"));
    m_edit->setToolTip(texts.edit);
    m_edit->hide();
    connect(m_edit, &QPushButton::clicked, this, [this] {
        // Armed before the push, so the connection is already in place whenever the pushed page is
        // popped.
        reloadAfterPop();
        m_services.router.pushNamed(editRoute, {{QStringLiteral("id"), m_id}});
    });
    bar->addWidget(m_edit);
    layout->addLayout(bar);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("detailBody"));
    m_states = new LoadStateStack(
        m_body, new LLoadingShimmer(LShimmerType::list, 6), "people", texts.noContactsFound,
        [this] { loadContact(); }, this);
    m_states->setObjectName(QStringLiteral("detailStates"));
    layout->addWidget(m_states, 1);
}

// This screen stays under what it pushes: back from it, the contact is read again.
void ContactDetailScreen::reloadAfterPop() {
    // The connection ends with its first signal, so each push has to arm its own. A lasting one
    // would add another reload per pop with every visit to another page.
    connect(
        &m_services.router, &Router::popped, this, [this] { loadContact(); },
        Qt::SingleShotConnection);
}

// Also serves as the state stack's reload callback. An id that names no contact is not treated as
// an error: it shows the empty state with its own text.
void ContactDetailScreen::loadContact() {
    m_states->showBusy();
    bindTask(
        this, m_services.repository.getById(m_id),
        [this](const std::optional<Contact>& contact) {
            if (contact)
                showContact(*contact);
            else
                m_states->showContent(true);
        },
        [this](const QString& error) {
            qCWarning(lcUi) << "contact detail could not read the contact:" << error;
            m_states->showError(ContactTexts::current().error, error);
        });
}

// Runs for the first reading and for every later one. The contact is copied into m_contact because
// the balance's answer, which arrives later, needs it to choose the wording. The builders set the
// widgets and models that the loads at the end dereference, so the loads have to stay last.
void ContactDetailScreen::showContact(const Contact& contact) {
    m_contact = contact;
    m_title->setText(readingName(contact));
    m_edit->setVisible(m_services.router.hasScreen(QStringLiteral("/contacts/edit/") + m_id));

    // Read again (back from a page this one pushed): the new details and tabs
    // take the old ones' places in the body's layout, on the tab that was open.
    int openTab = 0;
    // The open tab has to be asked for before its widget is deleted. Deleting a widget also takes
    // it out of the layout, so adding details and then tabs further down gives the same order as
    // the first time.
    if (m_bodyLayout) {
        openTab = m_tabs->currentIndex();
        delete m_header;
        delete m_tabs;
    }
    m_header = new QScrollArea(m_body);
    m_header->setObjectName(QStringLiteral("detailHeader"));
    m_header->setWidgetResizable(true);
    m_header->setFrameShape(QFrame::NoFrame);
    m_header->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* host = new QWidget(m_header);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildInfoCard(contact));
    column->addWidget(buildBalance());
    column->addWidget(buildPaymentButtons(contact));
    column->addStretch(1);
    m_header->setWidget(host);
    // The details grow when the balance arrives; their height follows.
    m_headerHost = host;
    // When something inside the host changes its size hint, the host gets a LayoutRequest while
    // the screen itself is not resized. The filter is therefore what brings arrange() into play.
    host->installEventFilter(this);

    const ContactTexts& texts = ContactTexts::current();
    m_tabs = new QTabWidget(m_body);
    m_tabs->setObjectName(QStringLiteral("detailTabs"));
    m_tabs->setDocumentMode(true);
    // The order of the tabs matters: the handler below knows the purchase orders as index 2, and
    // the tab that was open is restored by its index.
    m_tabs->addTab(buildStatementTab(), texts.statement);
    m_tabs->addTab(buildOrdersTab(), texts.orders);
    m_tabs->addTab(buildPurchasesTab(), texts.purchases);
    // The purchase orders are read again each time their tab is shown.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 2)
            loadPurchases();
    });

    // All tabs have to be built by now. With openTab at 2 this emits currentChanged, and the
    // handler goes straight to the purchase list.
    m_tabs->setCurrentIndex(openTab);

    // Done once, as the layout outlives the details and tabs. The range connection belongs here
    // too: made on every showing, it would start one more statement load per range change each
    // time. It reads the members when it fires, so it reaches the tabs that are current.
    if (!m_bodyLayout) {
        m_bodyLayout = new QBoxLayout(QBoxLayout::TopToBottom, m_body);
        m_bodyLayout->setContentsMargins(0, 0, 0, 0);
        m_bodyLayout->setSpacing(16);
        connect(&m_services.range, &StatementRangeState::changed, this,
                [this] { loadStatement(); });
    }
    m_bodyLayout->addWidget(m_header);
    m_bodyLayout->addWidget(m_tabs, 1);
    arrange();
    m_states->showContent(false);

    loadBalance();
    loadStatement();
    loadOrders();
    loadPurchases();
    followMoney();
}

// Builds the card from the contact alone, without a read of its own, so it is complete as soon as
// the page shows.
QWidget* ContactDetailScreen::buildInfoCard(const Contact& contact) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* avatar = plainDataLabel(ContactCardDelegate::initialOf(readingName(contact)), content);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(48, 48);
    look::setComponent(avatar, look::Component::avatar);
    look::setTextRole(avatar, TextRole::title);
    top->addWidget(avatar);
    auto* nameColumn = new QVBoxLayout;
    auto* name = plainDataLabel(readingName(contact), content);
    name->setObjectName(QStringLiteral("contactName"));
    name->setWordWrap(true);
    look::setTextRole(name, TextRole::heading);
    nameColumn->addWidget(name);
    auto* badges = new QHBoxLayout;
    badges->setSpacing(6);
    for (const auto& [label, hue] : ContactCardDelegate::badgesOf(contact)) {
        auto* badge = plainDataLabel(label, content);
        badge->setObjectName(QStringLiteral("kindBadge"));
        look::setComponent(badge, look::Component::pill);
        look::setHue(badge, hue);
        badges->addWidget(badge);
    }
    // Takes the spare width, so the badges keep their own size beside each other at the start of
    // the row.
    badges->addStretch(1);
    nameColumn->addLayout(badges);
    top->addLayout(nameColumn, 1);
    column->addLayout(top);

    const std::pair<QString, std::optional<QString>> rows[] = {
        {QStringLiteral("phone"), contact.phone},
        {QStringLiteral("email"), contact.email},
        {QStringLiteral("location"), contact.address},
        {QStringLiteral("receipt"), contact.taxNumber}};
    for (const auto& [icon, value] : rows) {
        // Fields that are unset or empty get no row: a contact with a phone and an empty address
        // shows one row, not two.
        if (!value || value->isEmpty())
            continue;
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(iconLabel(icon, look::Tone::muted, 18, content));
        auto* text = plainDataLabel(*value, content);
        text->setObjectName(QStringLiteral("detailRow"));
        text->setWordWrap(true);
        // Lets a phone number or address be marked with the mouse for copying.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(text, 1);
        column->addLayout(row);
    }
    auto* card = new LCard(content, ContactTexts::current().contactInfo);
    card->setObjectName(QStringLiteral("card"));
    return card;
}

// The section starts with the busy bar as its only page, which remains until a balance page is put
// in front of it. This is the one place that sets m_balance, and it sets a QStackedWidget; the
// static casts in this class rely on that.
QWidget* ContactDetailScreen::buildBalance() {
    m_balance = new QStackedWidget;
    m_balance->setObjectName(QStringLiteral("balanceSection"));
    auto* busy = makeProgressBar(m_balance, QString(), 0);
    busy->setMaximumHeight(6);
    static_cast<QStackedWidget*>(m_balance)->addWidget(busy);
    return m_balance;
}

void ContactDetailScreen::loadBalance() {
    auto* shownSection = static_cast<QStackedWidget*>(m_balance);
    // A failed read hides the section, so a new read has to show it again. Until the answer comes
    // it holds the busy bar or the previous balance.
    shownSection->show();
    // The details may be built again (back from a page this one pushed)
    // before the answer comes: it then goes to no section. A balance read
    // again (a receipt saved, then sent) while an earlier read is out shows
    // only the later answer, whichever comes first.
    QPointer<QStackedWidget> section(shownSection);
    bindLatest(
        this, m_balanceLoad, loadContactBalance(m_services.statements, m_id),
        [this, section](const ContactBalanceSummary& summary) {
            if (!section)
                return;
            // m_contact is set whenever this runs, because a balance is only loaded by
            // showContact() and, after it, by the money watch.
            const ContactBalanceLook shown = contactBalanceLook(summary, *m_contact);
            const Hue hue = toneHue(shown.tone);
            auto* box = new QFrame(section);
            box->setObjectName(QStringLiteral("balanceBox"));
            look::setComponent(box, look::Component::card);
            look::setHue(box, hue);
            auto* column = new QVBoxLayout(box);
            column->setContentsMargins(16, 14, 16, 14);
            column->setSpacing(4);
            // The arrows agree with the payment buttons: down for money coming in, up for money
            // going out. A settled account gets a check mark whatever incoming says.
            const QString icon = shown.wording == ContactBalanceLook::Wording::settled
                                     ? QStringLiteral("check-circle")
                                 : shown.incoming ? QStringLiteral("arrow-down")
                                                  : QStringLiteral("arrow-up");
            column->addWidget(iconLabel(icon, hue, 26, box), 0, Qt::AlignHCenter);
            auto* figure = plainDataLabel(Formatters::amount(shown.figure, summary.places), box);
            figure->setObjectName(QStringLiteral("balanceFigure"));
            look::setTextRole(figure, TextRole::figureLarge);
            look::setHue(figure, hue);
            column->addWidget(figure, 0, Qt::AlignHCenter);
            auto* wording = plainDataLabel(balanceWording(shown.wording), box);
            wording->setObjectName(QStringLiteral("balanceWording"));
            look::setHue(wording, hue);
            column->addWidget(wording, 0, Qt::AlignHCenter);
            // A balance read again takes the place of the one shown.
            for (QFrame* shown : section->findChildren<QFrame*>(QStringLiteral("balanceBox"),
                                                                Qt::FindDirectChildrenOnly)) {
                // The new box is already a child of the section under the same name, so it has to
                // be passed over. findChildren() returns a list of its own, which allows deleting
                // frames while walking it. The busy bar has another name and stays in the stack.
                if (shown == box)
                    continue;
                section->removeWidget(shown);
                delete shown;
            }
            section->addWidget(box);
            section->setCurrentWidget(box);
        },
        [section](const QString& error) {
            // Without a balance the rest of the screen stands as it is.
            qCWarning(lcUi) << "contact balance unavailable:" << error;
            // Hiding the section also removes an earlier balance from view, which could otherwise
            // be taken for the current one.
            if (section)
                section->hide();
        });
}

// The buttons follow the contact's kinds: a customer can get the receipt button, a supplier the
// payment button, and a contact that is both can get the two side by side. With neither, the row
// is hidden.
QWidget* ContactDetailScreen::buildPaymentButtons(const Contact& contact) {
    const ContactTexts& texts = ContactTexts::current();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("paymentButtons"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Handed to the voucher page with the push, so it knows the contact's id and display name.
    const QVariantMap extra{{QStringLiteral("contactId"), contact.id},
                            {QStringLiteral("contactName"), readingName(contact)}};
    struct Action {
        bool applies;
        QString route;
        // The path is only used to ask the router whether the screen exists; the push itself goes
        // by the route's name.
        QString path;
        QString label;
        QString icon;
        QString name;
    };
    const Action actions[] = {
        {contact.isCustomer, receiptRoute, QStringLiteral("/vouchers/quick-receipt"),
         texts.receivePayment, QStringLiteral("arrow-down"), QStringLiteral("receivePayment")},
        {contact.isSupplier, paymentRoute, QStringLiteral("/vouchers/quick-payment"),
         texts.makePayment, QStringLiteral("arrow-up"), QStringLiteral("makePayment")},
    };
    int shown = 0;
    for (const Action& action : actions) {
        // A button appears once the screen it leads to exists.
        if (!action.applies || !m_services.router.hasScreen(action.path))
            continue;
        auto* button = new LButton(action.label, LButtonVariant::primary, row);
        button->setObjectName(action.name);
        button->setIconName(action.icon);
        if (action.route == receiptRoute)
            button->setAccent(LButtonAccent::success);
        // Route and extra are captured by value because the array and the map are gone by the time
        // of a click.
        connect(button, &QPushButton::clicked, this, [this, route = action.route, extra] {
            reloadAfterPop();
            m_services.router.pushNamed(route, {}, {}, extra);
        });
        layout->addWidget(button, 1);
        ++shown;
    }
    // A hidden row takes no space in the column, so no gap is left below the balance.
    row->setVisible(shown > 0);
    return row;
}

QWidget* ContactDetailScreen::buildStatementTab() {
    const ContactTexts& texts = ContactTexts::current();
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 8, 0, 0);
    // The bar is given the shared range state and no callback. The list follows that state through
    // the connection made in showContact().
    column->addWidget(
        new StatementRangeBar(m_services.range, StatementRangeBar::Fit::natural, tab));

    m_statement = new StatementListModel(this);
    auto* view = cardList(m_statement, new StatementEntryCard(this), tab);
    view->setObjectName(QStringLiteral("statementList"));
    // The lines sit on the surface colour (the item views' base is the input fill).
    view->viewport()->setBackgroundRole(QPalette::AlternateBase);
    m_statementStates = new LoadStateStack(
        view, nullptr, QStringLiteral("receipt"), texts.noTransactions, [this] { loadStatement(); },
        tab);
    m_statementStates->setObjectName(QStringLiteral("statementStates"));
    column->addWidget(m_statementStates, 1);
    return tab;
}

void ContactDetailScreen::loadStatement() {
    // Only the answer of the latest load is shown when the range changes quickly.
    m_statementStates->showBusy();
    // The range is read when the load starts. If it changes while the read is out, the next load
    // raises the counter and this answer is dropped, so the lines shown belong to the latest range
    // asked for.
    bindLatest(
        this, m_statementLoad,
        loadContactStatement(m_services.statements, m_id, m_services.range.range()),
        [this](QList<StatementEntry> entries) {
            m_statement->setEntries(std::move(entries));
            m_statementStates->showContent(m_statement->rowCount() == 0);
        },
        [this](const QString& error) {
            qCWarning(lcUi) << "contact statement failed:" << error;
            m_statementStates->showError(ContactTexts::current().errorLine(error));
        });
}

QWidget* ContactDetailScreen::buildOrdersTab() {
    // Orders open once their detail screen exists.
    const bool tappable = m_services.router.hasScreen(QStringLiteral("/orders/") + m_id);
    m_orders = new DocumentCardModel(this);
    auto* view = cardList(m_orders, new DocumentCardDelegate(tappable, this), nullptr);
    view->setObjectName(QStringLiteral("orderList"));
    if (tappable) {
        view->viewport()->setCursor(Qt::PointingHandCursor);
        connect(view, &QListView::clicked, this, [this](const QModelIndex& index) {
            reloadAfterPop();
            // The view shows m_orders directly, without a sorting or filtering model between, so
            // the view's row is also the index into rows().
            m_services.router.pushNamed(
                orderRoute, {{QStringLiteral("id"), m_orders->rows().at(index.row()).id}});
        });
    }
    // Made without a parent: the tab widget takes it over when it is added as a page.
    m_orderStates = new LoadStateStack(view, nullptr, QStringLiteral("cart"),
                                       ContactTexts::current().noOrders, [this] { loadOrders(); });
    m_orderStates->setObjectName(QStringLiteral("orderStates"));
    return m_orderStates;
}

void ContactDetailScreen::loadOrders() {
    m_orderStates->showBusy();
    bindTask(
        this, m_services.statements.getOrdersForContact(m_id),
        [this](const QList<Order>& orders) {
            QList<DocumentCardRow> rows;
            for (const Order& order : orders)
                rows.append(DocumentCardRow::ofOrder(order));
            m_orders->setRows(std::move(rows));
            m_orderStates->showContent(m_orders->rowCount() == 0);
        },
        [this](const QString& error) {
            qCWarning(lcUi) << "contact orders failed:" << error;
            m_orderStates->showError(ContactTexts::current().errorLine(error));
        });
}

QWidget* ContactDetailScreen::buildPurchasesTab() {
    m_purchases = new DocumentCardModel(this);
    auto* view = cardList(m_purchases, new DocumentCardDelegate(false, this), nullptr);
    view->setObjectName(QStringLiteral("purchaseList"));
    // There is no reload callback, since a failure shows the empty state here and not an error.
    // Opening the tab again starts a new read.
    m_purchaseStates = new LoadStateStack(view, nullptr, QStringLiteral("inventory"),
                                          ContactTexts::current().noPurchaseOrders, {});
    m_purchaseStates->setObjectName(QStringLiteral("purchaseStates"));
    return m_purchaseStates;
}

// Runs whatever the contact's kind is; when no purchase orders come back, the tab shows its empty
// state.
void ContactDetailScreen::loadPurchases() {
    m_purchaseStates->showBusy();
    bindTask(
        this, m_services.statements.getPurchaseOrdersForSupplier(m_id),
        [this](const QList<PurchaseOrder>& orders) {
            QList<DocumentCardRow> rows;
            for (const PurchaseOrder& order : orders)
                rows.append(DocumentCardRow::ofPurchaseOrder(order));
            m_purchases->setRows(std::move(rows));
            m_purchaseStates->showContent(m_purchases->rowCount() == 0);
        },
        [this](const QString& error) {
            // A failed read shows the tab's empty state.
            qCWarning(lcUi) << "supplier purchase orders failed:" << error;
            // Clears the rows of an earlier read, so the model agrees with the empty state shown
            // over it.
            m_purchases->setRows({});
            m_purchaseStates->showContent(true);
        });
}

// Resizes can arrive before the contact has been read; arrange() then returns at once because
// there is no body layout yet.
void ContactDetailScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

bool ContactDetailScreen::eventFilter(QObject* watched, QEvent* event) {
    // Compared, never called: the host and its scroll area are still
    // filtered while they are being destroyed.
    if (event->type() == QEvent::LayoutRequest && watched == m_headerHost)
        arrange();
    return QWidget::eventFilter(watched, event);
}

// Sets direction and size limits for the current width, and can be called at any time and
// repeatedly. Each branch undoes the limits the other one set, since a fixed width of 360 or a
// capped height would otherwise survive a change of direction. At a width of 760 the details sit
// beside the tabs, at 759 above them.
void ContactDetailScreen::arrange() {
    if (!m_bodyLayout)
        return;
    constexpr int smallestTabs = 180;
    const bool sideBySide = width() >= sideBySideWidth;
    m_bodyLayout->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (sideBySide) {
        m_header->setFixedWidth(360);
        m_tabs->setMinimumHeight(0);
        m_header->setMinimumHeight(0);
        m_header->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        m_header->setMinimumWidth(0);
        m_header->setMaximumWidth(QWIDGETSIZE_MAX);
        // The details take what the tabs leave at their smallest (their bar,
        // the range row and a line), and scroll beyond that.
        m_tabs->setMinimumHeight(smallestTabs);
        // Falls back on the screen's own height while the body has none.
        const int body = m_body->height() > 0 ? m_body->height() : height();
        // With a body of 600 and a spacing of 16 the details may take 600 - 180 - 16 = 404: a
        // height hint of 300 is given in full, one of 500 is cut to 404 and scrolls. With a body
        // of 300 only 104 would be left, so the floor of 160 applies.
        const int most = std::max(160, body - smallestTabs - m_bodyLayout->spacing());
        m_header->setMaximumHeight(most);
        m_header->setMinimumHeight(std::min(m_header->widget()->sizeHint().height(), most));
    }
}
