/*
 * Shows the form that creates or edits one category and writes it through the repository. Two
 * asynchronous sources feed it: a watch on the categories fills the parent choice, and, when an id
 * was given, a single read fills the fields. They may finish in either order, so m_parentId holds
 * the chosen parent independently of the combo box, which is rebuilt from it each time. Saving is
 * blocked while the read or an earlier save is running, and a successful save leaves the screen
 * through the router.
 */
#include "features/catalogue/ui/screens/add_edit_category_screen.h"

#include "core/data/action_outcome.h"
#include "core/db/database.h"
#include "core/l10n/common_texts.h"
#include "core/l10n/reading_name.h"
#include "core/utils/bound_task.h"
#include "core/utils/form_text.h"
#include "core/utils/log_categories.h"
#include "core/utils/number_parser.h"
#include "features/catalogue/data/category_repository.h"
#include "features/catalogue/providers/category_tree.h"
#include "features/catalogue/ui/catalogue_texts.h"
#include "shared/router/router.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Used for both the button in the header and the one below the fields; the object name tells them
// apart.
LButton* saveButton(const QString& name, QWidget* parent) {
    auto* button = new LButton(CatalogueTexts::current().save, LButtonVariant::primary, parent);
    button->setObjectName(name);
    button->setIconName(QStringLiteral("check"));
    return button;
}

} // namespace

AddEditCategoryScreen::AddEditCategoryScreen(Services services, std::optional<QString> id,
                                             QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_id(std::move(id)) {
    setObjectName(QStringLiteral("addEditCategoryScreen"));
    const CatalogueTexts& texts = CatalogueTexts::current();
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(m_id ? texts.editCategory : texts.addCategory, this);
    title->setObjectName(QStringLiteral("formTitle"));
    styleScreenTitle(title);
    header->addWidget(title, 1);
    m_topSave = saveButton(QStringLiteral("topSaveButton"), this);
    header->addWidget(m_topSave);
    layout->addLayout(header);
    // Has to run before the connections below, because it creates m_bottomSave, and before the
    // watch and load(), whose results go into its widgets.
    buildFields();
    for (LButton* button : {m_topSave, m_bottomSave})
        connect(button, &QPushButton::clicked, this, &AddEditCategoryScreen::save);
    m_categories = services.repository.watchAll();
    connect(m_categories.get(), &WatchBase::changed, this, &AddEditCategoryScreen::fillParents);
    // The title above follows m_id, but whether a save updates or creates follows m_existing,
    // which is set only once the read finds the category.
    if (m_id)
        load();
}

AddEditCategoryScreen::~AddEditCategoryScreen() = default;

void AddEditCategoryScreen::buildFields() {
    const CatalogueTexts& texts = CatalogueTexts::current();
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* host = new QWidget(scroll);
    auto* column = new QVBoxLayout(host);
    m_name = new LTextField(texts.categoryName, host);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setValidator(LTextField::required);
    m_nameAr = new LTextField(texts.arabicLabel(texts.categoryName), host);
    m_nameAr->setObjectName(QStringLiteral("nameArField"));
    auto* parentLabel = new QLabel(texts.parentCategory, host);
    m_parent = new QComboBox(host);
    m_parent->setObjectName(QStringLiteral("parentChoice"));
    // An entry with a null QVariant stands for no parent. It is offered from the start, so the
    // choice is usable before the watch delivers its first list.
    m_parent->addItem(texts.rootCategory, QVariant());
    // activated fires only when the user picks an entry, unlike currentIndexChanged. That lets
    // fillParents clear and refill the box without overwriting m_parentId.
    connect(m_parent, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_parent->itemData(index);
        m_parentId = value.isNull() ? std::nullopt : std::optional(value.toString());
    });
    m_sortOrder = new LTextField(texts.sortOrder, host);
    m_sortOrder->setObjectName(QStringLiteral("sortOrderField"));
    // A new category starts with a sort order that already passes the validator, so only the name
    // has to be typed.
    m_sortOrder->setText(QStringLiteral("0"));
    m_sortOrder->setValidator([](const QString& text) -> std::optional<QString> {
        if (!parseUserWholeNumber(text))
            return CommonTexts::current().enterValidNumber;
        return std::nullopt;
    });
    m_bottomSave = saveButton(QStringLiteral("bottomSaveButton"), host);
    m_bottomSave->setFullWidth(true);
    column->addWidget(m_name);
    column->addWidget(m_nameAr);
    column->addWidget(parentLabel);
    column->addWidget(m_parent);
    column->addWidget(m_sortOrder);
    column->addWidget(m_bottomSave);
    column->addStretch(1);
    scroll->setWidget(host);
    layout()->addWidget(scroll);
}

