// Sales returns and purchase returns with their lines.

#include "core/sync/data_sync_service.h"
#include "core/sync/document_readers.h"
#include "core/sync/local_columns.h"
#include "core/sync/payload_readers.h"
#include "core/sync/pulled_figures.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"

#include <QDebug>

using namespace PayloadReaders;
using namespace DocumentReaders;

namespace {

// What differs between the two kinds of return.
struct SalesReturnKind {
    using Header = SalesReturn;
    using Line = SalesReturnItem;
    using LineValues = SalesReturnItemsCompanion;
    static inline const QString linesKey = QStringLiteral("sales_return_items");
    static inline const QStringList partyKeys{QStringLiteral("contact")};
    static inline const QStringList partyIdKeys{QStringLiteral("contact_id")};
};

struct PurchaseReturnKind {
    using Header = PurchaseReturn;
    using Line = PurchaseReturnItem;
    using LineValues = PurchaseReturnItemsCompanion;
    static inline const QString linesKey = QStringLiteral("purchase_return_items");
    static inline const QStringList partyKeys{QStringLiteral("contact"),
                                              QStringLiteral("supplier")};
    static inline const QStringList partyIdKeys{QStringLiteral("contact_id"),
                                                QStringLiteral("supplier_id")};
};

template <class Kind>
std::optional<QString> partyOf(const JsonValue& item, const ServerIdMap& contacts) {
    const JsonValue party = firstPresent(item, Kind::partyKeys);
    if (party.isObject() && !party[QStringLiteral("id")].isNull())
        return linked(contacts, party[QStringLiteral("id")]);
    if (const auto id = str(firstPresent(item, Kind::partyIdKeys)))
        return linked(contacts, JsonValue(*id));
    return std::nullopt;
}

// The local order of the server's order id; more than one is an error.
std::optional<QString> orderOf(Session& s, const JsonValue& item) {
    const auto serverId = str(item, QStringLiteral("order_id"));
    if (!serverId)
        return std::nullopt;
    const auto order = s.selectSingle(
        Order::table(), {.where = QStringLiteral("server_id = ?"), .args = {*serverId}});
    return order ? std::optional(order->id) : std::nullopt;
}

// The header columns both kinds share, as an update writes them.
template <class Companion>
void fillCommonHeader(Companion& c, const JsonValue& item, const QString& serverId,
                      const std::optional<QString>& contactId) {
    c.serverId = serverId;
    c.returnNumber = str(item, QStringLiteral("return_number")).value_or(serverId);
    c.status = statusWord(item, QStringLiteral("status"), QStringLiteral("draft"));
    // Amounts not read keep their stored values; an insert fills them in.
    setWhenGiven(c.totalAmount, pulled_figures::firstAmount(item, {QStringLiteral("total_amount"),
                                                                   QStringLiteral("total")}));
    setWhenGiven(c.taxAmount, pulled_figures::amount(item, QStringLiteral("tax_amount")));
    c.reason = str(item, QStringLiteral("reason"));
    c.notes = str(item, QStringLiteral("notes"));
    c.contactId = contactId;
    // A return without a usable date keeps its stored one.
    if (const auto date =
            firstDate(item, {QStringLiteral("return_date"), QStringLiteral("created_at")}))
        c.returnDate = *date;
    c.synced = true;
}

// The name of a local product; empty when there is none.
QString localProductName(Session& s, const QString& productId) {
    if (productId.isEmpty())
        return {};
    const SqlValue name =
        s.scalar(QStringLiteral("SELECT name FROM products WHERE id = ?"), {productId});
    return isNull(name) ? QString() : sqlToText(name);
}

// An amount the device works out from pulled figures, in the base
// currency's digits; one beyond the amounts kept makes the return
// unreadable, under `key`.
double workedOutAmount(Session& s, const QString& key, double amount) {
    if (!money::inRange(amount))
        throw pulled_figures::UnreadableItem(key + QLatin1Char(' ') + QString::number(amount) +
                                             QStringLiteral(": out of range"));
    return money::roundedToBase(s, amount);
}

// A line names its variant too, so that what a sale's returns take back
// counts against the goods the sale sold. A line the server sends without
// its total or its product's name takes the total its figures give and the
// name of its product here, never 0 or an empty name.
template <class Companion>
void fillCommonLine(Session& s, Companion& c, const JsonValue& line,
                    const DataSyncService::IdMaps& maps) {
    c.id = newLocalId();
    const QString productId =
        linked(maps.productIdMap, line[QStringLiteral("product_id")]).value_or(QString());
    c.productId = productId;
    const JsonValue variant = line[QStringLiteral("variant_id")];
    c.variantId = variant.isNull() ? std::nullopt : linked(maps.variantIdMap, variant);
    const auto named = firstText(line, {QStringLiteral("product_name"), QStringLiteral("name")});
    c.productName = named && !named->isEmpty() ? *named : localProductName(s, productId);
    const double quantity =
        pulled_figures::quantity(line, QStringLiteral("quantity")).value_or(1.0);
    const double unitPrice =
        pulled_figures::firstAmount(line, {QStringLiteral("unit_price"), QStringLiteral("price")})
            .value_or(0.0);
    const double tax = pulled_figures::amount(line, QStringLiteral("tax")).value_or(0.0);
    c.quantity = quantity;
    c.unitPrice = unitPrice;
    c.tax = tax;
    c.discount = pulled_figures::amount(line, QStringLiteral("discount")).value_or(0.0);
    const auto total = pulled_figures::amount(line, QStringLiteral("total"));
    // As the device computes its own lines' totals.
    c.total =
        total ? *total : workedOutAmount(s, QStringLiteral("total"), quantity * unitPrice + tax);
}

SalesReturnsCompanion headerValues(Session& s, SalesReturnKind, const JsonValue& item,
                                   const QString& serverId, const ServerIdMap& contacts) {
    SalesReturnsCompanion c;
    fillCommonHeader(c, item, serverId, partyOf<SalesReturnKind>(item, contacts));
    c.orderId = orderOf(s, item);
    c.refundMethod = str(item, QStringLiteral("refund_method")).value_or(QStringLiteral("cash"));
    return c;
}

PurchaseReturnsCompanion headerValues(Session&, PurchaseReturnKind, const JsonValue& item,
                                      const QString& serverId, const ServerIdMap& contacts) {
    PurchaseReturnsCompanion c;
    fillCommonHeader(c, item, serverId, partyOf<PurchaseReturnKind>(item, contacts));
    return c;
}

SalesReturnItemsCompanion lineValues(Session& s, SalesReturnKind, const JsonValue& line,
                                     const DataSyncService::IdMaps& maps) {
    SalesReturnItemsCompanion c;
    fillCommonLine(s, c, line, maps);
    c.purchasePrice = pulled_figures::amount(line, QStringLiteral("purchase_price")).value_or(0.0);
    return c;
}

PurchaseReturnItemsCompanion lineValues(Session& s, PurchaseReturnKind, const JsonValue& line,
                                        const DataSyncService::IdMaps& maps) {
    PurchaseReturnItemsCompanion c;
    fillCommonLine(s, c, line, maps);
    return c;
}

void insertLine(Session& s, SalesReturnItemsCompanion c, const QString& returnId) {
    c.salesReturnId = returnId;
    s.insert(SalesReturnItem::table(), c);
}

void insertLine(Session& s, PurchaseReturnItemsCompanion c, const QString& returnId) {
    c.purchaseReturnId = returnId;
    s.insert(PurchaseReturnItem::table(), c);
}

// A known return gets the pulled header but for what the device keeps
// (localColumns: its voucher, invoice and sale links, its number...; lines
// are written only with a new return); a new one is inserted with its lines.
// A new return the server sends without its total or tax takes the sums of
// its lines'.
template <class Kind>
void writeReturn(Session& s, const JsonValue& item, ServerIdMap& returns,
                 const DataSyncService::IdMaps& maps, const LocalKnowledge& kept) {
    const QString serverId = PayloadReaders::serverId(item);
    auto c = headerValues(s, Kind{}, item, serverId, maps.contactIdMap);
    const QDateTime now = QDateTime::currentDateTime();
    const auto& table = Kind::Header::table();
    if (updateStandingRow(s, table.actualTableName(), returns, serverId,
                          str(item, QStringLiteral("local_id")),
                          [&](const QString& id) { return kept.update(s, table, item, id, c); }))
        return;

    QList<typename Kind::LineValues> lines;
    double linesTotal = 0.0;
    double linesTax = 0.0;
    for (const JsonValue& line : linesOf(item, {QStringLiteral("items"), Kind::linesKey})) {
        lines.append(lineValues(s, Kind{}, line, maps));
        linesTotal += lines.last().total.value();
        linesTax += lines.last().tax.value();
    }
    const QString localId = newLocalId();
    c.id = localId;
    if (!c.returnDate.present())
        c.returnDate = now;
    if (!c.totalAmount.present())
        c.totalAmount = workedOutAmount(s, QStringLiteral("total_amount"), linesTotal);
    if (!c.taxAmount.present())
        c.taxAmount = workedOutAmount(s, QStringLiteral("tax_amount"), linesTax);
    c.createdAt = now;
    s.insert(table, c);
    returns.insert(serverId, localId);
    for (const auto& line : lines)
        insertLine(s, line, localId);
}

} // namespace

