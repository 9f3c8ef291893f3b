#pragma once

#include "core/data/refusals.h"
#include "core/db/app_database.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

class SyncQueueDao;

// The values of a category as the form enters them. An update leaves the
// stored Arabic name and parent when they are not given.
struct CategoryInput {
    QString name{};
    std::optional<QString> nameAr{};
    std::optional<QString> parentId{};
    qint64 sortOrder = 0;
};

// A category that still has active child categories cannot be deleted.
class CategoryHasChildrenError : public RefusedError {
public:
    CategoryHasChildrenError()
        : RefusedError(QStringLiteral("CategoryHasChildrenException")) {}
};

// A category cannot be moved under itself or one of its descendants: the
// branch would leave the tree.
class CategoryCycleError : public RefusedError {
public:
    CategoryCycleError()
        : RefusedError(QStringLiteral("category placed under its own branch")) {}
};

// The product categories, a tree through parent_id (the parent's local id).
// Every write stores the local row, not synced, and queues its change in one
// transaction. Ids in and out are local ids.
class CategoryRepository {
public:
    CategoryRepository(AppDatabase& db, SyncQueueDao& queue);

    // Stores a new category and queues its creation inside the caller's
    // transaction; returns its local id.
    static QString create(Session& session, const CategoryInput& category);
    QCoro::Task<QString> create(CategoryInput category);
    // Writes the name and sort order, and the Arabic name and parent when
    // given, then queues the update. Throws NotFoundError for an unknown id
    // and CategoryCycleError (its one refusal) for a parent inside the
    // category's own branch.
    QCoro::Task<void> update(QString id, CategoryInput category);
    // Marks the category deleted (the row stays) and queues its deletion.
    // Throws CategoryHasChildrenError (its one refusal) while it has active
    // children, and NotFoundError for an unknown id.
    QCoro::Task<void> remove(QString id);

    QCoro::Task<qint64> countChildren(QString id);
    QCoro::Task<std::optional<Category>> getById(QString id);

    // Live lists, deleted rows included, by sort order then name.
    std::unique_ptr<Watch<QList<Category>>> watchRoots();
    // Every category; a non-empty search keeps those whose name or Arabic
    // name contains it (LIKE, bound).
    std::unique_ptr<Watch<QList<Category>>> watchAll(std::optional<QString> search = {});
    std::unique_ptr<Watch<QList<Category>>> watchChildren(QString parentId);

private:
    AppDatabase& m_db;
    SyncQueueDao& m_queue;
};
