/*
 * Runs a full pull of the server's records as a fixed plan of six groups, one pull after another,
 * and publishes progress and outcome through a SyncStateHolder. syncAll takes the profile step and
 * walks groups(); runGroup decides after a pull whether to go on, wait or stop; withLog runs the
 * pull and tells its log entry and refusals. getBody fetches an answer and keeps the server's time
 * from it, and runSimplePull turns a short description into a PagedPull. The id maps, refusals and
 * not-whole lists belong to the service, so overlapping runs would mix them. Since cancel() may
 * come during an await, m_cancelled is looked at again afterwards.
 */
#include "core/sync/data_sync_service.h"

#include "core/sync/payload_readers.h"
#include "core/sync/server_time.h"
#include "core/utils/precise_wait.h"

#include "core/utils/log_categories.h"

using namespace std::chrono_literals;

namespace {

// Follows a completed or failed pull, the last of a group included; a rate-limited pull gets
// rateLimitWait in its place.
constexpr auto pauseBetweenPulls = 800ms;

// 5, 10 and 20 s for the first, second and third rate limit of a run.
std::chrono::seconds rateLimitWait(int count) {
    // The count must be at least 1, since a shift by a negative number is undefined; runGroup
    // raises its count before asking.
    return std::chrono::seconds(5 << (count - 1));
}

// Counted over the whole run, not per group. The third hit still waits its 20 s and then ends the
// run.
constexpr int rateLimitsPerRun = 3;

// A server that closes the connection before answering is as gone as one
// that cannot be reached.
bool isLostConnection(const HttpFailure& failure) {
    // These failures end the run at once, as the pulls after them would meet the same dead
    // connection. Others leave the run going, up to the limit on 429 answers.
    return failure.kind() == HttpFailureKind::connectionError ||
           failure.kind() == HttpFailureKind::connectTimeout || failure.isClosedBeforeAnswer();
}

} // namespace

// The database is kept by reference, so it must outlive the service and its pulls.
DataSyncService::DataSyncService(std::shared_ptr<HttpClient> client, AppDatabase& database,
                                 SyncTimestamps timestamps)
    : m_client(std::move(client))
    , m_db(database)
    , m_timestamps(std::move(timestamps)) {}

// groups() picks these entries by index, so a change of order here must be made there too. The
// progress is published as a group starts: 88 stands until the closing state sets 100.
const QList<DataSyncService::GroupInfo>& DataSyncService::groupInfos() {
    static const QList<GroupInfo> infos{
        {"master_data", 15, "phase2", "Connection lost during master data sync"},
        {"contacts_accounts", 35, "phase3", "Connection lost during contacts/accounts sync"},
        {"products", 55, "phase4", "Connection lost during products sync"},
        {"orders", 72, "phase5", "Connection lost during orders sync"},
        {"grn", 78, "phase5b", "Connection lost during GRN sync"},
        {"returns", 88, "phase6", "Connection lost during returns/vouchers sync"},
    };
    return infos;
}

