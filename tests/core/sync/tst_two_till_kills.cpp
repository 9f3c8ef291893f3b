// Two tills over one set of books, killed at random moments: each till (this
// program started again with "--till") sells, refunds, takes goods back on
// sales returns, changes order statuses, approves, and turns purchase orders
// into purchase invoices, all written locally, while its pulls run against
// the tenant simulator on loopback HTTPS (and the web shop's orders come in
// between the rounds). Both tills are killed at moments of their own; then
// each file is opened again, one till pushes, the other pulls over what it has
// not sent yet and pushes, both pull, and the books must hold:
//
// - every queued change reached the server;
// - every document made on a till is once on the server, as it was made,
//   and once on each till, under its own server id;
// - no two rows of one till stand on one server id;
// - no sale has more taken back (refunds and returns of both tills) than it
//   sold, on the server or on either till;
// - the stock of every product moved once per line written;
// - an order or a return reads the same status on the server and both tills,
//   and a sale refunded in full reads "refunded".
//
// A till takes back and changes only sales it owns for the round (the other
// till owns the rest), as a shop hands a customer to one till: two offline
// tills acting on one sale at once cannot know of each other.
//
// Meanwhile another client of the server deletes the earliest of its own
// products, categories, brands, units, customers, draft vouchers and purchase
// orders (made before the tills' first pull, so that later records slide back
// a page) and makes a new one of each kind in its place, while the tills'
// pulls page through them (the simulator sends 25 records a page, so every
// list takes pages), and a till's pull times are now and then forgotten, so
// that its pulls are first pulls, which remove what the server no longer
// lists while the till sells and sends. After the last pulls each till holds
// every record of those kinds the server lists, once, and a till whose last
// pull was a first pull holds none the server does not.
//
// The whole run is made twice: once with each till's clock ahead of the
// server's (till A by ten minutes, till B by three), once with each behind it
// by as much. The clock is the till's in the killed till and in the program
// started again over its file alike: every reading of "now" in the till (its
// pull times where the server tells none, the times it stamps on rows and
// sends, its sync engine's, its check of the server's certificate) comes from
// that clock, while the server keeps its own. A pull time taken from a
// clock ahead would skip what the server changed in the gap, and the checks
// above would find the records missing; a till behind still trusts the
// server's certificate, which the simulator dates back.
//
// LUMORA_KILL_SEED replays a run (the seed is printed when it fails; both
// clocks' runs draw their moments from it, and "twoTillsKeepOneSetOfBooks:
// behind" as the program's argument makes one of them alone);
// LUMORA_KILL_ROUNDS runs more rounds in each than the default. A till pushes
// once restarted; with LUMORA_KILL_CHILD_PUSHES=1 it also pushes while it
// runs, as the program does a few seconds after a change, so that its pulls
// race the other till's pushes and its own.

#include "core/api/tenant_http_client.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_engine.h"
#include "core/utils/clock.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/orders/data/order_repository.h"
#include "features/orders/data/sale_take_back.h"
#include "features/orders/providers/order_detail_rules.h"
#include "features/pos/data/order_service.h"
#include "features/purchasing/data/purchase_invoice_service.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "features/returns/data/return_repository.h"
#include "support/await.h"
#include "support/kill_runs.h"
#include "support/moved_clock.h"
#include "support/pushing_program.h"
#include "support/raw_sqlite.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"
#include "tools/simulator_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using namespace std::chrono_literals;

const QString password = QStringLiteral("pw-two-tills");
const QStringList tillNames{QStringLiteral("A"), QStringLiteral("B")};
constexpr int productCount = 4;
constexpr int webOrderCount = 24;
constexpr double openingStock = 1.0e6;
// Rounds in each of the two runs (clocks ahead, clocks behind).
constexpr int defaultRounds = 4;
// The records of each kind the other client keeps on the server.
constexpr int othersEach = 30;
// How far each till's clock runs ahead of the server's (behind when negative).
using TillClocks = std::array<std::chrono::minutes, 2>;

QString clockText(std::chrono::minutes ahead) {
    return QString::number(std::abs(ahead.count())) +
           (ahead.count() < 0 ? QStringLiteral(" min behind") : QStringLiteral(" min ahead"));
}

std::shared_ptr<HttpClient> noClient() {
    return {};
}

QCoro::Task<void> pause(std::chrono::milliseconds duration) {
    co_await QCoro::sleepFor(duration);
}

// ---- the till process ------------------------------------------------------

// A running till: its file, offline writers (every change is queued), and
// the pulls and pushes of the signed-in program.
struct Till : PushingProgram {
    // "--till DATABASE PULLS ENGINE CERTIFICATE DOMAIN TOKEN TILL ROUND SEED PUSHES AHEAD"
    explicit Till(const QStringList& args)
        : PushingProgram(args[2], args[4],
                         trusting(args[5], args[6],
                                  QStringLiteral("till-") + tillNames.value(args[8].toInt())),
                         AuthState{args[7], args[6], false})
        , device(args[8].toInt())
        , round(args[9].toInt()) {
        pulls = std::make_unique<DataSyncService>(client, db, SyncTimestamps(Preferences(args[3])));
        pulls->setWait([](std::chrono::milliseconds, QObject*) -> QCoro::Task<void> { co_return; });
    }

    std::unique_ptr<DataSyncService> pulls;

    Clock clock;
    VoucherRepository vouchers{db, noClient, [] { return false; }};
    OrderService sales{db, vouchers, noClient, [] { return false; }};
    OrderRepository orders{db, clock};
    RefundRepository refunds{db};
    ReturnRepository returns{db, noClient, [] { return false; }, clock};
    PurchaseOrderRepository purchaseOrders{db, noClient, [] { return false; }};
    PurchaseInvoiceService invoices{db, purchaseOrders, vouchers};

    int device = 0;
    int round = 0;
    QList<CartItem> products;
    QString supplier;
    // The sales and returns this till may act on this round.
    QSet<QString> ownedSales;
    QSet<QString> ownedReturns;
};

// What a till owns when it starts: what it made and has not sent, and the
// sales and returns whose server ids fall to it this round.
QCoro::Task<void> readWhatIsOwned(Till& till) {
    const QString owned = QStringLiteral("(server_id IS NULL OR (CAST(server_id AS INTEGER) + %1) "
                                         "% 2 = %2)")
                              .arg(till.round)
                              .arg(till.device);
    auto reading = till.db.run([owned](Session& s) {
        QList<CartItem> products;
        for (const ResultRow& row :
             s.customSelect("SELECT id, name, selling_price, purchase_price FROM products WHERE "
                            "name LIKE 'Two Tills %' ORDER BY name")) {
            const double price = row.real("selling_price");
            products.append({.productId = row.text("id"),
                             .name = row.text("name"),
                             .price = price,
                             .purchasePrice = row.real("purchase_price"),
                             .maxStock = openingStock,
                             .basePrice = price,
                             .basePurchasePrice = row.real("purchase_price")});
        }
        QStringList sales, returns;
        for (const ResultRow& row :
             s.customSelect("SELECT id FROM orders WHERE (customer_id IS NULL OR customer_id NOT "
                            "LIKE 'refund:%') AND " +
                            owned))
            sales << row.text("id");
        for (const ResultRow& row : s.customSelect("SELECT id FROM sales_returns WHERE " + owned))
            returns << row.text("id");
        const QString supplier = sqlToText(
            s.scalar("SELECT id FROM contacts WHERE is_supplier = 1 AND server_id IS NOT NULL "
                     "ORDER BY CAST(server_id AS INTEGER) LIMIT 1"));
        return std::tuple{products, sales, returns, supplier};
    });
    const auto [products, sales, returns, supplier] = co_await std::move(reading);
    till.products = products;
    till.ownedSales = QSet<QString>(sales.begin(), sales.end());
    till.ownedReturns = QSet<QString>(returns.begin(), returns.end());
    till.supplier = supplier;
}

