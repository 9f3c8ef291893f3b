// Sales orders and their lines.

#include "core/data/document_numbers.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/document_readers.h"
#include "core/sync/local_columns.h"
#include "core/sync/payload_readers.h"
#include "core/sync/pulled_figures.h"
#include "core/sync/sync_queue_dao.h"

#include <QDebug>
#include <QSet>

using namespace PayloadReaders;
using namespace DocumentReaders;

namespace {

// A local refund names its sold order in its customer ("refund:" and the
// sold order's local id), which no pulled header carries.
bool isRefundLink(const std::optional<QString>& customerId) {
    return customerId && customerId->startsWith(QLatin1String("refund:"));
}

QString orderServerId(const JsonValue& item) {
    return idText(firstPresent(item, {QStringLiteral("order_id"), QStringLiteral("id")}))
        .value_or(QString());
}

// What one run knows of the local orders.
struct LocalOrders {
    // Server id to local id.
    ServerIdMap ids;
    // Local ids of the refunds, whose customer stays their link.
    QSet<QString> refunds;
    // Pulled refunds whose sale is not here yet: the refund's local id and
    // the sale's server id.
    QHash<QString, QString> unlinkedRefunds;
};

LocalOrders readLocalOrders(Session& s) {
    LocalOrders local;
    for (const Order& order : s.select(Order::table(), {.orderBy = QStringLiteral("rowid")})) {
        if (order.serverId)
            local.ids.insert(*order.serverId, order.id);
        if (isRefundLink(order.customerId))
            local.refunds.insert(order.id);
    }
    return local;
}

bool isRefundRow(Session& s, const QString& orderId) {
    const auto rows =
        s.customSelect(QStringLiteral("SELECT customer_id FROM orders WHERE id = ?"), {orderId});
    return !rows.isEmpty() && isRefundLink(rows.front().text(QStringLiteral("customer_id")));
}

QString refundLink(const QString& saleId) {
    return QStringLiteral("refund:") + saleId;
}

// The server id of the sale a pulled refund gives back goods of.
std::optional<QString> refundedSaleOf(const JsonValue& item) {
    return idText(item[QStringLiteral("original_order_id")]);
}

// Links the pulled refunds whose sale has come since, as a refund made here
// is linked, so that what they gave back counts against their sale.
void linkPulledRefunds(Session& s, LocalOrders& local) {
    for (auto it = local.unlinkedRefunds.begin(); it != local.unlinkedRefunds.end();) {
        const auto sale = local.ids.constFind(it.value());
        if (sale == local.ids.constEnd()) {
            ++it;
            continue;
        }
        OrdersCompanion link;
        link.customerId = refundLink(*sale);
        s.update(Order::table(), link, QStringLiteral("id = ?"), {it.key()});
        local.refunds.insert(it.key());
        it = local.unlinkedRefunds.erase(it);
    }
}

// The columns an update writes; an insert adds created_at.
OrdersCompanion headerValues(const JsonValue& item, const QString& serverId,
                             const ServerIdMap& contacts) {
    OrdersCompanion c;
    c.serverId = serverId;
    // The number printed at the sale, on whichever till it was made; a stored
    // sale keeps its own when the server names no local id (local_columns).
    c.number = document_numbers::pulledSale(str(item, QStringLiteral("local_id")), serverId);
    // Amounts not read keep their stored values; an insert fills them in.
    setWhenGiven(c.orderAmount,
                 pulled_figures::firstAmount(
                     item, {QStringLiteral("order_total"), QStringLiteral("order_amount")}));
    setWhenGiven(c.totalTax, pulled_figures::amount(item, QStringLiteral("order_tax")));
    setWhenGiven(c.totalDiscount,
                 pulled_figures::firstAmount(
                     item, {QStringLiteral("discount"), QStringLiteral("order_extra_discount")}));
    c.orderStatus = statusWord(item, QStringLiteral("order_status"), QStringLiteral("completed"));
    c.paymentMethod = str(item, QStringLiteral("payment_method")).value_or(QStringLiteral("cash"));
    c.customerId = std::nullopt;
    if (const auto customer = objectId(item, QStringLiteral("customer")))
        c.customerId = linked(contacts, *customer);
    c.couponCode = str(item, QStringLiteral("coupon_code"));
    setWhenGiven(c.couponDiscount,
                 pulled_figures::amount(item, QStringLiteral("order_coupon_discount_amount")));
    // What was paid at the till, so that a sale made on another device stands
    // as paid or on credit as it was made; a stored order keeps its own.
    setWhenGiven(c.paidAmount, pulled_figures::amount(item, QStringLiteral("paid_amount")));
    c.source = str(item, QStringLiteral("source")).value_or(QStringLiteral("pos"));
    c.synced = true;
    return c;
}

std::optional<QString> variantName(Session& s, const QString& variantId) {
    const auto rows = s.customSelect(
        QStringLiteral("SELECT name FROM product_variants WHERE id = ? LIMIT 1"), {variantId});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.front().text(QStringLiteral("name"));
}

// The lines of a new order, read before anything of it is written; a stored
// order keeps its own.
QList<OrderItemsCompanion> readLines(Session& s, const JsonValue& item,
                                     const DataSyncService::IdMaps& maps) {
    QList<OrderItemsCompanion> lines;
    for (const JsonValue& line : linesOf(item, {QStringLiteral("order_details")})) {
        OrderItemsCompanion c;
        c.id = newLocalId();
        c.productId =
            linked(maps.productIdMap, line[QStringLiteral("product_id")]).value_or(QString());
        const JsonValue variant = line[QStringLiteral("variant_id")];
        const std::optional<QString> variantId =
            variant.isNull() ? std::nullopt : linked(maps.variantIdMap, variant);
        c.variantId = variantId;
        QString name = firstText(line, {QStringLiteral("name"), QStringLiteral("product_name")})
                           .value_or(QString());
        if (variantId && !name.isEmpty()) {
            if (const auto suffix = variantName(s, *variantId))
                name += QStringLiteral(" - ") + *suffix;
        }
        c.productName = name;
        c.quantity = pulled_figures::quantity(line, QStringLiteral("quantity")).value_or(1.0);
        c.price = pulled_figures::firstAmount(
                      line, {QStringLiteral("base_price"), QStringLiteral("price")})
                      .value_or(0.0);
        c.purchasePrice = pulled_figures::firstAmount(line, {QStringLiteral("cost_price"),
                                                             QStringLiteral("purchase_price")})
                              .value_or(0.0);
        c.tax = pulled_figures::firstAmount(
                    line, {QStringLiteral("total_tax"), QStringLiteral("base_tax")})
                    .value_or(0.0);
        c.discount = pulled_figures::firstAmount(
                         line, {QStringLiteral("total_discount"), QStringLiteral("base_discount")})
                         .value_or(0.0);
        lines.append(std::move(c));
    }
    return lines;
}

// An order known here (by server id or by its echoed local id) gets the pulled header, its
// lines and creation time stay; a new one is inserted with its lines.
void writeOrder(Session& s, const JsonValue& item, LocalOrders& local,
                const DataSyncService::IdMaps& maps, const LocalKnowledge& kept) {
    const QString serverId = orderServerId(item);
    OrdersCompanion c = headerValues(item, serverId, maps.contactIdMap);
    const QDateTime createdAt =
        firstDate(item, {QStringLiteral("order_date"), QStringLiteral("created_at")})
            .value_or(QDateTime::currentDateTime());

    // A refund of a sale names it as a refund made here does, once the
    // sale is here; a refund linked already keeps its link.
    const std::optional<QString> refundedSale = refundedSaleOf(item);
    const auto linkRefund = [&](const QString& id) {
        if (refundedSale && !local.refunds.contains(id))
            local.unlinkedRefunds.insert(id, *refundedSale);
        linkPulledRefunds(s, local);
    };

    // The local order a pulled one stands for: the one holding its server id,
    // else the one without a server id it was created under when the server
    // echoes that local id. Nothing else links a pulled order to a local one:
    // two tills sell the same amount in the same minute, and an order whose
    // creation is still queued gets its id from its own push, which its key
    // makes safe to repeat.
    const auto written =
        updateStandingRow(s, Order::table().actualTableName(), local.ids, serverId,
                          str(item, QStringLiteral("local_id")), [&](const QString& id) {
                              // A row found past the map may be a refund made
                              // since the map was read.
                              if (local.ids.value(serverId) != id && isRefundRow(s, id))
                                  local.refunds.insert(id);
                              OrdersCompanion update = c;
                              if (local.refunds.contains(id))
                                  update.customerId = Value<QString>::absent();
                              return kept.update(s, Order::table(), item, id, update);
                          });
    if (written) {
        // The server holds it: a creation that failed here is done, and
        // what failed with it goes again.
        SyncQueueDao::settleHeldCreation(
            s, isRefundRow(s, *written) ? QStringLiteral("refund") : QStringLiteral("order"),
            *written);
        linkRefund(*written);
        return;
    }

    QList<OrderItemsCompanion> lines = readLines(s, item, maps);
    const QString newId = newLocalId();
    c.id = newId;
    c.createdAt = createdAt;
    fillWhenUnset(c.orderAmount, 0.0);
    fillWhenUnset(c.totalTax, 0.0);
    fillWhenUnset(c.totalDiscount, 0.0);
    fillWhenUnset(c.couponDiscount, 0.0);
    s.insert(Order::table(), c);
    local.ids.insert(serverId, newId);
    for (OrderItemsCompanion& line : lines) {
        line.orderId = newId;
        s.insert(OrderItem::table(), line);
    }
    // Also links the refunds pulled before this sale.
    linkRefund(newId);
}

} // namespace

