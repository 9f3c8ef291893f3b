/*
 * Shows the contact list with its search, kind chips and row actions, and sends the user on to the
 * other contact screens. The search field and the chips write into the shared ContactListFilter,
 * from which, together with the repository, the list model is made; the model's status changes
 * come back through render() and the filter's through renderChips(). Entries leading to another
 * screen are offered or followed after asking the router whether that screen exists. Row actions
 * turn the row into a contact id first and work with the id from there.
 */
#include "features/contacts/ui/screens/contact_list_screen.h"

#include "core/data/action_outcome.h"
#include "core/router/route_table.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/providers/contact_list_filter.h"
#include "features/contacts/ui/contact_texts.h"
#include "features/contacts/ui/widgets/contact_card_delegate.h"
#include "features/contacts/ui/widgets/contact_list_model.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_confirm_dialog.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/row_menu.h"
#include "shared/widgets/screen_title.h"

#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The route's name, as pushNamed() takes it. The hasScreen() checks for the same screen use its
// path, "/contacts/add", so the two have to be changed together.
const QString addRoute = QStringLiteral("contact-add");

} // namespace

// The build steps add to the layout in the order they run, and buildHeader() counts on the header
// being item 0. The model has to exist before buildBody() gives it to the view, and the body
// before the first render().
ContactListScreen::ContactListScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("contactListScreen"));
    m_model = new ContactListModel(services.repository, services.filter, this);
    // Constructing the layout with this screen as parent installs it, so the build steps reach it
    // through layout(). Their casts rely on it being a QVBoxLayout.
    auto* layout = new QVBoxLayout(this);
    Q_UNUSED(layout);
    buildHeader();
    buildChips();
    buildBody();
    connect(m_model, &ContactListModel::statusChanged, this, &ContactListScreen::render);
    connect(&services.filter, &ContactListFilter::changed, this, &ContactListScreen::renderChips);
    render();
}

void ContactListScreen::buildHeader() {
    const ContactTexts& texts = ContactTexts::current();
    LButton* add = addScreenHeader(static_cast<QVBoxLayout*>(layout()), this, texts.contacts,
                                   texts.addContact, QStringLiteral("addContactButton"));
    // Without an add screen the button is hidden but keeps its place in the header, so
    // addListMenu() can still insert before the last item.
    add->setVisible(m_services.router.hasScreen(QStringLiteral("/contacts/add")));
    connect(add, &QPushButton::clicked, this, &ContactListScreen::openAdd);
    // The header is the row the title and the add button were placed in.
    if (auto* header = qobject_cast<QHBoxLayout*>(layout()->itemAt(0)->layout()))
        addListMenu(header);

    // The search that filters the list is the one the field shows.
    m_search = new LSearchBar({}, LSearchBar::defaultDebounceMs, this);
    m_search->setObjectName(QStringLiteral("contactSearch"));
    m_search->setText(m_services.filter.search());
    connect(m_search, &LSearchBar::searchChanged, &m_services.filter,
            &ContactListFilter::setSearch);
    this->layout()->addWidget(m_search);
}

// The import and export of contacts, each offered once its route has a screen.
void ContactListScreen::addListMenu(QHBoxLayout* header) {
    // The menu actions run long after this method returns. Capturing this reference by reference
    // binds them to the Router itself, which must therefore outlive the menu.
    Router& router = m_services.router;
    const ContactTexts& texts = ContactTexts::current();
    const std::pair<QString, QString> entries[] = {
        {QStringLiteral("contact-import"), texts.importContacts},
        {QStringLiteral("contact-export"), texts.exportContacts}};
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("contactListMenu"));
    for (const auto& [route, label] : entries) {
        // hasScreen() wants a location and pushNamed() a name, hence the conversion for the check
        // alone.
        if (!router.hasScreen(locationFor(route)))
            continue;
        // `route = route` gives the action its own copy of the name, as the entries array is gone
        // by the time the action is chosen.
        QAction* action =
            menu->addAction(label, this, [&router, route = route] { router.pushNamed(route); });
        action->setObjectName(route);
    }
    // With neither route available there is nothing to offer, so the header gets no menu button at
    // all.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    auto* more = new QToolButton(this);
    more->setObjectName(QStringLiteral("contactListMenuButton"));
    more->setAutoRaise(true);
    more->setPopupMode(QToolButton::InstantPopup);
    look::setIcon(more, QStringLiteral("more-vert"), look::Tone::normal);
    look::setComponent(more, look::Component::menuButton);
    more->setToolTip(texts.importContacts + QStringLiteral(" / ") + texts.exportContacts);
    more->setMenu(menu);
    // Before the add button, which stays at the header's end.
    header->insertWidget(header->count() - 1, more);
}

// The chip for all contacts carries an empty kind, which clears the filter; the others go through
// toggleKind(). renderChips() is called directly as well, so the row is redrawn from the filter
// whether or not the tap made it signal a change.
void ContactListScreen::buildChips() {
    m_chips = new LChipRow(this);
    m_chips->setObjectName(QStringLiteral("contactKindChips"));
    connect(m_chips, &LChipRow::chipTapped, this, [this](const QString& kind) {
        if (kind.isEmpty())
            m_services.filter.setKind(std::nullopt);
        else
            m_services.filter.toggleKind(kind);
        renderChips();
    });
    layout()->addWidget(m_chips);
    renderChips();
}

