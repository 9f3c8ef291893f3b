// The procedure every list pull follows: page after page, then the removal
// of a first pull and the pull time.

#include "core/api/endpoints.h"
#include "core/sync/answer_readers.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/paging_guard.h"
#include "core/sync/payload_readers.h"
#include "core/sync/server_time.h"
#include "core/utils/log_categories.h"

using namespace PayloadReaders;

namespace {

// Taken off the till's clock where the server tells no time: a till whose
// clock or zone is wrong by less than that misses nothing.
constexpr std::chrono::hours tillClockMargin{24};

// An id's hash mixed (splitmix64's finaliser) before the ids are summed, so
// that the sums of two different sets hardly ever meet.
quint64 mixed(size_t key) {
    quint64 z = quint64(key) + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The ids of one reading of a list no deletion feed checks, each as a mixed
// 64-bit hash (of its text when it has no usable id), sorted once the
// reading ends: 8 bytes a record, and a collision only makes a later reading
// look as if it held a record it did not.
struct ReadingIds {
    std::vector<quint64> keys;
    void add(const ListReading& reading, const std::function<QString(const JsonValue&)>& idOf) {
        if (reading.items)
            for (const JsonValue& item : *reading.items) {
                const QString id = idOf ? idOf(item) : serverId(item);
                keys.push_back(id.isEmpty() ? textKey(item.serialize()) : mixed(qHash(id)));
            }
        for (const QByteArray& text : reading.skipped)
            keys.push_back(textKey(text));
    }
    void settle() {
        std::ranges::sort(keys);
        keys.erase(std::ranges::unique(keys).begin(), keys.end());
    }
    // Whether every id of `earlier` is one of these.
    bool holdsAllOf(const ReadingIds& earlier) const {
        return std::ranges::includes(keys, earlier.keys);
    }
    static quint64 textKey(const QByteArray& text) {
        return mixed(qHash(QByteArrayView("\x01skipped:")) ^ qHash(text));
    }
};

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
    // The server's time before page 1 of the first reading: what changes
    // from then on is asked for again by the next pull.
    std::optional<QString> startedAt;
    // Without the feed's check the count cannot see a deletion paired with a
    // creation: the record that slid onto a page already read is on none.
    // Such a reading holds the deleted record, which no later reading holds:
    // a reading (counted whole) whose every id a later one still holds lost
    // none, and a list that only grows (a sale made during every reading)
    // is proven by the next reading (which then holds all it held, for the
    // removal too). The ids of the reading under way, and of the last one
    // counted whole that waits for that proof.
    auto current = std::make_shared<ReadingIds>();
    std::optional<ReadingIds> unprovenBefore;
    if (!pull.cursor) {
        pull.items = [items = std::move(pull.items), idOf = pull.serverIdOf,
                      current](const JsonValue& body) {
            ListReading reading = items(body);
            current->add(reading, idOf);
            return reading;
        };
    }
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
        if (!startedAt)
            startedAt = result.serverTimeBefore;
        if (!result.complete)
            co_return result;
        const bool counted = !result.total || result.distinct >= *result.total;
        const bool sound = !result.shrank && counted && !result.deletedWhileRead;
        // A single page is one answer, taken at once: it needs no proof.
        bool unproven = false;
        if (!pull.cursor && !result.checked && !result.oneAnswer) {
            current->settle();
            unproven = !unprovenBefore || !current->holdsAllOf(*unprovenBefore);
            if (sound && unproven)
                unprovenBefore = std::move(*current);
        }
        current->keys.clear();
        if (sound && !unproven)
            break;
        const QString missed =
            result.shrank || result.deletedWhileRead
                ? QStringLiteral("records deleted while it was read")
            : !counted ? QStringLiteral("%1 of %2 records").arg(result.distinct).arg(*result.total)
                       : QStringLiteral("no deletion feed checks it, and no later reading "
                                        "held every record of one before it");
        if (attempt >= wholeReadAttempts) {
            qCWarning(lcSync).noquote() << "DataSync: " + pull.kind + " could not be read whole (" +
                                               missed + " after " + QString::number(attempt) +
                                               " readings); removal and pull time skipped";
            m_notReadWhole.append(pull.kind);
            result.complete = false;
            co_return result;
        }
        qCDebug(lcSync).noquote() << "DataSync: " + pull.kind +
                                         (result.shrank || !counted || result.deletedWhileRead
                                              ? QStringLiteral(" list moved while read (")
                                              : QStringLiteral(" read again to prove it (")) +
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
            m_timestamps.touch(*pull.timeKey, lastCursor ? *lastCursor
                                              : startedAt->isEmpty()
                                                  ? serverTimeBefore(std::nullopt, pull.kind)
                                                  : *startedAt);
    } else {
        m_timestamps.touch(*pull.timeKey, startedAt);
    }
    co_return result;
}