// One of the owned ids the query lists, or none.
QCoro::Task<std::optional<QString>> pickOwned(Till& till, QRandomGenerator& random, QString sql,
                                              const QSet<QString>* owned) {
    auto reading = till.db.run([sql](Session& s) {
        QStringList ids;
        for (const ResultRow& row : s.customSelect(sql))
            ids << row.text("id");
        return ids;
    });
    QStringList ids = co_await std::move(reading);
    ids.removeIf([owned](const QString& id) { return !owned->contains(id); });
    if (ids.isEmpty())
        co_return std::nullopt;
    co_return ids.at(random.bounded(int(ids.size())));
}

QCoro::Task<void> sell(Till& till, QRandomGenerator& random) {
    CartState cart;
    const int lines = random.bounded(1, 3);
    for (int i = 0; i < lines; ++i) {
        CartItem item = till.products.at(random.bounded(int(till.products.size())));
        if (std::any_of(cart.items.begin(), cart.items.end(),
                        [&item](const CartItem& line) { return line.productId == item.productId; }))
            continue;
        item.quantity = random.bounded(1, 4);
        cart.items.append(item);
    }
    auto placing = till.sales.placeOrder(cart, OrderChoices{}, cart.grandTotal());
    const QString id = co_await std::move(placing);
    till.ownedSales.insert(id);
}

QCoro::Task<void> refund(Till& till, QRandomGenerator& random) {
    auto picking = pickOwned(till, random,
                             "SELECT id FROM orders WHERE order_status IN ('confirmed', "
                             "'delivered') AND (customer_id IS NULL OR customer_id NOT LIKE "
                             "'refund:%')",
                             &till.ownedSales);
    const std::optional<QString> sale = co_await std::move(picking);
    if (!sale)
        co_return;
    auto readingLines = till.orders.getOrderItems(*sale);
    const QList<OrderItem> lines = co_await std::move(readingLines);
    auto readingRefunded = till.refunds.getRefundedByKey(*sale);
    const QHash<QString, double> refunded = co_await std::move(readingRefunded);
    QList<RefundItem> items;
    for (const OrderItem& line : lines) {
        const int left = int(line.quantity - refunded.value(RefundRepository::lineKey(line)));
        if (line.quantity <= 0 || left < 1 || random.bounded(3) == 0)
            continue;
        items.append({.productId = line.productId,
                      .productName = line.productName,
                      .quantity = random.bounded(1, left + 1),
                      .unitPrice = line.price,
                      .taxPerUnit = line.tax / line.quantity,
                      .purchasePrice = line.purchasePrice,
                      .variantId = line.variantId,
                      .unitId = line.unitId,
                      .conversionFactor = line.conversionFactor});
    }
    if (items.isEmpty())
        co_return;
    auto refunding =
        till.refunds.processRefund(*sale, items, RefundReason::customerRequest, std::nullopt);
    co_await std::move(refunding);
}

QCoro::Task<void> changeStatus(Till& till, QRandomGenerator& random) {
    auto picking = pickOwned(till, random,
                             "SELECT id FROM orders WHERE order_status IN ('pending', 'confirmed')",
                             &till.ownedSales);
    const std::optional<QString> id = co_await std::move(picking);
    if (!id)
        co_return;
    auto reading = till.orders.getById(*id);
    const std::optional<Order> order = co_await std::move(reading);
    const QList<OrderStatus> offered =
        order ? allowedStatusChanges(OrderRepository::statusOf(*order)) : QList<OrderStatus>();
    if (offered.isEmpty())
        co_return;
    auto changing = till.orders.updateStatus(*id, offered.at(random.bounded(int(offered.size()))));
    co_await std::move(changing);
}

QCoro::Task<void> takeBack(Till& till, QRandomGenerator& random) {
    auto picking = pickOwned(till, random,
                             "SELECT id FROM orders WHERE order_status = 'completed' AND "
                             "(customer_id IS NULL OR customer_id NOT LIKE 'refund:%')",
                             &till.ownedSales);
    const std::optional<QString> sale = co_await std::move(picking);
    if (!sale)
        co_return;
    auto loading = till.orders.saleForReturn(*sale);
    const std::optional<SaleForReturn> loaded = co_await std::move(loading);
    if (!loaded || loaded->lines.isEmpty())
        co_return;
    ReturnItemInput line = loaded->lines.at(random.bounded(int(loaded->lines.size())));
    const int most = int(line.quantity);
    if (most < 1)
        co_return;
    line.quantity = random.bounded(1, most + 1);
    line.tax = saleTakeBackTax(line.unitTax.value_or(0.0), line.takenBefore, line.quantity,
                               money::decimals);
    auto creating =
        till.returns.createSalesReturn(loaded->customerId, {line}, std::nullopt, std::nullopt,
                                       loaded->refundMethod, QDateTime::currentDateTime());
    const QString id = co_await std::move(creating);
    till.ownedReturns.insert(id);
    if (random.bounded(10) < 7) {
        auto approving = till.returns.approveSalesReturn(id);
        co_await std::move(approving);
    }
}

QCoro::Task<void> approveDraft(Till& till, QRandomGenerator& random) {
    auto picking = pickOwned(till, random, "SELECT id FROM sales_returns WHERE status = 'draft'",
                             &till.ownedReturns);
    const std::optional<QString> id = co_await std::move(picking);
    if (!id)
        co_return;
    auto approving = till.returns.approveSalesReturn(*id);
    co_await std::move(approving);
}

QCoro::Task<void> invoice(Till& till, QRandomGenerator& random) {
    const CartItem& product = till.products.at(random.bounded(int(till.products.size())));
    auto creating = till.purchaseOrders.create(
        till.supplier, QDateTime::currentDateTime(), std::nullopt, std::nullopt,
        {PurchaseOrderItemInput{.productId = product.productId,
                                .quantity = double(random.bounded(1, 6)),
                                .unitPrice = product.purchasePrice}});
    const QString order = co_await std::move(creating);
    auto approving = till.purchaseOrders.approve(order);
    co_await std::move(approving);
    auto invoicing = till.invoices.createFromPurchaseOrder(order, 0.0);
    co_await std::move(invoicing);
}

