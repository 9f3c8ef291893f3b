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

// Taken off the time of a Date header: a front whose clock runs ahead of the
// server's by less than that misses nothing even where no record tells its
// change time.
constexpr std::chrono::minutes dateHeaderMargin{5};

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
        try {
            auto reading = readOnce(pull, since, lastCursor, heldBefore);
            result = co_await reading;
        } catch (...) {
            result = PagedResult{.verdict = ReadingVerdict::failed(std::current_exception()),
                                 .since = since};
        }
        if (!startedAt)
            startedAt = result.serverTimeBefore;
        if (result.verdict.kind != ReadingVerdict::Kind::whole || result.endedEmpty)
            co_return tellVerdict(pull, std::move(result));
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
            result.verdict = ReadingVerdict::notWhole(missed + " after " +
                                                      QString::number(attempt) + " readings");
            co_return tellVerdict(pull, std::move(result));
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
    result = tellVerdict(pull, std::move(result));
    if (!pull.timeKey || (pull.timeMayMove && !pull.timeMayMove()))
        co_return result;
    if (pull.cursor && lastCursor) {
        // The pages' own time.
        m_timestamps.touch(*pull.timeKey, *lastCursor);
    } else if (pull.cursor) {
        // Nothing received and no time told: nothing to go on from.
        const std::optional<QString> time =
            result.count == 0
                ? std::nullopt
                : boundedPullTime(startedAt->isEmpty() ? serverTimeBefore(std::nullopt, pull.kind)
                                                       : *startedAt,
                                  result, since);
        if (time)
            m_timestamps.touch(*pull.timeKey, time);
    } else if (const std::optional<QString> time = boundedPullTime(*startedAt, result, since)) {
        m_timestamps.touch(*pull.timeKey, time);
    }
    co_return result;
}

DataSyncService::PagedResult DataSyncService::tellVerdict(const PagedPull& pull,
                                                          PagedResult result) {
    using Kind = ReadingVerdict::Kind;
    const ReadingVerdict& verdict = result.verdict;
    result.complete = verdict.kind == Kind::whole && !result.endedEmpty;
    if (verdict.kind == Kind::notWhole) {
        qCWarning(lcSync).noquote() << "DataSync: " + pull.kind + " could not be read whole (" +
                                           verdict.reason + "); removal and pull time skipped";
        m_notReadWhole.append({pull.kind, verdict.reason});
    } else if (verdict.kind == Kind::failed) {
        if (!pull.failureText)
            std::rethrow_exception(verdict.failure);
        // A guarded kind logs a failed request and goes on.
        try {
            std::rethrow_exception(verdict.failure);
        } catch (const HttpFailure& error) {
            qCDebug(lcSync).noquote() << *pull.failureText + error.message();
        }
    }
    return result;
}

std::optional<QString> DataSyncService::boundedPullTime(const QString& time,
                                                        const PagedResult& result,
                                                        const std::optional<QString>& since) const {
    // What the reading saw of the records' clock: the newest change time the
    // records told (one tick before it, for a record changed in that same
    // tick after its page), else, when no record came, where it began.
    std::optional<QString> seen;
    if (result.newestChange)
        seen = server_time::oneTickBefore(*result.newestChange).value_or(*result.newestChange);
    else if (result.distinct == 0)
        seen = since;
    if (!seen)
        return time.isEmpty() ? std::nullopt : std::optional(time);
    // A time whose instant cannot be read is not trusted over the records'.
    const std::optional<QDateTime> told = server_time::instantOf(time);
    const std::optional<QDateTime> bound = server_time::instantOf(*seen);
    if (told && bound && *told <= *bound)
        return time;
    return seen;
}

