/*
 * Keeps the list of currencies in memory and converts amounts between them through the base
 * currency. The list is filled from the database table, from a server list, or from the copy of
 * that list kept in preferences when the table is empty, fails to be read or there is no database.
 * New lists and edits all go through publish, which replaces the list, emits changed and then
 * works out the base symbol and decimal places again. Adding a currency also writes its row and
 * queues the change for the server, while updating and removing work on the list in memory.
 */
#include "features/finance/data/currency_repository.h"

#include "core/data/figure_bounds.h"
#include "core/data/repository_support.h"
#include "core/db/app_database.h"
#include "core/db/tables/currencies_table.h"
#include "core/sync/payload_readers.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"
#include "core/utils/preferences.h"
#include "features/finance/data/finance_texts.h"

#include <QUuid>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

const QString currencyEntity = QStringLiteral("currency");
const ChangeRoute currencyCreate{.operation = QStringLiteral("create"),
                                 .endpoint = QStringLiteral("/currency/store"),
                                 .method = QStringLiteral("POST")};

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// 1 or true.
bool oneOrTrue(const JsonValue& value) {
    return (value.isBool() && value.toBool()) || (value.isNumber() && value.toDouble() == 1.0);
}

// False does not count as zero here, so itemFromServer tests is_active for false separately.
bool zero(const JsonValue& value) {
    return value.isNumber() && value.toDouble() == 0.0;
}

// A null gives none rather than an empty text, which lets the callers' value_or chains move on to
// the next key.
std::optional<QString> textIn(const JsonValue& item, const QString& key) {
    const JsonValue value = item[key];
    if (value.isNull())
        return std::nullopt;
    return PayloadReaders::textForm(value);
}

// A real as it is, a whole number converted, a text parsed; anything else none.
std::optional<double> rateOf(const JsonValue& value) {
    if (value.isNumber())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        // QString reads numbers in the C locale: " 3.75 " gives 3.75 after trimming, while "3,75"
        // fails and gives none. It also accepts "inf" and "nan", hence the finite check below.
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(parsed))
            return parsed;
    }
    return std::nullopt;
}

