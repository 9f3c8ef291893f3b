// The paging shared by the paged kinds, and the guarded request of the
// single-request kinds.

#include "core/sync/data_sync_service.h"
#include "core/sync/paging_guard.h"
#include "core/sync/payload_readers.h"

#include <QDebug>

using namespace PayloadReaders;

QCoro::Task<DataSyncService::PagedResult> DataSyncService::runPagedPull(PagedPull pull) {
    PagingGuard guard(pull.kind, pageSize);
    PagedResult result;
    for (int page = 1;; ++page) {
        const QueryParameters query = listQuery(pageSize, page, pull.since);
        const JsonValue body = co_await getBody(pull.path, query);
        if (!body.isObject()) {
            // Pages never fetched would never be asked for again: the kind
            // keeps its old pull time so that the next pull asks again.
            qDebug().noquote() << "DataSync: " + pull.kind +
                                      " paging stopped on an answer that is not an object; "
                                      "removal and pull time skipped";
            co_return result;
        }
        const std::optional<JsonArray> list = pull.items(body);
        if (!list || list->isEmpty()) {
            result.complete = true;
            co_return result;
        }

        QStringList ids;
        ids.reserve(list->size());
        for (const JsonValue& item : *list)
            ids.append(pull.serverIdOf ? pull.serverIdOf(item) : serverId(item));
        if (!guard.acceptPage(page, ids))
            co_return result;
        for (const QString& id : ids)
            result.pulledIds.insert(id);

        co_await m_db.transaction([&](Session& s) { pull.writePage(s, *list); });

        const std::optional<qint64> total =
            pull.total ? pull.total(body) : integer(body[QStringLiteral("total")]);
        const bool more = total ? qint64(page) * pageSize < *total : list->size() >= pageSize;
        if (!more) {
            result.complete = true;
            co_return result;
        }
        if (!guard.mayRequestNextPage(page, total))
            co_return result;
    }
}

QCoro::Task<std::optional<JsonValue>>
DataSyncService::getBodyGuarded(QString path, QueryParameters query, QString failureText) {
    try {
        co_return co_await getBody(path, query);
    } catch (const HttpFailure& failure) {
        qDebug().noquote() << failureText + failure.message();
    }
    co_return std::nullopt;
}
