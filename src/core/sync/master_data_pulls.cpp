// Roles, currencies, unit conversions, subscription types, tax
// configurations, cost centers and fixed assets.

#include "core/sync/answer_readers.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/payload_readers.h"
#include "core/sync/pulled_figures.h"

#include "core/utils/log_categories.h"

using namespace PayloadReaders;

namespace {

// Brings the modules to the text of a JSON array, whether they came as an array or as a text
// holding one. Whatever else comes, a missing value included, becomes an empty array.
QString modulesText(const JsonValue& modules) {
    if (modules.isArray())
        return QString::fromUtf8(modules.serialize());
    if (modules.isString()) {
        const auto decoded = tryParseJson(modules.toString().toUtf8());
        if (decoded && decoded->isArray())
            return QString::fromUtf8(decoded->serialize());
    }
    return QStringLiteral("[]");
}

void writeRole(Session& s, const JsonValue& item, ServerIdMap& map, const QDateTime& now) {
    const QString id = serverId(item);
    AdminRolesCompanion c;
    // A role without a name is stored under its server id, so id 7 becomes "Role 7".
    c.name = str(item, nameKey).value_or(QStringLiteral("Role ") + id);
    c.modules = modulesText(item[QStringLiteral("modules")]);
    // Decided by the server id alone; the item itself is not asked.
    c.isSystem = id == QLatin1String("1");
    c.active = activeFromStatus(item);
    c.synced = true;
    upsertThroughMap(s, AdminRole::table(), map, id, echoedLocalIdOf(item), c, now);
}

// A value's text form, or nothing when it is missing or null.
std::optional<QString> textOf(const JsonValue& item, const QString& key) {
    const JsonValue value = item[key];
    return value.isNull() ? std::nullopt : std::optional(textForm(value));
}

bool isOneOrTrue(const JsonValue& value) {
    return flag(value);
}
// A JSON number is required: a missing value, a null or the text "0" is not zero here, which keeps
// a currency without a status active.
bool isZero(const JsonValue& value) {
    return value.isNumber() && value.toDouble() == 0.0;
}

// Builds one set of values for both insert and update. Columns left unset here keep their stored
// value on an update, and the insert step in syncCurrencies fills them for a new row.
CurrenciesCompanion currencyValues(const JsonValue& item) {
    CurrenciesCompanion c;
    // `currency_code` wins over `code`, even when it is an empty text, because textOf gives
    // nothing just for a missing or null value. The code found here is then the last resort for
    // both the symbol and the name.
    const auto code = textOf(item, QStringLiteral("currency_code"));
    const QString currencyCode =
        code ? *code : textOf(item, QStringLiteral("code")).value_or(QString());
    c.currencyCode = currencyCode;
    const auto symbol = textOf(item, QStringLiteral("currency_symbol"));
    c.currencySymbol =
        symbol ? *symbol : textOf(item, QStringLiteral("symbol")).value_or(currencyCode);
    const JsonValue name = item[nameKey];
    // The name comes either as an object by language or as a plain value with the Arabic one
    // beside it in `name_ar`. The two forms are not mixed: with an object, `name_ar` is not read.
    if (name.isObject()) {
        c.name = textOf(name, QStringLiteral("en")).value_or(currencyCode);
        c.nameAr = textOf(name, QStringLiteral("ar"));
    } else {
        c.name = textOf(item, nameKey).value_or(currencyCode);
        c.nameAr = textOf(item, QStringLiteral("name_ar"));
    }
    // A rate not read keeps the stored rate, and with it whether the currency
    // is the base one, unless the item says so; an insert takes 1.
    const std::optional<double> rate =
        pulled_figures::amount(item, QStringLiteral("exchange_rate"));
    setWhenGiven(c.exchangeRate, rate);
    const bool markedBase = isOneOrTrue(item[QStringLiteral("is_base")]) ||
                            isOneOrTrue(item[QStringLiteral("is_default")]);
    // A rate of 1 makes the currency the base, and 3.75 without a mark makes it not the base. With
    // neither a rate nor a mark the column stays unset; comparing a missing rate with 1.0 is
    // false, so a mark alone also works.
    if (rate || markedBase)
        c.isBase = rate == 1.0 || markedBase;
    c.decimalPlaces = integer(item[QStringLiteral("decimal_places")]).value_or(2);
    c.country = str(item, QStringLiteral("country")).value_or(QString());
    const JsonValue isActive = item[QStringLiteral("is_active")];
    // A currency is active unless the item says otherwise: a 0 in either field or a false
    // `is_active` turns it off. An item that carries neither field turns a stored inactive
    // currency on again.
    c.active = !(isZero(item[QStringLiteral("status")]) || isZero(isActive) ||
                 (isActive.isBool() && !isActive.toBool()));
    c.synced = true;
    return c;
}

// A "name" that is a text, an object's "en" or "ar" (which must be texts),
// or another value's text form; `missing` when there is none.
QString plainOrObjectName(const JsonValue& item, const QString& missing) {
    const JsonValue name = item[nameKey];
    if (name.isNull())
        return missing;
    if (name.isString())
        return name.toString();
    if (!name.isObject())
        return textForm(name);
    // English comes first, and Arabic is read when English is missing or null. An empty English
    // text is returned as it is, without trying Arabic.
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        const JsonValue value = name[language];
        if (value.isNull())
            continue;
        if (!value.isString())
            throw std::runtime_error("name is not a text");
        return value.toString();
    }
    // An object with neither language gives an empty name, not `missing`; that one stands for an
    // item with no name at all.
    return QString();
}

