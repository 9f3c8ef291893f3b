/*
 * Shows the users and roles on two tabbed pages and carries edits back to the repository. A
 * repository change or a new search text runs present, which rebuilds the rows of both lists; a
 * click maps a row number back to a user or role and opens a menu, a question or a sheet. A
 * sheet's inputs are read into plain fields and checked by user_form or role_form, and only the
 * resulting record reaches the repository. User changes are direct calls, while role changes are
 * tasks that can still be running after their sheet has closed.
 */
#include "features/users/ui/screens/users_screen.h"

#include "core/data/action_outcome.h"
#include "features/users/providers/role_form.h"
#include "features/users/providers/user_form.h"
#include "features/users/ui/users_texts.h"
#include "shared/app/search_text.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/list_runner.h"
#include "shared/widgets/master_list_model.h"
#include "shared/widgets/master_list_pane.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/row_menu.h"
#include "shared/widgets/screen_title.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Plain text is forced because QLabel otherwise guesses the format and would render markup found
// in the text.
QLabel* usersLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A sheet's frame: its title over a scrolling column of its fields.
QVBoxLayout* sheetColumn(LBottomSheet* sheet, const QString& title) {
    auto* heading = usersLabel(title, sheet->panel());
    heading->setObjectName(QStringLiteral("sheetTitle"));
    look::setTextRole(heading, TextRole::heading);
    sheet->contentLayout()->addWidget(heading);
    auto* scroll = new QScrollArea(sheet->panel());
    // Lets the body follow the width of the scroll area; without it the fields would keep their
    // own size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The body has its layout before it is handed over: QScrollArea does not show a widget whose
    // layout is added later.
    scroll->setWidget(body);
    // The stretch gives the scroll area the spare height, so whatever is added to the sheet
    // afterwards, such as the save button, sits below it and does not scroll away.
    sheet->contentLayout()->addWidget(scroll, 1);
    return column;
}

LTextField* sheetField(QVBoxLayout* column, const QString& name, const QString& label,
                       const QString& icon) {
    // The column is installed on the scrolled body, so parentWidget() is that body and the field
    // scrolls with it.
    auto* field = new LTextField(label, column->parentWidget());
    field->setObjectName(name);
    if (!icon.isEmpty())
        field->setPrefixIcon(icon);
    column->addWidget(field);
    return field;
}

// Goes into the sheet's own layout, not the scrolling column, so it has to be called after
// sheetColumn to end up under the fields. The caller connects the click.
LButton* sheetSave(LBottomSheet* sheet) {
    auto* save = new LButton(UsersTexts::current().save, LButtonVariant::primary, sheet->panel());
    save->setObjectName(QStringLiteral("saveButton"));
    save->setIconName(QStringLiteral("check"));
    save->setFullWidth(true);
    sheet->contentLayout()->addWidget(save);
    return save;
}

// A role written from its sheet: the sheet has closed, so a failure shows on
// the screen.
template <class T> void runRoleChange(QWidget* screen, QCoro::Task<T> task) {
    // withoutResult lets one template serve both addRole, whose task yields the new id, and
    // updateRole, whose task yields nothing; the id is not needed here.
    list_runner::follow(screen, {}, withoutResult(std::move(task)));
}

// The user sheet's inputs, read into and filled from its form's fields.
struct UserInputs {
    LTextField* name = nullptr;
    LTextField* email = nullptr;
    LTextField* phone = nullptr;
    QComboBox* role = nullptr;
    QLabel* roleError = nullptr;
    // Only a new user's sheet has one.
    LTextField* password = nullptr;

    // A combo box with nothing selected has index -1, which becomes an empty roleId that the check
    // refuses. Whether a password is present depends on the widget, not on its text: a new user's
    // blank password is still a value and gets checked, while a stored user's is absent and is
    // skipped.
    user_form::Fields typed() const {
        return {.name = name->text(),
                .email = email->text(),
                .phone = phone->text(),
                .roleId = role->currentIndex() >= 0 ? std::optional(role->currentData().toString())
                                                    : std::nullopt,
                .password = password ? std::optional(password->text()) : std::nullopt};
    }

    // Has to run after the role box is filled, because findData searches its items. A stored role
    // id that is no longer in the list gives -1, so the box shows no choice and saving is refused
    // until a role is picked. The password is not filled in.
    void show(const user_form::Fields& fields) const {
        name->setText(fields.name);
        email->setText(fields.email);
        phone->setText(fields.phone);
        role->setCurrentIndex(fields.roleId ? role->findData(*fields.roleId) : -1);
    }