QCoro::Task<void> writeForever(Till& till, quint32 seed) {
    QRandomGenerator random(seed);
    for (;;) {
        const int dice = random.bounded(100);
        try {
            auto writing = dice < 40   ? sell(till, random)
                           : dice < 52 ? refund(till, random)
                           : dice < 66 ? changeStatus(till, random)
                           : dice < 82 ? takeBack(till, random)
                           : dice < 88 ? approveDraft(till, random)
                                       : invoice(till, random);
            co_await std::move(writing);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "till %s: %s\n", qPrintable(tillNames.value(till.device)),
                         error.what());
        }
        auto resting = pause(std::chrono::milliseconds(random.bounded(5, 40)));
        co_await std::move(resting);
    }
}

QCoro::Task<void> pullForever(Till& till, quint32 seed) {
    QRandomGenerator random(seed);
    for (;;) {
        SyncStateHolder state;
        auto pulling = till.pulls->syncAll(state);
        // Told to the test, which counts the pulls a till finished in its figures.
        if (co_await std::move(pulling))
            kill_runs::say("pulled");
        auto resting = pause(std::chrono::milliseconds(random.bounded(50, 400)));
        co_await std::move(resting);
    }
}

QCoro::Task<void> pushForever(Till& till, quint32 seed) {
    QRandomGenerator random(seed);
    for (;;) {
        try {
            auto pushing = till.engine->pushPending();
            co_await std::move(pushing);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "push failed: %s\n", error.what());
        }
        auto resting = pause(std::chrono::milliseconds(random.bounded(20, 300)));
        co_await std::move(resting);
    }
}

// Writes and pulls, and pushes as the running program does when `pushes`,
// until killed.
QCoro::Task<void> runTill(Till& till, quint32 seed, bool pushes) {
    auto reading = readWhatIsOwned(till);
    co_await std::move(reading);
    kill_runs::say("ready");
    auto writing = writeForever(till, seed);
    auto pulling = pullForever(till, seed + 1);
    std::optional<QCoro::Task<void>> pushing;
    if (pushes)
        pushing.emplace(pushForever(till, seed + 2));
    co_await std::move(writing);
}

// The wall clock of this process moved `ahead` of the server's; false when
// the moved clock does not reach what reads it.
bool moveTheClock(std::chrono::milliseconds ahead) {
    moved_clock::setOffset(ahead);
    const qint64 moved = QDateTime::currentMSecsSinceEpoch() - moved_clock::realMSecsSinceEpoch();
    RawSqlite memory(QStringLiteral(":memory:"));
    const qint64 sqliteMoved = memory.scalar("SELECT strftime('%s', 'now')").toLongLong() * 1000 -
                               moved_clock::realMSecsSinceEpoch();
    const qint64 slack = 60000;
    return std::abs(moved - ahead.count()) < slack && std::abs(sqliteMoved - ahead.count()) < slack;
}

int runTillProcess(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 13)
        return 2;
    if (!moveTheClock(std::chrono::milliseconds(args[12].toLongLong())))
        return 3;
    Till till(args);
    auto work = runTill(till, args[10].toUInt(), args[11] == "pushes");
    return app.exec();
}

// ---- the test side ---------------------------------------------------------

// One till's files, and how far its clock runs ahead of the server's.
struct TillFiles {
    int device = 0;
    QString database;
    QString pulls;
    QString engine;
    std::chrono::minutes clockAhead{0};
};

// The program started again over a till's file, signed in to the simulator.
// Its clock is the till's, moved off the server's for as long as it lives.
struct Restarted : moved_clock::Scope, PushingProgram {
    Restarted(const TillFiles& files, const ApiEnvironment& environment, const QString& token,
              const QString& domain)
        : moved_clock::Scope(files.clockAhead)
        , PushingProgram(files.database, files.engine, environment, AuthState{token, domain, false})
        , pullsFile(files.pulls) {}
    ~Restarted() {
        engine.reset();
        db.close();
    }

    qint64 unsent() {
        return await(db.run([](Session& s) {
            return sqlToInteger(s.scalar("SELECT COUNT(*) FROM sync_queue WHERE status IN "
                                         "('pending', 'in_progress') AND endpoint <> ''"));
        }));
    }

    // Push passes until nothing is left to send (or the passes run out).
    void push() {
        for (int pass = 0; pass < 40; ++pass) {
            QSignalSpy finished(engine.get(), &SyncEngine::pushFinished);
            await(engine->pushPending());
            if (finished.isEmpty())
                finished.wait(kTestWaitMs);
            if (unsent() == 0)
                return;
        }
    }

    // A full pull; false when it did not finish. The pulls that failed are
    // added to `failed`.
    bool pull(QStringList& failed) {
        DataSyncService service(client, db, SyncTimestamps(Preferences(pullsFile)));
        service.setWait(
            [](std::chrono::milliseconds, QObject*) -> QCoro::Task<void> { co_return; });
        service.onPullLog = [&failed](const QString& kind, int,
                                      const std::optional<QString>& error) {
            if (error)
                failed << kind + ": " + *error;
        };
        SyncStateHolder pulled;
        const bool done = await(service.syncAll(pulled));
        return done && !pulled.state().error;
    }

    QString pullsFile;
};

// A document made on a till, as its till's queue names it.
struct Made {
    int device = 0;
    // The queued kind: "order", "refund", "sales_return", "voucher",
    // "purchase_order", "purchase_invoice".
    QString kind;
    QString localId;
    QString serverId;
};

struct ServerRecord {
    qint64 id = 0;
    QJsonObject data;
    QString localId;
};

// What the checks read: the server's records and each till's file.
class Books {
public:
    Books(const QString& serverFile, const QList<TillFiles>& tills, qint64 firstNewRecord)
        : m_server(serverFile)
        , m_firstNewRecord(firstNewRecord) {
        m_server.exec("PRAGMA busy_timeout = 10000");
        for (const TillFiles& till : tills)
            m_tills.append(std::make_shared<RawSqlite>(till.database));
    }

    // The broken invariants, each with the document it names.
    QList<QPair<QString, QString>> failures;
    int checks = 0;

    // Counts the check, and keeps its failure.
    void expect(bool holds, const QString& invariant, const QString& what) {
        ++checks;
        if (!holds)
            failures.append({invariant, what});
    }

    QList<ServerRecord> records(const QString& kind) {
        QList<ServerRecord> list;
        const QStringList ids = m_server.column(
            "SELECT id FROM records WHERE deleted = 0 AND kind = '" + kind + "' ORDER BY id");
        const QStringList data = m_server.column(
            "SELECT data FROM records WHERE deleted = 0 AND kind = '" + kind + "' ORDER BY id");
        const QStringList local =
            m_server.column("SELECT COALESCE(local_id, '') FROM records WHERE deleted = 0 AND "
                            "kind = '" +
                            kind + "' ORDER BY id");
        for (qsizetype i = 0; i < ids.size() && i < data.size(); ++i)
            list.append({ids[i].toLongLong(), QJsonDocument::fromJson(data[i].toUtf8()).object(),
                         local.value(i)});
        return list;
    }
    bool isNew(const ServerRecord& record) const { return record.id >= m_firstNewRecord; }

