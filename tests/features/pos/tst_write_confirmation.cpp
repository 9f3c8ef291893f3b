// What counts as the server's confirmation of a write, for the three ways a
// write reaches it: an order sent before it is written, a voucher stored and
// then sent directly, and a queued change sent by the push. Only a 2xx whose
// body is a JSON object (or a 204 to a DELETE) confirms; a proxy's page, a
// redirect or any other body leaves the write to the push, which sends it
// again under the same key, so the server holds each document once. Real
// database file, real HTTP to the fake tenant server on loopback.

#include "core/api/write_confirmation.h"
#include "core/sync/sync_queue_dao.h"
#include "support/sync_test_records.h"
#include "support/test_main.h"
#include "till_fixture.h"

using namespace sync_records;
using Outcome = FakeSyncServer::Outcome;

namespace {

const QString api = FakeSyncServer::apiPrefix;
const QString placePath = api + OrderService::endpoint;
const QString maintenancePath = QStringLiteral("/maintenance");
const QByteArray maintenancePage = "<html><body>Down for maintenance</body></html>";

// A till signed in to the fake tenant server: a product the server knows,
// and the accounts of a receipt voucher.
struct Till : TillFixture {
    QString cash;
    QString revenue;

    Till() {
        cash = account("a-cash", "1110", "main_cash", "11");
        revenue = account("a-revenue", "4100", "sales_revenue", "41");
        auto tea = ProductsCompanion::insert("p-tea", "Tea", 10);
        tea.serverId = QString("501");
        tea.quantity = 100;
        await(ctx.db->insert(ctx.db->products(), tea));
        ctx.api.server.on("GET", maintenancePath,
                          FakeResponse::text(200, maintenancePage, "text/html"));
    }

    QString account(const QString& id, const QString& code, const QString& role,
                    const QString& serverId) {
        auto row = AccountsCompanion::insert(id, code, role, "asset", "debit");
        row.defaultFor = role;
        row.serverId = serverId;
        await(ctx.db->insert(ctx.db->accounts(), row));
        return id;
    }

    QString placeTea() {
        const CartItem tea{.productId = "p-tea", .name = "Tea", .price = 10, .quantity = 1};
        return await(service.placeOrder(CartState{{tea}}, checkout.orderChoices(), 10));
    }
    QString createVoucher() {
        return await(
            vouchers.create(QString("Receipt"),
                            {{.accountId = cash, .accountName = "Cash", .debit = 8},
                             {.accountId = revenue, .accountName = "Revenue", .credit = 8}},
                            "RV", QDateTime::currentDateTime()));
    }

    QList<SyncQueueData> rowsOf(const QString& entityType) {
        QList<SyncQueueData> rows = await(ctx.queue->getAll());
        rows.removeIf([&](const SyncQueueData& row) { return row.entityType != entityType; });
        return rows;
    }
    QString text(const QString& sql) {
        return await(ctx.db->run([sql](Session& s) {
            const SqlValue value = s.scalar(sql, {});
            return isNull(value) ? QStringLiteral("null") : sqlToText(value);
        }));
    }
    // How many documents the server holds of the requests to `path`.
    int held(const QString& path) {
        int count = 0;
        for (const auto& applied : ctx.sync.applied())
            count += applied.path == path ? 1 : 0;
        return count;
    }
};

// The server's answers to the first request of a write, keyed by name.
FakeResponse answerNamed(const QString& name, quint16 port) {
    if (name == "201 with id")
        return FakeResponse::json(201, JsonObject{{"success", true}, {"id", 57}});
    if (name == "201 {}")
        return FakeResponse::json(201, JsonObject{});
    if (name == "204")
        return FakeResponse::empty(204);
    if (name == "200 HTML")
        return FakeResponse::text(200, maintenancePage, "text/html; charset=utf-8");
    if (name == "200 plain text")
        return FakeResponse::text(200, "OK");
    if (name == "302 to HTML")
        return FakeResponse::text(302, "<html>Moved</html>", "text/html")
            .withHeader("Location",
                        "https://127.0.0.1:" + QByteArray::number(port) + maintenancePath.toUtf8());
    if (name == "200 JSON array")
        return FakeResponse::json(200, JsonArray{JsonObject{{"id", 57}}});
    if (name == "500")
        return FakeResponse::json(500, JsonObject{{"message", "Internal error"}});
    if (name == "reset connection")
        return FakeResponse::closed();
    qFatal("no answer named %s", qPrintable(name));
}

// Whether the server keeps the first request before answering it: a proxy's
// page or a lost answer may hide a write the server made.
bool storesFirst(const QString& name) {
    return name != "500";
}

QString reasonFor(const QString& name) {
    if (name == "200 HTML")
        return "Unexpected answer from the server (200, text/html)";
    if (name == "200 plain text")
        return "Unexpected answer from the server (200, text/plain)";
    if (name == "302 to HTML")
        return "Unexpected answer from the server (302, text/html)";
    if (name == "200 JSON array")
        return "Unexpected answer from the server (200, application/json)";
    if (name == "204")
        return "Unexpected answer from the server (204, no body)";
    return {};
}

// Answers every request to `path` with the named answer until the returned
// switch is turned off: the network stack sends a request again by itself
// once when its connection is reset, and that one must not slip through.
std::shared_ptr<bool> answerWith(Till& till, const QString& path, const QString& name) {
    const FakeResponse answer = answerNamed(name, till.ctx.api.server.port());
    auto on = std::make_shared<bool>(true);
    till.ctx.sync.setScript([=](const RecordedRequest& request) {
        if (request.path != path || !*on)
            return Outcome::stored();
        return storesFirst(name) ? Outcome::storedThen(answer) : Outcome::refused(answer);
    });
    return on;
}

} // namespace