QString DataSyncService::serverTimeBefore(const std::optional<QString>& position,
                                          const QString& kind) {
    if (position)
        return *position;
    if (m_serverDate)
        return *m_serverDate;
    if (!m_toldTillTime) {
        m_toldTillTime = true;
        qCWarning(lcSync).noquote()
            << "DataSync: the server tells no time (no deletion feed position, no Date "
               "header): " +
                   kind +
                   " and the lists after it store the till's clock less a day as their "
                   "pull time";
    }
    return m_clock.now()
        .toUTC()
        .addSecs(-std::chrono::seconds(tillClockMargin).count())
        .toString(Qt::ISODateWithMs);
}

QCoro::Task<DataSyncService::PagedResult>
DataSyncService::readOnce(PagedPull& pull, std::optional<QString> since,
                          std::optional<QString>& lastCursor, const QSet<QString>& heldBefore) {
    // A pull that goes on from a change time is not moved by a deletion:
    // it takes the feed's position only when one is known.
    std::optional<QString> position;
    if (pull.cursor) {
        position = m_deletionFeedPosition;
    } else {
        auto asking = deletionFeedPosition();
        position = co_await std::move(asking);
    }
    // Taken before page 1 is asked for: every answer it comes from was
    // made before the server read page 1. A kind read by change time needs
    // it only when its pages tell no time, and then takes the till's clock.
    const QString startedAt = pull.cursor && !position && !m_serverDate
                                  ? QString()
                                  : serverTimeBefore(position, pull.kind);
    const quint64 seenBefore = m_deletionsSeen.size();
    auto reading = readPages(pull, since, lastCursor, heldBefore);
    PagedResult result = co_await std::move(reading);
    result.serverTimeBefore = startedAt;
    if (!result.complete || !position || pull.cursor)
        co_return result;
    // A position of a form that cannot be moved: the whole feed.
    const std::optional<QString> checkFrom = server_time::earlier(*position, feedCheckMargin);
    auto checking = readDeletionFeed(checkFrom);
    const std::optional<DeletionFeed> feed = co_await std::move(checking);
    if (!feed)
        co_return result;
    result.checked = true;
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
    if (since && !since->isEmpty())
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
    // A web page (a proxy's, a captive portal's) or an object without the
    // list is no word on what was deleted: it fails as a failed request.
    const JsonValue deletions = body.isObject() ? body[QStringLiteral("deletions")] : JsonValue();
    if (!deletions.isArray())
        throw HttpFailure(HttpFailureKind::unexpectedAnswer,
                          QStringLiteral("the deletion feed answered without a list of deletions"));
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
    if (!serverTime.isNull() && !textForm(serverTime).isEmpty())
        feed.serverTime = textForm(serverTime);
    co_return feed;
}