    RawSqlite& till(int device) { return *m_tills[device]; }
    RawSqlite& server() { return m_server; }

private:
    RawSqlite m_server;
    qint64 m_firstNewRecord;
    QList<std::shared_ptr<RawSqlite>> m_tills;
};

QString quoted(const QString& text) {
    return "'" + QString(text).replace("'", "''") + "'";
}

// The goods of a line: its product's server id and its variant's.
QString goodsOf(const QJsonObject& line) {
    return idText(line.value("product_id")) + "|" + idText(line.value("variant_id"));
}

} // namespace

// One run of the kills over a simulator and two tills of its own, the tills'
// clocks off the server's by `clocks`.
class TwoTillRun {
public:
    explicit TwoTillRun(const TillClocks& clocks)
        : m_clocks(clocks) {}

    // The simulator, the other client's records and the tills' first pulls.
    void setUp();
    // The rounds of kills and the checks after each.
    void play();

    quint32 seed() const { return m_seed; }

private:
    TillClocks m_clocks;
    quint32 m_seed = 0;
    SimulatorProcess m_simulator;
    std::unique_ptr<SimulatorClient> m_http;
    QNetworkAccessManager m_network;
    QTemporaryDir m_folder;
    QList<TillFiles> m_tills;
    // The products the tills sell, by server id, and their stock at the start.
    QHash<QString, double> m_opening;
    // The server ids of the web shop's orders.
    QSet<QString> m_webOrders;
    qint64 m_firstNewRecord = 0;
    // Figures of the run.
    int m_kills = 0;
    int m_checks = 0;
    int m_firstPulls = 0;
    QElapsedTimer m_runTime;
    // Per till: full pulls finished while it ran, pulls once started again,
    // and the records of the other client's kinds checked on it.
    int m_runningPulls[2] = {0, 0};
    int m_restartedPulls[2] = {0, 0};
    int m_recordsChecked[2] = {0, 0};
    // A kind the other client deletes and makes: its route, the table a till
    // keeps it in, and the body of a new one.
    struct OtherKind {
        QString kind;
        QString route;
        QString create;
        QString table;
        std::function<QJsonObject(int)> body;
    };
    QList<OtherKind> m_otherKinds;
    // Per kind: what the other client made and deleted, and its records still
    // on the server, oldest first.
    QHash<QString, int> m_othersMade;
    QHash<QString, int> m_othersDeleted;
    QHash<QString, QList<qint64>> m_othersHeld;
    // Every record the other client made (ids are the server's, one sequence).
    QSet<QString> m_otherRecords;
    int m_disturbance = 0;

    bool makeOther(const OtherKind& kind) {
        const SimReply made =
            m_http->send("POST", kind.create, kind.body(m_othersMade.value(kind.kind)));
        if (made.status / 100 != 2)
            return false;
        const qint64 id = made.json().value("id").toInteger();
        ++m_othersMade[kind.kind];
        m_othersHeld[kind.kind].append(id);
        m_otherRecords.insert(QString::number(id));
        return true;
    }

    // The other client's step, for two kinds in turn: the earliest of its
    // records of the kind deleted, and a new one made.
    void disturb() {
        for (int i = 0; i < 2; ++i) {
            const OtherKind& kind = m_otherKinds.at(m_disturbance++ % m_otherKinds.size());
            QList<qint64>& held = m_othersHeld[kind.kind];
            if (!held.isEmpty() &&
                m_http->send("DELETE", kind.route + "/" + QString::number(held.front())).status /
                        100 ==
                    2) {
                held.removeFirst();
                ++m_othersDeleted[kind.kind];
            }
            makeOther(kind);
        }
    }

    // Forgets a till's pull times: its next pull is a first pull.
    void forgetPullTimes(int device) {
        QSettings pulls(m_tills[device].pulls, QSettings::IniFormat);
        for (const QString& key : pulls.allKeys())
            if (key.contains(QLatin1String("sync_ts_")))
                pulls.remove(key);
        pulls.sync();
        ++m_firstPulls;
    }

    ApiEnvironment environment() {
        ApiEnvironment api;
        api.network = &m_network;
        api.serviceDomain = m_simulator.domain;
        api.deviceId = QStringLiteral("7d0c2a44-0000-4000-8000-0000000000bb");
        api.trustedCaCertificates = m_simulator.certificates();
        return api;
    }

    std::unique_ptr<Restarted> restart(int device) {
        return std::make_unique<Restarted>(m_tills[device], environment(), m_http->token,
                                           m_simulator.domain);
    }

    std::unique_ptr<QProcess> startTill(int device, int round, quint32 seed) {
        const TillFiles& files = m_tills[device];
        auto till = std::make_unique<QProcess>();
        endWithThisProgram(*till);
        till->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
        processEnvironment.insert("QT_LOGGING_RULES", "*.debug=false");
        till->setProcessEnvironment(processEnvironment);
        till->start(QCoreApplication::applicationFilePath(),
                    {"--till", files.database, files.pulls, files.engine,
                     m_simulator.data.filePath("cert.pem"), m_simulator.domain, m_http->token,
                     QString::number(device), QString::number(round), QString::number(seed),
                     qEnvironmentVariable("LUMORA_KILL_CHILD_PUSHES") == "1" ? "pushes" : "waits",
                     QString::number(std::chrono::milliseconds(files.clockAhead).count())});
        return till;
    }

    // The books after a round, each broken invariant naming its document.
    void check(Books& books);
    // Each till holds every record of the other client's kinds the server
    // lists, once; one whose last pull was a first pull holds none the server
    // does not.
    void checkOthersKinds(Books& books, const bool lastPullFirst[2]);

    // A pending order of three of one product placed by the web shop; its
    // stock leaves the products' opening stock.
    bool placeWebOrder(int number) {
        const QStringList products = m_opening.keys();
        const QString product = products.at(number % products.size());
        const SimReply placed = m_http->send(
            "POST", "/pos/place/order",
            {{"payment_method", "cash"},
             {"source", "web"},
             {"cart", QJsonArray{QJsonObject{
                          {"id", product.toLongLong()}, {"quantity", 3}, {"price", 5.0}}}}});
        const QString id = QString::number(placed.json().value("id").toInteger());
        if (placed.status != 201 ||
            m_http->send("PUT", "/order/details/" + id, {{"order_status", "pending"}}).status !=
                200)
            return false;
        m_opening[product] -= 3;
        m_webOrders.insert(id);
        return true;
    }
};

class TestTwoTillKills : public QObject {
    Q_OBJECT

