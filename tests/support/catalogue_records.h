/*
 * Inserts category, unit, brand, product and variant rows and returns each new row's id, so that a
 * test can build parents before children and pass the ids on. A helper fills a companion with the
 * required columns, sets the optional ones, then blocks in await until the insert has ended. An
 * insert that throws leaves the helper as that exception, and no id is returned.
 */
#pragma once

#include "core/db/app_database.h"

#include "support/await.h"

#include <QUuid>

// Catalogue rows written straight into a test database.
namespace catalogue_records {

// A random UUID as 36 characters of text, so repeated calls with the same name still make separate
// rows.
inline QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

inline QString category(AppDatabase& db, const QString& name,
                        const std::optional<QString>& parentId = {},
                        const std::optional<QString>& serverId = {}, bool active = true) {
    const QString id = newId();
    auto row = CategoriesCompanion::insert(id, name);
    row.parentId = parentId;
    row.serverId = serverId;
    row.active = active;
    // Waiting may spin a nested event loop, so other events queued on this thread can run before
    // the id is returned.
    await(db.insert(db.categories(), row));
    return id;
}

inline QString unit(AppDatabase& db, const QString& name,
                    const std::optional<QString>& serverId = {}) {
    const QString id = newId();
    auto row = UnitsCompanion::insert(id, name);
    row.serverId = serverId;
    await(db.insert(db.units(), row));
    return id;
}

inline QString brand(AppDatabase& db, const QString& name,
                     const std::optional<QString>& serverId = {}) {
    const QString id = newId();
    auto row = BrandsCompanion::insert(id, name);
    row.serverId = serverId;
    await(db.insert(db.brands(), row));
    return id;
}

// A product as the inbound pull or an earlier session left it.
struct ProductRecord {
    QString name{};
    double sellingPrice = 1.0;
    std::optional<QString> code{};
    std::optional<QString> nameAr{};
    std::optional<QString> categoryId{};
    bool active = true;
    std::optional<QString> serverId{};
    // A fixed instant rather than the current time keeps rows equal from run to run; records that
    // must differ in age need their own value.
    QDateTime createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    double quantity = 0.0;
    std::optional<QString> image{};
};

inline QString product(AppDatabase& db, const ProductRecord& record) {
    const QString id = newId();
    auto row = ProductsCompanion::insert(id, record.name, record.sellingPrice);
    row.code = record.code;
    row.nameAr = record.nameAr;
    row.categoryId = record.categoryId;
    row.active = record.active;
    row.serverId = record.serverId;
    row.createdAt = record.createdAt;
    row.quantity = record.quantity;
    row.image = record.image;
    await(db.insert(db.products(), row));
    return id;
}

inline QString variant(AppDatabase& db, const QString& productId, const QString& name,
                       const std::optional<QString>& barcode = {}, bool active = true) {
    const QString id = newId();
    auto row = ProductVariantsCompanion::insert(id, productId, name);
    row.barcode = barcode;
    row.active = active;
    await(db.insert(db.productVariants(), row));
    return id;
}

} // namespace catalogue_records
