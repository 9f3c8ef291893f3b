// Vouchers and their lines, page by page.

#include "core/sync/answer_readers.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/payload_readers.h"

#include <QDebug>

using namespace PayloadReaders;

namespace {

// Far above any real number of pages; ends paging of a server that never
// stops sending full pages with new ids and no total.
constexpr int pageBound = 100000;

// Stops paging that would never end: with a known total after
// ceil(total / page size) + 1 pages (the first total sent counts, so that a
// total growing with every page changes nothing), without one when a page
// repeats the ids of the page before it, or after `pageBound` pages.
class PagingGuard {
public:
    // Whether the page after `page` may be fetched.
    bool allowsNext(int page, std::optional<qint64> total, const QStringList& pageIds) {
        if (!m_firstTotal)
            m_firstTotal = total;
        const bool repeated = !total && page > 1 && pageIds == m_previousIds;
        m_previousIds = pageIds;
        const qint64 limit =
            m_firstTotal ? (*m_firstTotal + pageSize - 1) / pageSize + 1 : pageBound;
        return !repeated && page < limit;
    }

private:
    std::optional<qint64> m_firstTotal;
    QStringList m_previousIds;
};

// The first present value among `keys` (null counts as missing).
JsonValue firstPresent(const JsonValue& item, std::initializer_list<QString> keys) {
    for (const QString& key : keys) {
        const JsonValue value = item[key];
        if (!value.isNull())
            return value;
    }
    return {};
}

std::optional<QString> firstText(const JsonValue& item, std::initializer_list<QString> keys) {
    return str(firstPresent(item, keys));
}

// The first of the keys whose value reads as a number.
std::optional<double> firstNumber(const JsonValue& item, std::initializer_list<QString> keys) {
    for (const QString& key : keys)
        if (const auto value = number(item, key))
            return value;
    return std::nullopt;
}

// A link given as an object with an "id", else by `idKey`.
std::optional<QString> linkOf(const JsonValue& item, const QString& objectKey, const QString& idKey,
                              const ServerIdMap& map) {
    const JsonValue object = item[objectKey];
    if (object.isObject() && !object[QStringLiteral("id")].isNull())
        return mappedId(map, object[QStringLiteral("id")]);
    return mappedId(map, item[idKey]);
}

VouchersCompanion voucherValues(const JsonValue& item, const QString& id,
                                const ServerIdMap& contacts) {
    VouchersCompanion c;
    c.serverId = id;
    c.voucherNumber =
        firstText(item, {QStringLiteral("voucher_no"), QStringLiteral("voucher_number"),
                         QStringLiteral("reference_no")})
            .value_or(id);
    c.type = firstText(item, {QStringLiteral("type"), QStringLiteral("voucher_type")})
                 .value_or(QStringLiteral("JV"));
    c.status = str(item, QStringLiteral("status")).value_or(QStringLiteral("approved"));
    c.contactId = linkOf(item, QStringLiteral("contact"), QStringLiteral("contact_id"), contacts);
    c.description = firstText(item, {QStringLiteral("description"), QStringLiteral("notes")});
    c.totalAmount =
        firstNumber(item, {QStringLiteral("amount"), QStringLiteral("total")}).value_or(0.0);
    // The first date key present decides, even when its text does not parse.
    const auto dateText = firstText(item, {QStringLiteral("voucher_date"), QStringLiteral("date"),
                                           QStringLiteral("created_at")});
    if (const auto date = dateText ? parseDate(JsonValue(*dateText)) : std::nullopt)
        c.voucherDate = *date;
    c.synced = true;
    return c;
}

VoucherItemsCompanion lineValues(const JsonValue& line, const QString& voucherId,
                                 const ServerIdMap& accounts) {
    const JsonValue account = line[QStringLiteral("account")];
    VoucherItemsCompanion c;
    c.id = newLocalId();
    c.voucherId = voucherId;
    c.accountId = linkOf(line, QStringLiteral("account"), QStringLiteral("account_id"), accounts)
                      .value_or(QString());
    std::optional<QString> name;
    if (account.isObject()) {
        const LocalizedNames names = localizedNames(account, QStringLiteral("name"));
        name = names.en   ? names.en
               : names.ar ? names.ar
                          : str(account, QStringLiteral("account_name"));
    } else {
        name = str(line, QStringLiteral("account_name"));
    }
    c.accountName = name.value_or(QString());
    c.debit = number(line, QStringLiteral("debit")).value_or(0.0);
    c.credit = number(line, QStringLiteral("credit")).value_or(0.0);
    c.description = str(line, QStringLiteral("description"));
    return c;
}

// The lines are written only with a new voucher; a stored voucher keeps its own.
void insertLines(Session& s, const JsonValue& item, const QString& voucherId,
                 const ServerIdMap& accounts) {
    const JsonValue lines = firstPresent(
        item, {QStringLiteral("voucher_items"), QStringLiteral("items"), QStringLiteral("lines")});
    if (!lines.isArray())
        return;
    for (const JsonValue& line : lines.toArray())
        if (line.isObject())
            s.insert(VoucherItem::table(), lineValues(line, voucherId, accounts));
}

void writeVoucher(Session& s, const JsonValue& item, ServerIdMap& vouchers,
                  const DataSyncService::IdMaps& maps, const QDateTime& now) {
    const QString id = serverId(item);
    VouchersCompanion c = voucherValues(item, id, maps.contactIdMap);
    if (const auto localId = vouchers.constFind(id); localId != vouchers.constEnd()) {
        // An update keeps the stored date when the item carries no usable one.
        if (s.update(Voucher::table(), c, QStringLiteral("id = ?"), {*localId}) > 0)
            return;
    }
    const QString localId = newLocalId();
    c.id = localId;
    c.createdAt = now;
    if (!c.voucherDate.present())
        c.voucherDate = now;
    s.insert(Voucher::table(), c);
    vouchers.insert(id, localId);
    insertLines(s, item, localId, maps.accountIdMap);
}

// The total of a page: its "pagination" object's "total", else the body's.
std::optional<qint64> totalOf(const JsonValue& body, const JsonValue& page) {
    const JsonValue pagination = page[QStringLiteral("pagination")];
    if (pagination.isObject() && !pagination[QStringLiteral("total")].isNull())
        return integer(pagination[QStringLiteral("total")]);
    return integer(body[QStringLiteral("total")]);
}

std::optional<JsonArray> voucherList(const JsonValue& body, const JsonValue& page) {
    const QString key = QStringLiteral("vouchers");
    if (auto list = extractList(page, key))
        return list;
    if (auto list = extractList(body, key))
        return list;
    return extractList(body, QStringLiteral("data"));
}

// Deletes the vouchers, with their lines, that hold a server id not pulled.
void removeUnpulledVouchers(Session& s, const QSet<QString>& pulled) {
    const auto stored =
        s.select(Voucher::table(), {.where = QStringLiteral("server_id IS NOT NULL")});
    for (const Voucher& voucher : stored) {
        if (pulled.contains(*voucher.serverId))
            continue;
        s.remove(VoucherItem::table(), QStringLiteral("voucher_id = ?"), {voucher.id});
        s.remove(Voucher::table(), QStringLiteral("id = ?"), {voucher.id});
    }
}

} // namespace

