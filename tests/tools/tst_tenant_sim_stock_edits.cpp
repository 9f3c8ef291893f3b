// Two tills of one shop against the tenant simulator over real HTTPS, each
// with its own database file, share the stock of a product and of a variant.
// An edit of a product or a variant carries the stock only when the user
// changed it, so an edit made before the other till's sale was pulled never
// undoes that sale on the server. A till keeps its own stock only while a
// sale of it is still to be sent, then follows the server's again.

#include "core/api/tenant_http_client.h"
#include "core/db/app_database.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/preferences.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/pos/data/order_service.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/product_variant_repository.h"
#include "features/products/providers/product_form_values.h"
#include "simulator_process.h"
#include "simulator_till_client.h"
#include "support/await.h"
#include "support/db_test_support.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QJsonArray>

#include <array>

namespace {

const QString password = QStringLiteral("pw-123456");

// The server's records of a kind, by id.
QHash<qint64, QJsonObject> byId(const QJsonArray& list) {
    QHash<qint64, QJsonObject> records;
    for (const QJsonValue& value : list)
        records.insert(value.toObject().value("id").toInteger(), value.toObject());
    return records;
}

} // namespace

class TestTenantSimStockEdits : public QObject {
    Q_OBJECT

    SimulatorProcess simulator;
    std::unique_ptr<SimulatorClient> http;
    QNetworkAccessManager network;
    int cases = 0;

    // A product made on the server with 100 in stock, and a variant of it
    // holding the 100 when `withVariant`.
    struct ServerItem {
        qint64 product = 0;
        std::optional<qint64> variant;
    };
    ServerItem makeOnServer(bool withVariant) {
        ServerItem item;
        const QString name = QStringLiteral("Stock case %1").arg(++cases);
        const SimReply product = http->send(
            "POST", "/product/store", {{"name", name}, {"selling_price", 5}, {"quantity", 100}});
        item.product = product.json().value("id").toInteger();
        if (withVariant)
            item.variant = http->send("POST", "/product-variant/store",
                                      {{"product_id", item.product},
                                       {"name", "Large"},
                                       {"selling_price", 5},
                                       {"quantity", 100}})
                               .json()
                               .value("id")
                               .toInteger();
        return item;
    }

    // The server's stock of the item: the variant's when it has one.
    double serverStock(const ServerItem& item) {
        if (item.variant)
            return byId(http->get("/product-variant/list", {{"limit", "1000"}})
                            .json()
                            .value("variants")
                            .toArray())
                .value(*item.variant)
                .value("quantity")
                .toDouble(-1);
        return byId(http->get("/product/list", {{"limit", "1000"}})
                        .json()
                        .value("products")
                        .toArray())
            .value(item.product)
            .value("quantity")
            .toDouble(-1);
    }

    // One till: its own file, queue and push engine, offline but for its
    // pushes and pulls, and its own pull times.
    struct Till {
        Till(TestTenantSimStockEdits& test, const QString& deviceId, const ServerItem& item)
            : client(simulatorTillClient(test.simulator, test.network, test.http->token, deviceId))
            , item(item) {
            device.auth = AuthState{test.http->token, test.simulator.domain, false};
            device.client = client;
            device.connectivitySource->goOffline();
        }

        SyncTestContext device;
        std::shared_ptr<TenantHttpClient> client;
        ServerItem item;
        QTemporaryDir folder;
        Preferences preferences{folder.filePath(QStringLiteral("pulls.ini"))};
        VoucherRepository vouchers{*device.db, [] { return std::shared_ptr<HttpClient>(); },
                                   [] { return false; }};
        OrderService sales{*device.db, vouchers, [] { return std::shared_ptr<HttpClient>(); },
                           [] { return false; }};
        ProductRepository products{*device.db, *device.queue};
        ProductVariantRepository variants{*device.db, *device.queue};

        void pull() {
            DataSyncService service(client, *device.db, SyncTimestamps(preferences));
            awaitTask(service.syncProducts());
            awaitTask(service.syncProductVariants());
        }

        // Pushes until no change is left to send; answers how many failed.
        qint64 push() { return pushUntilSettled(device); }

        Product product() {
            const QString serverId = QString::number(item.product);
            return *await(device.db->run([serverId](Session& s) {
                return s.selectSingle(Product::table(), {.where = QStringLiteral("server_id = ?"),
                                                         .args = {serverId}});
            }));
        }
        std::optional<ProductVariant> variant() {
            if (!item.variant)
                return std::nullopt;
            const QString serverId = QString::number(*item.variant);
            return await(device.db->run([serverId](Session& s) {
                return s.selectSingle(
                    ProductVariant::table(),
                    {.where = QStringLiteral("server_id = ?"), .args = {serverId}});
            }));
        }
        // The stock this till holds of the item.
        double stock() {
            const auto held = variant();
            return held ? held->quantity : product().quantity;
        }

