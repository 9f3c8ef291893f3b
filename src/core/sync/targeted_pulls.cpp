// Pulls by change-feed name, and the server's deletions.

#include "core/sync/data_sync_service.h"
#include "core/sync/payload_readers.h"
#include "core/sync/server_time.h"
#include "core/utils/log_categories.h"

#include <QDebug>

using namespace PayloadReaders;

namespace {

// Deletes the header with `serverId`, after the item rows of the one header
// that holds it (more than one such header is an error).
template <class Header, class Items>
void deleteWithItems(Session& s, const Header& header, const Items& items,
                     const QString& itemsForeignKey, const QString& serverId) {
    const auto row =
        s.selectSingle(header, {.where = QStringLiteral("server_id = ?"), .args = {serverId}});
    if (row)
        s.remove(items, itemsForeignKey + QStringLiteral(" = ?"), {row->id});
    s.remove(header, QStringLiteral("server_id = ?"), {serverId});
}

template <class T> void deleteByServerId(Session& s, const T& table, const QString& serverId) {
    s.remove(table, QStringLiteral("server_id = ?"), {serverId});
}

// Stock take lines go on naming a product the server deleted, and its
// variants, by their server ids, as lines pulled before their product was
// known do: their counts still reach the server, and a completion never
// waits for a product that is gone.
void keepCountedProductNamed(Session& s, const QString& serverId) {
    const QString items = QStringLiteral("stock_take_items");
    s.customUpdate(
        QStringLiteral("UPDATE stock_take_items SET variant_id = (SELECT v.server_id FROM "
                       "product_variants v WHERE v.id = stock_take_items.variant_id) "
                       "WHERE variant_id IN (SELECT v.id FROM product_variants v JOIN products p "
                       "ON p.id = v.product_id WHERE p.server_id = ?1 AND v.server_id <> '')"),
        {serverId}, {items});
    s.customUpdate(QStringLiteral("UPDATE stock_take_items SET product_id = ?1 WHERE product_id "
                                  "IN (SELECT id FROM products WHERE server_id = ?1)"),
                   {serverId}, {items});
}

} // namespace

void DataSyncService::fillLineLinks(Session& s, IdMaps& maps) {
    fillServerIdMap(s, Product::table(), maps.productIdMap);
    fillServerIdMap(s, ProductVariant::table(), maps.variantIdMap);
    fillServerIdMap(s, Contact::table(), maps.contactIdMap);
}