QCoro::Task<void> DataSyncService::syncVouchers() {
    const QString timeKey = QStringLiteral("vouchers");
    const std::optional<QString> since = m_timestamps.get(timeKey);
    ServerIdMap vouchers;
    co_await m_db.run([&](Session& s) {
        fillServerIdMap(s, Voucher::table(), vouchers);
        // After the service is rebuilt the maps are empty: lines written with
        // an empty account id would keep it for good.
        fillWhenEmpty(s, Contact::table(), m_maps.contactIdMap);
        fillWhenEmpty(s, Account::table(), m_maps.accountIdMap);
    });

    QSet<QString> pulled;
    PagingGuard guard;
    bool complete = false;
    for (int page = 1;; ++page) {
        const QString path = QStringLiteral("/vouchers");
        const QueryParameters query = listQuery(pageSize, page, since);
        const JsonValue body = co_await getBody(path, query);
        if (!body.isObject()) {
            qDebug().noquote() << "DataSync: vouchers paging stopped on an answer that is not an "
                                  "object; removal and pull time skipped";
            break;
        }
        const JsonValue data = body[QStringLiteral("data")];
        const JsonValue pageObject = data.isObject() ? data : body;
        const auto list = voucherList(body, pageObject);
        if (!list || list->isEmpty()) {
            complete = true;
            break;
        }
        const std::optional<qint64> total = totalOf(body, pageObject);
        QStringList pageIds;
        for (const JsonValue& item : *list)
            pageIds.append(serverId(item));
        pulled.unite(QSet<QString>(pageIds.begin(), pageIds.end()));

        const QDateTime now = QDateTime::currentDateTime();
        co_await m_db.transaction([&](Session& s) {
            for (const JsonValue& item : *list)
                writeVoucher(s, item, vouchers, m_maps, now);
        });

        const bool more = total ? qint64(page) * pageSize < *total : list->size() >= pageSize;
        if (!more) {
            complete = true;
            break;
        }
        if (!guard.allowsNext(page, total, pageIds)) {
            qDebug().noquote() << QStringLiteral("DataSync: vouchers paging stopped after page %1: "
                                                 "the server keeps sending pages")
                                      .arg(page);
            break;
        }
    }

    // Pages never fetched would never be asked for again: an incomplete pull
    // keeps its old time, so that the next pull asks for the same changes.
    if (!complete)
        co_return;
    if (!since)
        co_await m_db.transaction([&](Session& s) { removeUnpulledVouchers(s, pulled); });
    m_timestamps.touch(timeKey);
}
