// Vouchers and their lines, page by page.

#include "core/sync/answer_readers.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/document_readers.h"
#include "core/sync/local_columns.h"
#include "core/sync/payload_readers.h"
#include "core/sync/pulled_figures.h"
#include "core/sync/server_copies.h"

#include <QDebug>

using namespace PayloadReaders;
using namespace DocumentReaders;

namespace {

// A link given as an object with an "id", else by `idKey`.
std::optional<QString> linkOf(const JsonValue& item, const QString& objectKey, const QString& idKey,
                              const ServerIdMap& map) {
    // The object's id settles the matter once it is not null. A "contact" of {"id": 7} beside a
    // "contact_id" of 9 is looked up as 7, and 9 is not tried if the map does not know 7.
    const JsonValue object = item[objectKey];
    if (object.isObject() && !object[QStringLiteral("id")].isNull())
        return linked(map, object[QStringLiteral("id")]);
    return linked(map, item[idKey]);
}

// Collects the columns that an insert and an update share. The local id and creation time are left
// unset here, as are a date or total that could not be read, so that writeVoucher() can treat a
// new and a stored voucher differently.
VouchersCompanion voucherValues(const JsonValue& item, const QString& id,
                                const ServerIdMap& contacts) {
    VouchersCompanion c;
    c.serverId = id;
    // A voucher without a number of its own is shown by its server id.
    c.voucherNumber =
        firstText(item, {QStringLiteral("voucher_no"), QStringLiteral("voucher_number"),
                         QStringLiteral("reference_no")})
            .value_or(id);
    c.type = firstText(item, {QStringLiteral("type"), QStringLiteral("voucher_type")})
                 .value_or(QStringLiteral("JV"));
    c.status = statusWord(item, QStringLiteral("status"), QStringLiteral("approved"));
    c.contactId = linkOf(item, QStringLiteral("contact"), QStringLiteral("contact_id"), contacts);
    c.description = firstText(item, {QStringLiteral("description"), QStringLiteral("notes")});
    // A total not read keeps the stored one; an insert fills it in.
    setWhenGiven(c.totalAmount, pulled_figures::firstAmount(
                                    item, {QStringLiteral("amount"), QStringLiteral("total")}));
    // The first date key present decides, even when its text does not parse.
    const auto dateText = firstText(item, {QStringLiteral("voucher_date"), QStringLiteral("date"),
                                           QStringLiteral("created_at")});
    if (const auto date = dateText ? parseDate(JsonValue(*dateText)) : std::nullopt)
        c.voucherDate = *date;
    c.synced = true;
    return c;
}

// Each call draws a fresh local id, so writing the same line twice gives two rows. A caller that
// rewrites a voucher's lines must remove the old ones first.
VoucherItemsCompanion lineValues(const JsonValue& line, const QString& voucherId,
                                 const ServerIdMap& accounts) {
    const JsonValue account = line[QStringLiteral("account")];
    VoucherItemsCompanion c;
    c.id = newLocalId();
    c.voucherId = voucherId;
    // An account that cannot be linked leaves an empty id instead of dropping the line, so the
    // account map has to be filled before lines are written.
    c.accountId = linkOf(line, QStringLiteral("account"), QStringLiteral("account_id"), accounts)
                      .value_or(QString());
    // An account object supplies the name in the order English, Arabic, "account_name". The line's
    // own "account_name" is read only when the account is not an object.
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
    // A side that yields no amount counts as zero: a line with only a debit of 50 is stored as
    // debit 50, credit 0.
    c.debit = pulled_figures::amount(line, QStringLiteral("debit")).value_or(0.0);
    c.credit = pulled_figures::amount(line, QStringLiteral("credit")).value_or(0.0);
    c.description = str(line, QStringLiteral("description"));
    return c;
}

// The lines are written only with a new voucher; a stored voucher keeps its own.
void insertLines(Session& s, const JsonValue& item, const QString& voucherId,
                 const ServerIdMap& accounts) {
    const JsonValue lines = firstPresent(
        item, {QStringLiteral("voucher_items"), QStringLiteral("items"), QStringLiteral("lines")});
    // Without an array the voucher simply gets no lines. Entries of the array that are not objects
    // are skipped.
    if (!lines.isArray())
        return;
    for (const JsonValue& line : lines.toArray())
        if (line.isObject())
            s.insert(VoucherItem::table(), lineValues(line, voucherId, accounts));
}

// Tries to update a standing row first and returns if there was one, leaving its lines alone.
// Otherwise it inserts the voucher under a new local id, then its lines.
void writeVoucher(Session& s, const JsonValue& item, ServerIdMap& vouchers,
                  const DataSyncService::IdMaps& maps, const QDateTime& now,
                  const LocalKnowledge& kept) {
    const QString id = serverId(item);
    VouchersCompanion c = voucherValues(item, id, maps.contactIdMap);
    // An update keeps the stored date when the item carries no usable one.
    if (updateStandingRow(s, Voucher::table().actualTableName(), vouchers, id,
                          str(item, QStringLiteral("local_id")), [&](const QString& localId) {
                              return kept.update(s, Voucher::table(), item, localId, c);
                          }))
        return;
    const QString localId = newLocalId();
    c.id = localId;
    c.createdAt = now;
    // A new row has no stored date to keep, so the time of the pull stands in. This must stay
    // below the update, where an unset date means the stored one remains.
    if (!c.voucherDate.present())
        c.voucherDate = now;
    fillWhenUnset(c.totalAmount, 0.0);
    s.insert(Voucher::table(), c);
    // Recorded so that the same server id, met again later in the pull, leads to this row.
    // server_copies::writeVoucher() also reads the local id back from here.
    vouchers.insert(id, localId);
    // Lines refer to their voucher by its local id, not by the server's.
    insertLines(s, item, localId, maps.accountIdMap);
}

// The total of a page: its "pagination" object's "total", else the body's.
std::optional<qint64> totalOf(const JsonValue& body, const JsonValue& page) {
    // With {"data": {"pagination": {"total": 120}}, "total": 50} the answer is 120. The body's
    // total is consulted only when the pagination total is missing or null, not when it fails to
    // read as an integer.
    const JsonValue pagination = page[QStringLiteral("pagination")];
    if (pagination.isObject() && !pagination[QStringLiteral("total")].isNull())
        return integer(pagination[QStringLiteral("total")]);
    return integer(body[QStringLiteral("total")]);
}

// The page object: the body's "data" when that is an object, else the body.
JsonValue pageObjectOf(const JsonValue& body) {
    const JsonValue data = body[QStringLiteral("data")];
    return data.isObject() ? data : body;
}

// Looks for "vouchers" in the page object first. Failing that, it reads the body with "data" as a
// further key and passes both readings to eitherList().
ListReading voucherList(const JsonValue& body, const JsonValue& page) {
    const QString key = QStringLiteral("vouchers");
    ListReading inPage = readList(page, key);
    if (inPage.items)
        return inPage;
    return eitherList(inPage, readList(body, key, QStringLiteral("data")));
}

} // namespace

