// A server that answers a document's creation with another request's answer
// (a replayed answer naming a server id another document here holds), over a
// real file and the fake tenant server on loopback. Whether the document was
// sent directly or queued, the id is not stored, nothing counts the document
// as sent, and its change fails with the reason in the sync log once pushed;
// the document that holds the id keeps it.

#include "core/sync/sync_queue_dao.h"
#include "core/utils/clock.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/orders/data/order_repository.h"
#include "features/pos/data/order_service.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "features/returns/data/return_repository.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "support/catalogue_records.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QUuid>

#include <functional>

using Outcome = FakeSyncServer::Outcome;

namespace {

const QString api = FakeSyncServer::apiPrefix;
const QDateTime now(QDate(2026, 6, 15), QTime(10, 0));
// The id of the first answer, which the server then replays.
const QString heldId = QStringLiteral("7001");

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// One till over one file, signed in to the fake server, with the records the
// documents name.
struct Till {
    Till() { ctx.signIn(); }

    SyncTestContext ctx;
    Clock clock{[] { return now; }};
    const std::function<std::shared_ptr<HttpClient>()> client = [this] {
        return std::static_pointer_cast<HttpClient>(ctx.client);
    };
    const std::function<bool()> online = [this] { return ctx.connectivity->isOnline(); };
    VoucherRepository vouchers{*ctx.db, client, online};
    OrderService sales{*ctx.db, vouchers, client, online};
    ReturnRepository returns{*ctx.db, client, online, clock};
    PurchaseOrderRepository purchases{*ctx.db, client, online};
    RefundRepository refunds{*ctx.db};
    StockTakeRepository stockTakes{*ctx.db, *ctx.queue};

    QString tea = catalogue_records::product(
        *ctx.db, {.name = "Tea", .serverId = QStringLiteral("11"), .quantity = 50});
    QString huda = contact();
    QString cash = account("1110", "main_cash", "debit");
    QString revenue = account("4100", "sales_revenue", "credit");

    QString contact() {
        const QString id = newId();
        auto row = ContactsCompanion::insert(id, "Huda");
        row.serverId = QStringLiteral("21");
        row.isCustomer = true;
        row.isSupplier = true;
        await(ctx.db->insert(ctx.db->contacts(), row));
        return id;
    }
    QString account(const QString& code, const QString& role, const QString& nature) {
        const QString id = newId();
        auto row = AccountsCompanion::insert(id, code, role,
                                             nature == "debit" ? "asset" : "revenue", nature);
        row.defaultFor = role;
        row.serverId = code;
        await(ctx.db->insert(ctx.db->accounts(), row));
        return id;
    }

    QString sale(double quantity = 1) {
        const CartItem item{.productId = tea, .name = "Tea", .price = 5, .quantity = quantity};
        return await(sales.placeOrder(CartState{{item}}, OrderChoices{}, 5 * quantity));
    }
    QString voucher() {
        return await(vouchers.create(QString("Sale 1"),
                                     {{.accountId = cash, .accountName = "Cash", .debit = 5},
                                      {.accountId = revenue, .accountName = "Sales", .credit = 5}},
                                     QStringLiteral("JV"), now));
    }

