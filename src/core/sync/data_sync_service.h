#pragma once

#include "core/api/http_client.h"
#include "core/db/app_database.h"
#include "core/sync/inbound_sync.h"
#include "core/sync/payload_readers.h"
#include "core/sync/pull_support.h"
#include "core/sync/pulled_figures.h"
#include "core/sync/sync_state.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/clock.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

// The inbound half of the two-way sync: pulls the tenant server's records of
// every kind into the local tables, matching rows by the server's id.
//
// A full sync (syncAll) runs the profile step and then fixed groups of pulls,
// one after another, publishing its progress. Pulls are plain (an error of the
// HTTP client leaves the pull) or guarded (the pull logs the client's error
// and completes). The caller keeps runs from overlapping.
class DataSyncService : public InboundSync {
public:
    // Server-id maps shared by the pulls of one service. The first nine are
    // emptied at the start of every full sync; the variant map lives as long
    // as the service.
    struct IdMaps {
        ServerIdMap categoryIdMap;
        ServerIdMap brandIdMap;
        ServerIdMap unitIdMap;
        ServerIdMap contactIdMap;
        ServerIdMap accountIdMap;
        ServerIdMap productIdMap;
        ServerIdMap roleIdMap;
        ServerIdMap subscriptionTypeIdMap;
        ServerIdMap subscriptionIdMap;
        ServerIdMap variantIdMap;
    };

    // A pause; `owner` lives as long as the service, and a pause must never
    // end once it is destroyed (the service may be replaced mid-run).
    using Wait = std::function<QCoro::Task<void>(std::chrono::milliseconds, QObject* owner)>;

    DataSyncService(std::shared_ptr<HttpClient> client, AppDatabase& database,
                    SyncTimestamps timestamps);

    // Handed the body of GET "/profile" when it is an object.
    std::function<void(const JsonObject& profile)> onProfile;
    // Told of every pull of a full sync: kind, record count (always 0), error text.
    std::function<void(const QString& kind, int count, const std::optional<QString>& error)>
        onPullLog;
    // Told of every pulled item refused as unreadable (a figure beyond the
    // writers' bounds), once its pull has ended: its kind and the text.
    std::function<void(const QString& kind, const QString& text)> onItemRefused;
    // Handed the pulled currency list before it is written.
    std::function<void(const JsonArray& currencies)> onCurrencies;
    // Told of a rate limit that ended a pull of a full sync (the sync engine
    // pauses its own pushing).
    std::function<void()> onRateLimited;
    // Told the server's clock as an answer just received gave it (its Date
    // header), for the till to know how far its own is from it.
    std::function<void(const QDateTime& serverTime)> onServerTime;

