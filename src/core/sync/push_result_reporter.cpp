/*
 * Records the outcomes of a push in two places: first the local activity log, then a POST to the
 * server. The log takes only the newest entries, while the server gets the whole list. The two
 * paths catch their standard exceptions separately, so a failure in one neither stops the other
 * nor reaches the caller.
 */
#include "core/sync/push_result_reporter.h"

#include "core/api/http_client.h"
#include "core/sync/sync_activity_log.h"
#include "core/utils/log_categories.h"

#include <QDebug>

namespace {

// JSON null becomes no value; a string comes back without quotes, and anything else as its JSON
// text, so the number 42 gives "42".
std::optional<QString> textOf(const JsonValue& value) {
    if (value.isNull())
        return std::nullopt;
    return value.isString() ? value.toString() : QString::fromUtf8(value.serialize());
}

// Both parameters are taken by value so that the coroutine owns them while suspended. Nobody
// awaits the task, so errors must be caught here.
QCoro::Task<void> sendReport(std::shared_ptr<HttpClient> client, HttpRequest request) {
    try {
        auto sending = client->send(std::move(request));
        co_await std::move(sending);
    } catch (const std::exception& error) {
        qCDebug(lcSync).noquote() << "SyncEngine: sync report failed (non-critical): " +
                                         QString::fromUtf8(error.what());
    }
}

} // namespace

PushResultReporter::PushResultReporter(SyncActivityNotifier& activity,
                                       std::function<std::shared_ptr<HttpClient>()> client)
    : m_activity(activity)
    , m_client(std::move(client)) {}

void PushResultReporter::report(const QList<JsonObject>& entries) {
    addToActivityLog(entries);
    try {
        JsonArray list;
        list.reserve(entries.size());
        for (const auto& entry : entries)
            list.append(JsonValue(entry));
        // Asked for at each report, so the client current at that moment is used.
        const std::shared_ptr<HttpClient> client = m_client();
        if (!client)
            throw std::runtime_error("no tenant client");
        // Not awaited: report() returns while the request may still be out. An empty list is
        // posted too.
        sendReport(client, HttpRequest::post(QStringLiteral("/sync/log"),
                                             JsonValue(JsonObject{{"entries", list}})));
    } catch (const std::exception& error) {
        qCDebug(lcSync).noquote() << "SyncEngine: sync report error (non-critical): " +
                                         QString::fromUtf8(error.what());
    }
}

void PushResultReporter::addToActivityLog(const QList<JsonObject>& entries) {
    try {
        // The log keeps the newest entries only: the older ones of a large
        // pass would be dropped as soon as added.
        const qsizetype kept = std::min(entries.size(), SyncActivityNotifier::maxEntries);
        QList<SyncLogEntry> logged;
        logged.reserve(kept);
        // One time for the whole group.
        const QDateTime now = QDateTime::currentDateTime();
        for (const auto& entry : entries.last(kept)) {
            SyncLogEntry log;
            log.entityType = textOf(entry.value("entity_type")).value_or(QStringLiteral("unknown"));
            log.operation = textOf(entry.value("operation")).value_or(QStringLiteral("sync"));
            log.direction = QStringLiteral("push");
            // Any status other than "success", a missing one included, is logged as failed.
            log.status = entry.value("status").toString() == QLatin1String("success")
                             ? QStringLiteral("completed")
                             : QStringLiteral("failed");
            log.timestamp = now;
            log.errorMessage = textOf(entry.value("error_message"));
            log.localEntityId = textOf(entry.value("local_entity_id"));
            logged.append(log);
        }
        m_activity.addAll(logged);
    } catch (const std::exception&) {
        // The activity log is a convenience; the server's copy still goes out.
    }
}