QString DataSyncService::serverTimeBefore(const std::optional<QString>& position,
                                          const QString& kind) {
    if (position)
        return *position;
    // A Date header may come from a front (a proxy, a cache) whose clock is
    // not the one that stamps the records.
    if (m_serverDate)
        return server_time::earlier(*m_serverDate, dateHeaderMargin).value_or(*m_serverDate);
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
    if (result.verdict.kind != ReadingVerdict::Kind::whole || result.endedEmpty || !position ||
        pull.cursor)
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

// A kind that goes on from a change time asks, the first time from the
// stored time as every time after from the time the answer before told, from
// one tick before it, so that records sharing that time past a cut come too;
// the repeats are dropped. A time it cannot step is not gone on from: the
// pages that follow are asked for by number ("offset") from where the reading
// stood. So are the pages of records that share the time told before, however
// many: the first page of them holds only repeats, the next brings the rest.
// A record of such a cut that changes or goes while its pages come moves every
// later one back a place, and the first of the next page is on none: a cut
// read by number is read again, before the reading goes past it, until two
// readings of it hold the same records. A server that ignores the page number
// is asked the same page with a larger limit, a few times at most, and while
// it sends larger pages; beyond that, and where its pages hold fewer records
// than asked so that a page of repeats may be cut among records of one time,
// the reading is not whole. A page shorter than asked (a server may cap its
// pages) ends the reading only once it brings nothing new.
class DataSyncService::PageReading {
public:
    // What one answer makes of the reading: the records to store, the page to
    // ask for next (asked before they are stored, so that the network and the
    // database work side by side), and the verdict when the reading ends once
    // they are stored.
    struct Step {
        std::optional<JsonArray> store{};
        std::optional<QueryParameters> ask{};
        std::optional<ReadingVerdict> end{};
    };

    PageReading(DataSyncService& service, PagedPull& pull, std::optional<QString> since,
                std::optional<QString>& lastCursor, const QSet<QString>& heldBefore)
        : m_service(service)
        , m_pull(pull)
        , m_since(std::move(since))
        , m_lastCursor(lastCursor)
        , m_heldBefore(heldBefore)
        , m_limit(pull.pageSize)
        , m_guard(pull.kind, pull.pageSize)
        , m_cut{.from = m_since ? server_time::oneTickBefore(*m_since).value_or(*m_since) : m_since,
                .toldAt = m_since}
        , m_toldBefore(m_since) {
        m_result.since = m_since;
    }

    QueryParameters firstQuery() const { return m_pull.cursor ? cutQuery() : pageQuery(1); }

    Step take(const JsonValue& answer);

    // The reading's result once it ended on `verdict`.
    PagedResult finish(ReadingVerdict verdict) {
        // A last time told that cannot be stepped is not gone on from: records
        // made at that time after this reading would never come.
        if (m_pull.cursor && verdict.kind == ReadingVerdict::Kind::whole && m_lastCursor &&
            m_toldBefore && !server_time::oneTickBefore(*m_lastCursor))
            m_lastCursor = m_toldBefore;
        m_result.verdict = std::move(verdict);
        return std::move(m_result);
    }

private:
    // A set of ids, summed as mixed hashes: two readings of the same ids give
    // the same sum in any order.
    using Digest = std::pair<qsizetype, quint64>;
    struct ChangeTimeCut {
        // What `updated_since` says.
        std::optional<QString> from;
        // The time told that `from` is one tick before.
        std::optional<QString> toldAt;
        // The page, by number, of what `from` asks for.
        int page = 1;
    };
    // One reading of the current cut's pages.
    struct CutReading {
        // The ids this reading of the cut met, and their digest.
        QSet<size_t> met;
        Digest ids{};
        // The ids the reading as a whole first received within the cut.
        QSet<size_t> added;
        // The digest of the reading of the cut before this one.
        std::optional<Digest> before;
        int readings = 1;
    };

    static ReadingVerdict whole() { return {}; }
    static Step ended(ReadingVerdict verdict) { return Step{.end = std::move(verdict)}; }
    Step asking(QueryParameters query) const { return Step{.ask = std::move(query)}; }

    QueryParameters queryFor(std::optional<int> page,
                             const std::optional<QString>& changedSince) const {
        QueryParameters query = m_pull.extraQuery;
        query.append(listQuery(m_limit, page, changedSince));
        return query;
    }
    QueryParameters pageQuery(int page) const { return queryFor(page, m_since); }
    QueryParameters cutQuery() const {
        return queryFor(m_cut.page > 1 ? std::optional(m_cut.page) : std::nullopt, m_cut.from);
    }

    // Whether the flow of a kind read by change time has met `key`: in this
    // reading of the current cut, or before the cut began.
    bool met(size_t key) const {
        return m_cutReading.met.contains(key) ||
               (m_received.contains(key) && !m_cutReading.added.contains(key));
    }
    void noteChangeTimes(const JsonArray& items);
    Step repeats(qsizetype elements, qsizetype largestBefore);
    Step leaveCut(std::optional<ChangeTimeCut> to, std::optional<JsonArray> store);

    DataSyncService& m_service;
    PagedPull& m_pull;
    const std::optional<QString> m_since;
    std::optional<QString>& m_lastCursor;
    const QSet<QString>& m_heldBefore;
    int m_limit;
    const int m_largestLimit = m_pull.pageSize * 16;
    // The answers taken, the largest page the server sent, and whether the
    // last page held fewer elements than asked.
    int m_answers = 0;
    qsizetype m_largestPage = 0;
    bool m_lastPageShort = false;
    PagingGuard m_guard;
    PagedResult m_result;
    // Every element received, by a 64-bit hash of its id (of its text when it
    // has no usable id: the server counted it all the same): a large kind
    // need not keep its texts, and a collision only makes the pages look
    // incomplete.
    QSet<size_t> m_received;
    // A kind read by change time: where it stands, the last time told before
    // the latest one (or where the reading began: the records of the latest
    // time come again from there), whether the server answers a later page by
    // number with the first, and whether its largest page is known.
    ChangeTimeCut m_cut;
    CutReading m_cutReading;
    std::optional<QString> m_toldBefore;
    bool m_numbersIgnored = false;
    bool m_serverCapped = false;
};

namespace {

// Whether two times were written alike (as long, digits in the same places,
// the same other characters, the same zone): they then compare as texts.
bool writtenAlike(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    qsizetype zone = a.size();
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QChar c = a[i];
        const bool digit = c.isDigit();
        if (digit != b[i].isDigit() || (!digit && c != b[i]))
            return false;
        if (!digit && !QStringView(u"-:Tt .,Zz+").contains(c))
            return false;
        if (i > 10 && (c == QLatin1Char('+') || c == QLatin1Char('-')))
            zone = i;
    }
    return QStringView(a).mid(zone) == QStringView(b).mid(zone);
}

// Whether `time` is later than `newest`; a time whose instant cannot be read
// is not.
bool laterThan(const QString& time, const QString& newest) {
    if (writtenAlike(time, newest))
        return time > newest;
    const std::optional<QDateTime> at = server_time::instantOf(time);
    if (!at)
        return false;
    const std::optional<QDateTime> before = server_time::instantOf(newest);
    return !before || *at > *before;
}

} // namespace

