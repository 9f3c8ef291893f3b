#pragma once

#include "core/api/tenant_http_client.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/sync/data_sync_service.h"
#include "core/utils/preferences.h"
#include "support/api_test_environment.h"
#include "support/db_test_support.h"
#include "support/scripted_secure_store.h"

#include <QTemporaryDir>

#include <chrono>
#include <memory>

// A data sync service signed in to the fake tenant server, over a temporary
// database and preferences file. Pauses are recorded instead of slept.
struct SyncTestFixture {
    // `timeScale` multiplies the HTTP time-outs (see ApiTestEnvironment).
    explicit SyncTestFixture(double timeScale = 1.0);
    ~SyncTestFixture();

    // Answers GET requests to `path` under the tenant API root.
    void serve(const QString& path, FakeResponse response);
    void serve(const QString& path, FakeHandler handler);
    void serveSequence(const QString& path, QList<FakeResponse> responses);
    QList<RecordedRequest> requestsTo(const QString& path) const;
    // The server's deletion feed names these records (entity type and server
    // id) as deleted, whatever position it is asked from.
    void serveDeletions(const QList<QPair<QString, QString>>& deleted);

    ApiTestEnvironment api;
    ScriptedSecureStore store;
    AuthNotifier auth{store};
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    QTemporaryDir preferencesDir;
    Preferences preferences{preferencesDir.filePath(QStringLiteral("preferences.ini"))};
    std::shared_ptr<TenantHttpClient> client;
    std::unique_ptr<DataSyncService> service;
    std::shared_ptr<QList<std::chrono::milliseconds>> pauses =
        std::make_shared<QList<std::chrono::milliseconds>>();
};

// A list answer: {"<key>": items} followed by the extra members.
// A JSON object text as a server that tells its list's size sends it: a
// "total" of the first list it holds (at the top or one object down) is
// added when it has none. A server without a total is read until an empty
// page; these answers stand for the whole list.
QByteArray withListTotal(const QByteArray& body);
FakeResponse listAnswer(const QString& key, const JsonArray& items, const JsonObject& extra = {});

// A paged list endpoint: `limit` and `offset` (the page number) select the
// page of `items`; "total" is sent when `withTotal`.
FakeHandler pagedList(const QString& key, JsonArray items, bool withTotal);