void ContactListScreen::buildBody() {
    const ContactTexts& texts = ContactTexts::current();
    // Decides on the empty state's button: without an add screen it gets an empty label and an
    // empty function.
    const bool canAdd = m_services.router.hasScreen(QStringLiteral("/contacts/add"));
    m_body = new LListBody({.icon = QStringLiteral("people"),
                            .title = texts.noContactsFound,
                            .action = canAdd ? texts.addContact : QString(),
                            .onAction = canAdd ? std::function<void()>([this] { openAdd(); })
                                               : std::function<void()>()},
                           this);
    m_body->emptyState()->setObjectName(QStringLiteral("contactsEmpty"));
    m_view = m_body->view();
    m_view->setObjectName(QStringLiteral("contactList"));
    m_view->setModel(m_model);
    // A view does not take ownership of its delegate, so the view is also made its parent and
    // deletes it.
    m_view->setItemDelegate(new ContactCardDelegate(m_view));
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QListView::clicked, this,
            [this](const QModelIndex& index) { openContact(index.row()); });
    connect(m_view, &QListView::activated, this,
            [this](const QModelIndex& index) { openContact(index.row()); });
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // For a scroll area such as QListView the position is in viewport coordinates. That is
        // what indexAt() expects, and why the viewport does the mapping to the screen below. A
        // click on blank space finds no index and opens no menu.
        const QModelIndex index = m_view->indexAt(at);
        if (!index.isValid())
            return;
        actionsFor(index.row())->popup(m_view->viewport()->mapToGlobal(at));
    });
    auto* remove = new QShortcut(QKeySequence::Delete, m_view);
    connect(remove, &QShortcut::activated, this, [this] {
        // Without a current row the key does nothing.
        if (m_view->currentIndex().isValid())
            confirmDelete(m_view->currentIndex().row());
    });
    layout()->addWidget(m_body);
    // The body is the one item given a stretch factor, so it takes the spare height. The cast is
    // needed because QLayout itself has no setStretchFactor().
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(m_body, 1);
}

QMenu* ContactListScreen::actionsFor(int row) {
    return rowMenu(this, QStringLiteral("contactActions"),
                   {{ContactTexts::current().deleteTitle, QStringLiteral("delete"),
                     [this, row] { confirmDelete(row); }}});
}

// Each chip's key is the kind the filter stores, and chipTapped hands that key back. With no kind
// set, value_or() yields the empty key, which selects the first chip.
void ContactListScreen::renderChips() {
    const ContactTexts& texts = ContactTexts::current();
    QList<LChipItem> items;
    for (const auto& [label, kind] : {std::pair{texts.all, QString()},
                                      {texts.customers, ContactRepository::customerKind},
                                      {texts.suppliers, ContactRepository::supplierKind},
                                      {texts.employees, ContactRepository::employeeKind}})
        items.append({kind, label,
                      QStringLiteral("chip-") + (kind.isEmpty() ? QStringLiteral("all") : kind)});
    m_chips->setItems(items, m_services.filter.kind().value_or(QString()));
}

// Runs once at construction and then on each statusChanged. The rows themselves reach the view
// through the model, not through here.
void ContactListScreen::render() {
    m_body->render(m_model->status(), ContactTexts::current().errorLine(m_model->error()));
}

void ContactListScreen::openAdd() {
    m_services.router.pushNamed(addRoute);
}

// The check uses the full path with this contact's id, the push uses the route's name with the id
// as parameter. If no screen answers to the path, the tap does nothing.
void ContactListScreen::openContact(int row) {
    const QString id = m_model->contactAt(row).id;
    if (m_services.router.hasScreen(QStringLiteral("/contacts/detail/") + id))
        m_services.router.pushNamed(QStringLiteral("contact-detail"), {{QStringLiteral("id"), id}});
}

void ContactListScreen::confirmDelete(int row) {
    const ContactTexts& texts = ContactTexts::current();
    // The id is read before the question is asked. The list follows the table and may change while
    // the dialog is open, so the row number could by then belong to another contact.
    const QString id = m_model->contactAt(row).id;
    if (!LConfirmDialog::show(this, texts.deleteQuestion, texts.deleteTitle, texts.deleteTitle,
                              true))
        return;
    // The row is not taken out of the model here; it goes when the table changes. Each outcome
    // ends in one message: a refusal is shown in its own words, a failure is wrapped by
    // errorLine().
    bindTask(this, runAction(m_services.repository.remove(id)),
             [this](const ActionOutcome& outcome) {
                 // Fetched again because this runs later, so the message uses the texts current at
                 // that moment.
                 const ContactTexts& texts = ContactTexts::current();
                 switch (outcome.kind) {
                 case ActionOutcome::Kind::done:
                     MessageBar::show(this, texts.contactDeleted);
                     break;
                 case ActionOutcome::Kind::beingSynced:
                     MessageBar::show(this, texts.beingSynced);
                     break;
                 case ActionOutcome::Kind::refused:
                     MessageBar::show(this, outcome.message);
                     break;
                 case ActionOutcome::Kind::failed:
                     MessageBar::show(this, texts.errorLine(outcome.message));
                     break;
                 }
             });
}