void DataSyncService::PageReading::noteChangeTimes(const JsonArray& items) {
    if (!m_pull.timeKey)
        return;
    static const QString key = QStringLiteral("updated_at");
    for (const JsonValue& item : items) {
        const JsonValue changed = item.isObject() ? item[key] : JsonValue();
        if (changed.isNull())
            continue;
        QString time = textForm(changed);
        if (!time.isEmpty() && (!m_result.newestChange || laterThan(time, *m_result.newestChange)))
            m_result.newestChange = std::move(time);
    }
}

DataSyncService::PageReading::Step DataSyncService::PageReading::take(const JsonValue& answer) {
    const int page = ++m_answers;
    std::optional<JsonValue> decoded;
    if (m_pull.decode) {
        decoded = m_pull.decode(answer);
        // The hook said why. A first answer without a list is a server that
        // keeps none: nothing to read, and nothing removed or stored.
        if (!decoded && page == 1)
            m_result.endedEmpty = true;
        if (!decoded)
            return ended(page == 1 ? whole()
                                   : ReadingVerdict::notWhole(
                                         QStringLiteral("answer %1 held no list").arg(page)));
    }
    const JsonValue& body = decoded ? *decoded : answer;
    // Pages never fetched would never be asked for again.
    if (!body.isObject())
        return ended(ReadingVerdict::notWhole(
            QStringLiteral("answer %1 is not a list (a web page, a proxy's answer)").arg(page)));
    const ListReading reading = m_pull.items(body);
    m_service.refuseUnreadableIds(m_pull.kind, reading);
    if (isMalformedList(reading, m_pull.kind))
        return ended(ReadingVerdict::notWhole(
            QStringLiteral("answer %1 holds no list where its list belongs").arg(page)));
    const std::optional<JsonArray>& list = reading.items;
    if (m_pull.cursor) {
        std::optional<QString> told = m_pull.cursor(body);
        if (told && m_lastCursor && *told != *m_lastCursor)
            m_toldBefore = m_lastCursor;
        m_lastCursor = std::move(told);
    }
    const std::optional<qint64> total =
        m_pull.total ? m_pull.total(body) : integer(body[QStringLiteral("total")]);
    if (total && !m_pull.cursor) {
        // Fewer records than a page before announced: some were deleted, and
        // the records after them moved onto pages already read, though the
        // count may still come out right.
        if (m_result.total && *total < *m_result.total)
            m_result.shrank = true;
        m_result.total = total;
    }
    if ((!list || list->isEmpty()) && reading.skipped.isEmpty()) {
        using FirstPage = PagedPull::FirstPage;
        m_result.endedEmpty =
            page == 1 && (m_pull.firstPageWithout == FirstPage::emptyEnds ||
                          (m_pull.firstPageWithout == FirstPage::missingEnds && !list));
        m_result.oneAnswer = page == 1;
        return m_pull.cursor ? leaveCut(std::nullopt, std::nullopt) : ended(whole());
    }
    const JsonArray items = list ? *list : JsonArray();
    const qsizetype elements = items.size() + reading.skipped.size();
    noteChangeTimes(items);

    QStringList ids;
    ids.reserve(items.size());
    QList<size_t> keys;
    keys.reserve(elements);
    const auto skippedKeyOf = [](const QByteArray& text) {
        return qHash(QByteArrayView("\x01skipped:")) ^ qHash(text);
    };
    for (const JsonValue& item : items) {
        ids.append(m_pull.serverIdOf ? m_pull.serverIdOf(item) : serverId(item));
        keys.append(ids.back().isEmpty() ? skippedKeyOf(item.serialize()) : qHash(ids.back()));
    }
    for (const QByteArray& text : reading.skipped)
        keys.append(skippedKeyOf(text));
    // New to the reading (stored and counted), and new to the flow: a kind
    // read by change time reading a cut again meets its records anew.
    QList<bool> isNew;
    isNew.reserve(keys.size());
    qsizetype fresh = 0;
    for (const size_t key : std::as_const(keys)) {
        isNew.append(!m_received.contains(key));
        fresh += (m_pull.cursor ? !met(key) : isNew.back()) ? 1 : 0;
    }
    // A first page shorter than asked held the whole list as it was.
    if (page == 1)
        m_result.oneAnswer = elements < m_limit;
    else if (fresh > 0)
        m_result.oneAnswer = false;
    // A short page, then the same records again: a server that sends its
    // whole list whatever page is asked for.
    if (fresh == 0 && m_lastPageShort && !m_result.total && !m_pull.cursor)
        return ended(whole());
    const qsizetype largestBefore = std::exchange(m_largestPage, qMax(m_largestPage, elements));
    if (m_pull.cursor) {
        for (const size_t key : std::as_const(keys))
            if (!m_cutReading.met.contains(key)) {
                m_cutReading.met.insert(key);
                ++m_cutReading.ids.first;
                m_cutReading.ids.second += mixed(key);
            }
        if (fresh == 0)
            return repeats(elements, largestBefore);
    } else if (!m_guard.acceptPage(page, ids)) {
        return ended(ReadingVerdict::notWhole(
            QStringLiteral("answer %1 repeats the records of the one before").arg(page)));
    }
    for (const size_t key : std::as_const(keys)) {
        const qsizetype before = m_received.size();
        m_received.insert(key);
        if (m_received.size() > before && m_pull.cursor)
            m_cutReading.added.insert(key);
    }
    for (const QString& id : std::as_const(ids))
        if (m_heldBefore.contains(id))
            m_result.pulledIds.insert(id);
    m_result.distinct = m_received.size();
    for (qsizetype i = 0; i < items.size(); ++i)
        m_result.count += isNew[i] ? 1 : 0;
    m_lastPageShort = elements < m_limit;

    // A kind read by change time stores only what this reading had not; a
    // kind read by page stores a record met again, which may have changed.
    std::optional<JsonArray> store;
    if (!m_pull.cursor || std::all_of(isNew.cbegin(), isNew.cend(), std::identity())) {
        store = items;
    } else if (std::any_of(isNew.cbegin(), isNew.cend(), std::identity())) {
        // (A cut read again may bring nothing this reading had not.)
        store.emplace();
        for (qsizetype i = 0; i < items.size(); ++i)
            if (isNew[i])
                store->append(items[i]);
    }

    // A page that brings nothing new ends the paging too: the pages are then
    // whole or read again. A kind read by change time goes on while a page
    // brings something new; without a time told it can go on from nothing,
    // which a short page says is the end.
    if (!m_pull.cursor) {
        const bool more = m_result.total ? fresh > 0 && m_result.distinct < *m_result.total : true;
        if (!more)
            return Step{.store = std::move(store), .end = whole()};
        if (!m_guard.mayRequestNextPage(page, m_result.total, elements))
            return Step{.store = std::move(store),
                        .end = ReadingVerdict::notWhole(
                            QStringLiteral("its pages reached the paging bound"))};
        return Step{.store = std::move(store), .ask = pageQuery(page + 1)};
    }
    if (!m_lastCursor && elements < m_limit)
        return leaveCut(std::nullopt, std::move(store));
    if (!m_lastCursor)
        return Step{.store = std::move(store),
                    .end = ReadingVerdict::notWhole(
                        QStringLiteral("a full page told no time to go on from"))};
    // Still among the records of the time told before, or at a time that
    // cannot be stepped: the next page by number.
    const std::optional<QString> stepped = server_time::oneTickBefore(*m_lastCursor);
    if (!stepped || m_lastCursor == m_cut.toldAt) {
        ++m_cut.page;
        return Step{.store = std::move(store), .ask = cutQuery()};
    }
    return leaveCut(ChangeTimeCut{.from = stepped, .toldAt = m_lastCursor}, std::move(store));
}

