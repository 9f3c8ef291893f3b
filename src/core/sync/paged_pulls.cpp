// The procedure every list pull follows: page after page, then the removal
// of a first pull and the pull time.

#include "core/api/endpoints.h"
#include "core/sync/answer_readers.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/paging_guard.h"
#include "core/sync/payload_readers.h"
#include "core/utils/log_categories.h"

#include <QRegularExpression>

using namespace PayloadReaders;

namespace {

QString utcNow() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// The server's change time one tick earlier, written the way the server
// wrote it ("2026-03-01T10:00:00.250Z" gives "...00.249Z", "2026-03-01
// 10:00:00" gives "...09:59:59"): asking for the changes after it brings
// the changes made at that time too. A time in another form is sent as it is.
QString oneTickBefore(const QString& time) {
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4}-\d{2}-\d{2})([T ])(\d{2}:\d{2}:\d{2})(\.\d{3})?(Z|[+-]\d{2}:?\d{2})?$)"));
    const QRegularExpressionMatch match = form.match(time);
    if (!match.hasMatch())
        return time;
    const bool millis = !match.captured(4).isEmpty();
    const QString zone = match.captured(5);
    const QString plain = match.captured(1) + QLatin1Char('T') + match.captured(3) +
                          (millis ? match.captured(4) : QString());
    // Read and written in UTC whatever the zone says: only the digits move.
    QDateTime parsed =
        QDateTime::fromString(plain + QLatin1Char('Z'), millis ? Qt::ISODateWithMs : Qt::ISODate);
    if (!parsed.isValid())
        return time;
    const QDateTime earlier = millis ? parsed.addMSecs(-1) : parsed.addSecs(-1);
    const QString format = QStringLiteral("yyyy-MM-dd") + match.captured(2) +
                           QStringLiteral("HH:mm:ss") +
                           (millis ? QStringLiteral(".zzz") : QString());
    return earlier.toUTC().toString(format) + zone;
}