// Finds its row by a query on the server id instead of going through upsertThroughMap, and records
// the local id in `map` on both paths.
void writeSubscriptionType(Session& s, const JsonValue& item, ServerIdMap& map) {
    if (!item.isObject())
        throw std::runtime_error("subscription type is not an object");
    const QString id = serverId(item);
    const LocalizedNames names = localizedNames(item, nameKey);
    SubscriptionTypesCompanion c;
    c.name = names.en ? *names.en : str(item, nameKey).value_or(QString());
    c.nameAr = names.ar.value_or(QString());
    c.description = str(item, QStringLiteral("description"));
    c.defaultAmount = pulled_figures::requiredAmount(item, QStringLiteral("default_amount"), 0.0);
    c.defaultBillingCycle =
        str(item, QStringLiteral("default_billing_cycle")).value_or(QStringLiteral("monthly"));
    c.defaultCycleDays = requiredInteger(item, QStringLiteral("default_cycle_days"));
    const JsonValue schema = item[QStringLiteral("custom_fields_schema")];
    // A missing schema is stored as null, not as the text "null" that serializing it would give.
    if (schema.isNull())
        c.customFieldsSchema = std::nullopt;
    else
        c.customFieldsSchema = QString::fromUtf8(schema.serialize());
    c.revenueAccountId = str(item, QStringLiteral("revenue_account_id"));
    c.isActive = flag(item[QStringLiteral("is_active")]);
    c.sortOrder = requiredInteger(item, QStringLiteral("sort_order")).value_or(0);
    c.synced = true;

    const auto found = s.selectSingle(SubscriptionType::table(),
                                      {.where = QStringLiteral("server_id = ?"), .args = {id}});
    // The update leaves `id` and `serverId` unset, so the row keeps its identity and records that
    // point to it stay linked.
    if (found) {
        map.insert(id, found->id);
        c.updatedAt = QDateTime::currentDateTime();
        s.update(SubscriptionType::table(), c, QStringLiteral("id = ?"), {found->id});
        return;
    }
    // A new row needs its local id before the insert, since the same id goes into both the map and
    // the row.
    const QString localId = newLocalId();
    map.insert(id, localId);
    c.id = localId;
    c.serverId = id;
    s.insert(SubscriptionType::table(), c);
}

// Gives nothing both for an item without a parent and for one whose parent is not in the map yet.
// The first pass cannot tell these apart, which is why linkCostCenterParents asks again later.
std::optional<QString> localParent(const JsonValue& item, const ServerIdMap& map) {
    const auto parent = str(item, QStringLiteral("parent_id"));
    if (!parent)
        return std::nullopt;
    const auto found = map.constFind(*parent);
    return found == map.constEnd() ? std::nullopt : std::optional(*found);
}

