// Two tills that pulled the same shop, so that they number their next
// conversion alike, each convert pieces into a unit of the server's: till A
// into crates of 6, till B into boxes of 12, offline (both made before
// either pushes; with a second conversion each, both go in one batch) or
// online (each pushed as it is made). Each sells one of its
// unit, then both pull. The server holds both conversions, each till keeps
// its own and takes the other's, the server's stock and both tills' agree;
// B's deletion of its conversion takes only B's off the server.

#include "features/accounting/data/voucher_repository.h"
#include "features/catalogue/data/unit_conversion_repository.h"
#include "features/pos/data/order_service.h"
#include "simulator_till.h"
#include "support/test_main.h"

#include <QJsonArray>

namespace {

const QString password = QStringLiteral("pw-two-till-conversions");

} // namespace

class TestTwoTillConversions : public QObject {
    Q_OBJECT

    SimulatorProcess simulator;
    std::unique_ptr<SimulatorClient> http;
    QNetworkAccessManager network;
    int cases = 0;

    // One till. Its sales go out directly only while `online`; the push
    // sends the rest.
    struct Till : SimulatorTill {
        Till(TestTwoTillConversions& test, const QString& deviceId)
            : SimulatorTill(test.simulator, test.network, test.http->token, deviceId) {
            pulls.setWait(
                [](std::chrono::milliseconds, QObject*) -> QCoro::Task<void> { co_return; });
        }

        bool online = false;
        VoucherRepository vouchers{*device.db, [] { return std::shared_ptr<HttpClient>(); },
                                   [] { return false; }};
        OrderService sales{
            *device.db, vouchers,
            [this] { return online ? std::shared_ptr<HttpClient>(client) : nullptr; },
            [this] { return online; }};
        UnitConversionRepository conversions{*device.db, *device.queue};

        // The local id of the server's unit.
        QString unit(const QString& serverId) {
            return text("SELECT id FROM units WHERE server_id = ?", {serverId});
        }
        QStringList rows(const QString& sql, const SqlArgs& args = {}) {
            return await(device.db->run([sql, args](Session& s) {
                QStringList list;
                for (const ResultRow& row : s.customSelect(sql, args))
                    list.append(row.text(QStringLiteral("row")));
                return list;
            }));
        }
        void pullUnits() {
            awaitTask(pulls.syncUnits());
            awaitTask(pulls.syncUnitConversions());
        }
        void pullUnitsAndStock() {
            pullUnits();
            awaitTask(pulls.syncProducts());
        }
    };

    // The server's record made by POST `path`, its id.
    QString serverMade(const QString& path, const QJsonObject& body) {
        const SimReply made = http->send("POST", path, body);
        if (made.status >= 300)
            qWarning() << made.body;
        return idText(made.json().value("id"));
    }

    // The server's conversions into `unit`, as "from-to factor" texts.
    QStringList serverConversionsInto(const QString& unit) {
        QStringList found;
        for (const QJsonValue& value :
             http->get("/unit/conversions").json().value("conversions").toArray()) {
            const QJsonObject conversion = value.toObject();
            if (idText(conversion.value("to_unit_id")) == unit)
                found.append(idText(conversion.value("from_unit_id")) + "-" + unit + " " +
                             QString::number(conversion.value("conversion_factor").toDouble()));
        }
        return found;
    }

private slots:
    void initTestCase() {
        QVERIFY(simulator.start(password));
        http = std::make_unique<SimulatorClient>(simulator);
        QVERIFY(http->signIn("admin@demo.test", password));
    }

