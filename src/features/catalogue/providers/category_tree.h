#pragma once

#include "core/db/tables/categories_table.h"
#include "core/utils/parent_choices.h"

#include <QList>
#include <QSet>

// One visible line of the category tree.
struct CategoryLine {
    Category category;
    int depth = 0;
    // Children of any state (deleted ones too); -1 in a flat search list.
    int childCount = -1;
    bool expanded = false;
};

// The lines of the tree over every category: the roots, and below each
// expanded category its children, each level in the list's order.
QList<CategoryLine> treeLines(const QList<Category>& all, const QSet<QString>& expanded);