void AddEditCategoryScreen::load() {
    // Saving before the category is read would create a second one.
    m_loading = true;
    m_topSave->setEnabled(false);
    m_bottomSave->setEnabled(false);
    // Shared by the success and the error callback, so the buttons come back whichever way the
    // read ends.
    const auto settle = [this] {
        m_loading = false;
        m_topSave->setEnabled(true);
        m_bottomSave->setEnabled(true);
    };
    bindTask(
        this, m_services.repository.getById(*m_id),
        [this, settle](const std::optional<Category>& category) {
            if (category) {
                m_existing = category;
                m_name->setText(category->name);
                m_nameAr->setText(category->nameAr.value_or(QString()));
                m_sortOrder->setText(QString::number(category->sortOrder));
                // Set together with m_existing before fillParents runs, which reads both: one to
                // select the stored parent, the other to keep the category from being offered as
                // its own parent.
                m_parentId = category->parentId;
                fillParents();
            }
            settle();
        },
        [this, settle](const QString& error) {
            MessageBar::show(this, CatalogueTexts::current().errorLine(error));
            settle();
        });
}

// Rebuilds the parent choice from the latest list. It runs on each change of the watch and once
// more after the edited category is read, and the selection survives because it is taken from
// m_parentId.
void AddEditCategoryScreen::fillParents() {
    // The read may finish before the watch has a value. Returning is enough, since the watch's
    // changed signal calls this method again.
    if (!m_categories->value())
        return;
    const QList<Category>& all = *m_categories->value();
    QList<Category> choices =
        parentChoices(all, m_existing ? std::optional(m_existing->id) : std::nullopt);
    // The stored parent stays offered even when it is no longer active.
    if (m_parentId && std::none_of(choices.begin(), choices.end(),
                                   [this](const Category& c) { return c.id == *m_parentId; }))
        for (const Category& c : all)
            if (c.id == *m_parentId)
                choices.append(c);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // Clearing also drops the root entry, so it is put back first, at index 0. It stays selected
    // unless an entry below matches m_parentId.
    m_parent->clear();
    m_parent->addItem(CatalogueTexts::current().rootCategory, QVariant());
    for (const Category& c : choices) {
        m_parent->addItem(readingName(c, rightToLeft), c.id);
        // The entry just appended is the last one, so its index is count() - 1: with the root and
        // two categories in the box, the second category is at index 2.
        if (m_parentId == c.id)
            m_parent->setCurrentIndex(m_parent->count() - 1);
    }
}

void AddEditCategoryScreen::setSaving(bool saving) {
    m_saving = saving;
    m_topSave->setLoading(saving);
    m_bottomSave->setLoading(saving);
}

void AddEditCategoryScreen::save() {
    // Disabled buttons do not cover this, because save() is public and can be called directly.
    if (m_saving || m_loading)
        return;
    // Both fields are validated before either result is tested. Joining the calls with && would
    // skip the sort order whenever the name fails, and the user would learn of the second mistake
    // only on the next try.
    const bool nameValid = m_name->validate();
    const bool sortValid = m_sortOrder->validate();
    if (!nameValid || !sortValid)
        return;
    // The sort order is dereferenced without a test because the field's validator has just
    // accepted the same text with the same parser. Should the two ever use different parsers, this
    // would need its own check.
    const CategoryInput input{.name = m_name->text().trimmed(),
                              .nameAr = blankAsNone(m_nameAr->text()),
                              .parentId = m_parentId,
                              .sortOrder = *parseUserWholeNumber(m_sortOrder->text())};
    setSaving(true);
    // Receives the outcome of either kind of save. The buttons are released first, so after a
    // refusal or an error the form stays open with its contents and can be saved again.
    const auto finish = [this](const ActionOutcome& outcome) {
        setSaving(false);
        const CatalogueTexts& texts = CatalogueTexts::current();
        switch (outcome.kind) {
        case ActionOutcome::Kind::done:
            MessageBar::show(this, texts.success);
            m_services.router.pop();
            break;
        case ActionOutcome::Kind::refused:
            // A save's one refusal: the parent lies in the category's own branch.
            MessageBar::show(this, texts.cycleRefused);
            break;
        case ActionOutcome::Kind::beingSynced:
        case ActionOutcome::Kind::failed:
            MessageBar::show(this, texts.errorLine(outcome.message));
            break;
        }
    };
    if (m_existing)
        bindTask(this, runAction(m_services.repository.update(m_existing->id, input)), finish);
    else
        bindTask(this, runAction(withoutResult(m_services.repository.create(input))), finish);
}