// One of `ids`, the least; nothing when there is none.
std::optional<QString> anyOf(const QSet<QString>& ids) {
    if (ids.isEmpty())
        return std::nullopt;
    return *std::min_element(ids.cbegin(), ids.cend());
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
    if (removes) {
        const QString table = pull.removalTable;
        auto reading = m_db.run([&table](Session& s) { return storedServerIds(s, table); });
        heldBefore = co_await std::move(reading);
    }
    if (pull.deletionType.isEmpty())
        pull.deletionType = pull.kind;
    std::optional<QString> lastCursor;
    PagedResult result;
    for (int attempt = 1;; ++attempt) {
        lastCursor.reset();
        if (pull.failureText) {
            try {
                auto reading = readOnce(pull, since, lastCursor, heldBefore);
                result = co_await reading;
            } catch (const HttpFailure& failure) {
                qCDebug(lcSync).noquote() << *pull.failureText + failure.message();
                co_return PagedResult{.complete = false, .since = since};
            }
        } else {
            auto reading = readOnce(pull, since, lastCursor, heldBefore);
            result = co_await reading;
        }
        if (!result.complete)
            co_return result;
        const bool counted = !result.total || result.distinct >= *result.total;
        if (!result.shrank && counted && !result.deletedWhileRead)
            break;
        const QString missed =
            result.shrank || result.deletedWhileRead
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
        const auto removable = [&](Session& s) {
            return removableServerIds(s, pull.removalTable, heldBefore, result.pulledIds);
        };
        auto spared = m_db.run(removable);
        QSet<QString> gone = co_await std::move(spared);
        if (!gone.isEmpty()) {
            auto asking = deletedOnServer(pull.deletionType, pull.path, std::move(gone),
                                          anyOf(result.pulledIds));
            gone = co_await std::move(asking);
        }
        if (!gone.isEmpty()) {
            // A change queued meanwhile spares its row still.
            auto removing = m_db.transaction([&](Session& s) {
                const QSet<QString> stillGone = gone & removable(s);
                if (!stillGone.isEmpty())
                    pull.removeUnpulled(s, stillGone);
            });
            co_await std::move(removing);
        }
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
DataSyncService::readOnce(PagedPull& pull, std::optional<QString> since,
                          std::optional<QString>& lastCursor, const QSet<QString>& heldBefore) {
    // A pull that goes on from a change time is not moved by a deletion.
    std::optional<QString> position;
    if (!pull.cursor) {
        auto asking = deletionFeedPosition();
        position = co_await std::move(asking);
    }
    const quint64 seenBefore = m_deletionsSeen.size();
    auto reading = readPages(pull, since, lastCursor, heldBefore);
    PagedResult result = co_await std::move(reading);
    if (!result.complete || !position)
        co_return result;
    auto checking = readDeletionFeed(position);
    const std::optional<DeletionFeed> feed = co_await std::move(checking);
    if (!feed)
        co_return result;
    if (feed->serverTime)
        m_deletionFeedPosition = feed->serverTime;
    for (const auto& [type, id] : feed->entries)
        if (type == pull.deletionType && m_deletionsSeen.value({type, id}) > seenBefore)
            result.deletedWhileRead = true;
    co_return result;
}

QCoro::Task<std::optional<DataSyncService::DeletionFeed>>
DataSyncService::readDeletionFeed(std::optional<QString> since) {
    QueryParameters query;
    if (since)
        query.append({QStringLiteral("since"), *since});
    JsonValue body;
    try {
        auto asking = getBody(QStringLiteral("/sync/deletions"), query);
        body = co_await std::move(asking);
    } catch (const HttpFailure& failure) {
        const int status = failure.statusCode();
        if (status != 403 && status != 404 && status != 405)
            throw;
        m_deletionFeedAbsent = true;
        co_return std::nullopt;
    }
    if (!body.isObject())
        co_return std::nullopt;
    const JsonValue deletions = body[QStringLiteral("deletions")];
    if (!deletions.isNull() && !deletions.isArray())
        throw std::runtime_error("deletions is not a list");
    DeletionFeed feed;
    for (const JsonValue& entry : deletions.toArray()) {
        if (!entry.isObject())
            throw std::runtime_error("deletion entry is not an object");
        const JsonValue type = entry[QStringLiteral("entity_type")];
        const JsonValue id = entry[QStringLiteral("entity_id")];
        if (type.isNull() || id.isNull())
            continue;
        feed.entries.append({textForm(type), textForm(id)});
        if (!m_deletionsSeen.contains(feed.entries.back()))
            m_deletionsSeen.insert(feed.entries.back(), m_deletionsSeen.size() + 1);
    }
    const JsonValue serverTime = body[QStringLiteral("server_time")];
    if (!serverTime.isNull())
        feed.serverTime = textForm(serverTime);
    co_return feed;
}

QCoro::Task<std::optional<QString>> DataSyncService::deletionFeedPosition() {
    if (m_deletionFeedPosition || m_deletionFeedAbsent)
        co_return m_deletionFeedPosition;
    // From where this till last read the feed: the answer is short, and
    // its position is the server's own clock, whatever the till's says.
    auto asking = readDeletionFeed(m_timestamps.get(QStringLiteral("deletions")));
    const std::optional<DeletionFeed> feed = co_await std::move(asking);
    if (feed && feed->serverTime)
        m_deletionFeedPosition = feed->serverTime;
    co_return m_deletionFeedPosition;
}

QCoro::Task<QSet<QString>> DataSyncService::deletedOnServer(QString deletionType, QString listPath,
                                                            QSet<QString> candidates,
                                                            std::optional<QString> held) {
    std::optional<DeletionFeed> feed;
    try {
        auto asking = readDeletionFeed(std::nullopt);
        feed = co_await std::move(asking);
    } catch (const std::exception& error) {
        qCDebug(lcSync).noquote() << "DataSync: " + deletionType +
                                         ": the deletion feed was not read: " +
                                         QString::fromUtf8(error.what());
    }
    QSet<QString> deleted;
    if (feed)
        for (const auto& [type, id] : feed->entries)
            if (type == deletionType && candidates.contains(id))
                deleted.insert(id);
    const QSet<QString> unnamed = candidates - deleted;
    if (!unnamed.isEmpty()) {
        auto asking = missingOnServer(deletionType, listPath, unnamed, held);
        deleted |= co_await std::move(asking);
    }
    const qsizetype kept = candidates.size() - deleted.size();
    if (kept > 0)
        qCDebug(lcSync).noquote()
            << QStringLiteral("DataSync: %1: %2 records no page held kept: neither the server's "
                              "deletion feed nor the server asked for each says they are gone")
                   .arg(deletionType)
                   .arg(kept);
    co_return deleted;
}

QCoro::Task<DataSyncService::RecordAnswer> DataSyncService::askForRecord(QString path) {
    try {
        auto asking = getBody(path, {});
        const JsonValue body = co_await std::move(asking);
        co_return body.isObject() ? RecordAnswer::held : RecordAnswer::unknown;
    } catch (const HttpFailure& failure) {
        if (failure.kind() == HttpFailureKind::cancelled)
            throw;
        co_return failure.statusCode() == 404 ? RecordAnswer::missing : RecordAnswer::unknown;
    }
}

QCoro::Task<QSet<QString>> DataSyncService::missingOnServer(QString deletionType, QString listPath,
                                                            QSet<QString> candidates,
                                                            std::optional<QString> held) {
    const auto recordPath = [&listPath](const QString& id) -> std::optional<QString> {
        const std::optional<QString> tail = Endpoints::path({id});
        return tail ? std::optional(listPath + *tail) : std::nullopt;
    };
    QSet<QString> missing;
    // A server without the route answers 404 for every record: a record a
    // page held must be answered first, or no 404 counts.
    const std::optional<QString> heldPath = held ? recordPath(*held) : std::nullopt;
    RecordAnswer heldAnswer = RecordAnswer::unknown;
    if (heldPath) {
        auto asking = askForRecord(*heldPath);
        heldAnswer = co_await std::move(asking);
    }
    if (heldAnswer != RecordAnswer::held) {
        qCDebug(lcSync).noquote() << "DataSync: " + deletionType +
                                         ": records are not answered one by one; none asked";
        co_return missing;
    }
    QStringList ids(candidates.begin(), candidates.end());
    std::sort(ids.begin(), ids.end());
    if (ids.size() > singleRecordLookups) {
        qCInfo(lcSync).noquote()
            << QStringLiteral("DataSync: %1: %2 records no page held, %3 asked for one by one; "
                              "the others are kept")
                   .arg(deletionType)
                   .arg(ids.size())
                   .arg(singleRecordLookups);
        ids.resize(singleRecordLookups);
    }
    for (const QString& id : ids) {
        const std::optional<QString> path = recordPath(id);
        if (!path)
            continue;
        auto asking = askForRecord(*path);
        const RecordAnswer answer = co_await std::move(asking);
        if (answer == RecordAnswer::missing)
            missing.insert(id);
    }
    co_return missing;
}

QCoro::Task<DataSyncService::PagedResult>
DataSyncService::readPages(PagedPull& pull, std::optional<QString> since,
                           std::optional<QString>& lastCursor, const QSet<QString>& heldBefore) {
    // A kind that goes on from a change time asks from one tick before the
    // last one told, so that records sharing that time past the cut come
    // too; the repeats are dropped. A full page that brings nothing new
    // holds records of one change time that go on past it: it is asked again
    // with a larger limit, a few times at most, and while the server sends
    // larger pages; beyond that the reading is not whole.
    int limit = pull.pageSize;
    const int largestLimit = pull.pageSize * 16;
    bool serverCapped = false;
    const auto queryFor = [&pull, &limit](int page, const std::optional<QString>& changedSince) {
        QueryParameters query = pull.extraQuery;
        query.append(
            listQuery(limit, pull.cursor ? std::nullopt : std::optional(page), changedSince));
        return query;
    };
    const auto cursorQuery = [&]() {
        return queryFor(0, lastCursor ? std::optional(oneTickBefore(*lastCursor)) : since);
    };
    PagingGuard guard(pull.kind, pull.pageSize);
    PagedResult result{.since = since};
    // Every element received, by a 64-bit hash of its id (of its text when
    // it has no usable id: the server counted it all the same): a large
    // kind need not keep its texts, and a collision only makes the pages
    // look incomplete.
    QSet<size_t> received;
    const auto keyOf = [](const QString& id) { return qHash(id); };
    const auto skippedKeyOf = [](const QByteArray& text) {
        return qHash(QByteArrayView("\x01skipped:")) ^ qHash(text);
    };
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
            if ((!list || list->isEmpty()) && reading.skipped.isEmpty()) {
                using FirstPage = PagedPull::FirstPage;
                const bool ends =
                    page == 1 && (pull.firstPageWithout == FirstPage::emptyEnds ||
                                  (pull.firstPageWithout == FirstPage::missingEnds && !list));
                result.complete = !ends;
                break;
            }
            const JsonArray items = list ? *list : JsonArray();
            const qsizetype elements = items.size() + reading.skipped.size();

            QStringList ids;
            ids.reserve(items.size());
            QList<size_t> keys;
            keys.reserve(elements);
            for (const JsonValue& item : items) {
                ids.append(pull.serverIdOf ? pull.serverIdOf(item) : serverId(item));
                keys.append(ids.back().isEmpty() ? skippedKeyOf(item.serialize())
                                                 : keyOf(ids.back()));
            }
            for (const QByteArray& text : reading.skipped)
                keys.append(skippedKeyOf(text));
            QList<bool> isFresh;
            isFresh.reserve(keys.size());
            qsizetype fresh = 0;
            for (const size_t key : std::as_const(keys)) {
                isFresh.append(!received.contains(key));
                fresh += isFresh.back() ? 1 : 0;
            }
            if (fresh == 0 && lastPageShort && !result.total && !pull.cursor) {
                // A short page, then the same records again: a server that
                // sends its whole list whatever page is asked for.
                result.complete = true;
                break;
            }
            if (pull.cursor && limit > pull.pageSize && elements < limit &&
                elements >= pull.pageSize) {
                // Fewer than a larger limit asked, yet a page's worth: the
                // server's own largest page.
                limit = static_cast<int>(elements);
                serverCapped = true;
            }
            if (pull.cursor && fresh == 0) {
                if (elements < limit) {
                    result.complete = true;
                    break;
                }
                // A full page of records already received: they share one
                // change time, and more may share it past the cut.
                if (serverCapped || limit >= largestLimit) {
                    qCWarning(lcSync).noquote()
                        << "DataSync: " + pull.kind +
                               " paging stopped: more records share one change time than a "
                               "page holds; pull time skipped";
                    break;
                }
                limit = qMin(limit * 2, largestLimit);
                next.emplace(getBody(pull.path, cursorQuery()));
                continue;
            }
            if (!pull.cursor && !guard.acceptPage(page, ids))
                break;
            for (const size_t key : std::as_const(keys))
                received.insert(key);
            for (const QString& id : std::as_const(ids))
                if (heldBefore.contains(id))
                    result.pulledIds.insert(id);
            result.distinct = received.size();
            for (qsizetype i = 0; i < items.size(); ++i)
                result.count += isFresh[i] ? 1 : 0;
            lastPageShort = elements < limit;

            // A page that brings nothing new ends the paging too: the pages
            // are then whole or read again.
            bool more;
            if (pull.cursor)
                more = elements >= limit;
            else if (result.total)
                more = fresh > 0 && result.distinct < *result.total;
            else
                more = true;
            bool allowed = !more || guard.mayRequestNextPage(page, result.total, elements);
            if (more && allowed && pull.cursor && !lastCursor) {
                qCWarning(lcSync).noquote()
                    << "DataSync: " + pull.kind +
                           " paging stopped: a full page told no time to go on from; "
                           "pull time skipped";
                allowed = false;
            }
            if (more && allowed)
                next.emplace(
                    getBody(pull.path, pull.cursor ? cursorQuery() : queryFor(page + 1, since)));

            // A kind read by change time drops what this reading wrote
            // already; a kind read by page writes a record seen again, which
            // may have changed since.
            JsonArray toWrite;
            if (!pull.cursor || fresh == elements) {
                toWrite = items;
            } else {
                toWrite.reserve(fresh);
                for (qsizetype i = 0; i < items.size(); ++i)
                    if (isFresh[i])
                        toWrite.append(items[i]);
            }
            if (pull.storePage) {
                auto store = pull.storePage(toWrite);
                co_await store;
            } else {
                auto write = m_db.transaction([&](Session& s) { pull.writePage(s, toWrite); });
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
