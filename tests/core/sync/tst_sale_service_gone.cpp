// The sale's service goes (the application ends) while a confirmed sale's
// receipt voucher is read for its direct request, over a real file and the
// fake tenant server on loopback: the voucher is not sent through the
// service that is gone, its queued creation is left to the push, which sends
// it. Under the sanitizers (scripts/sanitize -R tst_sale_service_gone) a use
// of the freed service stops the program.

#include "core/sync/sync_queue_dao.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/pos/data/order_service.h"
#include "support/catalogue_records.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QSemaphore>

#include <atomic>

class TestSaleServiceGone : public QObject {
    Q_OBJECT

private slots:
    void aVoucherReadAsItsServiceGoesIsLeftToThePush() {
        SyncTestContext ctx;
        ctx.signIn();
        const auto client = [&ctx] { return std::static_pointer_cast<HttpClient>(ctx.client); };
        const auto online = [] { return true; };
        VoucherRepository vouchers{*ctx.db, client, online};
        auto service = std::make_unique<OrderService>(*ctx.db, vouchers, client, online);
        const QString tea = catalogue_records::product(
            *ctx.db, {.name = "Tea", .serverId = QStringLiteral("11"), .quantity = 5});
        await(ctx.db->run([](Session& s) {
            for (const auto& [code, role] :
                 {std::pair{"1110", "main_cash"}, std::pair{"4100", "sales_revenue"}}) {
                auto row = AccountsCompanion::insert(role, code, role, "asset", "debit");
                row.defaultFor = QString(role);
                row.serverId = QString(code);
                s.insert(Account::table(), row);
            }
        }));

        // The worker holds the first statement after the transaction that
        // stores the server's confirmation until the service is gone.
        enum Stage { selling, confirming, confirmed, held };
        std::atomic<int> stage = selling;
        QSemaphore gone;
        ctx.db->setStatementObserver([&](const QString& sql) {
            if (stage == selling && sql.startsWith("UPDATE \"orders\"")) {
                stage = confirming;
            } else if (stage == confirming && sql == "COMMIT") {
                stage = confirmed;
            } else if (stage == confirmed) {
                stage = held;
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [&] {
                        service.reset();
                        gone.release();
                    },
                    Qt::QueuedConnection);
                gone.acquire();
            }
        });
        const CartItem line{
            .productId = tea, .name = "Tea", .price = 4, .quantity = 2, .maxStock = 5};
        const QString id = await(service->placeOrder(CartState{{line}}, {}, 8));
        QCOMPARE(stage.load(), int(held));
        QVERIFY(!service);
        ctx.db->setStatementObserver({});

        const QString vouchersPath = FakeSyncServer::apiPrefix + "/vouchers";
        QVERIFY(ctx.api.server.requestsTo(vouchersPath).isEmpty());
        const auto queued = [&ctx](const QString& sql) {
            return sqlToText(await(ctx.db->run([sql](Session& s) { return s.scalar(sql); })));
        };
        QCOMPARE(queued("SELECT synced FROM orders WHERE id = '" + id + "'"), "1");
        QCOMPARE(queued("SELECT status FROM sync_queue WHERE entity_type = 'voucher'"), "pending");
        // The push sends it, naming the sale by the server's id.
        await(ctx.engine().pushPending());
        QCOMPARE(ctx.api.server.requestsTo(vouchersPath).size(), 1);
        QCOMPARE(queued("SELECT status FROM sync_queue WHERE entity_type = 'voucher'"),
                 "completed");
    }
};

LUMORA_TEST_GUILESS_MAIN(TestSaleServiceGone)
#include "tst_sale_service_gone.moc"