    quint32 m_seed = 0;

private slots:
    void cleanup() {
        if (QTest::currentTestFailed() && m_seed != 0)
            qWarning("replay with LUMORA_KILL_SEED=%u", m_seed);
    }
    void twoTillsKeepOneSetOfBooks_data() {
        QTest::addColumn<TillClocks>("clocks");
        QTest::newRow("ahead") << TillClocks{std::chrono::minutes(10), std::chrono::minutes(3)};
        QTest::newRow("behind") << TillClocks{std::chrono::minutes(-10), std::chrono::minutes(-3)};
    }
    void twoTillsKeepOneSetOfBooks() {
        QFETCH(const TillClocks, clocks);
        TwoTillRun run(clocks);
        run.setUp();
        m_seed = run.seed();
        if (QTest::currentTestFailed())
            return;
        run.play();
    }
};

void TwoTillRun::setUp() {
    m_runTime.start();
    m_seed = kill_runs::baseSeed();
    // The tills' clocks: Qt and SQLite read the moved one (each killed till
    // checks its own as it starts).
    QVERIFY2(moveTheClock(m_clocks[0]), "the wall clock could not be moved");
    moved_clock::setOffset(std::chrono::milliseconds(0));
    m_simulator.extraArguments = {"--page-cap", "25"};
    QVERIFY(m_simulator.start(password));
    m_http = std::make_unique<SimulatorClient>(m_simulator);
    QVERIFY(m_http->signIn("admin@demo.test", password));

    // The goods the tills sell: new products of their own, plenty in stock,
    // at prices whose sums meet (two tills selling the same amount).
    for (int i = 0; i < productCount; ++i) {
        const SimReply created = m_http->send("POST", "/product/store",
                                              {{"name", QStringLiteral("Two Tills %1").arg(i)},
                                               {"selling_price", i < 2 ? 2.5 : 5.0},
                                               {"purchase_price", 1.25},
                                               {"quantity", openingStock}});
        QCOMPARE(created.status, 201);
        m_opening.insert(QString::number(created.json().value("id").toInteger()), openingStock);
    }
    // Orders from the web shop, pending: the tills confirm, deliver, cancel
    // and refund them.
    for (int i = 0; i < webOrderCount; ++i)
        QVERIFY(placeWebOrder(i));
    // The other client's records, more than a page of each kind, made
    // before the tills' first pull.
    QString supplier;
    {
        RawSqlite server(m_simulator.data.filePath("tenant.db"));
        server.exec("PRAGMA busy_timeout = 10000");
        supplier = server.scalar("SELECT id FROM records WHERE kind = 'contact' AND deleted = 0 "
                                 "AND json_extract(data, '$.is_supplier') IN (1, 'true') ORDER BY "
                                 "id LIMIT 1");
    }
    QVERIFY(!supplier.isEmpty());
    const QString product = m_opening.keys().first();
    const auto named = [](const QString& what) {
        return [what](int n) { return QJsonObject{{"name", what.arg(n)}}; };
    };
    m_otherKinds = {
        {"product", "/product", "/product/store", "products",
         [](int n) {
             return QJsonObject{{"name", QStringLiteral("Other client %1").arg(n)},
                                {"selling_price", 3.0},
                                {"purchase_price", 1.0},
                                {"quantity", 10}};
         }},
        {"category", "/category", "/category/store", "categories", named("Other shelf %1")},
        {"brand", "/brand", "/brand/store", "brands", named("Other maker %1")},
        {"unit", "/unit", "/unit/store", "units",
         [](int n) {
             return QJsonObject{{"name", QStringLiteral("Other unit %1").arg(n)},
                                {"short_name", QStringLiteral("o%1").arg(n)}};
         }},
        {"contact", "/contacts", "/contacts", "contacts",
         [](int n) {
             return QJsonObject{{"name", QStringLiteral("Walk-in %1").arg(n)},
                                {"type", "customer"}};
         }},
        {"voucher", "/vouchers", "/vouchers", "vouchers",
         [](int n) {
             return QJsonObject{{"type", "RV"},
                                {"voucher_date", "2024-03-02"},
                                {"amount", 1.0 + n},
                                {"narration", QStringLiteral("Other client %1").arg(n)}};
         }},
        {"purchase_order", "/purchase/order", "/purchase/order/store", "purchase_orders",
         [supplier, product](int) {
             return QJsonObject{
                 {"supplier_id", supplier.toLongLong()},
                 {"status", "draft"},
                 {"items", QJsonArray{QJsonObject{{"product_id", product.toLongLong()},
                                                  {"quantity", 1},
                                                  {"unit_price", 1.25}}}}};
         }},
    };
    for (const OtherKind& kind : m_otherKinds)
        for (int i = 0; i < othersEach; ++i)
            QVERIFY2(makeOther(kind), qPrintable("the other client could not make a " + kind.kind));
    {
        RawSqlite server(m_simulator.data.filePath("tenant.db"));
        server.exec("PRAGMA busy_timeout = 10000");
        m_firstNewRecord = server.scalar("SELECT MAX(id) FROM records").toLongLong() + 1;
    }

    for (int device = 0; device < 2; ++device) {
        const QString name = tillNames[device];
        m_tills.append({device, m_folder.filePath("till-" + name + ".db"),
                        m_folder.filePath("pulls-" + name + ".ini"),
                        m_folder.filePath("engine-" + name + ".ini"), m_clocks[device]});
        // Signed in for the first time: everything is pulled.
        const auto till = restart(device);
        QStringList failed;
        QVERIFY2(
            till->pull(failed) && failed.isEmpty(),
            qPrintable("the first pull of till " + name + " did not finish: " + failed.join("; ")));
        ++m_restartedPulls[device];
    }
}

