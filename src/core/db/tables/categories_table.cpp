/*
 * Ties the columns of categories to the two structs that carry a category, and sets the defaults
 * for a new one. The parent_id and image columns have neither a default nor a place in insert(),
 * so a category can be stored without them.
 */
#include "core/db/tables/categories_table.h"

const CategoriesTable& Category::table() {
    using R = Category;
    using C = CategoriesCompanion;
    // Made on the first call; later calls return the same object.
    static const CategoriesTable table(
        "categories", "Category", "CategoriesCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("name", &R::name, &C::name),
            col("name_ar", &R::nameAr, &C::nameAr),
            col("parent_id", &R::parentId, &C::parentId),
            col("image", &R::image, &C::image),
            col("sort_order", &R::sortOrder, &C::sortOrder, withDefault(0)),
            col("active", &R::active, &C::active, withDefault(true)),
            col("version", &R::version, &C::version, withDefault(1)),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
        },
        &C::rowid);
    return table;
}