// A page of records already received, of one change time: the first page of
// those sharing the time told, or a later page by number that the server
// answered with the first.
DataSyncService::PageReading::Step DataSyncService::PageReading::repeats(qsizetype elements,
                                                                         qsizetype largestBefore) {
    m_numbersIgnored |= m_cut.page > 1;
    if (m_limit > m_pull.pageSize && elements < m_limit && elements >= m_pull.pageSize) {
        // Fewer than a larger limit asked, yet a page's worth: the server's
        // own largest page.
        m_limit = static_cast<int>(elements);
        m_serverCapped = true;
    }
    // Fewer than asked: the end, where the server sent larger pages before,
    // where the page reached past the time told before (it was not cut among
    // the records that share it), or where it holds one record (no server
    // caps its pages at one).
    if (elements < m_limit &&
        (elements < largestBefore || m_lastCursor != m_cut.toldAt || elements == 1))
        return leaveCut(std::nullopt, std::nullopt);
    if (!m_numbersIgnored) {
        ++m_cut.page;
        return asking(cutQuery());
    }
    if (elements >= m_limit && !m_serverCapped && m_limit < m_largestLimit) {
        m_limit = qMin(m_limit * 2, m_largestLimit);
        m_cut.page = 1;
        return asking(cutQuery());
    }
    return ended(ReadingVerdict::notWhole(
        elements < m_limit
            ? QStringLiteral("the server reads no page number and its pages hold fewer records "
                             "than asked: more may share one change time than a page holds")
            : QStringLiteral("more records share one change time than the server's pages "
                             "reach")));
}