    QString text(const QString& sql, const SqlArgs& args = {}) {
        return await(ctx.db->run([&](Session& s) {
            const SqlValue value = s.scalar(sql, args);
            return isNull(value) ? QString() : sqlToText(value);
        }));
    }
    QString column(const QString& table, const QString& name, const QString& id) {
        return text(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(name, table), {id});
    }
    // The record's change that is not done.
    SyncQueueData openChangeOf(const QString& entityType, const QString& entityId) {
        for (const SyncQueueData& row : await(ctx.queue->getAll()))
            if (row.entityType == entityType && row.entityId == entityId &&
                row.status != SyncQueueDao::statusCompleted)
                return row;
        return {};
    }
    // The reason and tries of the record's change given up: failed in the
    // queue, or archived already by a later push.
    std::pair<QString, qint64> givenUp(const QString& entityType, const QString& entityId) {
        return await(ctx.db->run([&](Session& s) {
            const QList<ResultRow> rows = s.customSelect(
                QStringLiteral("SELECT error_message, retry_count FROM sync_queue WHERE "
                               "entity_type = ?1 AND entity_id = ?2 AND status = 'failed' "
                               "UNION ALL SELECT error_message, retry_count FROM sync_archive "
                               "WHERE entity_type = ?1 AND entity_id = ?2"),
                {entityType, entityId});
            if (rows.size() != 1)
                return std::pair<QString, qint64>{};
            return std::pair{rows[0].text(QStringLiteral("error_message")),
                             rows[0].integer(QStringLiteral("retry_count"))};
        }));
    }
    std::optional<SyncLogEntry> loggedFor(const QString& entityId) {
        for (const SyncLogEntry& entry : ctx.activity.entries())
            if (entry.localEntityId == entityId)
                return entry;
        return std::nullopt;
    }
};

// A document made on the till: the record that stores the answered id, and
// the record whose change carries it (a reversal's change is its voucher's).
struct Made {
    QString record;
    QString changed;
};

// One kind of document: how one is made, where its id is kept, and the path
// of the request that creates it (after "/api/v1").
struct Kind {
    std::function<Made(Till&)> make;
    QString entityType;
    QString table;
    std::function<bool(const QString& path)> creates;
    // Sent directly when online; otherwise only the push sends it.
    bool direct = true;
};

const QHash<QString, Kind>& kinds() {
    static const QHash<QString, Kind> table{
        {"sale",
         {[](Till& t) {
              const QString id = t.sale();
              return Made{id, id};
          },
          "order", "orders", [](const QString& path) { return path == OrderService::endpoint; }}},
        {"voucher",
         {[](Till& t) {
              const QString id = t.voucher();
              return Made{id, id};
          },
          "voucher", "vouchers", [](const QString& path) { return path == "/vouchers"; }}},
        {"voucher reversal",
         {[](Till& t) {
              const QString source = t.voucher();
              await(t.vouchers.approveVoucher(source));
              return Made{await(t.vouchers.reverseVoucher(source)), source};
          },
          "voucher", "vouchers", [](const QString& path) { return path.endsWith("/reverse"); }}},
        {"sales return",
         {[](Till& t) {
              const QString id = await(t.returns.createSalesReturn(
                  t.huda,
                  {{.productId = t.tea, .productName = "Tea", .quantity = 1, .unitPrice = 5}}, {},
                  {}, "cash", now));
              return Made{id, id};
          },
          "sales_return", "sales_returns",
          [](const QString& path) { return path == "/sales-returns"; }}},
        {"purchase return",
         {[](Till& t) {
              const QString id = await(t.returns.createPurchaseReturn(
                  t.huda,
                  {{.productId = t.tea, .productName = "Tea", .quantity = 1, .unitPrice = 3}}, {},
                  {}, now));
              return Made{id, id};
          },
          "purchase_return", "purchase_returns",
          [](const QString& path) { return path == "/purchase-returns"; }}},
        {"purchase order",
         {[](Till& t) {
              const QString id =
                  await(t.purchases.create(t.huda, now, std::nullopt, std::nullopt,
                                           {{.productId = t.tea, .quantity = 2, .unitPrice = 3}}));
              return Made{id, id};
          },
          "purchase_order", "purchase_orders",
          [](const QString& path) { return path == "/purchase/order/store"; }}},
        {"refund",
         {[](Till& t) {
              const QString id = await(t.refunds.processRefund(
                  t.sale(),
                  {{.productId = t.tea, .productName = "Tea", .quantity = 1, .unitPrice = 5}},
                  RefundReason::customerRequest, std::nullopt));
              return Made{id, id};
          },
          "refund", "orders", [](const QString& path) { return path == "/order/refund"; }, false}},
        {"stock take",
         {[](Till& t) {
              const QString id = await(t.stockTakes.create(
                  StockTakeInput{.date = now, .reference = "ST-" + newId(), .scopeType = "full"}));
              return Made{id, id};
          },
          "stock_take", "stock_takes",
          [](const QString& path) { return path == "/stock-take/store"; }, false}},
    };
    return table;
}

} // namespace