// Each kind comes after the kinds its records name (a product's category,
// brand and supplier, a variant's product, a sale's customer and goods, a
// return's sale), in the full sync and in a targeted one alike: a record
// whose parent is not held yet is skipped.
const QList<DataSyncService::PullGroup>& DataSyncService::groups() {
    // An entry without a third value has an empty change name, which changeOrder passes over. A
    // change name may stand on several entries, as "units" does for units and their conversions.
    const auto& infos = groupInfos();
    static const QList<PullGroup> plan{
        {infos[0],
         {{"role", &DataSyncService::syncRoles},
          {"currency", &DataSyncService::syncCurrencies, "currencies"},
          {"brand", &DataSyncService::syncBrands, "brands"},
          {"unit", &DataSyncService::syncUnits, "units"},
          {"unit_conversion", &DataSyncService::syncUnitConversions, "units"},
          {"subscription_type", &DataSyncService::syncSubscriptionTypes},
          {"tax_config", &DataSyncService::syncTaxConfigurations, "tax_configurations"},
          {"cost_center", &DataSyncService::syncCostCenters, "cost_centers"}}},
        {infos[1],
         {{"category", &DataSyncService::syncCategoryTree, "categories"},
          {"contact", &DataSyncService::syncContacts, "contacts"},
          {"account", &DataSyncService::syncAccounts, "accounts"},
          {"employee_salary", &DataSyncService::syncSalaries, "employee_salaries"},
          {"attendance", &DataSyncService::syncAttendance, "attendances"},
          {"payroll", &DataSyncService::syncPayroll, "payrolls"}}},
        {infos[2],
         {{"product", &DataSyncService::syncProducts, "products"},
          {"product_variant", &DataSyncService::syncProductVariants, "product_variants"},
          {"fixed_asset", &DataSyncService::syncFixedAssets, "fixed_assets"},
          {"subscription", &DataSyncService::syncCustomerSubscriptions},
          {"subscription_invoice", &DataSyncService::syncSubscriptionInvoices}}},
        {infos[3],
         {{"order", &DataSyncService::syncOrders, "orders"},
          {"purchase_order", &DataSyncService::syncPurchaseOrders, "purchase_orders"},
          {"stock_take", &DataSyncService::syncStockTakes, "stock_takes"}}},
        {infos[4], {{"grn", &DataSyncService::syncGoodsReceivedNotes, "goods_received_notes"}}},
        {infos[5],
         {{"sales_return", &DataSyncService::syncSalesReturns, "sales_returns"},
          {"purchase_return", &DataSyncService::syncPurchaseReturns, "purchase_returns"},
          {"voucher", &DataSyncService::syncVouchers, "vouchers"},
          {"purchase_invoice", &DataSyncService::syncPurchaseInvoices, "purchase_invoices"},
          {"supplier_payment", &DataSyncService::syncSupplierPayments, "supplier_payments"}}},
    };
    return plan;
}

// Takes its list by value because known names are removed from it as they are placed; what remains
// goes last, in the order given. For {"orders", "x", "units", "units"} the result is {"units",
// "orders", "x"}: removeAll takes both "units" at the unit entry, so the unit_conversion entry
// finds none and adds no second one.
QStringList DataSyncService::changeOrder(QStringList names) {
    QStringList ordered;
    for (const PullGroup& group : groups())
        for (const PullEntry& entry : group.entries)
            if (!entry.change.isEmpty() && names.removeAll(entry.change) > 0)
                ordered.append(entry.change);
    return ordered + names;
}

// Empties all ten maps, the variant map included. A map added to IdMaps must be listed here too,
// or its ids stay from one run to the next.
void DataSyncService::clearMaps() {
    for (ServerIdMap* map :
         {&m_maps.categoryIdMap, &m_maps.brandIdMap, &m_maps.unitIdMap, &m_maps.contactIdMap,
          &m_maps.accountIdMap, &m_maps.productIdMap, &m_maps.roleIdMap,
          &m_maps.subscriptionTypeIdMap, &m_maps.subscriptionIdMap, &m_maps.variantIdMap})
        *map = {};
}

// cancel() does not cut a pause short; the run notices it once the pause is over.
QCoro::Task<void> DataSyncService::pause(std::chrono::milliseconds duration) {
    if (m_wait)
        co_await m_wait(duration, &m_lifetime);
    else
        co_await preciseWait(duration, &m_lifetime);
}

