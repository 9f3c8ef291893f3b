/*
 * Signs a client in to the fake server, builds a DataSyncService on it and scripts the GET answers
 * it pulls. Paths given to the fixture's methods are relative to apiRoot. The free functions shape
 * list bodies: pagedList slices a list by the request's query and wraps it through listAnswer,
 * while withListTotal adds a count to a finished body.
 */
#include "support/sync_test_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/await.h"

namespace {

const QString apiRoot = QStringLiteral("/api/v1");

std::shared_ptr<TenantHttpClient> signIn(ApiTestEnvironment& api, AuthNotifier& auth) {
    awaitTask(auth.setAuth(api.tenantDomain(), QStringLiteral("token")));
    return std::make_shared<TenantHttpClient>(api.environment, auth.state(), &auth);
}

} // namespace

SyncTestFixture::SyncTestFixture(double timeScale)
    : api(timeScale)
    , client(signIn(api, auth))
    , service(std::make_unique<DataSyncService>(client, db, SyncTimestamps(preferences))) {
    // Each pause is recorded and ends at once, so a test can check the waits without spending
    // them.
    service->setWait(
        [pauses = pauses](std::chrono::milliseconds duration, QObject*) -> QCoro::Task<void> {
            pauses->append(duration);
            co_return;
        });
}

SyncTestFixture::~SyncTestFixture() {
    // The service works on db, so it goes before the database closes.
    service.reset();
    db.close();
}

void SyncTestFixture::serve(const QString& path, FakeResponse response) {
    api.server.on("GET", apiRoot + path, std::move(response));
}

void SyncTestFixture::serve(const QString& path, FakeHandler handler) {
    api.server.on("GET", apiRoot + path, std::move(handler));
}

void SyncTestFixture::serveDeletions(const QList<QPair<QString, QString>>& deleted) {
    JsonArray entries;
    for (const auto& [type, id] : deleted)
        entries.append(JsonObject{{"entity_type", type}, {"entity_id", id}});
    serve(QStringLiteral("/sync/deletions"),
          FakeResponse::json(200, JsonObject{{"deletions", entries}, {"server_time", "1"}}));
}

void SyncTestFixture::serveSequence(const QString& path, QList<FakeResponse> responses) {
    api.server.onSequence("GET", apiRoot + path, std::move(responses));
}

QList<RecordedRequest> SyncTestFixture::requestsTo(const QString& path) const {
    return api.server.requestsTo(apiRoot + path);
}

// Bodies that are not an object, already have a total or hold no array come back unchanged. Arrays
// are looked for at the top level and one level down: {"items":[7,8]} becomes {"total": 2,
// "items":[7,8]}, and {"data":{"items":[]}} gets a top-level total of 0.
QByteArray withListTotal(const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject() || document.object().contains(QStringLiteral("total")))
        return body;
    std::optional<qsizetype> size;
    for (const QJsonValue& value : document.object()) {
        if (value.isArray())
            size = value.toArray().size();
        for (const QJsonValue& inner : value.toObject())
            if (!size && inner.isArray())
                size = inner.toArray().size();
        if (size)
            break;
    }
    if (!size)
        return body;
    QByteArray told = body;
    // Inserting text leaves the other bytes as they were; the trailing comma is valid because the
    // array found means the object has a member.
    told.insert(told.indexOf('{') + 1, "\"total\": " + QByteArray::number(*size) + ", ");
    return told;
}

FakeResponse listAnswer(const QString& key, const JsonArray& items, const JsonObject& extra) {
    JsonObject body{{key, items}};
    for (const auto& [name, value] : extra)
        body.insert(name, value);
    return FakeResponse::json(200, body);
}

FakeHandler pagedList(const QString& key, JsonArray items, bool withTotal) {
    return [key, items = std::move(items), withTotal](const RecordedRequest& request) {
        const qsizetype limit = request.query.queryItemValue(QStringLiteral("limit")).toLongLong();
        const qsizetype page = request.query.queryItemValue(QStringLiteral("offset")).toLongLong();
        // The offset is read as a page number from 1: with 5 items and limit 2, offset 3 gives
        // first = 4 and one item, and offset 4 gives 6 and an empty list.
        const qsizetype first = (page - 1) * limit;
        const JsonArray slice = first < items.size() ? items.mid(first, limit) : JsonArray();
        JsonObject extra;
        if (withTotal)
            extra.insert(QStringLiteral("total"), qint64(items.size()));
        return listAnswer(key, slice, extra);
    };
}