class TestAnsweredServerIds : public QObject {
    Q_OBJECT

private slots:
    // The first document of the kind is answered with id 7001; the server
    // then answers the second one's request (under its own key) with that
    // same answer, as a server that mixes up its keys would.
    void aReplayedAnswerIsNotTheSecondDocuments_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"sale", "voucher", "voucher reversal", "sales return",
                                 "purchase return", "purchase order", "refund", "stock take"})
            QTest::newRow(kind) << QString(kind);
    }
    void aReplayedAnswerIsNotTheSecondDocuments() {
        QFETCH(QString, kind);
        const Kind& spec = kinds().value(kind);
        Till t;
        std::optional<FakeResponse> first;
        QStringList keys;
        t.ctx.sync.setScript([&](const RecordedRequest& request) {
            if (!spec.creates(request.path.mid(api.size())))
                return Outcome::stored();
            keys.append(QString::fromUtf8(request.header("Idempotency-Key")));
            if (first)
                return Outcome::refused(*first);
            first = FakeResponse::json(
                201,
                JsonObject{{"success", true}, {"id", 7001}, {"data", JsonObject{{"id", 7001}}}});
            return Outcome::storedThen(*first);
        });
        const auto make = [&] {
            if (spec.direct)
                return spec.make(t);
            t.ctx.connectivitySource->goOffline();
            const Made made = spec.make(t);
            t.ctx.connectivitySource->goOnline();
            await(t.ctx.engine().pushPending());
            return made;
        };

        const Made held = make();
        QCOMPARE(t.column(spec.table, "server_id", held.record), heldId);
        const Made second = make();
        QCOMPARE(keys.size(), 2);
        QVERIFY(keys[0] != keys[1]);

        const auto notSent = [&] {
            QCOMPARE(t.column(spec.table, "server_id", second.record), QString());
            QCOMPARE(t.column(spec.table, "synced", second.record), QString("0"));
        };
        notSent();
        if (QTest::currentTestFailed())
            return;
        if (spec.direct) {
            // Handed to the push with the reason, under its own key.
            const SyncQueueData queued = t.openChangeOf(spec.entityType, second.changed);
            QCOMPARE(queued.status, QString("pending"));
            QCOMPARE(queued.idempotencyKey, keys[1]);
            const QString reason = queued.errorMessage.value_or(QString());
            QVERIFY2(reason.contains(heldId) && reason.contains(held.record), qPrintable(reason));
            await(t.ctx.engine().pushPending());
            QCOMPARE(keys.size(), 3);
            QCOMPARE(keys[2], keys[1]);
            notSent();
        }

        const auto [reason, tries] = t.givenUp(spec.entityType, second.changed);
        QCOMPARE(tries, SyncQueueDao::maxRetries);
        QVERIFY2(reason.contains(heldId) && reason.contains(held.record), qPrintable(reason));
        QVERIFY(waitUntil([&] { return t.loggedFor(second.changed).has_value(); }));
        const SyncLogEntry logged = *t.loggedFor(second.changed);
        QCOMPARE(logged.status, QString("failed"));
        QCOMPARE(logged.errorMessage, std::optional(reason));

        // Nothing is left to send, and the first document keeps its id.
        QCOMPARE(await(t.ctx.queue->countSendable()), 0);
        QCOMPARE(t.column(spec.table, "server_id", held.record), heldId);
        QCOMPARE(t.column(spec.table, "synced", held.record), QString("1"));
        QCOMPARE(
            t.text(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE server_id = ?").arg(spec.table),
                   {heldId}),
            QString("1"));
    }
};

LUMORA_TEST_GUILESS_MAIN(TestAnsweredServerIds)
#include "tst_answered_server_ids.moc"
