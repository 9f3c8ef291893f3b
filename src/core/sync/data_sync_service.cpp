#include "core/sync/data_sync_service.h"

#include "core/sync/payload_readers.h"
#include "core/utils/precise_wait.h"

#include "core/utils/log_categories.h"

using namespace std::chrono_literals;

namespace {

constexpr auto pauseBetweenPulls = 800ms;

QString notWholeText(const QStringList& kinds) {
    return QStringLiteral("%1 could not be read whole: the server's list changed while it was "
                          "read, or more records share one change time than its pages reach; "
                          "the next sync asks again")
        .arg(kinds.join(QStringLiteral(", ")));
}

// 5, 10 and 20 s for the first, second and third rate limit of a run.
std::chrono::seconds rateLimitWait(int count) {
    return std::chrono::seconds(5 << (count - 1));
}

constexpr int rateLimitsPerRun = 3;

// A server that closes the connection before answering is as gone as one
// that cannot be reached.
bool isLostConnection(const HttpFailure& failure) {
    return failure.kind() == HttpFailureKind::connectionError ||
           failure.kind() == HttpFailureKind::connectTimeout || failure.isClosedBeforeAnswer();
}

} // namespace

DataSyncService::DataSyncService(std::shared_ptr<HttpClient> client, AppDatabase& database,
                                 SyncTimestamps timestamps)
    : m_client(std::move(client))
    , m_db(database)
    , m_timestamps(std::move(timestamps)) {}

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

QList<DataSyncService::PullGroup> DataSyncService::groups() {
    const auto& infos = groupInfos();
    return {
        {infos[0],
         {{"role", &DataSyncService::syncRoles},
          {"currency", &DataSyncService::syncCurrencies},
          {"brand", &DataSyncService::syncBrands},
          {"unit", &DataSyncService::syncUnits},
          {"unit_conversion", &DataSyncService::syncUnitConversions},
          {"subscription_type", &DataSyncService::syncSubscriptionTypes},
          {"tax_config", &DataSyncService::syncTaxConfigurations},
          {"cost_center", &DataSyncService::syncCostCenters}}},
        {infos[1],
         {{"category", &DataSyncService::syncCategoryTree},
          {"contact", &DataSyncService::syncContacts},
          {"account", &DataSyncService::syncAccounts},
          {"employee_salary", &DataSyncService::syncSalaries},
          {"attendance", &DataSyncService::syncAttendance},
          {"payroll", &DataSyncService::syncPayroll}}},
        {infos[2],
         {{"product", &DataSyncService::syncProducts},
          {"product_variant", &DataSyncService::syncProductVariants},
          {"fixed_asset", &DataSyncService::syncFixedAssets},
          {"subscription", &DataSyncService::syncCustomerSubscriptions},
          {"subscription_invoice", &DataSyncService::syncSubscriptionInvoices}}},
        {infos[3],
         {{"order", &DataSyncService::syncOrders},
          {"purchase_order", &DataSyncService::syncPurchaseOrders},
          {"stock_take", &DataSyncService::syncStockTakes}}},
        {infos[4], {{"grn", &DataSyncService::syncGoodsReceivedNotes}}},
        {infos[5],
         {{"sales_return", &DataSyncService::syncSalesReturns},
          {"purchase_return", &DataSyncService::syncPurchaseReturns},
          {"voucher", &DataSyncService::syncVouchers},
          {"purchase_invoice", &DataSyncService::syncPurchaseInvoices},
          {"supplier_payment", &DataSyncService::syncSupplierPayments}}},
    };
}

void DataSyncService::clearMaps() {
    for (ServerIdMap* map :
         {&m_maps.categoryIdMap, &m_maps.brandIdMap, &m_maps.unitIdMap, &m_maps.contactIdMap,
          &m_maps.accountIdMap, &m_maps.productIdMap, &m_maps.roleIdMap,
          &m_maps.subscriptionTypeIdMap, &m_maps.subscriptionIdMap, &m_maps.variantIdMap})
        *map = {};
}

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
    if (m_cancelled)
        throw ended();
    const HttpResponse response = co_await m_client->get(path, query);
    if (m_cancelled)
        throw ended();
    co_return bodyOf(response);
}