QCoro::Task<JsonValue> DataSyncService::getBody(QString path, QueryParameters query) {
    const auto ended = [] {
        return HttpFailure(HttpFailureKind::cancelled, QStringLiteral("the sign-in ended"));
    };
    // Looked at before asking, so that no request leaves once the sign-in has ended.
    if (m_cancelled)
        throw ended();
    // For a header of 12:00:07, onServerTime is told 12:00:07.500 while m_serverDate keeps
    // 12:00:07. An answer without a readable date leaves the time kept before as it is.
    const auto keepDate = [this](const HttpResponse& answer) {
        std::optional<QString> date = server_time::fromHttpDate(answer.header("Date"));
        if (!date)
            return;
        // The header names the whole second the answer was made in: its
        // middle is the nearest guess of the server's time on arrival.
        if (onServerTime)
            onServerTime(QDateTime::fromString(*date, Qt::ISODate).addMSecs(500));
        m_serverDate = std::move(date);
    };
    std::optional<HttpResponse> response;
    try {
        auto asking = m_client->get(path, query);
        response = co_await std::move(asking);
    } catch (const HttpFailure& failure) {
        // A refusal such as a 429 carries a Date header as well, so its time is kept before the
        // failure goes on unchanged to the pull.
        if (failure.response() && !m_cancelled)
            keepDate(*failure.response());
        throw;
    }
    // The sign-in may have ended while the answer was on its way: it is then dropped before its
    // date or body is used.
    if (m_cancelled)
        throw ended();
    keepDate(*response);
    co_return bodyOf(*response);
}

QCoro::Task<bool> DataSyncService::syncAll(SyncStateHolder& state, QString) {
    co_return co_await syncAll(state);
}

// The state holder is used across every await of the run, so it must live until the task ends. A
// cancelled run returns false without a closing state, as nothing may be published any more.
QCoro::Task<bool> DataSyncService::syncAll(SyncStateHolder& state) {
    qCDebug(lcSync).noquote() << "DataSyncService: starting full sync (parallel groups)";
    // Needed here as well as at the end, because a run that stops early returns without clearing
    // the maps.
    clearMaps();
    m_toldTillTime = false;
    m_runNotReadWhole.clear();
    // Lives outside the loop so that hits add up over the groups: one in the master data and two
    // among the products end the run.
    int rateLimitCount = 0;

    state.setState({.isSyncing = true, .phase = QStringLiteral("profile"), .progress = 5});
    co_await syncCurrentUserProfile();

    for (const PullGroup& group : groups()) {
        if (m_cancelled)
            co_return false;
        state.setState(
            {.isSyncing = true, .phase = group.info.phase, .progress = group.info.progress});
        // False means cancelled, a lost connection or the third rate limit. Pulls that failed in
        // other ways do not stop the run, so it can reach 100 and return true with some of them
        // failed.
        if (!co_await runGroup(group, rateLimitCount)) {
            if (m_cancelled)
                co_return false;
            // A run that stopped early has not read every list: it tells
            // those it found not whole, or else keeps the last run's.
            state.setState({.isSyncing = false,
                            .progress = 0,
                            .error = group.info.failureText,
                            .lastSyncAt = QDateTime::currentDateTime(),
                            .notReadWhole = m_runNotReadWhole.isEmpty()
                                                ? std::nullopt
                                                : std::optional(m_runNotReadWhole)});
            co_return false;
        }
    }

    // The maps are read anew by the next run; a large catalogue's would
    // otherwise stay in memory between runs.
    co_await m_db.run([this](Session&) { clearMaps(); });
    if (m_cancelled)
        co_return false;
    // The list is handed over even when empty, unlike after a stopped run, so that kinds named by
    // an earlier run do not linger.
    state.setState({.isSyncing = false,
                    .progress = 100,
                    .lastSyncAt = QDateTime::currentDateTime(),
                    .notReadWhole = m_runNotReadWhole});
    qCDebug(lcSync).noquote() << "DataSyncService: full sync complete";
    co_return true;
}