// Leaves the current cut, for `to` or for the end of the reading: a cut read
// by page number first is read again until two readings of it hold the same
// records.
DataSyncService::PageReading::Step
DataSyncService::PageReading::leaveCut(std::optional<ChangeTimeCut> to,
                                       std::optional<JsonArray> store) {
    Step step{.store = std::move(store)};
    if (m_cut.page > 1 && m_cutReading.before != m_cutReading.ids) {
        if (m_cutReading.readings >= wholeReadAttempts) {
            step.end = ReadingVerdict::notWhole(
                QStringLiteral("records sharing one change time moved while their pages "
                               "came, %1 readings")
                    .arg(m_cutReading.readings));
            return step;
        }
        m_cutReading.before = std::exchange(m_cutReading.ids, {});
        m_cutReading.met.clear();
        ++m_cutReading.readings;
        m_cut.page = 1;
        step.ask = cutQuery();
        return step;
    }
    if (to) {
        m_cut = *to;
        m_cutReading = {};
        step.ask = cutQuery();
    } else {
        step.end = whole();
    }
    return step;
}

QCoro::Task<DataSyncService::PagedResult>
DataSyncService::readPages(PagedPull& pull, std::optional<QString> since,
                           std::optional<QString>& lastCursor, const QSet<QString>& heldBefore) {
    PageReading reading(*this, pull, std::move(since), lastCursor, heldBefore);
    std::optional<QCoro::Task<JsonValue>> next(getBody(pull.path, reading.firstQuery()));
    std::optional<ReadingVerdict> verdict;
    try {
        while (!verdict) {
            QCoro::Task<JsonValue> fetch = std::move(*next);
            next.reset();
            const JsonValue answer = co_await fetch;
            PageReading::Step step = reading.take(answer);
            if (step.ask)
                next.emplace(getBody(pull.path, std::move(*step.ask)));
            if (step.store && pull.storePage) {
                auto store = pull.storePage(*step.store);
                co_await store;
            } else if (step.store) {
                const JsonArray& page = *step.store;
                auto write = m_db.transaction([&](Session& s) { pull.writePage(s, page); });
                co_await write;
            }
            verdict = std::move(step.end);
        }
    } catch (...) {
        verdict = ReadingVerdict::failed(std::current_exception());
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
            if (verdict->kind != ReadingVerdict::Kind::failed)
                verdict = ReadingVerdict::failed(std::current_exception());
        }
    }
    co_return reading.finish(std::move(*verdict));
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