// Reads the order from an integer or from a text such as "12". Null, "abc" and "1.5" do not parse
// as whole numbers and give 0, so a bad value does not stop the record.
qint64 sortOrderOf(const JsonValue& value) {
    if (value.isInteger())
        return value.toInteger();
    bool ok = false;
    const qint64 parsed = (value.isNull() ? QString() : textForm(value)).toLongLong(&ok);
    return ok ? parsed : 0;
}

// A body that came as text is decoded; a web page or a text that is no JSON
// ends the pull, said under `kind`.
std::optional<JsonValue> loggedTextBody(const JsonValue& answer, const QString& kind) {
    bool isHtml = false;
    std::optional<JsonValue> body = decodedTextBody(answer, isHtml);
    if (isHtml)
        qCDebug(lcSync).noquote() << "DataSync: " + kind + " endpoint returned HTML, skipping";
    else if (!body)
        qCDebug(lcSync).noquote() << "DataSync: " + kind + " response not valid JSON, skipping";
    // A text that decodes to something other than an object, such as a bare list, is dropped here
    // as well, without a log line.
    if (!body || !body->isObject())
        return std::nullopt;
    return body;
}

void writeUnitConversion(Session& s, const JsonValue& item, const ServerIdMap& units) {
    if (!item.isObject())
        throw std::runtime_error("unit conversion is not an object");
    const auto from = units.constFind(textForm(item[QStringLiteral("from_unit_id")]));
    const auto to = units.constFind(textForm(item[QStringLiteral("to_unit_id")]));
    // Both ends must be known here, or the conversion would point to no unit. Returning instead of
    // throwing lets the rest of the page be written.
    if (from == units.constEnd() || to == units.constEnd())
        return;
    UnitConversionsCompanion c;
    c.fromUnitId = *from;
    c.toUnitId = *to;
    c.conversionFactor = requiredNumber(item, QStringLiteral("conversion_factor"), 1.0);
    c.synced = true;
    const QString id = serverId(item);
    // Set for updates too: this is how a row made here, found below by its echoed UUID, receives
    // its server id.
    c.serverId = id;
    // The row holding the server id, else the one made here under the UUID
    // the server echoes, while that row waits for its server id.
    SqlValue stored = s.scalar(
        QStringLiteral("SELECT id FROM unit_conversions WHERE server_id = ? LIMIT 1"), {id});
    // Asked just when no row holds the server id. The condition on an empty server id keeps a row
    // already tied to another server record from being taken over.
    if (const std::optional<QString> echoed = echoedLocalIdOf(item); isNull(stored) && echoed)
        stored = s.scalar(QStringLiteral("SELECT id FROM unit_conversions WHERE local_id = ? AND "
                                         "COALESCE(server_id, '') = '' LIMIT 1"),
                          {*echoed});
    if (!isNull(stored))
        s.update(UnitConversion::table(), c, QStringLiteral("id = ?"), {stored});
    else
        s.insert(UnitConversion::table(), c);
}

void writeTaxConfiguration(Session& s, const JsonValue& item, ServerIdMap& map,
                           const ServerIdMap& accounts, const QDateTime& now) {
    // An account that is not in the map gives an empty text, and that is what the configuration
    // stores as its link. The accounts must therefore be loaded before the first page is written.
    const auto account = [&accounts](const JsonValue& value) {
        return accounts.value(textForm(value), QString());
    };
    const QString id = serverId(item);
    TaxConfigurationsCompanion c;
    // Without a name the server id serves as one.
    c.name = plainOrObjectName(item, id);
    c.type = str(item, QStringLiteral("type")).value_or(QStringLiteral("vat"));
    // A rate that was not read stays unset, so an update keeps the stored rate. For a new row the
    // step passed to upsertThroughMap puts 0 in its place.
    setWhenGiven(c.rate, pulled_figures::amount(item, QStringLiteral("rate")));
    c.scope = str(item, QStringLiteral("scope")).value_or(QStringLiteral("all"));
    c.isDefault = flag(item[QStringLiteral("is_default")]);
    c.isActive = flag(item[QStringLiteral("is_active")]);
    c.isInclusive = flag(item[QStringLiteral("is_inclusive")]);
    c.outputAccountId = account(item[QStringLiteral("output_account_id")]);
    c.inputAccountId = account(item[QStringLiteral("input_account_id")]);
    c.synced = true;
    upsertThroughMap(s, TaxConfiguration::table(), map, id, echoedLocalIdOf(item), c, now,
                     [](TaxConfigurationsCompanion& insert) { fillWhenUnset(insert.rate, 0.0); });
}