class TestWriteConfirmation : public QObject {
    Q_OBJECT

private slots:
    void confirmationRule_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("confirms");
        QTest::newRow("201 object") << 201 << QByteArray("application/json")
                                    << QByteArray(R"({"id":5})") << QByteArray("POST") << true;
        QTest::newRow("200 object without a JSON type")
            << 200 << QByteArray("text/plain") << QByteArray(R"({"id":5})") << QByteArray("PUT")
            << true;
        QTest::newRow("200 array") << 200 << QByteArray("application/json") << QByteArray("[1]")
                                   << QByteArray("POST") << false;
        QTest::newRow("200 JSON text") << 200 << QByteArray("application/json")
                                       << QByteArray(R"("ok")") << QByteArray("POST") << false;
        QTest::newRow("200 empty")
            << 200 << QByteArray() << QByteArray() << QByteArray("DELETE") << false;
        QTest::newRow("204 to a DELETE")
            << 204 << QByteArray() << QByteArray() << QByteArray("DELETE") << true;
        QTest::newRow("204 to a POST")
            << 204 << QByteArray() << QByteArray() << QByteArray("POST") << false;
        QTest::newRow("302 object") << 302 << QByteArray("application/json")
                                    << QByteArray(R"({"id":5})") << QByteArray("POST") << false;
    }
    void confirmationRule() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, method);
        QFETCH(bool, confirms);
        HttpResponse response;
        response.statusCode = status;
        if (!contentType.isEmpty())
            response.headers = {{"Content-Type", contentType}};
        response.body = body;
        QCOMPARE(confirmsWrite(response, method), confirms);
    }

    // Each answer to the first request, then the push with the server back
    // to normal: "accepted" is written synced with nothing left to send,
    // "queued" waits for the push under the request's key, "refused" fails
    // for good; afterwards the server holds the document once (none when it
    // refused it).
    void answersToAWrite_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("ending");
        const QStringList unexpected = {"200 HTML", "200 plain text", "302 to HTML",
                                        "200 JSON array"};
        for (const char* kind : {"order", "voucher", "change"}) {
            const auto row = [&](const QString& answer, const QString& ending) {
                QTest::addRow("%s, %s", kind, qPrintable(answer)) << kind << answer << ending;
            };
            row("201 with id", "accepted");
            row("201 {}", "accepted");
            for (const QString& answer : unexpected)
                row(answer, "queued");
            row("500", QString(kind) == "change" ? "refused" : "queued");
            row("reset connection", "queued");
        }
        QTest::addRow("order, 204") << "order"
                                    << "204"
                                    << "queued";
        QTest::addRow("voucher, 204") << "voucher"
                                      << "204"
                                      << "queued";
        QTest::addRow("change, 204 (delete)") << "delete"
                                              << "204"
                                              << "accepted";
        QTest::addRow("change, 200 HTML (delete)") << "delete"
                                                   << "200 HTML"
                                                   << "queued";
    }
    void answersToAWrite() {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        QFETCH(QString, ending);
        Till till;
        const QString path = kind == "order"     ? placePath
                             : kind == "voucher" ? api + "/vouchers"
                             : kind == "change"  ? api + "/brand/store"
                                                 : api + "/brand/7";
        const auto answering = answerWith(till, path, answer);

        QString id;
        QString table;
        if (kind == "order") {
            id = till.placeTea();
            table = "orders";
        } else if (kind == "voucher") {
            id = till.createVoucher();
            table = "vouchers";
        } else {
            const std::optional<QString> serverId =
                kind == "delete" ? std::optional<QString>("7") : std::nullopt;
            id = await(till.ctx.db->run([serverId](Session& s) { return brand(s, serverId); }));
            table = "brands";
            await(till.ctx.queue->enqueue(
                kind == "change"
                    ? QueuedChange{"brand", id, "create",
                                   JsonValue(JsonObject{{"local_id", id}, {"name", "B"}})
                                       .serialize(),
                                   "/brand/store", "POST"}
                    : QueuedChange{"brand", id, "delete", "{}", "/brand/7", "DELETE"}));
            await(till.ctx.engine().pushPending());
        }
        const QString entityType = kind == "order"     ? "order"
                                   : kind == "voucher" ? "voucher"
                                                       : "brand";
        const QList<RecordedRequest> first = till.ctx.api.server.requestsTo(path);
        QVERIFY(!first.isEmpty());
        const QString key = QString::fromUtf8(first[0].header("Idempotency-Key"));
        QVERIFY(!key.isEmpty());
        // Never followed: the maintenance page was not asked for.
        QVERIFY(till.ctx.api.server.requestsTo(maintenancePath).isEmpty());

        const QString synced =
            till.text("SELECT synced FROM " + table + " WHERE id = '" + id + "'");
        const QList<SyncQueueData> rows = till.rowsOf(entityType);
        if (ending == "accepted") {
            QCOMPARE(synced, QString("1"));
            for (const SyncQueueData& row : rows)
                QCOMPARE(row.status, QString("completed"));
            if (kind != "delete")
                QCOMPARE(till.text("SELECT server_id FROM " + table + " WHERE id = '" + id + "'"),
                         answer == "201 with id" ? QString("57") : QString("null"));
        } else {
            // The order's local write and the voucher's row stand either way.
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows[0].idempotencyKey, key);
            if (kind != "delete" && kind != "change")
                QCOMPARE(synced, QString("0"));
            const QString reason = reasonFor(answer);
            if (ending == "refused") {
                QCOMPARE(rows[0].status, QString("failed"));
                QCOMPARE(rows[0].retryCount, SyncQueueDao::maxRetries);
            } else if (kind == "change" || kind == "delete") {
                // The push counts the attempt and says why in the sync log.
                QCOMPARE(rows[0].retryCount, 1);
                if (!reason.isEmpty()) {
                    QCOMPARE(rows[0].status, QString("pending"));
                    QCOMPARE(rows[0].errorMessage, std::optional(reason));
                    QVERIFY(waitUntil([&] { return !till.ctx.activity.entries().isEmpty(); }));
                    QCOMPARE(till.ctx.activity.entries().front().errorMessage,
                             std::optional(reason));
                }
            } else {
                QCOMPARE(rows[0].status, QString("pending"));
                QCOMPARE(rows[0].retryCount, 0);
                if (kind == "voucher" && !reason.isEmpty())
                    QCOMPARE(rows[0].errorMessage, std::optional(reason));
            }
        }

        // The server answers normally again; the push finishes the job.
        *answering = false;
        await(till.ctx.engine().pushPending());
        const int held = till.held(path.mid(api.size()));
        QCOMPARE(held, ending == "refused" ? 0 : 1);
        for (const auto& request : till.ctx.api.server.requestsTo(path))
            QCOMPARE(QString::fromUtf8(request.header("Idempotency-Key")), key);
        if (ending != "refused")
            QCOMPARE(till.text("SELECT synced FROM " + table + " WHERE id = '" + id + "'"),
                     QString("1"));
    }

    // A server id in a write's answer is read as the pulls read ids, on the
    // direct send and on the push alike.
    void answeredIdsAreStoredAsThePullsReadThem_data() {
        QTest::addColumn<QByteArray>("id");
        QTest::newRow("57") << QByteArray("57");
        QTest::newRow("\"57\"") << QByteArray(R"("57")");
        QTest::newRow("57.0") << QByteArray("57.0");
        QTest::newRow("5.7e1") << QByteArray("5.7e1");
    }
    void answeredIdsAreStoredAsThePullsReadThem() {
        QFETCH(QByteArray, id);
        const FakeResponse answer =
            FakeResponse::text(201, R"({"success":true,"id":)" + id + "}", "application/json");
        const auto answerEvery = [answer](Till& till) {
            till.ctx.sync.setScript(
                [answer](const RecordedRequest&) { return Outcome::storedThen(answer); });
        };
        // Each till holds one voucher on the server's one id: a second
        // voucher answered with an id another one holds is refused.
        {
            Till till;
            answerEvery(till);
            const QString direct = till.createVoucher();
            QCOMPARE(till.text("SELECT server_id FROM vouchers WHERE id = '" + direct + "'"),
                     QString("57"));
        }

        Till till;
        answerEvery(till);
        till.ctx.connectivitySource->goOffline();
        const QString pushed = till.createVoucher();
        const QString order = till.placeTea();
        const QString brandId = await(till.ctx.db->run([](Session& s) { return brand(s); }));
        await(till.ctx.queue->enqueue(
            QueuedChange{"brand", brandId, "create",
                         JsonValue(JsonObject{{"local_id", brandId}, {"name", "B"}}).serialize(),
                         "/brand/store", "POST"}));
        till.ctx.connectivitySource->goOnline();
        await(till.ctx.engine().pushPending());
        QCOMPARE(till.text("SELECT server_id FROM vouchers WHERE id = '" + pushed + "'"),
                 QString("57"));
        QCOMPARE(till.text("SELECT server_id FROM orders WHERE id = '" + order + "'"),
                 QString("57"));
        QCOMPARE(till.text("SELECT server_id FROM brands WHERE id = '" + brandId + "'"),
                 QString("57"));
    }
};

LUMORA_TEST_MAIN(TestWriteConfirmation)
#include "tst_write_confirmation.moc"