// Writes one record outside a paged pull. It fills its own id maps from the database and, unlike
// the pull, replaces the lines of a voucher that is already stored.
bool server_copies::writeVoucher(Session& s, const JsonValue& record) {
    DataSyncService::IdMaps maps;
    fillServerIdMap(s, Contact::table(), maps.contactIdMap);
    fillServerIdMap(s, Account::table(), maps.accountIdMap);
    ServerIdMap vouchers;
    fillServerIdMap(s, Voucher::table(), vouchers);
    const QString id = serverId(record);
    return pulled_figures::writeOrRefuse(s, QStringLiteral("vouchers"), id, [&] {
        const LocalKnowledge kept(s, Voucher::table().actualTableName());
        ::writeVoucher(s, record, vouchers, maps, QDateTime::currentDateTime(), kept);
        const QString localId = vouchers.value(id);
        // A voucher that was just inserted already has its lines, and a standing one has its old
        // ones. Clearing both cases before the insert below keeps lines from being doubled.
        s.remove(VoucherItem::table(), QStringLiteral("voucher_id = ?"), {localId});
        insertLines(s, record, localId, maps.accountIdMap);
    });
}

// Fills the id maps first, then hands runPagedPull() the callbacks that read, write and remove
// vouchers. The voucher map is built anew for each pull, while the contact and account maps belong
// to the service and are filled here only when empty.
QCoro::Task<void> DataSyncService::syncVouchers() {
    const QString timeKey = QStringLiteral("vouchers");
    ServerIdMap vouchers;
    co_await m_db.run([&](Session& s) {
        fillServerIdMap(s, Voucher::table(), vouchers);
        // After the service is rebuilt the maps are empty: lines written with
        // an empty account id would keep it for good.
        fillWhenEmpty(s, Contact::table(), m_maps.contactIdMap);
        fillWhenEmpty(s, Account::table(), m_maps.accountIdMap);
    });

    // Taken once, so all vouchers inserted by this pull share one creation time.
    const QDateTime now = QDateTime::currentDateTime();
    PagedPull pull{
        .kind = timeKey,
        .path = QStringLiteral("/vouchers"),
        .timeKey = timeKey,
        .items = [](const JsonValue& body) { return voucherList(body, pageObjectOf(body)); },
        .total = [](const JsonValue& body) { return totalOf(body, pageObjectOf(body)); },
        .writePage =
            [&](Session& s, const JsonArray& page) {
                const LocalKnowledge kept(s, Voucher::table().actualTableName());
                for (const JsonValue& item : page)
                    pulled_figures::writeOrRefuse(
                        s, QStringLiteral("vouchers"), serverId(item),
                        [&] { writeVoucher(s, item, vouchers, m_maps, now, kept); });
            },
        .removalTable = Voucher::table().actualTableName(),
        .removeUnpulled =
            [](Session& s, const QSet<QString>& gone) {
                // The lines go together with their vouchers, since their voucher_id would
                // otherwise point at rows that no longer exist.
                removeWithLinesByServerIds(s, Voucher::table().actualTableName(),
                                           VoucherItem::table().actualTableName(),
                                           QStringLiteral("voucher_id"), gone);
            },
    };
    // The callbacks refer to `vouchers` and `now` in this coroutine's frame, so the paging must be
    // awaited here and not outlive it.
    auto paging = runPagedPull(std::move(pull));
    co_await paging;
}