QCoro::Task<void> DataSyncService::syncOrders() {
    const QString timeKey = QStringLiteral("orders");
    LocalOrders local = co_await m_db.run([this](Session& s) {
        // A rebuilt service starts with empty maps; lines written without
        // their links would keep empty ids for good.
        fillWhenEmpty(s, Contact::table(), m_maps.contactIdMap);
        fillWhenEmpty(s, Product::table(), m_maps.productIdMap);
        fillWhenEmpty(s, ProductVariant::table(), m_maps.variantIdMap);
        return readLocalOrders(s);
    });

    PagedPull pull{
        .kind = timeKey,
        .path = QStringLiteral("/order/list"),
        .timeKey = timeKey,
        .items =
            [](const JsonValue& body) {
                return readList(body, QStringLiteral("orders"), QStringLiteral("data"),
                                orderServerId);
            },
        .serverIdOf = orderServerId,
        .writePage =
            [&](Session& s, const JsonArray& page) {
                const LocalKnowledge kept(s, Order::table().actualTableName());
                for (const JsonValue& item : page)
                    pulled_figures::writeOrRefuse(s, timeKey, orderServerId(item), [&] {
                        writeOrder(s, item, local, m_maps, kept);
                    });
            },
        // Orders the server no longer lists go with their lines; local-only
        // orders stay.
        .removalTable = Order::table().actualTableName(),
        .removeUnpulled =
            [](Session& s, const QSet<QString>& gone) {
                removeWithLinesByServerIds(s, Order::table().actualTableName(),
                                           OrderItem::table().actualTableName(),
                                           QStringLiteral("order_id"), gone);
            },
    };
    auto run = runPagedPull(std::move(pull));
    co_await run;
}