QCoro::Task<bool> DataSyncService::runGroup(const PullGroup& group, int& rateLimitCount) {
    // C++ allows no co_await inside a catch handler, so the handlers only note the outcome and the
    // pauses follow after them.
    enum class Outcome { completed, lostConnection, rateLimited, failed };
    const QString& name = group.info.logName;
    for (const PullEntry& entry : group.entries) {
        if (m_cancelled)
            co_return false;
        Outcome outcome = Outcome::completed;
        try {
            co_await withLog(entry.kind, entry.pull);
        } catch (const HttpFailure& failure) {
            if (isLostConnection(failure)) {
                outcome = Outcome::lostConnection;
            } else if (failure.statusCode() == 429) {
                outcome = Outcome::rateLimited;
            } else {
                outcome = Outcome::failed;
                qCDebug(lcSync).noquote()
                    << "DataSyncService: error in " + name + ": " + failure.message();
            }
        } catch (const std::exception& error) {
            outcome = Outcome::failed;
            qCDebug(lcSync).noquote()
                << "DataSyncService: error in " + name + ": " + QString::fromUtf8(error.what());
        }

        // The cancelled case is tested here too, so that a pull broken off by cancel() ends the
        // run without a further pause.
        if (outcome == Outcome::lostConnection || m_cancelled)
            co_return false;
        if (outcome == Outcome::rateLimited) {
            // Raised before the wait is worked out: the hits wait 5, 10 and 20 s, 35 s in all for
            // a run that ends on the third.
            ++rateLimitCount;
            const auto wait = rateLimitWait(rateLimitCount);
            qCDebug(lcSync).noquote()
                << QStringLiteral("DataSyncService: rate limited in %1 (hit #%2), waiting %3s...")
                       .arg(name)
                       .arg(rateLimitCount)
                       .arg(wait.count());
            // Told before the pause, so that the receiver can hold its own requests back while
            // this run waits.
            notifyRateLimited();
            co_await pause(wait);
            if (rateLimitCount >= rateLimitsPerRun)
                co_return false;
            // Goes on with the next entry; the rate-limited pull is not repeated in this run.
            continue;
        }
        co_await pause(pauseBetweenPulls);
    }
    co_return true;
}

void DataSyncService::notifyRateLimited() const {
    if (!onRateLimited || m_cancelled)
        return;
    try {
        onRateLimited();
    } catch (...) {
        // The engine's pause is a courtesy; the run goes on without it.
    }
}

QCoro::Task<void> DataSyncService::withLog(QString kind, Pull pull) {
    // Kept for later because reportRefusals has to be awaited, which a catch handler cannot do.
    std::exception_ptr failure;
    // A pull that threw leaves its entries here untold; without this they would be told as the
    // next pull's.
    m_notReadWhole.clear();
    try {
        co_await (this->*pull)();
        // A list not read whole: told as a failed pull, with why.
        QStringList told;
        // The exchange empties the member as it is read. A kind told twice appears twice in the
        // log text but once in the run's closing state.
        for (const NotWhole& notWhole : std::exchange(m_notReadWhole, {})) {
            if (!m_runNotReadWhole.contains(notWhole.kind))
                m_runNotReadWhole.append(notWhole.kind);
            told.append(notWhole.kind + " could not be read whole (" + notWhole.reason + ")");
        }
        if (!told.isEmpty())
            told.append(QStringLiteral("the next sync asks again"));
        reportPull(kind,
                   told.isEmpty() ? std::nullopt : std::optional(told.join(QStringLiteral("; "))));
    } catch (const std::exception& error) {
        reportPull(kind, QString::fromUtf8(error.what()));
        failure = std::current_exception();
    }
    // Done after a failed pull too, since pages written before the failure may have had items
    // refused. The error then goes on to runGroup with its own type, which the choice between
    // stopping and waiting depends on.
    co_await reportRefusals();
    if (failure)
        std::rethrow_exception(failure);
}

void DataSyncService::refuseUnreadableIds(const QString& kind,
                                          const PayloadReaders::ListReading& reading) {
    // The quote marks keep an id of blanks visible in the text. The refusals wait in m_refused
    // until reportRefusals tells them.
    for (const QString& id : reading.unreadableIds)
        refuseLater({kind, QLatin1Char('"') + id + QLatin1Char('"'),
                     QStringLiteral("no record can have this id")});
}