    // Replaces the real pauses (800 ms between pulls, the rate-limit waits).
    void setWait(Wait wait) { m_wait = std::move(wait); }
    // The till's own clock, read only where the server tells no time at all
    // (a test moves it ahead of or behind the server's).
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // The sign-in this service pulls for has ended: from now on no request
    // leaves, an answer still on its way is dropped, and nothing more is
    // published (sync state, profile, currencies, pull log, rate limits).
    // The run under way ends at its next step, returning false.
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }

    // How many records a first pull asks the server for one by one, at
    // most, to learn whether it still holds those no page held.
    static constexpr int singleRecordLookups = 50;

    // The full inbound sync: true when every group finished. Never throws.
    QCoro::Task<bool> syncAll(SyncStateHolder& state);
    QCoro::Task<bool> syncAll(SyncStateHolder& state, QString tenantDomain) override;
    // One kind's pulls by its change-feed name; errors of the pulls pass.
    QCoro::Task<void> syncEntityByName(QString name) override;
    // In the order of the full sync's pulls (changeOrder).
    QStringList inPullOrder(QStringList names) const override { return changeOrder(names); }
    static QStringList changeOrder(QStringList names);
    // Removes the local copies of records the server deleted. Never throws.
    QCoro::Task<void> syncDeletions() override;
    // The profile step. Never throws.
    QCoro::Task<void> syncCurrentUserProfile();

    // Master data.
    QCoro::Task<void> syncRoles();
    QCoro::Task<void> syncCurrencies();
    QCoro::Task<void> syncBrands();
    QCoro::Task<void> syncUnits();
    QCoro::Task<void> syncUnitConversions();
    QCoro::Task<void> syncSubscriptionTypes();
    QCoro::Task<void> syncTaxConfigurations();
    QCoro::Task<void> syncCostCenters();
    // Contacts and accounts.
    QCoro::Task<void> syncCategories();
    QCoro::Task<void> syncSubcategories();
    QCoro::Task<void> syncContacts();
    QCoro::Task<void> syncAccounts();
    // Human resources (guarded).
    QCoro::Task<void> syncSalaries();
    QCoro::Task<void> syncAttendance();
    QCoro::Task<void> syncPayroll();
    // Products.
    QCoro::Task<void> syncProducts();
    QCoro::Task<void> syncProductVariants();
    QCoro::Task<void> syncFixedAssets();
    // Customer subscriptions and their invoices (full sync only; never throw).
    QCoro::Task<void> syncCustomerSubscriptions();
    QCoro::Task<void> syncSubscriptionInvoices();
    // Vouchers with their lines (paged).
    QCoro::Task<void> syncVouchers();
    // Documents.
    QCoro::Task<void> syncOrders();
    QCoro::Task<void> syncPurchaseOrders();
    QCoro::Task<void> syncStockTakes();
    QCoro::Task<void> syncGoodsReceivedNotes();
    QCoro::Task<void> syncSalesReturns();
    QCoro::Task<void> syncPurchaseReturns();
    QCoro::Task<void> syncPurchaseInvoices();
    QCoro::Task<void> syncSupplierPayments();

    // The sales returns and the refunds of one sale (its server id), read
    // from the server into the local tables before goods of the sale are
    // taken back here, so that what is left counts every till's take-backs.
    // Asks only for that sale's, changed since `madeAt` (the sale's time, a
    // day earlier for clocks that disagree); writes only that sale's; moves
    // no pull time and removes nothing. True when both lists were read
    // whole. Never throws.
    QCoro::Task<bool> pullTakeBacksOf(QString saleServerId, std::optional<QDateTime> madeAt);

    const IdMaps& maps() const { return m_maps; }

    // Appends the nodes of an account tree, each before its subtree; a child's
    // "parent_id" becomes its parent's "id".
    static void flattenAccountTree(const JsonArray& nodes, JsonArray& output,
                                   const std::optional<JsonValue>& parentId);

    // Texts of the six groups of a full sync, in order.
    struct GroupInfo {
        QString phase;
        int progress;
        QString logName;
        QString failureText;
    };
    static const QList<GroupInfo>& groupInfos();

