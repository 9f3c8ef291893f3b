#pragma once

#include "core/utils/ordered_json.h"

#include <functional>
#include <memory>

class HttpClient;
class SyncActivityNotifier;

// Shows the outcomes of one push pass in the activity log and sends them to
// the server's sync log, without waiting for its answer. Never fails.
class PushResultReporter {
public:
    PushResultReporter(SyncActivityNotifier& activity,
                       std::function<std::shared_ptr<HttpClient>()> client);

    void report(const QList<JsonObject>& entries);

private:
    void addToActivityLog(const QList<JsonObject>& entries);

    SyncActivityNotifier& m_activity;
    std::function<std::shared_ptr<HttpClient>()> m_client;
};
