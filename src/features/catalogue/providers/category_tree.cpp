/*
 * Flattens the category list into the visible lines of a tree, depth first from the roots.
 */
#include "features/catalogue/providers/category_tree.h"

#include <QHash>

namespace {

// The pointers lead into `all`, so that list must outlive the map and stay unchanged.
QHash<QString, QList<const Category*>> childrenByParent(const QList<Category>& all) {
    QHash<QString, QList<const Category*>> children;
    for (const Category& c : all)
        if (c.parentId)
            children[*c.parentId].append(&c);
    return children;
}

} // namespace

QList<CategoryLine> treeLines(const QList<Category>& all, const QSet<QString>& expanded) {
    const auto children = childrenByParent(all);
    QList<CategoryLine> lines;
    QSet<QString> placed; // a loop in stored data is drawn once
    // A std::function, because the lambda has to call itself. With root A expanded over B and C,
    // the lines are A at depth 0, then B and C at 1; collapsed, only A appears, still counting two
    // children.
    std::function<void(const Category&, int)> add = [&](const Category& c, int depth) {
        if (placed.contains(c.id))
            return;
        placed.insert(c.id);
        const auto kids = children.value(c.id);
        const bool open = expanded.contains(c.id) && !kids.isEmpty();
        lines.append({c, depth, int(kids.size()), open});
        if (open)
            for (const Category* kid : kids)
                add(*kid, depth + 1);
    };
    for (const Category& c : all)
        if (!c.parentId)
            add(c, 0);
    return lines;
}