template <class Kind>
QCoro::Task<void> DataSyncService::syncReturns(QString timeKey, QString path, QString words) {
    ServerIdMap returns = co_await m_db.run([this](Session& s) {
        fillWhenEmpty(s, Product::table(), m_maps.productIdMap);
        fillWhenEmpty(s, ProductVariant::table(), m_maps.variantIdMap);
        fillWhenEmpty(s, Contact::table(), m_maps.contactIdMap);
        ServerIdMap map;
        fillServerIdMap(s, Kind::Header::table(), map);
        return map;
    });

    PagedPull pull{
        .kind = timeKey,
        .path = path,
        .timeKey = timeKey,
        .failureText = "DataSync: " + words + " sync failed: ",
        .items =
            [&](const JsonValue& body) { return readList(body, timeKey, QStringLiteral("data")); },
        .firstPageWithout = PagedPull::FirstPage::emptyEnds,
        .writePage =
            [&](Session& s, const JsonArray& page) {
                const LocalKnowledge kept(s, Kind::Header::table().actualTableName());
                for (const JsonValue& item : page)
                    pulled_figures::writeOrRefuse(s, timeKey, serverId(item), [&] {
                        writeReturn<Kind>(s, item, returns, m_maps, kept);
                    });
            },
    };
    auto run = runPagedPull(std::move(pull));
    const PagedResult paged = co_await run;
    if (paged.complete)
        qCDebug(lcSync).noquote() << syncedLine(paged.count,
                                                " " + words + " (delta=", paged.since.has_value());
}