void writeCostCenter(Session& s, const JsonValue& item, ServerIdMap& map, const QDateTime& now) {
    const QString id = serverId(item);
    const JsonValue name = item[nameKey];
    CostCentersCompanion c;
    c.name = plainOrObjectName(item, id);
    // The Arabic name is taken from the object form alone; a plain name sets it to null.
    if (name.isObject())
        c.nameAr = str(name, QStringLiteral("ar")).value_or(QString());
    else
        c.nameAr = std::nullopt;
    c.code = str(item, QStringLiteral("code")).value_or(id);
    c.type = str(item, QStringLiteral("type")).value_or(QStringLiteral("cost_center"));
    // Resolved against the centers known so far. A parent listed later is not among them, and
    // linkCostCenterParents fills it in once the pages are stored.
    c.parentId = localParent(item, map);
    c.isActive = flag(item[QStringLiteral("is_active")]);
    c.sortOrder = sortOrderOf(item[QStringLiteral("sort_order")]);
    c.synced = true;
    upsertThroughMap(s, CostCenter::table(), map, id, echoedLocalIdOf(item), c, now);
}

// A second pass links the centers listed before their parents.
void linkCostCenterParents(Session& s, const JsonArray& items, const ServerIdMap& map) {
    for (const JsonValue& item : items) {
        const auto localId = map.constFind(serverId(item));
        CostCentersCompanion c;
        // Say center 5 names parent 9 and was listed first: when 5 was written, 9 was not in the
        // map, but by now it is, and 5 gets the local id of 9. `parentId` is the one column set,
        // so the update leaves the rest of the row as the first pass wrote it.
        c.parentId = localParent(item, map);
        // A center whose parent still cannot be found is left untouched, as is one without a
        // parent.
        if (localId != map.constEnd() && c.parentId.hasValue())
            s.update(CostCenter::table(), c, QStringLiteral("id = ?"), {*localId});
    }
}

void writeFixedAsset(Session& s, const JsonValue& item, ServerIdMap& map, const QDateTime& now) {
    const LocalizedNames names = localizedNames(item, nameKey);
    FixedAssetsCompanion c;
    c.name = names.en ? *names.en : str(item, nameKey).value_or(QString());
    // The name object's Arabic text wins over a separate `name_ar`.
    c.nameAr = names.ar ? names.ar : str(item, QStringLiteral("name_ar"));
    c.assetCode = str(item, QStringLiteral("asset_code"));
    c.category = str(item, QStringLiteral("category"));
    const std::optional<QDateTime> purchaseDate = parseDate(item[QStringLiteral("purchase_date")]);
    // An update keeps the stored date when the item carries no usable one.
    if (purchaseDate)
        c.purchaseDate = *purchaseDate;
    const std::optional<double> purchasePrice =
        pulled_figures::amount(item, QStringLiteral("purchase_price"));
    setWhenGiven(c.purchasePrice, purchasePrice);
    setWhenGiven(c.salvageValue, pulled_figures::amount(item, QStringLiteral("salvage_value")));
    c.usefulLifeMonths = integer(item[QStringLiteral("useful_life_months")]).value_or(60);
    c.depreciationMethod =
        str(item, QStringLiteral("depreciation_method")).value_or(QStringLiteral("straight_line"));
    const std::optional<double> currentValue =
        pulled_figures::amount(item, QStringLiteral("current_value"));
    // Without a current value the purchase price stands in: a price of 1200 alone gives 1200,
    // while a price of 1200 with a current value of 900 gives 900. When neither was read, the
    // column stays unset and an update keeps what is stored.
    setWhenGiven(c.currentValue, currentValue ? currentValue : purchasePrice);
    setWhenGiven(c.accumulatedDepreciation,
                 pulled_figures::amount(item, QStringLiteral("accumulated_depreciation")));
    c.status = statusWord(item, QStringLiteral("status"), QStringLiteral("active"));
    c.location = str(item, QStringLiteral("location"));
    c.notes = str(item, QStringLiteral("notes"));
    c.synced = true;
    c.updatedAt = now;
    upsertThroughMap(s, FixedAsset::table(), map, serverId(item), echoedLocalIdOf(item), c, now,
                     [&](FixedAssetsCompanion& insert) {
                         // Runs for a new row, which has no stored values to fall back on. An
                         // asset without a usable date is then dated at the time of the pull.
                         if (!insert.purchaseDate.present())
                             insert.purchaseDate = now;
                         // The price must be filled before the next line reads it as the current
                         // value. When the item carried neither figure, both become 0.
                         fillWhenUnset(insert.purchasePrice, 0.0);
                         fillWhenUnset(insert.currentValue, insert.purchasePrice.value());
                     });
}

} // namespace