private:
    using Pull = QCoro::Task<void> (DataSyncService::*)();
    struct PullEntry {
        QString kind;
        Pull pull;
        // The change-feed name a targeted sync runs the pull by; none when
        // only a full sync runs it.
        QString change{};
    };
    struct PullGroup {
        GroupInfo info;
        QList<PullEntry> entries;
    };
    // Every pull of a full sync, in its order.
    static const QList<PullGroup>& groups();

    QCoro::Task<bool> runGroup(const PullGroup& group, int& rateLimitCount);
    QCoro::Task<void> withLog(QString kind, Pull pull);
    QCoro::Task<void> pause(std::chrono::milliseconds duration);
    void clearMaps();
    // Fills the maps a document's lines and contact link through: products,
    // variants and contacts.
    static void fillLineLinks(Session& s, IdMaps& maps);
    void notifyRateLimited() const;
    void reportPull(const QString& kind, const std::optional<QString>& error) const;
    // A refusal made off the database's thread, told with the others.
    void refuseLater(pulled_figures::Refusal refusal) { m_refused.append(std::move(refusal)); }
    // Refuses the items a list reading skipped for an id no record can have.
    void refuseUnreadableIds(const QString& kind, const PayloadReaders::ListReading& reading);
    // Tells onItemRefused of every item refused since the last call.
    QCoro::Task<void> reportRefusals();
    void handOverProfile(const JsonObject& profile) const;
    void handOverCurrencies(const JsonArray& currencies) const;
    // Categories, then, once they completed, their sub categories.
    QCoro::Task<void> syncCategoryTree();
    static void deleteLocalByServerId(Session& s, const QString& entityType,
                                      const QString& serverId);
    QCoro::Task<void> syncSubcategoriesForParent(QString parentServerId, QString parentLocalId);
    // Writes one pulled variant; a variant in `protectedIds` keeps its local
    // stock. Answers whether the server's stock was held back so, or whether
    // the variant was skipped for a product not held here.
    enum class VariantWrite { done, stockHeldBack, parentMissing };
    VariantWrite upsertVariant(Session& s, const JsonValue& item,
                               const QHash<QString, QString>& localOnly,
                               const QSet<QString>& protectedIds, const QDateTime& now);
    // Callers pass named values: temporaries inside a co_await expression are
    // not safe with this compiler.
    // Takes its arguments by value: a page may be fetched ahead while the
    // caller's locals change. Keeps the time of the answer's Date header,
    // a failed answer's too.
    QCoro::Task<JsonValue> getBody(QString path, QueryParameters query);

    // The procedure every list pull follows: read the kind's pull time, ask
    // for page 1, 2, 3 ... of the records changed since then, write each page
    // as it comes (in a transaction of its own), and only once the pages are
    // proven whole remove, on a first pull, the rows the server no longer
    // holds and store the pull time. A kind names only what is its own.
    //
    // Pages are asked for by number, and the server's list may move while
    // they come: a record deleted on a page already read pulls the first one
    // of the next page onto it, and no page names that record. So paging
    // goes on while pages bring records and the distinct ids received are
    // fewer than the total the last page announced (without a total, until
    // an empty page, or a page that brings no new id after a short one); a
    // page shorter than asked ends nothing by itself (a server may cap its
    // pages). Once paging ends, the pages are whole only when the distinct
    // ids reach that total and no page announced fewer records than one
    // before it; otherwise the kind is read again at once, a few times at
    // most, and then told as not read whole: nothing is removed and the pull
    // time stays, so that the next sync asks again. The count cannot see a
    // deletion paired with a creation (the deleted record was counted, the
    // new one comes at the end, and the record that slid onto a page already
    // read is on none), so a reading is whole only when the server's deletion
    // feed, asked from its own position taken before page 1, names no record
    // of the kind deleted meanwhile; that check asks the feed from a margin
    // before the position, so that a deletion stamped in the position's own
    // tick is seen. A reading the feed cannot check (the server keeps no
    // feed, or tells no position) whose records did not all come on a first
    // page shorter than asked proves itself by a second reading that holds
    // the same ids. A first pull removes a row
    // only when that feed names it: a record no page held may still be on
    // the server.
    //
    // The pull time stored is the server's own clock taken before page 1 of
    // the first reading: the deletion feed's position, else the time of the
    // Date header of the last answer received before page 1 was asked, less
    // a margin (a front's clock may run ahead); where the server tells no
    // time at all, the till's clock less a day (said in the log). None runs
    // ahead of what the reading saw of the clock that stamps the records: it
    // is never later than one tick before the newest change time the
    // records received told, nor, when no record came, than the stored time
    // the pull began from. A kind read by change time stores the last time
    // its pages told, and that server time only when they told none.
    //
    // Every end of a reading is one verdict (ReadingVerdict), told by
    // tellVerdict. Paging stops not whole on an answer that is not an object
    // (a proxy's web page), on a malformed list, on the PagingGuard, on a
    // full page of a kind read by change time that told no time, and on
    // records of one change time the server's pages cannot be shown to
    // reach; it fails on a failed request. What was written stays, nothing is
    // removed and the pull time stays where it was, so that the next pull
    // asks for the same changes again.
    struct PagedPull {
        // Names the kind in log lines.
        QString kind{};
        QString path{};
        // The key of the kind's pull time; none for a kind that keeps no time
        // (it is then pulled in full each time, and its removal, when it has
        // one, runs on every complete pull).
        std::optional<QString> timeKey{};
        // Records asked for per page.
        int pageSize = ::pageSize;
        // Parameters sent before `limit` with every page.
        QueryParameters extraQuery{};
        // Instead of a page number, each next page asks for the changes since
        // the time this reads from the answer before it (a server that cuts
        // its answer at the limit and tells from where to go on), one tick
        // before it; records that share that time past the cut are asked for
        // by page number from there (see readPages). The last page's time is
        // stored as the pull time. Nothing read from a full page stops
        // paging incomplete.
        std::function<std::optional<QString>(const JsonValue& body)> cursor{};
        // A guarded kind: an error of the HTTP client is logged after this
        // text ("DataSync: ... sync failed: ") and the pull completes without
        // storing its time. Without it the error leaves the pull.
        std::optional<QString> failureText{};
        // Turns an answer into the body read (a JSON text decoded); nothing
        // on the first answer ends the pull as a server without the list
        // (nothing removed, no time stored), on a later one leaves the
        // reading not whole; the hook says why.
        std::function<std::optional<JsonValue>(const JsonValue& answer)> decode{};
        // The page's items; none or an empty list ends paging as complete,
        // a malformed list (something else where the list belongs) as
        // incomplete.
        std::function<PayloadReaders::ListReading(const JsonValue& body)> items{};
        // What an answer of page 1 without a list, or with an empty one, does:
        // by default it ends paging complete (a first pull then removes).
        enum class FirstPage { complete, emptyEnds, missingEnds };
        FirstPage firstPageWithout = FirstPage::complete;
        // The number of matching records the answer announces; by default
        // the integer reading of "total".
        std::function<std::optional<qint64>(const JsonValue& body)> total{};
        // By default the text form of "id".
        std::function<QString(const JsonValue& item)> serverIdOf{};
        // Writes one page inside its transaction.
        std::function<void(Session&, const JsonArray& page)> writePage{};
        // In place of `writePage`: stores one page in the kind's own way,
        // and `finish` ends the storing once paging stops, however it stops.
        std::function<QCoro::Task<void>(const JsonArray& page)> storePage{};
        std::function<QCoro::Task<void>()> finish{};
        // A first pull's removal, in a transaction of its own once the pages
        // are whole: handed the server ids to remove, it deletes their rows
        // (with what belongs to them). Those are the server ids that rows of
        // `removalTable` held before page 1 was asked for, that no page
        // named, and whose rows have no change queued or in flight: a row
        // that got its server id while the pages came (a sale sent directly,
        // a push) and a row whose change is still to go are spared.
        QString removalTable{};
        std::function<void(Session&, const QSet<QString>& gone)> removeUnpulled{};
        // The entity type the server's deletion feed names the kind's records
        // by; by default `kind`.
        QString deletionType{};
        // Asked once paging completed: whether the pull time may move (a kind
        // that skipped items it will need again says no, and why).
        std::function<bool()> timeMayMove{};
    };
    // How a reading of a kind's pages ended, told once by tellVerdict: read
    // whole; not read whole, and why (what was written stays, nothing is
    // removed, the pull time stays, and the sync log and the run's closing
    // state name the kind); or failed, on an error (as a failed request).
    struct ReadingVerdict {
        enum class Kind { whole, notWhole, failed };
        Kind kind = Kind::whole;
        // Why it was not read whole.
        QString reason{};
        // The error a failed reading ended on.
        std::exception_ptr failure{};

        static ReadingVerdict notWhole(QString why) { return {Kind::notWhole, std::move(why)}; }
        static ReadingVerdict failed(std::exception_ptr error) {
            return {Kind::failed, {}, std::move(error)};
        }
    };
    struct PagedResult {
        // False unless the verdict is whole, or when an empty first page
        // ended the pull: nothing was removed and no pull time stored.
        bool complete = false;
        ReadingVerdict verdict{};
        // Whether an empty first page ended the pull (PagedPull::FirstPage).
        bool endedEmpty = false;
        // The latest change time ("updated_at") the records received told,
        // as the server wrote it: the pull time stored never runs ahead of it.
        std::optional<QString> newestChange{};
        // The pull time read before page 1.
        std::optional<QString> since{};
        // The server's time taken before page 1 (see PagedPull).
        QString serverTimeBefore{};
        // Whether the records came in one answer (a first page shorter than
        // asked, nothing new after it), which needs no proof, and whether
        // the deletion feed checked the reading after the last page.
        bool oneAnswer = false;
        bool checked = false;
        // The items of every page.
        qsizetype count = 0;
        // The distinct ids received (counted by a 64-bit hash of each).
        qsizetype distinct = 0;
        // The total the last page announced, when it announced one.
        std::optional<qint64> total{};
        // Whether a page announced a smaller total than a page before it.
        bool shrank = false;
        // Whether the deletion feed named a record of the kind deleted while
        // the pages came.
        bool deletedWhileRead = false;
        // The server ids received that a first pull's removal compares:
        // only those rows held before page 1.
        QSet<QString> pulledIds{};
    };
    QCoro::Task<PagedResult> runPagedPull(PagedPull pull);
    // The pages as they come, nothing more: how runPagedPull reads them.
    // One reading: the deletion feed's position, the pages, then the feed
    // again from that position.
    QCoro::Task<PagedResult> readOnce(PagedPull& pull, std::optional<QString> since,
                                      std::optional<QString>& lastCursor,
                                      const QSet<QString>& heldBefore);
    QCoro::Task<PagedResult> readPages(PagedPull& pull, std::optional<QString> since,
                                       std::optional<QString>& lastCursor,
                                       const QSet<QString>& heldBefore);
    // What readPages knows between pages, and what each answer makes of it.
    class PageReading;
    // Tells a reading's verdict, the one place that does: a reading not
    // whole is logged and named to the sync log and the run's closing
    // state; a failed one throws (a guarded kind logs it). Sets `complete`.
    PagedResult tellVerdict(const PagedPull& pull, PagedResult result);
    // The pull time to store from `time` (the server's clock before page 1,
    // or the feed's position): never later than one tick before the newest
    // change time the records told, nor, when no record came, than `since`.
    std::optional<QString> boundedPullTime(const QString& time, const PagedResult& result,
                                           const std::optional<QString>& since) const;
    // How often a kind is read at once when its pages were not whole.
    static constexpr int wholeReadAttempts = 3;
    // The server's time before page 1 of a reading: `position` (the
    // deletion feed's), else the last Date header's, else the till's clock
    // less a day, said once a sync in the log.
    QString serverTimeBefore(const std::optional<QString>& position, const QString& kind);

    // A plain master-data kind written item by item through a server-id map.
    struct SimplePull {
        QString timeKey;
        QString path;
        int limit;
        QString listKey;
        QString tableName;
        // A persistent map of the service, or none for a map of the pull's own.
        ServerIdMap* map = nullptr;
        // Whether an empty list ends the pull before removal and pull time.
        bool emptyListEnds = false;
        std::function<void(Session&, const JsonValue& item, ServerIdMap& map, const QDateTime& now)>
            write;
    };
    QCoro::Task<void> runSimplePull(SimplePull pull);
    // The two halves of pullTakeBacksOf: each true when its list was read
    // whole.
    QCoro::Task<bool> pullReturnsOfSale(QString saleServerId, QueryParameters query);
    QCoro::Task<bool> pullRefundsOfSale(QString saleServerId, QueryParameters query);
    // The sales and the purchase return pulls.
    template <class Kind>
    QCoro::Task<void> syncReturns(QString timeKey, QString path, QString words);
    // A guarded pull whose list is only counted: its time is stored once
    // every page came.
    QCoro::Task<void> syncCountedList(QString timeKey, QString path, QString listKey,
                                      QString singular, QString plural);
    // Reads the answers of the pulls that tolerate servers without the
    // endpoint: a web page, a text that is no JSON and a body that is no
    // object end the pull without a word.
    static std::optional<JsonValue> tolerantBody(const JsonValue& answer);
    // Runs a pull that tolerates servers without the endpoint: every failure
    // is logged under `kind` and gives nothing.
    QCoro::Task<std::optional<PagedResult>> runTolerantPull(QString kind, PagedPull pull);

    std::shared_ptr<HttpClient> m_client;
    AppDatabase& m_db;
    SyncTimestamps m_timestamps;
    IdMaps m_maps;
    Wait m_wait;
    // Parent of the pauses' timers: destroyed with the service, it ends
    // every pause for good, so no pull resumes on a service that is gone.
    QObject m_lifetime;
    bool m_cancelled = false;
    QList<pulled_figures::Refusal> m_refused;
    // The kinds that could not be read whole since the last pull was
    // logged, each with why.
    struct NotWhole {
        QString kind;
        QString reason;
    };
    QList<NotWhole> m_notReadWhole;
    // Those of the full sync under way, which its closing state tells.
    QStringList m_runNotReadWhole;
    Clock m_clock;
    // The time of the Date header of the last answer received (UTC, whole
    // seconds); whether the log was told this sync that the server tells
    // no time.
    std::optional<QString> m_serverDate;
    bool m_toldTillTime = false;

    // The server's deletion feed, read by syncDeletions and by the list
    // pulls. Nothing when the server has none (it answered 403, 404 or 405);
    // a failed request throws, and so does an answer that is not an object
    // with a list of deletions (a web page, "{}"), as a failed request.
    struct DeletionFeed {
        // Entity type and server id of each entry.
        QList<QPair<QString, QString>> entries;
        // The feed's own position, to ask from next time.
        std::optional<QString> serverTime;
    };
    QCoro::Task<std::optional<DeletionFeed>> readDeletionFeed(std::optional<QString> since);
    // The feed's latest known position, asked for once when none is known;
    // nothing when the server keeps no feed or tells no position (an empty
    // one is none).
    QCoro::Task<std::optional<QString>> deletionFeedPosition();
    // Of `candidates` (server ids of records of `deletionType` no page of
    // the list at `listPath` held), those the server is known not to hold:
    // the whole deletion feed names them, or the server answers 404 when
    // asked for that one record (missingOnServer). `held` is a record a
    // page held.
    QCoro::Task<QSet<QString>> deletedOnServer(QString deletionType, QString listPath,
                                               QSet<QString> candidates,
                                               std::optional<QString> held);
    // What the server answered when asked for one record.
    enum class RecordAnswer { held, missing, unknown };
    // A JSON object: held; 404: missing; any other answer or failure:
    // unknown. A sign-in that ended throws.
    QCoro::Task<RecordAnswer> askForRecord(QString path);
    // Of `candidates`, those the server answers 404 for when asked for the
    // one record, at the list's path followed by "/" and its server id; at
    // most singleRecordLookups are asked (the least ids), the others kept and
    // said in the log. A server that does not serve records one by one
    // answers 404 for every one: unless `held`, a record a page held, is
    // answered first, none counts as missing.
    QCoro::Task<QSet<QString>> missingOnServer(QString deletionType, QString listPath,
                                               QSet<QString> candidates,
                                               std::optional<QString> held);
    // How far before a position the deletion feed is asked, by the check
    // after a list's last page and by syncDeletions: a deletion stamped in
    // the position's own tick (a server of whole seconds whose `since` is
    // exclusive), or stamped a moment before its transaction ended, is
    // named too. The check counts only deletions first seen during its
    // reading; syncDeletions passes over those its last pass named.
    static constexpr std::chrono::seconds feedCheckMargin{5};
    std::optional<QString> m_deletionFeedPosition;
    bool m_deletionFeedAbsent = false;
    // The deletions the last syncDeletions named (type and id), applied or
    // passed over as named before.
    QSet<QPair<QString, QString>> m_deletionsLastPass;
    // Every deletion the feed has named (type and id), numbered as first
    // seen: a reading counts as moved only by one first seen after it began,
    // so that a server that sends its whole feed whatever `since` says does
    // not make every reading look moved.
    QHash<QPair<QString, QString>, quint64> m_deletionsSeen;
};