QCoro::Task<void> DataSyncService::syncSalesReturns() {
    const QString timeKey = QStringLiteral("sales_returns");
    const QString path = QStringLiteral("/sales-return/list");
    const QString words = QStringLiteral("sales returns");
    auto task = syncReturns<SalesReturnKind>(timeKey, path, words);
    co_await task;
}

QCoro::Task<void> DataSyncService::syncPurchaseReturns() {
    const QString timeKey = QStringLiteral("purchase_returns");
    const QString path = QStringLiteral("/purchase-return/list");
    const QString words = QStringLiteral("purchase returns");
    auto task = syncReturns<PurchaseReturnKind>(timeKey, path, words);
    co_await task;
}

QCoro::Task<bool> DataSyncService::pullReturnsOfSale(QString saleServerId, QueryParameters query) {
    // Maps of the pull's own: a full sync of this service may be filling the
    // shared ones meanwhile.
    auto maps = std::make_shared<IdMaps>();
    auto filling = m_db.run([maps](Session& s) { fillLineLinks(s, *maps); });
    co_await std::move(filling);
    // Rows are found through the table, a few returns being written.
    ServerIdMap returns;
    const QString kind = QStringLiteral("sales_returns");
    query.prepend({QStringLiteral("order_id"), saleServerId});
    PagedPull pull{
        .kind = kind,
        .path = QStringLiteral("/sales-return/list"),
        .extraQuery = query,
        .failureText = QStringLiteral("DataSync: returns of sale %1 not read: ").arg(saleServerId),
        .items =
            [&](const JsonValue& body) { return readList(body, kind, QStringLiteral("data")); },
        .firstPageWithout = PagedPull::FirstPage::missingEnds,
        .writePage =
            [&](Session& s, const JsonArray& page) {
                const LocalKnowledge kept(s, SalesReturn::table().actualTableName());
                for (const JsonValue& item : page) {
                    // A server that does not narrow the list sends others too.
                    if (idText(item[QStringLiteral("order_id")]) != saleServerId)
                        continue;
                    pulled_figures::writeOrRefuse(s, kind, serverId(item), [&] {
                        writeReturn<SalesReturnKind>(s, item, returns, *maps, kept);
                    });
                }
            },
    };
    auto run = runPagedPull(std::move(pull));
    const PagedResult paged = co_await run;
    co_return paged.complete;
}