QCoro::Task<void> DataSyncService::syncRoles() {
    // The map is the service's own and not a local one, so the role ids found or made here stay
    // there after this pull has ended.
    SimplePull pull{.timeKey = QStringLiteral("roles"),
                    .path = QStringLiteral("/role/list"),
                    .limit = 500,
                    .listKey = QStringLiteral("role"),
                    .tableName = AdminRole::table().actualTableName(),
                    .map = &m_maps.roleIdMap,
                    .write = writeRole};
    co_await runSimplePull(std::move(pull));
}

QCoro::Task<void> DataSyncService::syncFixedAssets() {
    // No map is named here, unlike for roles; the write step uses the one handed to it.
    SimplePull pull{
        .timeKey = QStringLiteral("fixed_assets"),
        .path = QStringLiteral("/asset/list"),
        .limit = 500,
        .listKey = QStringLiteral("assets"),
        .tableName = FixedAsset::table().actualTableName(),
        .emptyListEnds = true,
        .write = [](Session& s, const JsonValue& item, ServerIdMap& map, const QDateTime& now) {
            pulled_figures::writeOrRefuse(s, QStringLiteral("fixed_assets"), serverId(item),
                                          [&] { writeFixedAsset(s, item, map, now); });
        }};
    co_await runSimplePull(std::move(pull));
}

