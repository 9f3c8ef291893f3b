/*
 * Keeps brands in the local database and queues each write for the server. A write touches the
 * brand's row first, then hands queueChange the same session, the local id, one of the three
 * routes and a JSON payload. An update or removal that matches no row throws before it reaches the
 * queue. Reads queue nothing: getById looks a brand up once, while watchAll hands back a watch on
 * the active ones.
 */
#include "features/catalogue/data/brand_repository.h"

#include "core/data/repository_support.h"

#include <QUuid>

namespace {

const QString brandEntity = QStringLiteral("brand");
const ChangeRoute brandCreate{.operation = QStringLiteral("create"),
                              .endpoint = QStringLiteral("/brand/store"),
                              .method = QStringLiteral("POST")};
const ChangeRoute brandUpdate{.operation = QStringLiteral("update"),
                              .endpoint = QStringLiteral("/brand/update"),
                              .method = QStringLiteral("POST")};
const ChangeRoute brandDelete{.operation = QStringLiteral("delete"),
                              .endpoint = QStringLiteral("/brand/delete"),
                              .method = QStringLiteral("DELETE")};

NotFoundError brandNotFound(const QString& id) {
    return NotFoundError(QStringLiteral("Brand not found: %1").arg(id));
}

} // namespace

BrandRepository::BrandRepository(AppDatabase& db, SyncQueueDao& queue)
    : m_db(db)
    , m_queue(queue) {}

// The id is a UUID made here, so other rows can refer to the brand before the server has seen it.
// The payload carries it as "local_id"; updates and deletions send it as "id".
QString BrandRepository::create(Session& s, const QString& name,
                                const std::optional<QString>& nameAr) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto row = BrandsCompanion::insert(id, name);
    row.nameAr = nameAr;
    row.createdAt = QDateTime::currentDateTime();
    s.insert(Brand::table(), row);
    queueChange(s, brandEntity, id, brandCreate,
                JsonObject{{"local_id", id}, {"name", name}, {"name_ar", jsonOrNull(nameAr)}});
    return id;
}

QCoro::Task<QString> BrandRepository::create(QString name, std::optional<QString> nameAr) {
    // The lambda holds copies because the parameters are gone once this function has returned its
    // task. The inner create is static, so `this` is not captured.
    return m_db.transaction([name, nameAr](Session& s) { return create(s, name, nameAr); });
}

QCoro::Task<void> BrandRepository::update(QString id, QString name, std::optional<QString> nameAr) {
    return m_db.transaction([id, name, nameAr](Session& s) {
        BrandsCompanion row;
        row.name = name;
        row.synced = false;
        if (nameAr)
            row.nameAr = *nameAr;
        // A count of 0 means no row has this id, and throwing here skips queueChange below.
        if (s.update(Brand::table(), row, QStringLiteral("id = ?"), {id}) == 0)
            throw brandNotFound(id);
        queueChange(s, brandEntity, id, brandUpdate,
                    JsonObject{{"id", id}, {"name", name}, {"name_ar", jsonOrNull(nameAr)}});
    });
}

QCoro::Task<void> BrandRepository::remove(QString id) {
    return m_db.transaction([id](Session& s) {
        BrandsCompanion row;
        row.active = false;
        row.synced = false;
        if (s.update(Brand::table(), row, QStringLiteral("id = ?"), {id}) == 0)
            throw brandNotFound(id);
        queueChange(s, brandEntity, id, brandDelete, JsonObject{{"id", id}});
    });
}

// There is no filter on active, so a removed brand is still found by its id.
QCoro::Task<std::optional<Brand>> BrandRepository::getById(QString id) {
    return m_db.run([id](Session& s) {
        return s.selectSingle(Brand::table(), {.where = QStringLiteral("id = ?"), .args = {id}});
    });
}

std::unique_ptr<Watch<QList<Brand>>> BrandRepository::watchAll(std::optional<QString> search) {
    if (!search || search->isEmpty())
        return m_db.watchSelect(Brand::table(), {.where = QStringLiteral("active = 1"),
                                                 .orderBy = QStringLiteral("name ASC")});
    // The brackets matter: AND binds tighter than OR, so without them a removed brand would match
    // on its Arabic name. One bound value serves both columns through ?1; a search for "oo" binds
    // "%oo%", which finds "Wood".
    return m_db.watchSelect(
        Brand::table(),
        {.where = QStringLiteral("active = 1 AND (name LIKE ?1 OR name_ar LIKE ?1)"),
         .args = {QStringLiteral("%") + *search + QStringLiteral("%")},
         .orderBy = QStringLiteral("name ASC")});
}