QCoro::Task<void> DataSyncService::syncEntityByName(QString name) {
    // The pulls of the full sync the name stands for, in its order ("units"
    // pulls the units, then their conversions). Roles, subscription types
    // and customer subscriptions have no name: only a full sync pulls them.
    QList<Pull> pulls;
    for (const PullGroup& group : groups())
        for (const PullEntry& entry : group.entries)
            if (entry.change == name)
                pulls.append(entry.pull);
    if (pulls.isEmpty()) {
        qCDebug(lcSync).noquote() << "DataSyncService: unknown entity \"" + name + "\", skipping";
        co_return;
    }
    std::exception_ptr failure;
    try {
        for (const Pull pull : std::as_const(pulls)) {
            auto pulling = (this->*pull)();
            co_await std::move(pulling);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    co_await reportRefusals();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<bool> DataSyncService::pullTakeBacksOf(QString saleServerId,
                                                   std::optional<QDateTime> madeAt) {
    QueryParameters query;
    // A server that does not narrow the lists by sale still sends only what
    // changed since the sale was made.
    if (madeAt && madeAt->isValid())
        query.append({QStringLiteral("updated_since"),
                      madeAt->addDays(-1).toUTC().toString(Qt::ISODateWithMs)});
    bool whole = false;
    try {
        auto returns = pullReturnsOfSale(saleServerId, query);
        const bool returnsRead = co_await std::move(returns);
        auto refunds = pullRefundsOfSale(saleServerId, query);
        const bool refundsRead = co_await std::move(refunds);
        whole = returnsRead && refundsRead;
    } catch (const std::exception& error) {
        qCDebug(lcSync).noquote() << "DataSync: take-backs of sale " + saleServerId +
                                         " not read: " + QString::fromUtf8(error.what());
    }
    co_await reportRefusals();
    co_return whole;
}

QCoro::Task<void> DataSyncService::syncDeletions() {
    const QString timeKey = QStringLiteral("deletions");
    try {
        // Asked from a little before the stored position, as the lists'
        // check asks (a position of a form that cannot be moved, as it is):
        // the deletions the last pass named come again and are passed over.
        std::optional<QString> since = m_timestamps.get(timeKey);
        if (since)
            since = server_time::earlier(*since, feedCheckMargin).value_or(*since);
        auto reading = readDeletionFeed(since);
        const std::optional<DeletionFeed> feed = co_await std::move(reading);
        if (!feed)
            co_return;
        QList<QPair<QString, QString>> fresh;
        for (const QPair<QString, QString>& entry : feed->entries)
            if (!m_deletionsLastPass.contains(entry))
                fresh.append(entry);
        if (!fresh.isEmpty()) {
            co_await m_db.transaction([&](Session& s) {
                for (const auto& [type, id] : std::as_const(fresh))
                    deleteLocalByServerId(s, type, id);
            });
        }
        m_deletionsLastPass =
            QSet<QPair<QString, QString>>(feed->entries.cbegin(), feed->entries.cend());
        if (feed->serverTime) {
            m_timestamps.touch(timeKey, *feed->serverTime);
            m_deletionFeedPosition = feed->serverTime;
        }
        if (!fresh.isEmpty())
            qCDebug(lcSync).noquote()
                << QStringLiteral("DataSyncService: processed %1 server deletions")
                       .arg(fresh.size());
    } catch (const std::exception& error) {
        qCDebug(lcSync).noquote() << "DataSyncService: deletion sync failed: " +
                                         QString::fromUtf8(error.what());
    }
}

void DataSyncService::deleteLocalByServerId(Session& s, const QString& entityType,
                                            const QString& serverId) {
    try {
        // Each entry in a savepoint of its own: a failed entry leaves the others.
        s.transaction([&](Session& sp) {
            if (entityType == QLatin1String("products")) {
                keepCountedProductNamed(sp, serverId);
                deleteByServerId(sp, Product::table(), serverId);
            } else if (entityType == QLatin1String("contacts"))
                deleteByServerId(sp, Contact::table(), serverId);
            else if (entityType == QLatin1String("categories"))
                deleteWithItems(sp, Category::table(), Category::table(),
                                QStringLiteral("parent_id"), serverId);
            else if (entityType == QLatin1String("brands"))
                deleteByServerId(sp, Brand::table(), serverId);
            else if (entityType == QLatin1String("units"))
                deleteByServerId(sp, Unit::table(), serverId);
            else if (entityType == QLatin1String("accounts"))
                deleteByServerId(sp, Account::table(), serverId);
            else if (entityType == QLatin1String("vouchers"))
                deleteWithItems(sp, Voucher::table(), VoucherItem::table(),
                                QStringLiteral("voucher_id"), serverId);
            else if (entityType == QLatin1String("orders"))
                deleteWithItems(sp, Order::table(), OrderItem::table(), QStringLiteral("order_id"),
                                serverId);
            else if (entityType == QLatin1String("purchase_orders"))
                deleteWithItems(sp, PurchaseOrder::table(), PurchaseOrderItem::table(),
                                QStringLiteral("purchase_order_id"), serverId);
            else if (entityType == QLatin1String("stock_takes"))
                deleteWithItems(sp, StockTake::table(), StockTakeItem::table(),
                                QStringLiteral("stock_take_id"), serverId);
            else
                qCDebug(lcSync).noquote()
                    << "DataSyncService: unknown entity for deletion: " + entityType;
        });
    } catch (const std::exception& error) {
        qCDebug(lcSync).noquote() << "DataSyncService: failed to delete " + entityType + "/" +
                                         serverId + ": " + QString::fromUtf8(error.what());
    }
}