    // Runs on each save attempt, passing or not, so that a field corrected since the last attempt
    // is handed an empty error in place of its old message.
    void showErrors(const user_form::Check& check) const {
        const UsersTexts& texts = UsersTexts::current();
        // Maps a field's error to its wording: no error gives nullopt, required gives the shared
        // text, and invalid gives the text passed for that field.
        const auto message = [&texts](std::optional<user_form::FieldError> error,
                                      const QString& invalid) -> std::optional<QString> {
            if (!error)
                return std::nullopt;
            return *error == user_form::FieldError::required ? texts.required : invalid;
        };
        // No wording for invalid is needed here, since user_form::check refuses a name only as
        // required.
        name->setError(message(check.name, {}));
        email->setError(message(check.email, texts.invalidEmail));
        // The text is set each time and only the visibility tells whether the role was refused.
        roleError->setText(texts.required);
        roleError->setVisible(check.role.has_value());
        if (password)
            password->setError(message(check.password, texts.shortPassword));
    }
};

// The user sheet's fields, in their order: a new user's sheet ends with a
// password, checked and then dropped (a user has no password here).
UserInputs addUserInputs(LBottomSheet* sheet, QVBoxLayout* column, const QList<UserRole>& roles,
                         bool withPassword) {
    const UsersTexts& texts = UsersTexts::current();
    // The struct holds plain pointers; the widgets belong to the sheet's widget tree, so copies of
    // it are usable only while the sheet exists.
    UserInputs in;
    in.name =
        sheetField(column, QStringLiteral("nameField"), texts.fullName, QStringLiteral("person"));
    in.email =
        sheetField(column, QStringLiteral("emailField"), texts.email, QStringLiteral("email"));
    // A hint for on-screen keyboards only; the typed address is judged by user_form::check.
    in.email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    in.phone =
        sheetField(column, QStringLiteral("phoneField"), texts.phone, QStringLiteral("phone"));
    in.phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Created under the panel, then moved under the scrolled body when the column takes it, since
    // a layout reparents the widgets it is given.
    auto* roleLabel = usersLabel(texts.role, sheet->panel());
    look::setTextRole(roleLabel, TextRole::label);
    column->addWidget(roleLabel);
    // Each item shows the role's name and carries its id as data, so two roles with the same name
    // remain distinct. Adding the first item selects it by itself, which is why UserInputs::show
    // sets the index afterwards, even to -1.
    in.role = new QComboBox(sheet->panel());
    in.role->setObjectName(QStringLiteral("roleField"));
    for (const UserRole& r : roles)
        in.role->addItem(r.name, r.id);
    column->addWidget(in.role);
    in.roleError = usersLabel(QString(), sheet->panel());
    in.roleError->setObjectName(QStringLiteral("roleError"));
    look::setText(in.roleError, TextRole::caption, look::Tone::error);
    in.roleError->hide();
    column->addWidget(in.roleError);
    if (withPassword) {
        in.password = sheetField(column, QStringLiteral("passwordField"), texts.password,
                                 QStringLiteral("lock"));
        in.password->setObscureText(true);
    }
    return in;
}

// The role sheet's "Select all" and "Clear all" (hidden when `locked`) over
// a box per module, each ticked while `chosen` holds its module.
void addPermissionBoxes(LBottomSheet* sheet, QVBoxLayout* column,
                        const std::shared_ptr<QList<ModulePermission>>& chosen, bool locked) {
    const UsersTexts& texts = UsersTexts::current();
    auto* bulk = new QHBoxLayout;
    auto* selectAll = new LButton(texts.selectAll, LButtonVariant::text, sheet->panel());
    selectAll->setObjectName(QStringLiteral("selectAllButton"));
    auto* clearAll = new LButton(texts.clearAll, LButtonVariant::text, sheet->panel());
    clearAll->setObjectName(QStringLiteral("clearAllButton"));
    bulk->addWidget(selectAll);
    bulk->addWidget(clearAll);
    bulk->addStretch();
    column->addLayout(bulk);
    selectAll->setVisible(!locked);
    clearAll->setVisible(!locked);
    // Kept in the modules' own order and copied into both bulk handlers; the boxes are owned by
    // the sheet's widgets, not by this list.
    QList<QCheckBox*> boxes;
    for (ModulePermission module : allModulePermissions()) {
        auto* box = new QCheckBox(texts.permissionLabel(module), sheet->panel());
        box->setObjectName(QStringLiteral("permission:") + modulePermissionName(module));
        look::setIcon(box, permissionIcon(module), look::Tone::primary);
        // Set before the signal is connected, so showing a stored role does not run tick and the
        // stored order stays as it is.
        box->setChecked(chosen->contains(module));
        box->setEnabled(!locked);
        // The lambda holds its own share of the list, which keeps it alive after this function
        // returns. With the sheet as context, the connection ends when the sheet is destroyed.
        QObject::connect(box, &QCheckBox::toggled, sheet,
                         [chosen, module](bool on) { role_form::tick(*chosen, module, on); });
        column->addWidget(box);
        boxes.append(box);
    }
    // Checking the boxes already runs tick for those that were clear, which appends in click
    // history order: with modules A, B, C and only C ticked, the list becomes C, A, B. The
    // assignment after the loop replaces that with A, B, C, so it has to come last.
    QObject::connect(selectAll, &QPushButton::clicked, sheet, [chosen, boxes] {
        for (QCheckBox* box : boxes)
            box->setChecked(true);
        *chosen = role_form::everyModule();
    });
    // A box that is already clear emits no toggled signal, so only the ticked ones run tick here.
    QObject::connect(clearAll, &QPushButton::clicked, sheet, [chosen, boxes] {
        for (QCheckBox* box : boxes)
            box->setChecked(false);
        // Leaves the list empty without relying on the toggles having removed each module.
        chosen->clear();
    });
}

} // namespace

