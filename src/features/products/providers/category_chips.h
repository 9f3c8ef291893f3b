#pragma once

#include "core/db/tables/categories_table.h"

// The two rows of category chips over the product list.

// The top row: the categories without a parent when any category has one,
// otherwise every category.
QList<Category> topLevelCategories(const QList<Category>& categories);
// The children of one category, in list order.
QList<Category> childCategories(const QList<Category>& categories, const QString& parentId);
// Every descendant of `parentId`, depth first in list order, without the
// parent itself. A category met twice (a cycle in the parent links) is
// walked once.
QStringList collectDescendants(const QString& parentId, const QList<Category>& categories);
// The filter a top-level choice stands for: the category and its whole subtree.
QStringList subtreeOf(const QString& categoryId, const QList<Category>& categories);
