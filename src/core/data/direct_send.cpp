/*
 * Sends a change that is already queued and settles its queue row. An accepted answer completes
 * the row in the same transaction that updates the record, while a refused one releases it there
 * and returns. A request or a confirmation that throws falls through to the separate release at
 * the end.
 */
#include "core/data/direct_send.h"

#include "core/api/write_confirmation.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/log_categories.h"

namespace {

void log(const QString& line) {
    qCDebug(lcSync).noquote() << line;
}

QString statusText(const std::optional<HttpResponse>& response) {
    return response ? QString::number(response->statusCode) : QStringLiteral("null");
}

} // namespace

QCoro::Task<std::optional<HttpResponse>>
sendQueuedChange(Database& db, std::shared_ptr<HttpClient> client, DirectChange change,
                 ConfirmedWrite onConfirmed, QString logPrefix) {
    // Filled only from an HttpFailure; a missing client or a failed database write releases the
    // row without a reason.
    std::optional<QString> reason;
    try {
        if (!client)
            throw std::runtime_error("no tenant client");
        auto sending = sendWrite(client, change.request);
        const HttpResponse response = co_await std::move(sending);
        // A refused answer goes to the push in the transaction that would
        // have completed the row, so that it is never both.
        auto completing = db.transaction([queueId = change.queueId, onConfirmed,
                                          response](Session& s) -> std::optional<QString> {
            // Without a callback the answer counts as accepted, and the row is completed.
            const std::optional<QString> refusal =
                onConfirmed ? onConfirmed(s, response) : std::nullopt;
            if (refusal)
                SyncQueueDao::releaseDirect(s, queueId, refusal);
            else
                SyncQueueDao::completeDirect(s, queueId);
            return refusal;
        });
        // A throw here means the completion was not stored, so the release below still has a
        // claimed row to hand over.
        const std::optional<QString> refusal = co_await std::move(completing);
        if (!refusal)
            co_return response;
        log(logPrefix + QString::number(response.statusCode) + ": " + *refusal);
        co_return std::nullopt;
    } catch (const HttpFailure& failure) {
        const auto& response = failure.response();
        log(logPrefix + statusText(response) + ": " +
            (response && !response->body.isEmpty() ? response->text() : failure.message()));
        reason = unexpectedAnswerReason(failure);
    } catch (const std::exception& error) {
        log(logPrefix + "null: " + QString::fromUtf8(error.what()));
    }
    // Placed after the handlers because C++ does not allow co_await inside a catch block.
    try {
        auto releasing = db.run([queueId = change.queueId, reason](Session& s) {
            SyncQueueDao::releaseDirect(s, queueId, reason);
        });
        co_await std::move(releasing);
    } catch (const std::exception& error) {
        // The row stays claimed; the next start hands it to the push.
        log(logPrefix + "the queued change could not be handed to the push: " +
            QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}