QCoro::Task<bool> DataSyncService::syncAll(SyncStateHolder& state, QString) {
    co_return co_await syncAll(state);
}

QCoro::Task<bool> DataSyncService::syncAll(SyncStateHolder& state) {
    qCDebug(lcSync).noquote() << "DataSyncService: starting full sync (parallel groups)";
    clearMaps();
    int rateLimitCount = 0;

    state.setState({.isSyncing = true, .phase = QStringLiteral("profile"), .progress = 5});
    co_await syncCurrentUserProfile();

    for (const PullGroup& group : groups()) {
        if (m_cancelled)
            co_return false;
        state.setState(
            {.isSyncing = true, .phase = group.info.phase, .progress = group.info.progress});
        if (!co_await runGroup(group, rateLimitCount)) {
            if (m_cancelled)
                co_return false;
            state.setState({.isSyncing = false,
                            .progress = 0,
                            .error = group.info.failureText,
                            .lastSyncAt = QDateTime::currentDateTime()});
            co_return false;
        }
    }

    // The maps are read anew by the next run; a large catalogue's would
    // otherwise stay in memory between runs.
    co_await m_db.run([this](Session&) { clearMaps(); });
    if (m_cancelled)
        co_return false;
    state.setState(
        {.isSyncing = false, .progress = 100, .lastSyncAt = QDateTime::currentDateTime()});
    qCDebug(lcSync).noquote() << "DataSyncService: full sync complete";
    co_return true;
}

QCoro::Task<bool> DataSyncService::runGroup(const PullGroup& group, int& rateLimitCount) {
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

        if (outcome == Outcome::lostConnection || m_cancelled)
            co_return false;
        if (outcome == Outcome::rateLimited) {
            ++rateLimitCount;
            const auto wait = rateLimitWait(rateLimitCount);
            qCDebug(lcSync).noquote()
                << QStringLiteral("DataSyncService: rate limited in %1 (hit #%2), waiting %3s...")
                       .arg(name)
                       .arg(rateLimitCount)
                       .arg(wait.count());
            notifyRateLimited();
            co_await pause(wait);
            if (rateLimitCount >= rateLimitsPerRun)
                co_return false;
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
    std::exception_ptr failure;
    m_notReadWhole.clear();
    try {
        co_await (this->*pull)();
        // A list that moved under every reading: told as a failed pull.
        const QStringList notWhole = std::exchange(m_notReadWhole, {});
        reportPull(kind, notWhole.isEmpty() ? std::nullopt : std::optional(notWholeText(notWhole)));
    } catch (const std::exception& error) {
        reportPull(kind, QString::fromUtf8(error.what()));
        failure = std::current_exception();
    }
    co_await reportRefusals();
    if (failure)
        std::rethrow_exception(failure);
}

void DataSyncService::refuseUnreadableIds(const QString& kind,
                                          const PayloadReaders::ListReading& reading) {
    for (const QString& id : reading.unreadableIds)
        refuseLater({kind, QLatin1Char('"') + id + QLatin1Char('"'),
                     QStringLiteral("no record can have this id")});
}

QCoro::Task<void> DataSyncService::reportRefusals() {
    QList<pulled_figures::Refusal> refused = std::exchange(m_refused, {});
    try {
        refused += co_await m_db.run(pulled_figures::takeRefusals);
    } catch (const std::exception& error) {
        qCDebug(lcSync).noquote() << "DataSync: refusals not read: " +
                                         QString::fromUtf8(error.what());
    }
    if (!onItemRefused || m_cancelled)
        co_return;
    for (const pulled_figures::Refusal& refusal : refused) {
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
    try {
        onCurrencies(currencies);
    } catch (const std::exception& error) {
        qCDebug(lcSync).noquote() << "DataSync: currency callback error (non-fatal): " +
                                         QString::fromUtf8(error.what());
    }
}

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
    ServerIdMap ownMap;
    ServerIdMap& map = simple.map ? *simple.map : ownMap;
    co_await m_db.run([&](Session& s) { fillServerIdMap(s, simple.tableName, map); });

    const QDateTime now = QDateTime::currentDateTime();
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