// The order of the steps matters: buildTabs creates the stack that both panes take as parent, and
// both panes must exist before showTab picks one and present fills their models.
UsersScreen::UsersScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("usersScreen"));
    const UsersTexts& texts = UsersTexts::current();
    auto* layout = new QVBoxLayout(this);
    LButton* add =
        addScreenHeader(layout, this, texts.title, texts.add, QStringLiteral("addButton"));
    // One button serves both tabs: the tab is read at the time of the click, and nullopt opens the
    // sheet for a new entry.
    connect(add, &QPushButton::clicked, this, [this] {
        if (m_tab == Tab::users)
            openUserSheet(std::nullopt);
        else
            openRoleSheet(std::nullopt);
    });
    buildTabs(layout);

    m_usersPane =
        new MasterListPane({.emptyIcon = QStringLiteral("people"), .emptyTitle = texts.noUsers},
                           &services.search, m_pages);
    m_usersPane->setObjectName(QStringLiteral("userList"));
    m_pages->addWidget(m_usersPane);
    // The row counts within the filtered list, so it is looked up in m_listedUsers and not in the
    // repository: if a search leaves two of five users, row 1 is the second match. The clicked
    // part is ignored, as user rows offer neither edit nor delete and any click opens the menu.
    connect(m_usersPane, &MasterListPane::partClicked, this, [this](int row) {
        if (row >= 0 && row < m_listedUsers.size())
            actionsFor(m_listedUsers.at(row))->popup(QCursor::pos());
    });

    // Takes no search, as roles are not filtered. Row numbers therefore index the repository's
    // role list directly, which holds as long as present adds one row per role in the same order.
    m_rolesPane = new MasterListPane(
        {.emptyIcon = QStringLiteral("shield"), .emptyTitle = texts.noRoles}, nullptr, m_pages);
    m_rolesPane->setObjectName(QStringLiteral("roleList"));
    m_pages->addWidget(m_rolesPane);
    connect(m_rolesPane, &MasterListPane::partClicked, this,
            [this](int row, MasterRowDelegate::Part part) {
                const QList<UserRole>& roles = m_services.repository.state().roles;
                // Guards the lookup against a row number outside the current list, since at()
                // requires a valid index.
                if (row < 0 || row >= roles.size())
                    return;
                if (part == MasterRowDelegate::Part::remove)
                    confirmDeleteRole(roles.at(row));
                else
                    openRoleSheet(roles.at(row));
            });

    connect(&services.repository, &UserRepository::changed, this, &UsersScreen::present);
    connect(&services.search, &SearchText::changed, this, &UsersScreen::present);
    showTab(Tab::users);
    present();
}

// Also creates the page stack, so it has to run before the panes are built and before showTab.
void UsersScreen::buildTabs(QVBoxLayout* layout) {
    const UsersTexts& texts = UsersTexts::current();
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    m_usersTab = new QPushButton(texts.usersTab, this);
    m_usersTab->setObjectName(QStringLiteral("usersTab"));
    m_rolesTab = new QPushButton(texts.rolesTab, this);
    m_rolesTab->setObjectName(QStringLiteral("rolesTab"));
    // Equal stretch gives both tabs the same width.
    for (QPushButton* tab : {m_usersTab, m_rolesTab}) {
        tab->setCheckable(true);
        look::setComponent(tab, look::Component::tab);
        row->addWidget(tab, 1);
    }
    connect(m_usersTab, &QPushButton::clicked, this, [this] { showTab(Tab::users); });
    connect(m_rolesTab, &QPushButton::clicked, this, [this] { showTab(Tab::roles); });
    layout->addLayout(row);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);
}