void TwoTillRun::play() {
    bool given = false;
    const int rounds = qEnvironmentVariable("LUMORA_KILL_ROUNDS").toInt(&given);
    QRandomGenerator moments(m_seed);
    const int roundCount = given && rounds > 0 ? rounds : defaultRounds;
    QSet<QString> seen;
    QMap<QString, int> broken;
    QStringList told;
    QTimer disturber;
    disturber.setInterval(40);
    QObject::connect(&disturber, &QTimer::timeout, &disturber, [this] { disturb(); });
    for (int round = 0; round < roundCount; ++round) {
        std::unique_ptr<QProcess> running[2];
        for (int device = 0; device < 2; ++device) {
            if (moments.bounded(2) == 0)
                forgetPullTimes(device);
            running[device] = startTill(device, round, moments.generate());
            QVERIFY2(kill_runs::waitForLine(*running[device], "ready"),
                     qPrintable("till " + tillNames[device] + " did not start"));
        }
        // Each till is killed at a moment of its own: inside a sale, a pull's
        // page, a push's outcome.
        const int first = moments.bounded(2);
        const int firstMoment = int(moments.bounded(100, 1200));
        const int secondMoment = firstMoment + int(moments.bounded(0, 800));
        QElapsedTimer clock;
        clock.start();
        disturber.start();
        QTest::qWait(firstMoment);
        kill_runs::killNow(*running[first]);
        QTest::qWait(std::max(0, int(secondMoment - clock.elapsed())));
        kill_runs::killNow(*running[1 - first]);
        disturber.stop();
        m_kills += 2;
        for (int device = 0; device < 2; ++device)
            m_runningPulls[device] +=
                int(running[device]->readAllStandardOutput().split('\n').count("pulled"));

        // Restarted: one till pushes, the other pulls over what it has not
        // sent yet and pushes, then both pull.
        const int pusher = moments.bounded(2);
        QStringList failedPulls[2];
        {
            const auto opened = restart(pusher);
            opened->push();
        }
        {
            if (moments.bounded(3) == 0)
                forgetPullTimes(1 - pusher);
            const auto opened = restart(1 - pusher);
            QVERIFY2(opened->pull(failedPulls[1 - pusher]), "a pull did not finish");
            ++m_restartedPulls[1 - pusher];
            opened->push();
        }
        bool lastPullFirst[2] = {false, false};
        for (const int device : {pusher, 1 - pusher}) {
            lastPullFirst[device] = moments.bounded(2) == 0;
            if (lastPullFirst[device])
                forgetPullTimes(device);
            const auto opened = restart(device);
            QVERIFY2(opened->pull(failedPulls[device]), "a pull did not finish");
            ++m_restartedPulls[device];
        }

        Books books(m_simulator.data.filePath("tenant.db"), m_tills, m_firstNewRecord);
        for (int device = 0; device < 2; ++device)
            for (const QString& failed : failedPulls[device])
                books.expect(false, "every pull finished",
                             "till " + tillNames[device] + ", " + failed);
        check(books);
        checkOthersKinds(books, lastPullFirst);
        m_checks += books.checks;
        // A broken invariant stays broken in the rounds after: each is told
        // once, in the round it was first seen.
        for (const auto& [invariant, what] : books.failures) {
            const QString line = invariant + ": " + what;
            if (seen.contains(line))
                continue;
            seen.insert(line);
            ++broken[invariant];
            if (told.size() < 30)
                told << QStringLiteral("round %1 (till %2 pushed first) %3")
                            .arg(round)
                            .arg(tillNames[pusher], line);
        }
        // Meanwhile the web shop takes orders, which the tills' pulls bring
        // in while they write.
        for (int order = 0; order < 2; ++order)
            QVERIFY(placeWebOrder(int(moments.bounded(productCount))));
    }

    Books books(m_simulator.data.filePath("tenant.db"), m_tills, m_firstNewRecord);
    QStringList written;
    for (int device = 0; device < 2; ++device)
        written << tillNames[device] + ": " +
                       books.till(device)
                           .column("SELECT entity_type || ' ' || operation || ' ' || COUNT(*) "
                                   "FROM sync_queue GROUP BY entity_type, operation")
                           .join(", ");
    QStringList others;
    for (const OtherKind& kind : m_otherKinds)
        others << QStringLiteral("%1 %2/%3")
                      .arg(kind.kind)
                      .arg(m_othersMade.value(kind.kind) - othersEach)
                      .arg(m_othersDeleted.value(kind.kind));
    qInfo().noquote() << QStringLiteral("seed %1: %2 rounds, %3 kills, %4 checks, %5 first "
                                        "pulls; made/deleted on the server meanwhile: %6; "
                                        "written on ")
                                 .arg(m_seed)
                                 .arg(roundCount)
                                 .arg(m_kills)
                                 .arg(m_checks)
                                 .arg(m_firstPulls)
                                 .arg(others.join(", ")) +
                             written.join("; ");
    QStringList tills;
    for (int device = 0; device < 2; ++device)
        tills << QStringLiteral("till %1 (clock %2) %3 pulls running, %4 restarted, %5 "
                                "records checked")
                     .arg(tillNames[device], clockText(m_clocks[device]))
                     .arg(m_runningPulls[device])
                     .arg(m_restartedPulls[device])
                     .arg(m_recordsChecked[device]);
    qInfo().noquote() << QStringLiteral("summary: %1 s, %2 kills, %3 checks; ")
                                 .arg(m_runTime.elapsed() / 1000)
                                 .arg(m_kills)
                                 .arg(m_checks) +
                             tills.join("; ");
    if (broken.isEmpty())
        return;
    QStringList counts;
    for (auto it = broken.begin(); it != broken.end(); ++it)
        counts << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value());
    QFAIL(qPrintable("broken: " + counts.join(", ") + "\n" + told.join('\n')));
}

void TwoTillRun::checkOthersKinds(Books& books, const bool lastPullFirst[2]) {
    for (const OtherKind& kind : m_otherKinds) {
        const QStringList listed = books.server().column(
            "SELECT id FROM records WHERE kind = " + quoted(kind.kind) + " AND deleted = 0");
        const QSet<QString> onServer(listed.begin(), listed.end());
        for (int device = 0; device < 2; ++device) {
            const QString name = tillNames[device];
            m_recordsChecked[device] += int(listed.size());
            QHash<QString, int> rows;
            for (const QString& serverId : books.till(device).column(
                     "SELECT server_id FROM " + kind.table + " WHERE server_id IS NOT NULL"))
                ++rows[serverId];
            for (const QString& id : listed)
                books.expect(rows.value(id) == 1,
                             "a till holds every record the server lists, once",
                             QStringLiteral("till %1, %2 %3 on %4 rows")
                                 .arg(name, kind.kind, id)
                                 .arg(rows.value(id)));
            if (!lastPullFirst[device])
                continue;
            for (auto it = rows.cbegin(); it != rows.cend(); ++it)
                books.expect(onServer.contains(it.key()),
                             "a first pull leaves no record the server does not list",
                             "till " + name + ", " + kind.kind + " " + it.key());
        }
    }
}