// A whole number as it is, a real truncated, a text holding a whole number.
std::optional<int> placesOf(const JsonValue& value) {
    if (value.isInteger())
        return int(value.toInteger());
    // Converting an infinite or NaN double to int is undefined, so those are turned away first. A
    // real 2.9 gives 2, but the text "2.9" gives none because toInt takes whole numbers only.
    if (value.isReal() && std::isfinite(value.toDouble()))
        return int(std::trunc(value.toDouble()));
    if (value.isString()) {
        bool ok = false;
        const int parsed = value.toString().trimmed().toInt(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

// Builds an item from one element of a server list, trying alternative keys and then defaults for
// what is absent. An element that is not an object throws, which ends the whole load before
// anything is published.
CurrencyItem itemFromServer(const JsonValue& element, const QDateTime& now) {
    if (!element.isObject())
        throw std::invalid_argument("a currency of the list is not an object");
    CurrencyItem c;
    // Provisional: loadFromServer replaces it when the currency is already in the list.
    c.id = newId();
    c.serverId = textIn(element, QStringLiteral("id")).value_or(QString());
    // Read before the symbol and the names, which fall back to the code.
    c.code = textIn(element, QStringLiteral("currency_code"))
                 .value_or(textIn(element, QStringLiteral("code")).value_or(QString()));
    c.symbol = textIn(element, QStringLiteral("currency_symbol"))
                   .value_or(textIn(element, QStringLiteral("symbol")).value_or(c.code));
    // The name comes either as an object with "en" and "ar" or as plain text with the Arabic name
    // under name_ar.
    const JsonValue name = element[QStringLiteral("name")];
    if (name.isObject()) {
        c.name = textIn(name, QStringLiteral("en")).value_or(c.code);
        c.nameAr = textIn(name, QStringLiteral("ar"));
    } else {
        c.name = textIn(element, QStringLiteral("name")).value_or(c.code);
        c.nameAr = textIn(element, QStringLiteral("name_ar"));
    }
    c.exchangeRate = rateOf(element[QStringLiteral("exchange_rate")]).value_or(1.0);
    // A rate of exactly 1 marks a base as much as either flag does, so a list may hold several;
    // refreshBase takes the first.
    c.isBase = c.exchangeRate == 1.0 || oneOrTrue(element[QStringLiteral("is_base")]) ||
               oneOrTrue(element[QStringLiteral("is_default")]);
    c.decimalPlaces = placesOf(element[QStringLiteral("decimal_places")]).value_or(2);
    const JsonValue isActive = element[QStringLiteral("is_active")];
    // Only an explicit zero or false switches a currency off; one without these keys stays active.
    c.isActive = !(zero(element[QStringLiteral("status")]) || zero(isActive) ||
                   (isActive.isBool() && !isActive.toBool()));
    c.createdAt = now;
    // The history starts with a single point, keeping the rule that its last entry equals the
    // current rate.
    c.history = {{c.exchangeRate, now}};
    return c;
}

// The id `item` already has in `items`: that of the currency with its server
// id, else, for one the server names by code alone, that of the one with its
// code. A currency keeps its id across pulls, so what names it (the
// converter's choices, the history shown) still does after each.
std::optional<QString> keptId(const QList<CurrencyItem>& items, const CurrencyItem& item) {
    if (!item.serverId.isEmpty()) {
        for (const CurrencyItem& c : items)
            if (c.serverId == item.serverId)
                return c.id;
    }
    if (item.code.isEmpty())
        return std::nullopt;
    // The code decides only when one side lacks a server id. A local "EUR" without one matches a
    // server "eur" with id 7, but two currencies with different server ids stay apart even if they
    // share a code.
    for (const CurrencyItem& c : items)
        if ((c.serverId.isEmpty() || item.serverId.isEmpty()) &&
            c.code.compare(item.code, Qt::CaseInsensitive) == 0)
            return c.id;
    return std::nullopt;
}

CurrencyItem itemFromRow(const Currency& row) {
    CurrencyItem c;
    c.id = row.id;
    // A null server id becomes empty text, the form keptId takes for none.
    c.serverId = row.serverId.value_or(QString());
    c.code = row.currencyCode;
    c.name = row.name;
    c.nameAr = row.nameAr;
    c.symbol = row.currencySymbol;
    c.exchangeRate = row.exchangeRate;
    c.isBase = row.isBase;
    c.decimalPlaces = int(row.decimalPlaces);
    c.isActive = row.active;
    c.createdAt = row.createdAt;
    c.history = {{row.exchangeRate, row.createdAt}};
    return c;
}

} // namespace

CurrencyRepository::CurrencyRepository(AppDatabase* db, Preferences& preferences, QObject* parent)
    : QObject(parent)
    , m_db(db)
    , m_preferences(preferences)
    , m_basePlaces(money::decimals) {
    // Without a database the kept list is the only source, and loading is over before the
    // constructor returns.
    if (!m_db) {
        loadFromCache();
        m_loaded = true;
        return;
    }
    // The list counts as loaded after success and failure alike; a failed read falls back to the
    // kept list.
    bindTask(
        this, loadFromDb(), [this] { m_loaded = true; },
        [this](const QString& error) {
            qCWarning(lcDb).noquote() << "Currencies: table not read: " + error;
            loadFromCache();
            m_loaded = true;
        });
    followTableBase();
}

CurrencyRepository::~CurrencyRepository() = default;

QCoro::Task<void> CurrencyRepository::loadFromDb() {
    // The feature may be gone by the time the table is read.
    const QPointer<CurrencyRepository> self(this);
    auto reading = m_db->select(Currency::table(), {.orderBy = QStringLiteral("rowid ASC")});
    const QList<Currency> rows = co_await std::move(reading);
    // Members may be touched after the wait only once this check has passed.
    if (!self)
        co_return;
    if (rows.isEmpty()) {
        loadFromCache();
        co_return;
    }
    QList<CurrencyItem> items;
    for (const Currency& row : rows)
        items.append(itemFromRow(row));
    publish(std::move(items));
}

// Leaves the list as it is when nothing is kept, the text does not parse or it is not an array.
// The kept text has the server's own form, so loadFromServer reads it.
void CurrencyRepository::loadFromCache() {
    const std::optional<QString> cached = m_preferences.text(cacheKey);
    if (!cached || cached->isEmpty())
        return;
    try {
        const JsonValue list = parseJson(cached->toUtf8());
        if (list.isArray())
            loadFromServer(list.toArray());
    } catch (const std::exception& error) {
        qCWarning(lcDb).noquote() << "Currencies: kept list not read: " +
                                         QString::fromUtf8(error.what());
    }
}

// Replaces the whole list by the server's, in the server's order. Items missing from it drop out,
// and those that match a present item keep that item's id.
void CurrencyRepository::loadFromServer(const JsonArray& currencies) {
    const QDateTime now = QDateTime::currentDateTime();
    QList<CurrencyItem> items;
    items.reserve(currencies.size());
    for (const JsonValue& element : currencies) {
        CurrencyItem item = itemFromServer(element, now);
        const std::optional<QString> kept = keptId(m_items, item);
        // An id is handed out once per load. If two elements match the same present item, the
        // first takes its id and the second keeps its new one, so ids stay unique.
        if (kept && std::none_of(items.cbegin(), items.cend(),
                                 [&kept](const CurrencyItem& c) { return c.id == *kept; }))
            item.id = *kept;
        items.append(std::move(item));
    }
    publish(std::move(items));
    // Comes after publish, so a failed write costs only the kept copy and not the list just
    // loaded. The server's JSON is stored rather than the items, so local ids are not part of it.
    try {
        m_preferences.setText(cacheKey, QString::fromUtf8(JsonValue(currencies).serialize()));
    } catch (const std::exception& error) {
        qCWarning(lcDb).noquote() << "Currencies: list not kept: " +
                                         QString::fromUtf8(error.what());
    }
}

QCoro::Task<QString> CurrencyRepository::add(QString code, QString name,
                                             std::optional<QString> nameAr, QString symbol,
                                             double exchangeRate, int decimalPlaces) {
    // Checked before anything is stored or queued, since convert divides by the rate.
    figure_bounds::amount(exchangeRate, FinanceTexts::current().exchangeRate,
                          figure_bounds::Sign::aboveZero);
    CurrencyItem c;
    c.id = newId();
    c.code = code.toUpper();
    c.name = name;
    c.nameAr = nameAr;
    c.symbol = symbol;
    c.exchangeRate = exchangeRate;
    c.decimalPlaces = decimalPlaces;
    c.createdAt = QDateTime::currentDateTime();
    c.history = {{exchangeRate, c.createdAt}};
    if (m_db) {
        const QPointer<CurrencyRepository> self(this);
        // The row and its queued change share one transaction, so neither is stored without the
        // other. The item is captured by value, which keeps the work independent of the
        // repository's lifetime.
        auto storing = m_db->transaction([c](Session& s) {
            auto row = CurrenciesCompanion::insert(c.id, c.code, c.symbol);
            row.name = c.name;
            row.nameAr = c.nameAr;
            row.exchangeRate = c.exchangeRate;
            row.isBase = false;
            row.decimalPlaces = c.decimalPlaces;
            row.country = QString();
            row.active = true;
            row.synced = false;
            row.createdAt = c.createdAt;
            s.insert(Currency::table(), row);
            queueChange(s, currencyEntity, c.id, currencyCreate,
                        JsonObject{{"country", QString()},
                                   {"currency_code", c.code},
                                   {"currency_symbol", c.symbol},
                                   {"exchange_rate", c.exchangeRate},
                                   {"name", c.name},
                                   {"decimal_places", qint64(c.decimalPlaces)}});
        });
        co_await std::move(storing);
        // Stored; a repository gone meanwhile has no list to add it to.
        if (!self)
            co_return c.id;
    }
    // Copied after the wait, so changes made to the list while the row was being stored are kept.
    QList<CurrencyItem> items = m_items;
    items.append(c);
    publish(std::move(items));
    co_return c.id;
}

// An absent Arabic name leaves the present one in place instead of clearing it. The rate has its
// own method because it also extends the history.
void CurrencyRepository::update(const QString& id, const QString& name,
                                const std::optional<QString>& nameAr, const QString& symbol,
                                int decimalPlaces) {
    QList<CurrencyItem> items = m_items;
    for (CurrencyItem& c : items) {
        if (c.id != id)
            continue;
        c.name = name;
        if (nameAr)
            c.nameAr = nameAr;
        c.symbol = symbol;
        c.decimalPlaces = decimalPlaces;
    }
    publish(std::move(items));
}

void CurrencyRepository::updateRate(const QString& id, double rate) {
    figure_bounds::amount(rate, FinanceTexts::current().exchangeRate,
                          figure_bounds::Sign::aboveZero);
    QList<CurrencyItem> items = m_items;
    for (CurrencyItem& c : items) {
        if (c.id != id)
            continue;
        c.exchangeRate = rate;
        // Appended at the end, so the last entry stays the current rate.
        c.history.append({rate, QDateTime::currentDateTime()});
    }
    publish(std::move(items));
}

// An unknown id or a base currency is left alone and nothing is emitted; the other rates are
// expressed in the base.
void CurrencyRepository::remove(const QString& id) {
    const std::optional<CurrencyItem> found = find(id);
    if (!found || found->isBase)
        return;
    QList<CurrencyItem> items = m_items;
    items.removeIf([&id](const CurrencyItem& c) { return c.id == id; });
    publish(std::move(items));
}

// Returns a copy, which stays valid when publish replaces the list.
std::optional<CurrencyItem> CurrencyRepository::find(const QString& id) const {
    for (const CurrencyItem& c : m_items)
        if (c.id == id)
            return c;
    return std::nullopt;
}

// Goes through the base currency: 100 at a rate of 3.75 is 375 in the base, and 375 into a
// currency at 1.25 gives 300. An unknown id gives 0, except that equal ids return the amount
// without any lookup.
double CurrencyRepository::convert(const QString& fromId, const QString& toId,
                                   double amount) const {
    if (fromId == toId)
        return amount;
    const std::optional<CurrencyItem> from = find(fromId);
    const std::optional<CurrencyItem> to = find(toId);
    if (!from || !to)
        return 0.0;
    const double base = from->isBase ? amount : amount * from->exchangeRate;
    if (to->isBase)
        return base;
    // A rate of zero or below, which a server list can carry, gives 0 instead of a division by it.
    return to->exchangeRate > 0 ? base / to->exchangeRate : 0.0;
}

// The list is in place before changed goes out, so listeners read the new one. The base symbol and
// places still hold their previous values at that moment and follow with their own signals.
void CurrencyRepository::publish(QList<CurrencyItem> items) {
    m_items = std::move(items);
    emit changed();
    refreshBase();
}

// Runs after each publish and on each change of the watched row. The outer value is missing until
// the first read and the inner one when no row is a base; both cases fall through to the list.
void CurrencyRepository::refreshBase() {
    // The table's base row once read; without one, the list's first base.
    if (m_baseWatch && m_baseWatch->value() && m_baseWatch->value()->has_value()) {
        const BaseRow& row = **m_baseWatch->value();
        return setBase(row.symbol, row.places);
    }
    for (const CurrencyItem& c : m_items)
        if (c.isBase)
            return setBase(c.symbol, c.decimalPlaces);
    // With no base anywhere, the symbol is empty and the places return to the default the
    // constructor set.
    setBase(QString(), money::decimals);
}

// Needs a database, so the constructor calls it only when there is one. The table is named for the
// watch beside the handwritten SQL, and with several base rows the lowest rowid wins.
void CurrencyRepository::followTableBase() {
    m_baseWatch = m_db->watch<std::optional<
        BaseRow>>({Currency::table().actualTableName()}, [](Session& s) -> std::optional<BaseRow> {
        // The row money::baseDecimalPlaces reads.
        const QList<ResultRow> rows =
            s.customSelect(QStringLiteral("SELECT currency_symbol, decimal_places FROM currencies "
                                          "WHERE is_base = 1 ORDER BY rowid ASC LIMIT 1"));
        if (rows.isEmpty())
            return std::nullopt;
        const QList<SqlValue> v = rows.first().values();
        return BaseRow{sqlToText(v[0]), isNull(v[1]) ? money::decimals : int(sqlToInteger(v[1]))};
    });
    connect(m_baseWatch.get(), &WatchBase::changed, this, &CurrencyRepository::refreshBase);
}

// Emits only for a value that differs, so repeated calls are harmless. When both change, the
// symbol's signal goes out while the places are still the old ones.
void CurrencyRepository::setBase(const QString& symbol, int places) {
    if (symbol != m_baseSymbol) {
        m_baseSymbol = symbol;
        emit baseSymbolChanged(symbol);
    }
    if (places != m_basePlaces) {
        m_basePlaces = places;
        emit basePlacesChanged(places);
    }
}
