/*
 * Works on flat category lists, where the tree exists only as parent ids. The chip helpers filter
 * such a list one level at a time, while the subtree helpers recurse through walk, which scans the
 * whole list once for each category it enters.
 */
#include "features/products/providers/category_chips.h"

#include <QSet>

#include <algorithm>

namespace {

void walk(const QString& parentId, const QList<Category>& categories, QSet<QString>& seen,
          QStringList& out) {
    for (const Category& category : categories) {
        if (category.parentId != parentId || seen.contains(category.id))
            continue;
        // Marked before descending, so a link back to this category finds it already seen and the
        // recursion ends.
        seen.insert(category.id);
        out.append(category.id);
        walk(category.id, categories, seen, out);
    }
}

} // namespace

QList<Category> topLevelCategories(const QList<Category>& categories) {
    const bool anyChild = std::any_of(categories.begin(), categories.end(),
                                      [](const Category& c) { return c.parentId.has_value(); });
    if (!anyChild)
        return categories;
    QList<Category> roots;
    std::copy_if(categories.begin(), categories.end(), std::back_inserter(roots),
                 [](const Category& c) { return !c.parentId; });
    return roots;
}

QList<Category> childCategories(const QList<Category>& categories, const QString& parentId) {
    QList<Category> children;
    // A category without a parent matches no id, not even an empty one.
    std::copy_if(categories.begin(), categories.end(), std::back_inserter(children),
                 [&](const Category& c) { return c.parentId == parentId; });
    return children;
}

QStringList collectDescendants(const QString& parentId, const QList<Category>& categories) {
    // Seeding with the parent keeps it out of the result even when a cycle leads back to it.
    QSet<QString> seen{parentId};
    QStringList ids;
    walk(parentId, categories, seen, ids);
    return ids;
}

QStringList subtreeOf(const QString& categoryId, const QList<Category>& categories) {
    return QStringList{categoryId} + collectDescendants(categoryId, categories);
}