    void eachTillKeepsItsOwnConversion_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("batched");
        QTest::newRow("offline") << false << false;
        QTest::newRow("offline, in one batch") << false << true;
        QTest::newRow("online") << true << false;
    }

    void eachTillKeepsItsOwnConversion() {
        QFETCH(bool, online);
        QFETCH(bool, batched);
        const QString tag = QString::number(++cases);

        // The server's piece, crate and box, and goods of 100 pieces.
        const QString piece = serverMade("/unit/store", {{"name", "Piece " + tag}});
        const QString crate = serverMade("/unit/store", {{"name", "Crate " + tag}});
        const QString box = serverMade("/unit/store", {{"name", "Box " + tag}});
        const QString goods = serverMade("/product/store", {{"name", "Goods " + tag},
                                                            {"selling_price", 5},
                                                            {"purchase_price", 3},
                                                            {"quantity", 100},
                                                            {"unit_id", piece.toLongLong()}});
        QVERIFY(!piece.isEmpty() && !crate.isEmpty() && !box.isEmpty() && !goods.isEmpty());

        // Two new tills that pulled the same shop.
        Till a(*this, "5e1f0c2a-0000-4000-8000-0000000000a6");
        Till b(*this, "5e1f0c2a-0000-4000-8000-0000000000b6");
        for (Till* till : {&a, &b}) {
            SyncStateHolder state;
            QVERIFY(awaitTask(till->pulls.syncAll(state)));
        }
        const auto local = [](Till& till, const QString& serverId) { return till.unit(serverId); };

        // Each till's conversion, both under the same row id.
        if (batched) {
            const QString pack = serverMade("/unit/store", {{"name", "Pack " + tag}});
            for (Till* till : {&a, &b}) {
                awaitTask(till->pulls.syncUnits());
                await(till->conversions.create(local(*till, piece), local(*till, pack), 4));
            }
        }
        const qint64 made = await(a.conversions.create(local(a, piece), local(a, crate), 6));
        if (online)
            QCOMPARE(pushUntilSettled(a.device), 0);
        QCOMPARE(await(b.conversions.create(local(b, piece), local(b, box), 12)), made);
        for (Till* till : {&a, &b})
            QCOMPARE(pushUntilSettled(till->device), 0);

        // Each sells one of its unit.
        const auto sell = [&](Till& till, const QString& unit, double factor) {
            CartItem line{.productId =
                              till.text("SELECT id FROM products WHERE server_id = ?", {goods}),
                          .name = "Goods " + tag,
                          .price = 5 * factor,
                          .quantity = 1,
                          .maxStock = 1000,
                          .unitId = local(till, unit),
                          .conversionFactor = factor,
                          .basePrice = 5};
            till.online = online;
            await(till.sales.placeOrder(CartState{{line}}, OrderChoices{}, line.price));
            till.online = false;
            QCOMPARE(pushUntilSettled(till.device), 0);
        };
        sell(a, crate, 6);
        sell(b, box, 12);

        // The server took 6 and 12 pieces and holds both conversions; both
        // tills pull them and the stock.
        double serverStock = -1;
        for (const QJsonValue& value :
             http->get("/product/list", {{"limit", "1000"}}).json().value("products").toArray())
            if (idText(value.toObject().value("id")) == goods)
                serverStock = value.toObject().value("quantity").toDouble();
        QCOMPARE(serverStock, 100.0 - 6 - 12);
        QCOMPARE(serverConversionsInto(crate), QStringList{piece + "-" + crate + " 6"});
        QCOMPARE(serverConversionsInto(box), QStringList{piece + "-" + box + " 12"});
        for (Till* till : {&a, &b}) {
            till->pullUnitsAndStock();
            QCOMPARE(till->number("SELECT quantity FROM products WHERE server_id = ?", {goods}),
                     100.0 - 6 - 12);
            const QString conversionsSql =
                "SELECT f.server_id || '-' || t.server_id || ' ' || c.conversion_factor AS row "
                "FROM unit_conversions c JOIN units f ON f.id = c.from_unit_id JOIN units t ON "
                "t.id = c.to_unit_id WHERE t.server_id IN (?1, ?2) ORDER BY t.name";
            QCOMPARE(till->rows(conversionsSql, {box, crate}),
                     (QStringList{piece + "-" + box + " 12.0", piece + "-" + crate + " 6.0"}));
        }
        // Each till's own row is still the one it made.
        QCOMPARE(a.text("SELECT t.server_id FROM unit_conversions c JOIN units t ON "
                        "t.id = c.to_unit_id WHERE c.id = ?",
                        {made}),
                 crate);
        QCOMPARE(b.text("SELECT t.server_id FROM unit_conversions c JOIN units t ON "
                        "t.id = c.to_unit_id WHERE c.id = ?",
                        {made}),
                 box);

        // B's deletion takes its own conversion off the server, not A's.
        await(b.conversions.remove(made));
        QCOMPARE(pushUntilSettled(b.device), 0);
        QCOMPARE(serverConversionsInto(box), QStringList{});
        QCOMPARE(serverConversionsInto(crate), QStringList{piece + "-" + crate + " 6"});
    }

    // A conversion whose creation reached the server while the answer was
    // lost: the pull takes the server's record for the row made here, and
    // the push's second try is taken for the first.
    void aPullFindsTheConversionWhoseAnswerWasLost() {
        const QString tag = QString::number(++cases);
        const QString piece = serverMade("/unit/store", {{"name", "Piece " + tag}});
        const QString crate = serverMade("/unit/store", {{"name", "Crate " + tag}});
        Till a(*this, "5e1f0c2a-0000-4000-8000-0000000000c6");
        SyncStateHolder state;
        QVERIFY(awaitTask(a.pulls.syncAll(state)));
        const qint64 made = await(a.conversions.create(a.unit(piece), a.unit(crate), 6));

        const QJsonObject sent =
            QJsonDocument::fromJson(a.text("SELECT payload FROM sync_queue WHERE entity_type = "
                                           "'unit_conversion' AND entity_id = ?",
                                           {QString::number(made)})
                                        .toUtf8())
                .object();
        const QString serverId = serverMade("/unit/conversions/store", sent);
        QVERIFY(!serverId.isEmpty());
        a.pullUnits();
        const QString rowsSql = "SELECT c.id || ' ' || COALESCE(c.server_id, '') AS row FROM "
                                "unit_conversions c JOIN units t ON t.id = c.to_unit_id WHERE "
                                "t.server_id = ?";
        QCOMPARE(a.rows(rowsSql, {crate}), QStringList{QString::number(made) + " " + serverId});

        QCOMPARE(pushUntilSettled(a.device), 0);
        QCOMPARE(serverConversionsInto(crate), QStringList{piece + "-" + crate + " 6"});
        QCOMPARE(a.rows(rowsSql, {crate}), QStringList{QString::number(made) + " " + serverId});
    }
};

LUMORA_TEST_MAIN(TestTwoTillConversions)
#include "tst_two_till_conversions.moc"
