// The paging shared by the paged kinds, and the guarded request of the
// single-request kinds.

#include "core/sync/data_sync_service.h"
#include "core/sync/paging_guard.h"
#include "core/sync/payload_readers.h"
#include "core/utils/log_categories.h"

using namespace PayloadReaders;

QCoro::Task<DataSyncService::PagedResult> DataSyncService::runPagedPull(PagedPull pull) {
    PagingGuard guard(pull.kind, pageSize);
    PagedResult result;
    // The next page is asked for before the current one is stored, so the
    // network and the database work side by side.
    std::optional<QCoro::Task<JsonValue>> next(
        getBody(pull.path, listQuery(pageSize, 1, pull.since)));
    std::exception_ptr failure;
    try {
        for (int page = 1;; ++page) {
            QCoro::Task<JsonValue> fetch = std::move(*next);
            next.reset();
            const JsonValue body = co_await fetch;
            if (!body.isObject()) {
                // Pages never fetched would never be asked for again: the
                // kind keeps its old pull time so that the next pull asks again.
                qCWarning(lcSync).noquote()
                    << "DataSync: " + pull.kind +
                           " paging stopped on an answer that is not an object; "
                           "removal and pull time skipped";
                break;
            }
            const ListReading reading = pull.items(body);
            refuseUnreadableIds(pull.kind, reading);
            if (reading.malformed) {
                qCWarning(lcSync).noquote()
                    << "DataSync: " + pull.kind +
                           " paging stopped on an answer whose list is not a list; "
                           "removal and pull time skipped";
                break;
            }
            const std::optional<JsonArray>& list = reading.items;
            if (!list || list->isEmpty()) {
                result.complete = true;
                break;
            }

            QStringList ids;
            ids.reserve(list->size());
            for (const JsonValue& item : *list)
                ids.append(pull.serverIdOf ? pull.serverIdOf(item) : serverId(item));
            if (!guard.acceptPage(page, ids))
                break;
            for (const QString& id : ids)
                if (!pull.keepsPulledId || pull.keepsPulledId(id))
                    result.pulledIds.insert(id);

            const std::optional<qint64> total =
                pull.total ? pull.total(body) : integer(body[QStringLiteral("total")]);
            const bool more = total ? qint64(page) * pageSize < *total : list->size() >= pageSize;
            const bool allowed = !more || guard.mayRequestNextPage(page, total);
            if (more && allowed)
                next.emplace(getBody(pull.path, listQuery(pageSize, page + 1, pull.since)));

            if (pull.storePage) {
                auto store = pull.storePage(*list);
                co_await store;
            } else {
                auto write = m_db.transaction([&](Session& s) { pull.writePage(s, *list); });
                co_await write;
            }
            if (!more) {
                result.complete = true;
                break;
            }
            if (!allowed)
                break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (next) {
        // Only after a failure: the page asked for ahead ends before this frame.
        try {
            co_await *next;
        } catch (...) {
        }
    }
    if (pull.finish) {
        try {
            auto finish = pull.finish();
            co_await finish;
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<std::optional<JsonValue>>
DataSyncService::getBodyGuarded(QString path, QueryParameters query, QString failureText) {
    try {
        co_return co_await getBody(path, query);
    } catch (const HttpFailure& failure) {
        qCDebug(lcSync).noquote() << failureText + failure.message();
    }
    co_return std::nullopt;
}
