/*
 * Shows the categories as a tree that opens and closes in place, or as a flat list during a
 * search. A change of the search text starts a new watch, and each result passes through
 * present(), which picks the form and fills the pane's model. Open lines are remembered by id in
 * m_expanded, so they stay open when rows move or a new watch starts. Adding and editing go
 * through the router to other routes, while deletes are confirmed here.
 */
#include "features/catalogue/ui/screens/category_list_screen.h"

#include "core/db/database.h"
#include "core/l10n/reading_name.h"
#include "core/utils/log_categories.h"
#include "features/catalogue/data/category_repository.h"
#include "features/catalogue/providers/category_tree.h"
#include "features/catalogue/ui/catalogue_texts.h"
#include "shared/app/search_text.h"
#include "shared/router/router.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/list_runner.h"
#include "shared/widgets/master_list_model.h"
#include "shared/widgets/master_list_pane.h"
#include "shared/widgets/screen_title.h"

#include <QVBoxLayout>

namespace {

// Fills only what both forms of the list share; present() adds the tree fields, which keep their
// defaults in search results.
MasterRow rowOf(const Category& c, bool rightToLeft) {
    return MasterRow{
        .id = c.id, .title = readingName(c, rightToLeft), .icon = QStringLiteral("folder")};
}

} // namespace

CategoryListScreen::CategoryListScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("categoryListScreen"));
    // Installs itself as this widget's layout, which buildHeader() and the addWidget call below
    // fetch through layout(). The header is built before the pane so that it sits above it.
    new QVBoxLayout(this);
    buildHeader();
    const CatalogueTexts& texts = CatalogueTexts::current();
    m_pane = new MasterListPane({.emptyIcon = QStringLiteral("category"),
                                 .emptyTitle = texts.noCategoriesFound,
                                 .emptyAction = texts.addCategory,
                                 .onEmptyAction = [this] { openAdd(); }},
                                &services.search, this);
    layout()->addWidget(m_pane);
    connect(m_pane, &MasterListPane::partClicked, this, &CategoryListScreen::onPart);
    connect(&services.search, &SearchText::changed, this, &CategoryListScreen::restart);
    restart();
}

CategoryListScreen::~CategoryListScreen() = default;

void CategoryListScreen::buildHeader() {
    const CatalogueTexts& texts = CatalogueTexts::current();
    // The cast relies on the constructor having installed a QVBoxLayout; another kind of layout
    // there would make it invalid.
    LButton* add = addScreenHeader(static_cast<QVBoxLayout*>(layout()), this, texts.categories,
                                   texts.addCategory, QStringLiteral("addCategoryButton"));
    connect(add, &QPushButton::clicked, this, &CategoryListScreen::openAdd);
}

void CategoryListScreen::restart() {
    const QString search = m_services.search.text();
    // The new watch replaces the old one, whose connections end with it. m_expanded is left alone,
    // so clearing a search brings the tree back with the same lines open.
    m_watch =
        m_services.repository.watchAll(search.isEmpty() ? std::nullopt : std::optional(search));
    connect(m_watch.get(), &WatchBase::changed, this,
            [this] { present(m_watch->value().value_or(QList<Category>())); });
    connect(m_watch.get(), &WatchBase::failed, m_pane->model(), &MasterListModel::setFailed);
}

void CategoryListScreen::present(const QList<Category>& categories) {
    m_categories = categories;
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    QList<MasterRow> rows;
    // Matches are listed flat, without depth or badge, and without consulting m_expanded.
    if (!m_services.search.text().isEmpty()) {
        for (const Category& c : categories)
            rows.append(rowOf(c, rightToLeft));
    } else {
        for (const CategoryLine& line : treeLines(categories, m_expanded)) {
            MasterRow row = rowOf(line.category, rightToLeft);
            row.tree = true;
            row.depth = line.depth;
            // A category with 3 children gets the badge 3 and can be opened; one with 0 children
            // cannot, which makes a click on its line open the edit form instead.
            row.badge = line.childCount;
            row.expandable = line.childCount > 0;
            row.expanded = line.expanded;
            rows.append(row);
        }
    }
    m_pane->model()->setRows(rows);
}

void CategoryListScreen::onPart(int row, MasterRowDelegate::Part part) {
    const MasterRow line = m_pane->model()->rowAt(row);
    using Part = MasterRowDelegate::Part;
    if (part == Part::remove)
        return confirmDelete(row);
    // The expander toggles, and so does the line itself when it has children. A click on the line
    // of a category with 2 children opens or closes it, on one with none it leads to editing, and
    // any remaining part leads to editing in both cases.
    const bool toggles = part == Part::expander || (part == Part::row && line.expandable);
    if (!toggles)
        return openEdit(line.id);
    // Only this id is removed, so descendants that were open keep their ids in the set while their
    // parent is closed.
    if (m_expanded.contains(line.id))
        m_expanded.remove(line.id);
    else
        m_expanded.insert(line.id);
    // Opening or closing changes no data, so the last delivered list is laid out again without a
    // new query.
    present(m_categories);
}

void CategoryListScreen::openAdd() {
    m_services.router.pushNamed(QStringLiteral("category-add"));
}

void CategoryListScreen::openEdit(const QString& id) {
    // The parameter name has to match the "id" that the factory of the category-edit route reads.
    m_services.router.pushNamed(QStringLiteral("category-edit"), {{QStringLiteral("id"), id}});
}

void CategoryListScreen::confirmDelete(int row) {
    const CatalogueTexts& texts = CatalogueTexts::current();
    // Read before the question appears, so a refresh that moves the rows meanwhile cannot change
    // which category is deleted.
    const QString id = m_pane->model()->rowAt(row).id;
    ListAction action{.title = texts.deleteTitle,
                      .question = texts.deleteCategoryQuestion,
                      .doneMessage = texts.deleteTitle};
    // A delete's one refusal: the category has subcategories.
    action.failures.refusalLine = texts.hasSubcategories;
    list_runner::run(this, action, [this, id] { return m_services.repository.remove(id); });
}
