/*
 * Keeps the category tree in the local database and queues each write for the server. Rows are
 * linked by parent_id, so two writes look at the tree before they change it: update walks up from
 * the new parent to refuse a loop, and remove counts active children. These checks, the row write
 * and queueChange share one session, and a throw at any point skips the steps after it. The
 * watches put no condition on active, so whoever shows the lists must tell deleted rows apart.
 */
#include "features/catalogue/data/category_repository.h"

#include "core/data/repository_support.h"
#include "core/utils/log_categories.h"

#include <QSet>
#include <QUuid>

namespace {

const QString categoryEntity = QStringLiteral("category");
const ChangeRoute categoryCreate{.operation = QStringLiteral("create"),
                                 .endpoint = QStringLiteral("/category/store"),
                                 .method = QStringLiteral("POST")};
const ChangeRoute categoryUpdate{.operation = QStringLiteral("update"),
                                 .endpoint = QStringLiteral("/category/update"),
                                 .method = QStringLiteral("POST")};
const ChangeRoute categoryDelete{.operation = QStringLiteral("delete"),
                                 .endpoint = QStringLiteral("/category/delete"),
                                 .method = QStringLiteral("DELETE")};
// Sort order decides first and the name settles ties. The three watches share it, so siblings come
// in the same order in each list.
const QString treeOrder = QStringLiteral("sort_order ASC, name ASC");

NotFoundError categoryNotFound(const QString& id) {
    return NotFoundError(QStringLiteral("Category not found: %1").arg(id));
}

// Looks one level down and skips deleted children: a category with two deleted children and no
// others counts 0. Both remove and countChildren use it, so the reported number and the refusal
// follow one rule.
qint64 activeChildren(Session& s, const QString& id) {
    return s.count(Category::table(), QStringLiteral("parent_id = ? AND active = 1"), {id});
}

// Whether `parentId` is `id` or lies below it: walks up from the parent,
// stopping at a root or at a loop already in the stored data.
bool insideBranch(Session& s, const QString& id, const QString& parentId) {
    QSet<QString> seen;
    std::optional<QString> current = parentId;
    // With A above B above C, moving A under C visits C, B and then A, and returns true. Moving C
    // under A visits A, finds no parent and returns false. The set of seen ids ends the walk if
    // stored rows already form a loop.
    while (current && !seen.contains(*current)) {
        // Tested before the climb, so a category named as its own parent is caught on the first
        // pass.
        if (*current == id)
            return true;
        seen.insert(*current);
        const SqlValue parent =
            s.scalar(QStringLiteral("SELECT parent_id FROM categories WHERE id = ?"), {*current});
        current = isNull(parent) ? std::nullopt : std::optional(sqlToText(parent));
    }
    return false;
}

// "local_id" for a creation, "id" for an update, then the category's values.
JsonObject payloadWith(const char* idKey, const QString& id, const CategoryInput& c) {
    return JsonObject{{idKey, id},
                      {"name", c.name},
                      {"name_ar", jsonOrNull(c.nameAr)},
                      {"parent_id", jsonOrNull(c.parentId)},
                      {"image", JsonValue()},
                      {"sort_order", c.sortOrder}};
}

} // namespace

CategoryRepository::CategoryRepository(AppDatabase& db, SyncQueueDao& queue)
    : m_db(db)
    , m_queue(queue) {}

// No loop check is needed here: the id is new, so no stored category can lie below it yet.
QString CategoryRepository::create(Session& s, const CategoryInput& c) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto row = CategoriesCompanion::insert(id, c.name);
    row.nameAr = c.nameAr;
    row.parentId = c.parentId;
    row.image = std::nullopt;
    row.sortOrder = c.sortOrder;
    row.createdAt = QDateTime::currentDateTime();
    s.insert(Category::table(), row);
    // The parent goes out by its local id; the push holds the change until
    // the parent has a server id and sends that.
    queueChange(s, categoryEntity, id, categoryCreate, payloadWith("local_id", id, c));
    return id;
}

QCoro::Task<QString> CategoryRepository::create(CategoryInput category) {
    return m_db.transaction([category](Session& s) { return create(s, category); });
}

QCoro::Task<void> CategoryRepository::update(QString id, CategoryInput c) {
    return m_db.transaction([id, c](Session& s) {
        // Comes before the row is built, so a refused move neither writes nor queues anything.
        // Without a given parent the category stays where it is and there is nothing to check.
        if (c.parentId && insideBranch(s, id, *c.parentId)) {
            qCDebug(lcDb) << "category move refused: parent inside its branch" << id;
            throw CategoryCycleError();
        }
        CategoriesCompanion row;
        row.name = c.name;
        row.sortOrder = c.sortOrder;
        row.synced = false;
        if (c.nameAr)
            row.nameAr = *c.nameAr;
        if (c.parentId)
            row.parentId = *c.parentId;
        // No matching row means an unknown id; the throw keeps its change out of the queue.
        if (s.update(Category::table(), row, QStringLiteral("id = ?"), {id}) == 0)
            throw categoryNotFound(id);
        queueChange(s, categoryEntity, id, categoryUpdate, payloadWith("id", id, c));
    });
}

QCoro::Task<void> CategoryRepository::remove(QString id) {
    return m_db.transaction([id](Session& s) {
        // Deleting a parent first would leave active children under a deleted category, so they
        // have to be moved or deleted beforehand. Children already marked deleted do not block it.
        if (activeChildren(s, id) > 0)
            throw CategoryHasChildrenError();
        CategoriesCompanion row;
        row.active = false;
        row.synced = false;
        if (s.update(Category::table(), row, QStringLiteral("id = ?"), {id}) == 0)
            throw categoryNotFound(id);
        queueChange(s, categoryEntity, id, categoryDelete, JsonObject{{"id", id}});
    });
}

QCoro::Task<qint64> CategoryRepository::countChildren(QString id) {
    return m_db.run([id](Session& s) { return activeChildren(s, id); });
}

QCoro::Task<std::optional<Category>> CategoryRepository::getById(QString id) {
    return m_db.run([id](Session& s) {
        return s.selectSingle(Category::table(), {.where = QStringLiteral("id = ?"), .args = {id}});
    });
}

std::unique_ptr<Watch<QList<Category>>> CategoryRepository::watchRoots() {
    return m_db.watchSelect(Category::table(),
                            {.where = QStringLiteral("parent_id IS NULL"), .orderBy = treeOrder});
}

std::unique_ptr<Watch<QList<Category>>>
CategoryRepository::watchAll(std::optional<QString> search) {
    // A missing search and an empty one both give the whole list.
    if (!search || search->isEmpty())
        return m_db.watchSelect(Category::table(), {.orderBy = treeOrder});
    return m_db.watchSelect(Category::table(),
                            {.where = QStringLiteral("name LIKE ?1 OR name_ar LIKE ?1"),
                             .args = {QStringLiteral("%") + *search + QStringLiteral("%")},
                             .orderBy = treeOrder});
}

// Gives direct children only; a deeper level needs a watch of its own with that child's id.
std::unique_ptr<Watch<QList<Category>>> CategoryRepository::watchChildren(QString parentId) {
    return m_db.watchSelect(
        Category::table(),
        {.where = QStringLiteral("parent_id = ?"), .args = {parentId}, .orderBy = treeOrder});
}