// Sets both buttons explicitly, because they are checkable and not grouped: clicking the tab that
// is already open would uncheck it, and this call checks it again. The stack can only switch to a
// pane that was added to it.
void UsersScreen::showTab(Tab tab) {
    m_tab = tab;
    m_usersTab->setChecked(tab == Tab::users);
    m_rolesTab->setChecked(tab == Tab::roles);
    m_pages->setCurrentWidget(tab == Tab::users ? m_usersPane : m_rolesPane);
}

// Rebuilds both lists from the repository on each call. The rows and m_listedUsers have to be
// replaced together, since a click is resolved by position.
void UsersScreen::present() {
    const UsersTexts& texts = UsersTexts::current();
    const UserRepository& repository = m_services.repository;
    m_listedUsers = filterUsers(repository.state().users, m_services.search.text());
    QList<MasterRow> users;
    for (const AppUser& user : m_listedUsers)
        users.append(
            {.id = user.id,
             .title = user.name,
             .subtitle = user.email + QStringLiteral(" · ") + repository.roleName(user.roleId),
             .chip = user.isActive ? QString() : texts.disabled,
             .icon = QStringLiteral("person"),
             .editable = false,
             .deletable = false});
    m_usersPane->model()->setRows(users);

    // Counts all users, not just the listed ones, so a search neither changes the number shown for
    // a role nor makes a role in use look free to delete.
    const QHash<QString, int> counts = userCountByRole(repository.state().users);
    QList<MasterRow> roles;
    for (const UserRole& role : repository.state().roles) {
        // A role without users has no entry, and value() then gives 0. With 0 holders a role that
        // is not a system role can be deleted; with 1 or more, or as a system role, its row offers
        // no delete.
        const int holders = counts.value(role.id);
        roles.append({.id = role.id,
                      .title = role.name,
                      .subtitle = texts.roleCounts.arg(
                          texts.userCount(holders), texts.permissionCount(role.permissions.size())),
                      .chip = role.isSystem ? texts.system : QString(),
                      .icon = QStringLiteral("shield"),
                      .editable = false,
                      .deletable = !role.isSystem && holders == 0});
    }
    m_rolesPane->model()->setRows(roles);
}

// The user comes in as a reference into m_listedUsers, which present replaces, so the actions
// capture copies: the menu stays open after this returns. Editing and deleting get the user as it
// was when the menu opened, while the toggle needs only the id and leaves the current state to the
// repository.
QMenu* UsersScreen::actionsFor(const AppUser& user) {
    const UsersTexts& texts = UsersTexts::current();
    const QString id = user.id;
    return rowMenu(
        this, QStringLiteral("userActions"),
        {{texts.edit, QStringLiteral("edit"), [this, user] { openUserSheet(user); }},
         {user.isActive ? texts.disable : texts.enable, QStringLiteral("toggle"),
          [this, id] {
              list_runner::change(this, {},
                                  [this, id] { m_services.repository.toggleUserActive(id); });
          }},
         {texts.deleteTitle, QStringLiteral("delete"), [this, user] { confirmDeleteUser(user); }}});
}

// The id is copied because the removal runs from a callback, when the reference may no longer be
// valid.
void UsersScreen::confirmDeleteUser(const AppUser& user) {
    const UsersTexts& texts = UsersTexts::current();
    const QString id = user.id;
    list_runner::change(this, {.title = texts.deleteTitle, .question = texts.deleteUserQuestion},
                        [this, id] { m_services.repository.removeUser(id); });
}

// Uses run where the user version uses change: removeRole returns a task, and the lambda hands it
// over so that the removal starts only when the callback is invoked. The id is copied because a
// reload replaces the role list the reference points into.
void UsersScreen::confirmDeleteRole(const UserRole& role) {
    const UsersTexts& texts = UsersTexts::current();
    const QString id = role.id;
    list_runner::run(this, {.title = texts.deleteTitle, .question = texts.deleteRoleQuestion},
                     [this, id] { return m_services.repository.removeRole(id); });
}