void TwoTillRun::check(Books& books) {
    // What each till made, by its queued creations.
    QList<Made> made;
    for (int device = 0; device < 2; ++device) {
        RawSqlite& till = books.till(device);
        const QString name = tillNames[device];
        books.expect(till.scalar("PRAGMA integrity_check") == "ok", "the file is whole",
                     "till " + name);
        for (const QString& row :
             till.column("SELECT entity_type || ' ' || entity_id || ' ' || operation || ': ' || "
                         "COALESCE(error_message, '') FROM sync_queue WHERE status <> 'completed'"))
            books.expect(false, "every change reached the server", "till " + name + ", " + row);
        for (const QString& row :
             till.column("SELECT entity_type || ' ' || entity_id || ' ' || operation || ': ' || "
                         "COALESCE(error_message, '') FROM sync_archive"))
            books.expect(false, "every change reached the server", "till " + name + ", " + row);
        const QHash<QString, QString> tables{{"order", "orders"},
                                             {"refund", "orders"},
                                             {"sales_return", "sales_returns"},
                                             {"voucher", "vouchers"},
                                             {"purchase_order", "purchase_orders"},
                                             {"purchase_invoice", "vouchers"}};
        for (auto table = tables.begin(); table != tables.end(); ++table) {
            const QStringList ids =
                till.column("SELECT q.entity_id FROM sync_queue q WHERE q.operation = 'create' AND "
                            "q.entity_type = '" +
                            table.key() + "' ORDER BY q.id");
            for (const QString& id : ids) {
                const QString serverId = till.scalar("SELECT COALESCE(server_id, '') FROM " +
                                                     table.value() + " WHERE id = " + quoted(id));
                made.append({device, table.key(), id, serverId == "NULL" ? QString() : serverId});
            }
        }
    }

    // Once on the server, as made, under a server id of its own.
    QHash<QString, QList<ServerRecord>> server;
    QHash<QString, ServerRecord> byId;
    for (const QString& kind :
         {"order", "sales_return", "voucher", "purchase_order", "purchase_invoice", "product"}) {
        server.insert(kind, books.records(kind));
        for (const ServerRecord& record : server.value(kind))
            byId.insert(kind + " " + QString::number(record.id), record);
    }
    const auto serverRecord = [&byId](const QString& kind,
                                      const QString& id) -> std::optional<ServerRecord> {
        const auto found = byId.constFind(kind + " " + id);
        if (found == byId.constEnd())
            return std::nullopt;
        return *found;
    };
    const QHash<QString, QString> serverKinds{{"order", "order"},
                                              {"refund", "order"},
                                              {"sales_return", "sales_return"},
                                              {"voucher", "voucher"},
                                              {"purchase_order", "purchase_order"},
                                              {"purchase_invoice", "purchase_invoice"}};
    QHash<QString, QString> holders;
    QHash<QString, int> madeOfKind;
    for (const Made& document : made) {
        const QString name =
            document.kind + " " + document.localId + " made on till " + tillNames[document.device];
        RawSqlite& origin = books.till(document.device);
        const QString serverKind = serverKinds.value(document.kind);
        ++madeOfKind[serverKind];
        if (document.kind == "purchase_invoice") {
            // Its voucher is the invoice here; the server keeps the invoice
            // under the voucher's local id.
            int copies = 0;
            for (const ServerRecord& record : server.value("purchase_invoice"))
                copies += record.localId == document.localId;
            books.expect(copies == 1, "once on the server",
                         name + ": " + QString::number(copies) + " invoices on the server");
            continue;
        }
        books.expect(!document.serverId.isEmpty(), "once on the server",
                     name + ": no server id here");
        if (document.serverId.isEmpty())
            continue;
        const QString key = serverKind + " " + document.serverId;
        books.expect(!holders.contains(key), "one document on one server id",
                     name + " and " + holders.value(key) + " both hold server id " +
                         document.serverId);
        holders.insert(key, name);
        const std::optional<ServerRecord> record = serverRecord(serverKind, document.serverId);
        books.expect(record.has_value(), "once on the server",
                     name + ": server id " + document.serverId + " is no " + serverKind +
                         " of the server");
        if (!record)
            continue;
        if (document.kind == "order" || document.kind == "refund") {
            // The lines sent are the lines kept.
            QStringList here = origin.column(
                "SELECT COALESCE(p.server_id, '?') || '|' || printf('%g', ABS(i.quantity)) FROM "
                "order_items i LEFT JOIN products p ON p.id = i.product_id WHERE i.order_id = " +
                quoted(document.localId));
            QStringList there;
            for (const auto& line : record->data.value("order_details").toArray())
                there << idText(line.toObject().value("product_id")) + "|" +
                             QString::asprintf(
                                 "%g", std::abs(line.toObject().value("quantity").toDouble()));
            here.sort();
            there.sort();
            books.expect(here == there, "once on the server, as made",
                         name + " (server id " + document.serverId + "): lines " + here.join(',') +
                             " here, " + there.join(',') + " on the server");
        }
        if (document.kind == "refund" || document.kind == "sales_return") {
            // Its sale, as the till that made it names the sale.
            const QString sale =
                document.kind == "refund"
                    ? origin.scalar("SELECT COALESCE(s.server_id, '') FROM orders r JOIN orders s "
                                    "ON r.customer_id = 'refund:' || s.id WHERE r.id = " +
                                    quoted(document.localId))
                    : origin.scalar("SELECT COALESCE(s.server_id, '') FROM sales_returns r JOIN "
                                    "orders s ON s.id = r.order_id WHERE r.id = " +
                                    quoted(document.localId));
            const QString named = idText(
                record->data.value(document.kind == "refund" ? "original_order_id" : "order_id"));
            books.expect(!sale.isEmpty() && sale == named, "a take-back stays with its sale",
                         name + ": its sale is server id " + sale + " here, " + named +
                             " on the server");
        }
        // Once on each till, under that server id.
        const QString table = document.kind == "order" || document.kind == "refund" ? "orders"
                              : document.kind == "sales_return" ? "sales_returns"
                              : document.kind == "voucher"      ? "vouchers"
                                                                : "purchase_orders";
        for (int device = 0; device < 2; ++device) {
            const QStringList rows = books.till(device).column(
                "SELECT id FROM " + table + " WHERE server_id = " + quoted(document.serverId));
            books.expect(rows.size() == 1, "once on each till",
                         name + " (server id " + document.serverId + "): " +
                             QString::number(rows.size()) + " rows on till " + tillNames[device]);
            if (device == document.device && rows.size() == 1)
                books.expect(rows.first() == document.localId, "once on each till",
                             name + ": its server id " + document.serverId + " is row " +
                                 rows.first() + " on its own till");
        }
    }
    // Nothing on the server that no till made.
    for (auto kind = serverKinds.begin(); kind != serverKinds.end(); ++kind) {
        if (kind.key() == "refund")
            continue;
        int created = 0;
        for (const ServerRecord& record : server.value(kind.value()))
            created += books.isNew(record) && !m_webOrders.contains(QString::number(record.id)) &&
                       !m_otherRecords.contains(QString::number(record.id));
        books.expect(created == madeOfKind.value(kind.value()), "once on the server",
                     QStringLiteral("%1 new %2 records on the server, %3 made on the tills")
                         .arg(created)
                         .arg(kind.value())
                         .arg(madeOfKind.value(kind.value())));
    }

    // No two rows of one till on one server id.
    for (int device = 0; device < 2; ++device)
        for (const QString& table :
             {"orders", "sales_returns", "vouchers", "purchase_orders", "products"})
            for (const QString& row : books.till(device).column(
                     "SELECT server_id || ' held by ' || GROUP_CONCAT(id, ', ') FROM " + table +
                     " WHERE server_id IS NOT NULL GROUP BY server_id HAVING COUNT(*) > 1"))
                books.expect(false, "no two rows on one server id",
                             "till " + tillNames[device] + ", " + table + " " + row);

    // Nothing taken back beyond what was sold, on the server ...
    QHash<QString, QHash<QString, double>> left;
    QHash<QString, QString> statusOf;
    for (const ServerRecord& order : server.value("order")) {
        statusOf.insert(QString::number(order.id), order.data.value("order_status").toString());
        if (order.data.contains("original_order_id"))
            continue;
        for (const auto& line : order.data.value("order_details").toArray())
            left[QString::number(order.id)][goodsOf(line.toObject())] +=
                line.toObject().value("quantity").toDouble();
    }
    QHash<QString, double> refunded;
    for (const ServerRecord& order : server.value("order")) {
        const QString sale = idText(order.data.value("original_order_id"));
        if (sale.isEmpty())
            continue;
        for (const auto& line : order.data.value("order_details").toArray()) {
            const double units = std::abs(line.toObject().value("quantity").toDouble());
            left[sale][goodsOf(line.toObject())] -= units;
            refunded[sale] += units;
        }
    }
    for (const ServerRecord& taken : server.value("sales_return")) {
        if (taken.data.value("status").toString() == "reversed")
            continue;
        const QString sale = idText(taken.data.value("order_id"));
        for (const auto& line : taken.data.value("items").toArray())
            left[sale][goodsOf(line.toObject())] -= line.toObject().value("quantity").toDouble();
    }
    for (auto sale = left.begin(); sale != left.end(); ++sale)
        for (auto goods = sale->begin(); goods != sale->end(); ++goods)
            books.expect(*goods > -1e-9, "nothing taken back beyond what was sold",
                         QStringLiteral("server sale %1: %2 of goods %3 left")
                             .arg(sale.key())
                             .arg(*goods)
                             .arg(goods.key()));
    // ... and a sale refunded in full reads "refunded" there.
    for (auto sale = left.begin(); sale != left.end(); ++sale) {
        if (sale.key().isEmpty() || !refunded.contains(sale.key()))
            continue;
        const bool whole =
            std::all_of(sale->begin(), sale->end(), [](double units) { return units < 1e-9; });
        if (whole)
            books.expect(statusOf.value(sale.key()) == "refunded",
                         "a sale refunded in full reads refunded",
                         "server sale " + sale.key() + " reads " + statusOf.value(sale.key()));
    }

    // ... and on each till, as the till counts it; statuses agree with the server.
    for (int device = 0; device < 2; ++device) {
        const QString name = tillNames[device];
        AppDatabase db(m_tills[device].database);
        const QStringList over = await(db.run([](Session& s) {
            QStringList found;
            for (const ResultRow& row :
                 s.customSelect("SELECT id, COALESCE(server_id, '') AS server_id FROM orders WHERE "
                                "customer_id IS NULL OR customer_id NOT LIKE 'refund:%'")) {
                const QHash<QString, double> goods = saleTakeBack::leftOf(s, row.text("id"));
                for (auto it = goods.begin(); it != goods.end(); ++it)
                    if (*it < -1e-9)
                        found << QStringLiteral("sale %1 (server id %2): %3 of %4 left")
                                     .arg(row.text("id"), row.text("server_id"))
                                     .arg(*it)
                                     .arg(it.key());
            }
            return found;
        }));
        db.close();
        books.expect(over.isEmpty(), "nothing taken back beyond what was sold",
                     "till " + name + ": " + over.join("; "));
        RawSqlite& till = books.till(device);
        for (const QString& row : till.column("SELECT server_id || '|' || order_status FROM "
                                              "orders WHERE server_id IS NOT NULL")) {
            const QString id = row.section('|', 0, 0);
            const QString status = row.section('|', 1);
            books.expect(!statusOf.contains(id) || statusOf.value(id) == status,
                         "one status everywhere",
                         "order " + id + " reads " + status + " on till " + name + ", " +
                             statusOf.value(id) + " on the server");
        }
        for (const QString& row : till.column("SELECT server_id || '|' || status FROM "
                                              "sales_returns WHERE server_id IS NOT NULL")) {
            const QString id = row.section('|', 0, 0);
            const QString status = row.section('|', 1);
            const auto record = serverRecord("sales_return", id);
            const QString there = record ? record->data.value("status").toString() : "nothing";
            books.expect(there == status, "one status everywhere",
                         "sales return " + id + " reads " + status + " on till " + name + ", " +
                             there + " on the server");
        }
    }

    // Stock moved once per line written: the opening stock less what the
    // tills sold, plus what they refunded, took back on approved returns
    // and received on invoices.
    QHash<QString, double> expected = m_opening;
    for (int device = 0; device < 2; ++device) {
        RawSqlite& till = books.till(device);
        const auto add = [&](const QString& sql, double sign) {
            const QStringList products = till.column("SELECT product FROM (" + sql + ")");
            const QStringList units = till.column("SELECT units FROM (" + sql + ")");
            for (qsizetype i = 0; i < products.size(); ++i)
                if (expected.contains(products[i]))
                    expected[products[i]] += sign * units.value(i).toDouble();
        };
        add("SELECT p.server_id AS product, i.quantity AS units FROM sync_queue q JOIN "
            "order_items i ON i.order_id = q.entity_id JOIN products p ON p.id = i.product_id "
            "WHERE q.operation = 'create' AND q.entity_type IN ('order', 'refund')",
            -1.0);
        QStringList approved;
        for (const ServerRecord& record : server.value("sales_return"))
            if (record.data.value("status").toString() == "approved")
                approved << quoted(QString::number(record.id));
        add("SELECT p.server_id AS product, i.quantity AS units FROM sync_queue q JOIN "
            "sales_returns r ON r.id = q.entity_id JOIN sales_return_items i ON "
            "i.sales_return_id = r.id JOIN products p ON p.id = i.product_id WHERE q.operation "
            "= 'create' AND q.entity_type = 'sales_return' AND r.server_id IN (" +
                approved.join(',') + ")",
            1.0);
        add("SELECT CAST(json_extract(j.value, '$.product_id') AS TEXT) AS product, "
            "json_extract(j.value, '$.quantity') AS units FROM sync_queue q, "
            "json_each(q.payload, '$.items') j WHERE q.entity_type = 'purchase_invoice'",
            1.0);
    }
    for (auto product = expected.begin(); product != expected.end(); ++product) {
        const auto record = serverRecord("product", product.key());
        const double there = record ? record->data.value("quantity").toDouble() : qQNaN();
        books.expect(std::abs(there - *product) < 1e-6, "stock moved once per line",
                     QStringLiteral("product %1: %2 on the server, %3 by the lines written")
                         .arg(product.key())
                         .arg(there, 0, 'f', 3)
                         .arg(*product, 0, 'f', 3));
        for (int device = 0; device < 2; ++device) {
            const double here = books.till(device)
                                    .scalar("SELECT quantity FROM products WHERE server_id = " +
                                            quoted(product.key()))
                                    .toDouble();
            books.expect(std::abs(here - *product) < 1e-6, "stock moved once per line",
                         QStringLiteral("product %1: %2 on till %3, %4 by the lines written")
                             .arg(product.key())
                             .arg(here, 0, 'f', 3)
                             .arg(tillNames[device])
                             .arg(*product, 0, 'f', 3));
        }
    }
}

int main(int argc, char* argv[]) {
    if (argc > 1 && qstrcmp(argv[1], "--till") == 0)
        return runTillProcess(argc, argv);
    QCoreApplication app(argc, argv);
    test_main_detail::Guarded<TestTwoTillKills> test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_two_till_kills.moc"