QCoro::Task<bool> DataSyncService::pullRefundsOfSale(QString saleServerId, QueryParameters query) {
    struct Known {
        IdMaps maps;
        LocalOrders orders;
    };
    // Maps of the pull's own: a full sync of this service may be filling the
    // shared ones meanwhile. Of the orders only the sale is named: a refund
    // is found through the table, and linked to the sale as it is written.
    auto known = std::make_shared<Known>();
    auto reading = m_db.run([known, saleServerId](Session& s) {
        fillLineLinks(s, known->maps);
        const auto sale = s.selectSingle(
            Order::table(), {.where = QStringLiteral("server_id = ?"), .args = {saleServerId}});
        if (sale)
            known->orders.ids.insert(saleServerId, sale->id);
        return sale.has_value();
    });
    const bool saleHere = co_await std::move(reading);
    if (!saleHere)
        co_return false;
    const QString kind = QStringLiteral("orders");
    query.prepend({QStringLiteral("original_order_id"), saleServerId});
    PagedPull pull{
        .kind = kind,
        .path = QStringLiteral("/order/list"),
        .extraQuery = query,
        .failureText = QStringLiteral("DataSync: refunds of sale %1 not read: ").arg(saleServerId),
        .items =
            [](const JsonValue& body) {
                return readList(body, QStringLiteral("orders"), QStringLiteral("data"),
                                orderServerId);
            },
        .firstPageWithout = PagedPull::FirstPage::missingEnds,
        .serverIdOf = orderServerId,
        .writePage =
            [&](Session& s, const JsonArray& page) {
                const LocalKnowledge kept(s, Order::table().actualTableName());
                for (const JsonValue& item : page) {
                    // A server that does not narrow the list sends others too.
                    if (refundedSaleOf(item) != saleServerId)
                        continue;
                    pulled_figures::writeOrRefuse(s, kind, orderServerId(item), [&] {
                        writeOrder(s, item, known->orders, known->maps, kept);
                    });
                }
            },
    };
    auto run = runPagedPull(std::move(pull));
    const PagedResult paged = co_await run;
    co_return paged.complete;
}