// Without a user the sheet adds one and has a password field; with a user it edits that one.
// Saving repeats check and showErrors until a record comes out, and only then writes and closes
// the sheet.
LBottomSheet* UsersScreen::openUserSheet(const std::optional<AppUser>& user) {
    const UsersTexts& texts = UsersTexts::current();
    auto* sheet = new LBottomSheet(this, {.initial = 0.85, .smallest = 0.5, .largest = 0.95});
    sheet->setObjectName(QStringLiteral("userSheet"));
    QVBoxLayout* column = sheetColumn(sheet, user ? texts.editUser : texts.addUser);
    const QList<UserRole>& roles = m_services.repository.state().roles;
    const UserInputs inputs = addUserInputs(sheet, column, roles, !user);
    inputs.show(user_form::shown(user, roles));
    column->addStretch();
    LButton* save = sheetSave(sheet);
    UserRepository& repository = m_services.repository;
    // The user and the input pointers are copied, as the click comes after this function has
    // returned. The captured reference leads to the repository itself, not to a local, so the
    // repository has to outlive the sheet.
    connect(save, &QPushButton::clicked, sheet, [sheet, user, inputs, &repository] {
        const user_form::Check check = user_form::check(inputs.typed());
        inputs.showErrors(check);
        if (!check.record)
            return;
        // updateUser takes the phone before the role and addUser the role before the phone. In
        // updateUser both are optional strings, so swapping them would still compile.
        const user_form::Record& r = *check.record;
        if (user)
            repository.updateUser(user->id, r.name, r.email, r.phone, r.roleId);
        else
            repository.addUser(r.name, r.email, r.roleId, r.phone);
        sheet->dismiss();
    });
    sheet->open();
    inputs.name->lineEdit()->setFocus();
    return sheet;
}

// A system role opens read-only: name, boxes and bulk buttons are disabled or hidden, a note is
// shown and no save button is made, so this sheet has no path to the repository. Other roles, and
// a new one, get the save button.
LBottomSheet* UsersScreen::openRoleSheet(const std::optional<UserRole>& role) {
    const UsersTexts& texts = UsersTexts::current();
    const bool locked = role && role->isSystem;
    auto* sheet = new LBottomSheet(this, {.initial = 0.8, .smallest = 0.5, .largest = 0.95});
    sheet->setObjectName(QStringLiteral("roleSheet"));
    QVBoxLayout* column = sheetColumn(sheet, role ? texts.editRole : texts.addRole);
    const role_form::Fields opened = role_form::shown(role);
    LTextField* name = sheetField(column, QStringLiteral("roleNameField"), texts.roleName,
                                  QStringLiteral("shield"));
    name->setEnabled(!locked);
    name->setText(opened.name);
    auto* heading = usersLabel(texts.permissions, sheet->panel());
    look::setTextRole(heading, TextRole::subheading);
    column->addWidget(heading);
    if (locked) {
        auto* note = usersLabel(texts.systemRoleNote, sheet->panel());
        note->setObjectName(QStringLiteral("systemRoleNote"));
        look::setTone(note, look::Tone::error);
        column->addWidget(note);
    }
    // The working set of modules, in the order they were ticked.
    auto chosen = std::make_shared<QList<ModulePermission>>(opened.permissions);
    addPermissionBoxes(sheet, column, chosen, locked);
    column->addStretch();
    if (!locked) {
        LButton* save = sheetSave(sheet);
        // The check reports one refusal at a time: with a blank name and no module, the first save
        // marks the name, and only after that is filled does the next save show the message about
        // modules. An empty refusal equals neither value, so the name's error is cleared once the
        // name passes.
        connect(save, &QPushButton::clicked, sheet, [this, sheet, role, name, chosen] {
            const role_form::Check check =
                role_form::check({.name = name->text(), .permissions = *chosen});
            const UsersTexts& texts = UsersTexts::current();
            name->setError(check.refusal == role_form::Refusal::nameRequired
                               ? std::optional(texts.required)
                               : std::nullopt);
            if (check.refusal == role_form::Refusal::noPermission)
                MessageBar::show(sheet, texts.selectOnePermission);
            if (!check.record)
                return;
            const role_form::Record& r = *check.record;
            // The change is tied to the screen and not to the sheet, which is dismissed right
            // after the task is handed over and without waiting for it to finish.
            if (role)
                runRoleChange(this,
                              m_services.repository.updateRole(role->id, r.name, r.permissions));
            else
                runRoleChange(this, m_services.repository.addRole(r.name, r.permissions));
            sheet->dismiss();
        });
    }
    sheet->open();
    if (!locked)
        name->lineEdit()->setFocus();
    return sheet;
}