QCoro::Task<void> DataSyncService::syncCurrencies() {
    const QString timeKey = QStringLiteral("currencies");
    // The currency list takes the whole list at once: the pages are kept
    // until the last one came, then handed over and written together.
    JsonArray currencies;
    PagedPull pull{
        .kind = timeKey,
        .path = QStringLiteral("/currency/list"),
        .timeKey = timeKey,
        .pageSize = 100,
        .items =
            [](const JsonValue& body) {
                return readList(body, QStringLiteral("currencies"), QStringLiteral("data"));
            },
        .firstPageWithout = PagedPull::FirstPage::emptyEnds,
        .storePage = [&](const JsonArray& page) -> QCoro::Task<void> {
            // Nothing is written at this point. The page is added to `currencies`, which lives in
            // this coroutine's frame until the pull has ended.
            for (const JsonValue& item : page)
                currencies.append(item);
            co_return;
        },
        // A list read again starts over; a record that moved while the list
        // was read comes twice and is written once.
        .finish = [&]() -> QCoro::Task<void> {
            // Taking the list out empties the collector before the first suspension, so a second
            // reading does not add to the records of the first.
            const JsonArray read = std::exchange(currencies, {});
            // An empty reading ends here, so the currency list is not replaced by an empty one.
            if (read.isEmpty())
                co_return;
            // Handed over before the transaction starts, so the currency list does not wait for
            // the rows to be written.
            handOverCurrencies(read);
            const QDateTime now = QDateTime::currentDateTime();
            co_await m_db.transaction([&](Session& s) {
                ServerIdMap map;
                // Filled inside the transaction that writes, so it matches the rows the loop is
                // about to update.
                fillServerIdMap(s, Currency::table(), map);
                for (const JsonValue& item : read) {
                    const QString id = serverId(item);
                    pulled_figures::writeOrRefuse(s, QStringLiteral("currencies"), id, [&] {
                        upsertThroughMap(
                            s, Currency::table(), map, id, echoedLocalIdOf(item),
                            currencyValues(item), now, [](CurrenciesCompanion& insert) {
                                // The rate goes first because the base mark is worked out from it.
                                // A new currency with neither a rate nor a mark gets 1 and counts
                                // as base; one read at 3.75 already has both columns set and
                                // passes through unchanged.
                                fillWhenUnset(insert.exchangeRate, 1.0);
                                fillWhenUnset(insert.isBase, insert.exchangeRate.value() == 1.0);
                            });
                    });
                }
            });
        },
        .removalTable = Currency::table().actualTableName(),
        .removeUnpulled =
            [](Session& s, const QSet<QString>& gone) {
                removeByServerIds(s, Currency::table().actualTableName(), gone);
            },
    };
    // The callbacks refer to this function's locals, so the run has to be awaited here, before
    // they go out of scope.
    auto run = runPagedPull(std::move(pull));
    const PagedResult paged = co_await run;
    if (paged.complete)
        qCDebug(lcSync).noquote() << QStringLiteral("DataSync: synced %1 currencies (delta=%2)")
                                         .arg(paged.count)
                                         .arg(paged.since ? "true" : "false");
}

QCoro::Task<void> DataSyncService::syncUnitConversions() {
    PagedPull pull{
        .kind = QStringLiteral("unit_conversions"),
        .path = QStringLiteral("/unit/conversions"),
        .failureText = QStringLiteral("DataSync: unit conversions sync failed: "),
        .decode =
            [](const JsonValue& answer) {
                // A web page or broken JSON gives no body, and the reason is logged under this
                // kind.
                return loggedTextBody(answer, QStringLiteral("unit_conversions"));
            },
        .items =
            [](const JsonValue& body) {
                return strictList(body, {QStringLiteral("conversions"), QStringLiteral("data")});
            },
        // A page in one transaction, as for subscription types.
        .writePage =
            [&](Session& s, const JsonArray& page) {
                // Read when the units' pull did not run before.
                fillWhenEmpty(s, Unit::table(), m_maps.unitIdMap);
                // Runs after the unit map is filled, since writeUnitConversion skips a conversion
                // whose units it cannot find there. An empty map would skip the whole page without
                // an error.
                for (const JsonValue& item : page)
                    writeUnitConversion(s, item, m_maps.unitIdMap);
            },
    };
    auto run = runPagedPull(std::move(pull));
    const PagedResult paged = co_await run;
    if (paged.complete)
        qCDebug(lcSync).noquote()
            << QStringLiteral("DataSync: synced %1 unit conversions").arg(paged.count);
}

QCoro::Task<void> DataSyncService::syncSubscriptionTypes() {
    const QString kind = QStringLiteral("subscription_types");
    PagedPull pull{
        .kind = kind,
        .path = QStringLiteral("/subscriptions/types"),
        .decode = tolerantBody,
        .items =
            [](const JsonValue& body) {
                // Here "data" is named before "types"; the unit conversions name their own key
                // first.
                return strictList(body, {QStringLiteral("data"), QStringLiteral("types")});
            },
        // One transaction a page: a commit for each record made a page of a
        // few hundred take seconds on a busy disk.
        .writePage =
            [&](Session& s, const JsonArray& page) {
                // The records of a page share the service's map, so a type stored here can be
                // resolved later by its server id.
                for (const JsonValue& item : page)
                    pulled_figures::writeOrRefuse(s, kind, serverId(item), [&] {
                        writeSubscriptionType(s, item, m_maps.subscriptionTypeIdMap);
                    });
            },
    };
    auto run = runTolerantPull(kind, std::move(pull));
    const std::optional<PagedResult> paged = co_await run;
    // The tolerant run may give no result at all, so the optional is tested before the count is
    // read.
    if (paged && paged->complete)
        qCDebug(lcSync).noquote()
            << QStringLiteral("DataSync: synced %1 subscription types").arg(paged->count);
}