        // Sells `quantity` of the item, queued.
        void sell(double quantity) {
            const Product p = product();
            const auto v = variant();
            const CartItem line{.productId = p.id,
                                .variantId = v ? std::optional(v->id) : std::nullopt,
                                .name = p.name,
                                .variantName = v ? std::optional(v->name) : std::nullopt,
                                .price = 5,
                                .quantity = quantity,
                                .maxStock = stock(),
                                .basePrice = 5};
            await(sales.placeOrder(CartState{{line}}, OrderChoices{}, quantity * 5));
        }

        // Edits the item as its form does: the price, the name or the stock.
        void edit(const QString& field) {
            if (const auto v = variant()) {
                VariantValues values = ProductVariantRepository::valuesOf(*v);
                if (field == "price")
                    values.sellingPrice = 7.5;
                else if (field == "name")
                    values.name = "Extra large";
                else
                    values.quantity = 60;
                await(variants.update(v->id, values));
                return;
            }
            const Product loaded = product();
            ProductFormValues form = formValuesOf(loaded);
            if (field == "price")
                form.sellingPrice = "7.5";
            else if (field == "name")
                form.name = "Renamed";
            else
                form.quantity = "60";
            await(products.update(loaded.id, productChangesOf(form, loaded)));
        }
    };

private slots:
    void initTestCase() {
        QVERIFY(simulator.start(password));
        http = std::make_unique<SimulatorClient>(simulator);
        QVERIFY(http->signIn("admin@demo.test", password));
    }

    // Till B sells 2 while till A, which has not pulled that sale, edits the
    // item; the two changes reach the server in either order. An edit of the
    // price or the name leaves the server's stock to the sale (100 - 2); the
    // user's own count of 60 sets it, and a sale that arrives after it still
    // moves it. Both tills then pull the server's figure.
    void anEditLeavesTheOtherTillsSaleInTheStock_data() {
        QTest::addColumn<bool>("variant");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("saleFirst");
        QTest::addColumn<double>("expected");
        for (const bool variant : {false, true}) {
            const QString item = variant ? "variant" : "product";
            for (const QString field : {"price", "name", "stock"})
                for (const bool saleFirst : {true, false}) {
                    const double expected = field != "stock" ? 98 : saleFirst ? 60 : 58;
                    QTest::addRow("%s %s, %s first", qPrintable(item), qPrintable(field),
                                  saleFirst ? "sale" : "edit")
                        << variant << field << saleFirst << expected;
                }
        }
    }
    void anEditLeavesTheOtherTillsSaleInTheStock() {
        QFETCH(bool, variant);
        QFETCH(QString, field);
        QFETCH(bool, saleFirst);
        QFETCH(double, expected);
        const ServerItem item = makeOnServer(variant);
        Till a(*this, QStringLiteral("7d0c2a44-0000-4000-8000-0000000a0a01"), item);
        Till b(*this, QStringLiteral("7d0c2a44-0000-4000-8000-0000000b0b02"), item);
        for (Till* till : {&a, &b}) {
            till->pull();
            QCOMPARE(till->stock(), 100.0);
        }
        b.sell(2);
        a.edit(field);
        const std::array<Till*, 2> pushOrder =
            saleFirst ? std::array<Till*, 2>{&b, &a} : std::array<Till*, 2>{&a, &b};
        for (Till* till : pushOrder)
            QCOMPARE(till->push(), 0);

        QCOMPARE(serverStock(item), expected);
        for (Till* till : {&a, &b}) {
            till->pull();
            QCOMPARE(till->stock(), expected);
        }
    }

    // A variant sold on both tills: each keeps its own stock while its sale
    // waits, takes the server's once the sale is sent, and then follows
    // whatever moves the stock on the server.
    void bothTillsFollowAVariantOnceTheirSalesAreSent() {
        const ServerItem item = makeOnServer(true);
        Till a(*this, QStringLiteral("7d0c2a44-0000-4000-8000-0000000a0a03"), item);
        Till b(*this, QStringLiteral("7d0c2a44-0000-4000-8000-0000000b0b04"), item);
        for (Till* till : {&a, &b})
            till->pull();
        a.sell(2);
        b.sell(3);
        QCOMPARE(a.push(), 0);
        QCOMPARE(serverStock(item), 98.0);
        // B's sale is not on the server yet: its own figure holds it.
        b.pull();
        QCOMPARE(b.stock(), 97.0);
        QCOMPARE(b.push(), 0);
        QCOMPARE(serverStock(item), 95.0);
        for (Till* till : {&a, &b}) {
            till->pull();
            QCOMPARE(till->stock(), 95.0);
        }

        QCOMPARE(
            http->send("POST", "/product-variant/update", {{"id", *item.variant}, {"quantity", 40}})
                .status,
            200);
        for (Till* till : {&a, &b}) {
            till->pull();
            QCOMPARE(till->stock(), 40.0);
        }
    }
};

LUMORA_TEST_MAIN(TestTenantSimStockEdits)
#include "tst_tenant_sim_stock_edits.moc"