QCoro::Task<std::optional<QString>> DataSyncService::deletionFeedPosition() {
    if (!m_deletionFeedPosition && !m_deletionFeedAbsent) {
        // From where this till last read the feed: the answer is short, and
        // its position is the server's own clock, whatever the till's says.
        auto asking = readDeletionFeed(m_timestamps.get(QStringLiteral("deletions")));
        const std::optional<DeletionFeed> feed = co_await std::move(asking);
        if (feed && feed->serverTime)
            m_deletionFeedPosition = feed->serverTime;
    }
    // A copy: a member handed to co_return is moved from.
    std::optional<QString> position = m_deletionFeedPosition;
    co_return position;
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
    // A kind that goes on from a change time asks, the first time from the
    // stored time as every time after from the time the answer before told,
    // from one tick before it, so that records sharing that time past a cut
    // come too; the repeats are dropped. A time it cannot step is not gone on
    // from: the pages that follow are asked for by number ("offset") from
    // where the reading stood. So are the pages of records that share the
    // time told before, however many: the first page of them holds only
    // repeats, the next brings the rest. A server that ignores the page
    // number is asked the same page with a larger limit, a few times at
    // most, and while it sends larger pages; beyond that the reading is not
    // whole. A page shorter than asked (a server may cap its pages) ends the
    // reading only once it brings nothing new.
    int limit = pull.pageSize;
    const int largestLimit = pull.pageSize * 16;
    bool serverCapped = false;
    struct ChangeTimeCut {
        // What `updated_since` says.
        std::optional<QString> from;
        // The time told that `from` is one tick before.
        std::optional<QString> toldAt;
        // The page, by number, of what `from` asks for.
        int page = 1;
    };
    ChangeTimeCut cut{.from = since ? server_time::oneTickBefore(*since).value_or(*since) : since,
                      .toldAt = since};
    // The last time told before the latest one, or where the reading began:
    // the records of the latest time come again from there.
    std::optional<QString> toldBefore = since;
    // Whether the server answers a later page by number with the first.
    bool numbersIgnored = false;
    // The largest page the server sent in this reading.
    qsizetype largestPage = 0;
    const auto queryFor = [&pull, &limit](std::optional<int> page,
                                          const std::optional<QString>& changedSince) {
        QueryParameters query = pull.extraQuery;
        query.append(listQuery(limit, page, changedSince));
        return query;
    };
    const auto cutQuery = [&]() {
        return queryFor(cut.page > 1 ? std::optional(cut.page) : std::nullopt, cut.from);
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
    std::optional<QCoro::Task<JsonValue>> next(
        getBody(pull.path, pull.cursor ? cutQuery() : queryFor(1, since)));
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
            if (pull.cursor) {
                std::optional<QString> told = pull.cursor(body);
                if (told && lastCursor && *told != *lastCursor)
                    toldBefore = lastCursor;
                lastCursor = std::move(told);
            }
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
                result.oneAnswer = page == 1;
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
            // A first page shorter than asked held the whole list as it was.
            if (page == 1)
                result.oneAnswer = elements < limit;
            else if (fresh > 0)
                result.oneAnswer = false;
            if (fresh == 0 && lastPageShort && !result.total && !pull.cursor) {
                // A short page, then the same records again: a server that
                // sends its whole list whatever page is asked for.
                result.complete = true;
                break;
            }
            const qsizetype largestBefore = std::exchange(largestPage, qMax(largestPage, elements));
            if (pull.cursor && fresh == 0) {
                // Records already received, of one change time: the first
                // page of those sharing the time told, or a later page by
                // number that the server answered with the first.
                numbersIgnored |= cut.page > 1;
                if (limit > pull.pageSize && elements < limit && elements >= pull.pageSize) {
                    // Fewer than a larger limit asked, yet a page's worth:
                    // the server's own largest page.
                    limit = static_cast<int>(elements);
                    serverCapped = true;
                }
                // Fewer than asked, and fewer than the server sent before
                // (or than it sends whatever page is asked for): the end.
                if (elements < limit && (numbersIgnored || elements < largestBefore)) {
                    result.complete = true;
                    break;
                }
                if (!numbersIgnored) {
                    ++cut.page;
                } else if (!serverCapped && limit < largestLimit) {
                    limit = qMin(limit * 2, largestLimit);
                    cut.page = 1;
                } else {
                    qCWarning(lcSync).noquote()
                        << "DataSync: " + pull.kind +
                               " could not be read whole: more records share one change time "
                               "than the server's pages reach; pull time skipped";
                    m_notReadWhole.append(pull.kind);
                    break;
                }
                next.emplace(getBody(pull.path, cutQuery()));
                continue;
            }
            if (!pull.cursor && !guard.acceptPage(page, ids))
                break;
            for (const size_t key : std::as_const(keys)) {
                const qsizetype before = received.size();
                received.insert(key);
                if (received.size() > before)
                    result.idDigest += mixed(key);
            }
            for (const QString& id : std::as_const(ids))
                if (heldBefore.contains(id))
                    result.pulledIds.insert(id);
            result.distinct = received.size();
            for (qsizetype i = 0; i < items.size(); ++i)
                result.count += isFresh[i] ? 1 : 0;
            lastPageShort = elements < limit;

            // A page that brings nothing new ends the paging too: the pages
            // are then whole or read again. A kind read by change time goes
            // on while a page brings something new; without a time told it
            // can go on from nothing, which a short page says is the end.
            bool more;
            if (pull.cursor)
                more = lastCursor || elements >= limit;
            else if (result.total)
                more = fresh > 0 && result.distinct < *result.total;
            else
                more = true;
            bool allowed =
                !more || pull.cursor || guard.mayRequestNextPage(page, result.total, elements);
            if (more && pull.cursor && !lastCursor) {
                qCWarning(lcSync).noquote()
                    << "DataSync: " + pull.kind +
                           " paging stopped: a full page told no time to go on from; "
                           "pull time skipped";
                allowed = false;
            }
            if (more && allowed && pull.cursor) {
                // Still among the records of the time told before, or at a
                // time that cannot be stepped: the next page by number.
                const std::optional<QString> stepped = server_time::oneTickBefore(*lastCursor);
                if (!stepped || lastCursor == cut.toldAt)
                    ++cut.page;
                else
                    cut = ChangeTimeCut{.from = stepped, .toldAt = lastCursor};
                next.emplace(getBody(pull.path, cutQuery()));
            } else if (more && allowed) {
                next.emplace(getBody(pull.path, queryFor(page + 1, since)));
            }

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
    // A last time told that cannot be stepped is not gone on from: records
    // made at that time after this reading would never come.
    if (pull.cursor && result.complete && lastCursor && toldBefore &&
        !server_time::oneTickBefore(*lastCursor))
        lastCursor = toldBefore;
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