QCoro::Task<void> DataSyncService::reportRefusals() {
    // Emptied before the await, so that a refusal added meanwhile stays for the next call.
    QList<pulled_figures::Refusal> refused = std::exchange(m_refused, {});
    try {
        // If this read fails, the refusals taken from m_refused are still told.
        refused += co_await m_db.run(pulled_figures::takeRefusals);
    } catch (const std::exception& error) {
        qCDebug(lcSync).noquote() << "DataSync: refusals not read: " +
                                         QString::fromUtf8(error.what());
    }
    // Tested only after both sources were taken, so that refusals do not pile up when nobody
    // listens.
    if (!onItemRefused || m_cancelled)
        co_return;
    for (const pulled_figures::Refusal& refusal : refused) {
        // The try stands inside the loop, so a receiver that throws on one refusal is still told
        // the rest.
        try {
            onItemRefused(refusal.kind, refusal.text());
        } catch (...) {
            // The activity log is informative only.
        }
    }
}

// The receivers' own errors never reach the pulls.
void DataSyncService::reportPull(const QString& kind, const std::optional<QString>& error) const {
    if (!onPullLog || m_cancelled)
        return;
    try {
        onPullLog(kind, 0, error);
    } catch (...) {
        // The activity log is informative only.
    }
}

void DataSyncService::handOverProfile(const JsonObject& profile) const {
    if (!onProfile || m_cancelled)
        return;
    try {
        onProfile(profile);
    } catch (const std::exception& error) {
        qCDebug(lcSync).noquote() << "DataSync: profile callback error (non-fatal): " +
                                         QString::fromUtf8(error.what());
    }
}

void DataSyncService::handOverCurrencies(const JsonArray& currencies) const {
    if (!onCurrencies || m_cancelled)
        return;
    // An error logged here does not reach the currency pull, so a receiver that fails cannot keep
    // the list from being written.
    try {
        onCurrencies(currencies);
    } catch (const std::exception& error) {
        qCDebug(lcSync).noquote() << "DataSync: currency callback error (non-fatal): " +
                                         QString::fromUtf8(error.what());
    }
}

// A failure here, a 429 included, is only logged and does not count towards the run's rate limits.
// An answer that is not an object is passed over without a word.
QCoro::Task<void> DataSyncService::syncCurrentUserProfile() {
    try {
        const QString path = QStringLiteral("/profile");
        const QueryParameters noQuery;
        const JsonValue body = co_await getBody(path, noQuery);
        if (body.isObject()) {
            handOverProfile(body.toObject());
            qCDebug(lcSync).noquote()
                << "DataSyncService: user profile synced (role_id=" +
                       PayloadReaders::textForm(body[QStringLiteral("role_id")]) + ")";
        }
    } catch (const std::exception& error) {
        qCDebug(lcSync).noquote() << "DataSyncService: profile sync failed: " +
                                         QString::fromUtf8(error.what());
    }
}

QCoro::Task<void> DataSyncService::runSimplePull(SimplePull simple) {
    // Used when the kind shares no map; a shared one outlives this pull, so later pulls can look
    // up links in it.
    ServerIdMap ownMap;
    ServerIdMap& map = simple.map ? *simple.map : ownMap;
    // Filled from the table before page 1, so that the writer knows the rows already held.
    co_await m_db.run([&](Session& s) { fillServerIdMap(s, simple.tableName, map); });

    // Taken once, so that the records of every page are written with the same time.
    const QDateTime now = QDateTime::currentDateTime();
    // The lambdas refer to `simple`, `map` and `now` in this coroutine's frame. Awaiting the run
    // below keeps them alive; a task left running past this frame would read destroyed values.
    PagedPull pull{
        .kind = simple.timeKey,
        .path = simple.path,
        .timeKey = simple.timeKey,
        .pageSize = simple.limit,
        .items =
            [&](const JsonValue& body) {
                return PayloadReaders::readList(body, simple.listKey, QStringLiteral("data"));
            },
        .firstPageWithout = simple.emptyListEnds ? PagedPull::FirstPage::emptyEnds
                                                 : PagedPull::FirstPage::missingEnds,
        .writePage =
            [&](Session& s, const JsonArray& page) {
                for (const JsonValue& item : page)
                    simple.write(s, item, map, now);
            },
        .removalTable = simple.tableName,
        .removeUnpulled =
            [&](Session& s, const QSet<QString>& gone) {
                removeByServerIds(s, simple.tableName, gone);
            },
    };
    auto run = runPagedPull(std::move(pull));
    co_await run;
}
