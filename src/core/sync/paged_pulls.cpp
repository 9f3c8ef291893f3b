// The procedure every list pull follows: page after page, then the removal
// of a first pull and the pull time.

#include "core/sync/answer_readers.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/paging_guard.h"
#include "core/sync/payload_readers.h"
#include "core/utils/log_categories.h"

using namespace PayloadReaders;

namespace {

QString utcNow() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

QCoro::Task<DataSyncService::PagedResult> DataSyncService::runPagedPull(PagedPull pull) {
    const std::optional<QString> since =
        pull.timeKey ? m_timestamps.get(*pull.timeKey) : std::nullopt;
    // Taken before page 1 is asked for: a record that changes while the
    // pages come is asked for again by the next pull.
    const QString startedAt = utcNow();
    // Only what was held before page 1 may be removed: a row that gets its
    // server id while the pages come may not be on any of them.
    const bool removes = !since && pull.removeUnpulled && !pull.removalTable.isEmpty();
    QSet<QString> heldBefore;
    if (removes)
        heldBefore = co_await m_db.run(
            [table = pull.removalTable](Session& s) { return storedServerIds(s, table); });
    std::optional<QString> lastCursor;
    PagedResult result;
    for (int attempt = 1;; ++attempt) {
        lastCursor.reset();
        if (pull.failureText) {
            try {
                auto reading = readPages(pull, since, lastCursor, heldBefore);
                result = co_await reading;
            } catch (const HttpFailure& failure) {
                qCDebug(lcSync).noquote() << *pull.failureText + failure.message();
                co_return PagedResult{.complete = false, .since = since};
            }
        } else {
            auto reading = readPages(pull, since, lastCursor, heldBefore);
            result = co_await reading;
        }
        if (!result.complete)
            co_return result;
        if (!result.shrank && (!result.total || result.distinct >= *result.total))
            break;
        const QString missed =
            result.shrank
                ? QStringLiteral("records deleted while it was read")
                : QStringLiteral("%1 of %2 records").arg(result.distinct).arg(*result.total);
        if (attempt >= wholeReadAttempts) {
            qCWarning(lcSync).noquote() << "DataSync: " + pull.kind + " could not be read whole (" +
                                               missed + " after " + QString::number(attempt) +
                                               " readings); removal and pull time skipped";
            m_notReadWhole.append(pull.kind);
            result.complete = false;
            co_return result;
        }
        qCDebug(lcSync).noquote() << "DataSync: " + pull.kind + " list moved while read (" +
                                         missed + "); reading it again";
    }

    if (removes) {
        co_await m_db.transaction([&](Session& s) {
            const QSet<QString> gone =
                removableServerIds(s, pull.removalTable, heldBefore, result.pulledIds);
            if (!gone.isEmpty())
                pull.removeUnpulled(s, gone);
        });
    }
    if (!pull.timeKey || (pull.timeMayMove && !pull.timeMayMove()))
        co_return result;
    if (pull.cursor) {
        // Nothing received and no time told: nothing to go on from.
        if (lastCursor || result.count > 0)
            m_timestamps.touch(*pull.timeKey, lastCursor);
    } else {
        m_timestamps.touch(*pull.timeKey, startedAt);
    }
    co_return result;
}

QCoro::Task<DataSyncService::PagedResult>
DataSyncService::readPages(PagedPull& pull, std::optional<QString> since,
                           std::optional<QString>& lastCursor, const QSet<QString>& heldBefore) {
    const auto queryFor = [&pull](int page, const std::optional<QString>& changedSince) {
        QueryParameters query = pull.extraQuery;
        query.append(listQuery(pull.pageSize, pull.cursor ? std::nullopt : std::optional(page),
                               changedSince));
        return query;
    };
    PagingGuard guard(pull.kind, pull.pageSize);
    PagedResult result{.since = since};
    // Every id received, by a 64-bit hash: a large kind need not keep its
    // texts, and a collision only makes the pages look incomplete.
    QSet<size_t> received;
    bool lastPageShort = false;
    // The next page is asked for before the current one is stored, so the
    // network and the database work side by side.
    std::optional<QCoro::Task<JsonValue>> next(getBody(pull.path, queryFor(1, since)));
    std::exception_ptr failure;
    try {
        for (int page = 1;; ++page) {
            QCoro::Task<JsonValue> fetch = std::move(*next);
            next.reset();
            const JsonValue answer = co_await fetch;
            std::optional<JsonValue> decoded;
            if (pull.decode) {
                decoded = pull.decode(answer);
                if (!decoded)
                    break;
            }
            const JsonValue& body = decoded ? *decoded : answer;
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
            if (isMalformedList(reading, pull.kind))
                break;
            const std::optional<JsonArray>& list = reading.items;
            if (pull.cursor)
                lastCursor = pull.cursor(body);
            const std::optional<qint64> total =
                pull.total ? pull.total(body) : integer(body[QStringLiteral("total")]);
            if (total && !pull.cursor) {
                // Fewer records than a page before announced: some were
                // deleted, and the records after them moved onto pages
                // already read, though the count may still come out right.
                if (result.total && *total < *result.total)
                    result.shrank = true;
                result.total = total;
            }
            if (!list || list->isEmpty()) {
                using FirstPage = PagedPull::FirstPage;
                const bool ends =
                    page == 1 && (pull.firstPageWithout == FirstPage::emptyEnds ||
                                  (pull.firstPageWithout == FirstPage::missingEnds && !list));
                result.complete = !ends;
                break;
            }

            QStringList ids;
            ids.reserve(list->size());
            for (const JsonValue& item : *list)
                ids.append(pull.serverIdOf ? pull.serverIdOf(item) : serverId(item));
            QList<size_t> hashes;
            hashes.reserve(ids.size());
            qsizetype fresh = 0;
            for (const QString& id : std::as_const(ids)) {
                hashes.append(qHash(id));
                fresh += received.contains(hashes.back()) ? 0 : 1;
            }
            if (fresh == 0 && lastPageShort && !result.total && !pull.cursor) {
                // A short page, then the same records again: a server that
                // sends its whole list whatever page is asked for.
                result.complete = true;
                break;
            }
            if (!guard.acceptPage(page, ids))
                break;
            for (const size_t hash : std::as_const(hashes))
                received.insert(hash);
            for (const QString& id : std::as_const(ids))
                if (heldBefore.contains(id))
                    result.pulledIds.insert(id);
            result.distinct = received.size();
            result.count += list->size();
            lastPageShort = list->size() < pull.pageSize;

            // A page that brings nothing new ends the paging too: the pages
            // are then whole or read again.
            bool more;
            if (pull.cursor)
                more = list->size() >= pull.pageSize;
            else if (result.total)
                more = fresh > 0 && result.distinct < *result.total;
            else
                more = true;
            bool allowed = !more || guard.mayRequestNextPage(page, result.total, list->size());
            if (more && allowed && pull.cursor && !lastCursor) {
                qCWarning(lcSync).noquote()
                    << "DataSync: " + pull.kind +
                           " paging stopped: a full page told no time to go on from; "
                           "pull time skipped";
                allowed = false;
            }
            if (more && allowed)
                next.emplace(
                    getBody(pull.path, queryFor(page + 1, pull.cursor ? lastCursor : since)));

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

std::optional<JsonValue> DataSyncService::tolerantBody(const JsonValue& answer) {
    bool isHtml = false;
    std::optional<JsonValue> body = decodedTextBody(answer, isHtml);
    if (!body || !body->isObject())
        return std::nullopt;
    return body;
}

QCoro::Task<std::optional<DataSyncService::PagedResult>>
DataSyncService::runTolerantPull(QString kind, PagedPull pull) {
    try {
        auto run = runPagedPull(std::move(pull));
        co_return co_await run;
    } catch (const HttpFailure& failure) {
        if (failure.statusCode() == 403 || failure.statusCode() == 404)
            qCDebug(lcSync).noquote() << QStringLiteral("DataSync: %1 not available (%2)")
                                             .arg(kind)
                                             .arg(failure.statusCode());
        else
            qCDebug(lcSync).noquote() << "DataSync: " + kind + " sync failed: " + failure.message();
    } catch (const std::exception& error) {
        qCDebug(lcSync).noquote() << "DataSyncService: error syncing " + kind + ": " +
                                         QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}