QCoro::Task<void> DataSyncService::syncTaxConfigurations() {
    const QString timeKey = QStringLiteral("tax_configurations");
    // Two maps are readied before the pull. The accounts go into the service's shared map if it is
    // still empty, because writeTaxConfiguration resolves its two account links there; the
    // configurations' own map is local and serves the pages of this pull.
    ServerIdMap configurations = co_await m_db.run([this](Session& s) {
        fillWhenEmpty(s, Account::table(), m_maps.accountIdMap);
        ServerIdMap map;
        fillServerIdMap(s, TaxConfiguration::table(), map);
        return map;
    });
    // Taken once, so records on different pages of one pull carry the same time.
    const QDateTime now = QDateTime::currentDateTime();
    PagedPull pull{
        .kind = timeKey,
        .path = QStringLiteral("/tax-configurations"),
        .timeKey = timeKey,
        .failureText = QStringLiteral("DataSync: tax config sync failed: "),
        .items = [](const JsonValue& body) { return readList(body, QStringLiteral("data")); },
        .writePage =
            [&](Session& s, const JsonArray& page) {
                for (const JsonValue& item : page)
                    pulled_figures::writeOrRefuse(s, timeKey, serverId(item), [&] {
                        writeTaxConfiguration(s, item, configurations, m_maps.accountIdMap, now);
                    });
            },
    };
    auto run = runPagedPull(std::move(pull));
    const PagedResult paged = co_await run;
    // A pull that brought nothing leaves no log line.
    if (paged.complete && paged.count > 0)
        qCDebug(lcSync).noquote()
            << QStringLiteral("DataSync: synced %1 tax configurations").arg(paged.count);
}

QCoro::Task<void> DataSyncService::syncCostCenters() {
    const QString timeKey = QStringLiteral("cost_centers");
    // This map outlives the single pages: a parent stored from page 1 is found by a child on page
    // 2, and the linking step at the end reads the same map.
    ServerIdMap centers = co_await m_db.run([](Session& s) {
        ServerIdMap map;
        fillServerIdMap(s, CostCenter::table(), map);
        return map;
    });
    // Parents are linked once every page is stored, so that a center listed
    // before its parent, on its page or an earlier one, still finds it.
    JsonArray pulled;
    const QDateTime now = QDateTime::currentDateTime();
    PagedPull pull{
        .kind = timeKey,
        .path = QStringLiteral("/cost-centers/list"),
        .timeKey = timeKey,
        .failureText = QStringLiteral("DataSync: cost center sync failed: "),
        .items = [](const JsonValue& body) { return readList(body, QStringLiteral("data")); },
        .writePage =
            [&](Session& s, const JsonArray& page) {
                for (const JsonValue& item : page) {
                    writeCostCenter(s, item, centers, now);
                    // Added after the write returned, so a center whose write threw is not passed
                    // on to the linking step.
                    pulled.append(item);
                }
            },
        // Each reading links what it read.
        .finish = [&]() -> QCoro::Task<void> {
            // The collector is emptied as it is read, so a list read again does not link the
            // earlier reading's items a second time.
            const JsonArray read = std::exchange(pulled, {});
            if (read.isEmpty())
                co_return;
            // A transaction of its own, after the pages were written; by then `centers` covers the
            // whole list and not just one page.
            co_await m_db.transaction([&](Session& s) { linkCostCenterParents(s, read, centers); });
        },
    };
    auto run = runPagedPull(std::move(pull));
    const PagedResult paged = co_await run;
    if (paged.complete && paged.count > 0)
        qCDebug(lcSync).noquote()
            << QStringLiteral("DataSync: synced %1 cost centers").arg(paged.count);
}
