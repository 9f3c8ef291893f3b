/*
 * Exercises the voucher repository from creation through approval, reversal and deletion, checking
 * what lands in the accounting tables, in the sync queue and on the wire. A test builds its own
 * `Fixture`, adds accounts through it or through `Chart`, calls the repository and then reads
 * balances, queue rows and recorded requests back. Accounts have to exist before a voucher names
 * them, and connectivity and the server script have to be set before the call they are meant to
 * affect. The data functions run before a fixture exists, so their rows use fixed ids or
 * placeholder names that the test resolves later. The last test replays a random sequence of
 * operations and recomputes the balances from the stored lines.
 */
#include "core/sync/sync_queue_dao.h"
#include "core/utils/money.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/voucher_repository.h"
#include "support/await.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>
#include <limits>

namespace {

// The time of day is there to be dropped: the expected bodies carry "2025-03-07" alone.
const QDateTime voucherDate(QDate(2025, 3, 7), QTime(10, 30));

// The accounting tables over a real database file, signed in to the fake
// tenant server on loopback, with a connection the test switches.
struct Fixture {
    // `apiTimeScale`: firingTimeScale for a case that waits for a time-out.
    explicit Fixture(double apiTimeScale = 1.0)
        : ctx(0.001, apiTimeScale) {
        ctx.signIn();
    }

    // Declared before `repository`, because members are initialised in declaration order and the
    // repository's constructor is given `*ctx.db`. Destruction runs the other way round, so the
    // repository goes first.
    SyncTestContext ctx;
    // The client and the online state are passed as callbacks, so a test can go offline or online
    // after construction and still affect the next call. Both lambdas hold `this`, so a fixture
    // must stay where it was built and not be copied or moved.
    VoucherRepository repository{*ctx.db,
                                 [this]() -> std::shared_ptr<HttpClient> { return ctx.client; },
                                 [this] { return ctx.connectivity->isOnline(); }};

    // Inserts the row directly and returns its local id. Leaving `serverId` out gives an account
    // the server has no id for, even though the row is marked synced. The type follows the nature
    // alone, so a credit-nature account such as 4100 is stored as a liability too.
    QString account(const QString& code, const QString& nature, double balance,
                    const std::optional<QString>& serverId = {}, const QString& name = {}) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto row = AccountsCompanion::insert(id, code, name.isEmpty() ? "Account " + code : name,
                                             nature == "debit" ? "asset" : "liability", nature);
        row.serverId = serverId;
        row.currentBalance = balance;
        row.synced = true;
        await(ctx.db->insert(ctx.db->accounts(), row));
        return id;
    }
    // The server id is text, so a case can use one that is not a number, such as "C-17".
    QString contact(const QString& serverId) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto row = ContactsCompanion::insert(id, "Customer");
        row.serverId = serverId;
        await(ctx.db->insert(ctx.db->contacts(), row));
        return id;
    }
    // Passing `std::nullopt` gives a cost centre the server has no id for, which keeps a voucher
    // naming it from being sent directly.
    QString costCentre(const std::optional<QString>& serverId) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto row = CostCentersCompanion::insert(id, "Branch", "CC1");
        row.serverId = serverId;
        await(ctx.db->insert(ctx.db->costCenters(), row));
        return id;
    }
    // Reads the stored column by SQL instead of through the repository, so the tests compare
    // against what was really written to the database.
    double balance(const QString& accountId) {
        return sqlToReal(await(ctx.db->run([accountId](Session& s) {
            return s.scalar("SELECT current_balance FROM accounts WHERE id = ?", {accountId});
        })));
    }
    // Dereferences the result unchecked, so the voucher must exist. A test that expects a voucher
    // to be gone calls `repository.getById` itself.
    Voucher voucher(const QString& id) { return *await(repository.getById(id)); }
    // The queue's rows in the order they were queued.
    QList<SyncQueueData> queued() {
        // Sorted here so that tests can index the rows, `rows[1]` being the second change queued,
        // without relying on the order `getAll` returns.
        QList<SyncQueueData> rows = await(ctx.queue->getAll());
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return a.id < b.id; });
        return rows;
    }
    // The queued changes the server has not confirmed yet.
    QList<SyncQueueData> unsent() {
        // Leaves out "completed" rows alone. A row that is "in_progress" still counts as unsent,
        // which the test of approval inside a caller's transaction relies on.
        QList<SyncQueueData> rows = queued();
        rows.removeIf([](const SyncQueueData& row) { return row.status == "completed"; });
        return rows;
    }
    // `path` is given without the API prefix, for example "/vouchers/77/approve". The paths in
    // `ctx.sync.applied()` have no prefix either, so both can be compared with the same text.
    QList<RecordedRequest> requestsTo(const QString& path) {
        return ctx.api.server.requestsTo(FakeSyncServer::apiPrefix + path);
    }
    // The description "Sale 1" and `voucherDate` are fixed because the expected request bodies
    // spell both out. Changing either here means changing those bodies too.
    QString create(const QString& type, const QList<VoucherItemInput>& items,
                   const std::optional<QString>& contactId = {}) {
        return await(repository.create(QString("Sale 1"), items, type, voucherDate, contactId));
    }
    // Writes the column directly, past the repository, so nothing is queued or sent. It puts a
    // voucher in the state of one the server already knows.
    void setServerId(const QString& voucherId, const QString& serverId) {
        VouchersCompanion row;
        row.serverId = serverId;
        await(ctx.db->update(ctx.db->vouchers(), row, "id = ?", {voucherId}));
    }
    // A table name cannot be bound as a parameter, so it is joined into the statement; pass a
    // literal table name.
    qint64 count(const QString& table) {
        return sqlToInteger(await(ctx.db->run(
            [table](Session& s) { return s.scalar("SELECT COUNT(*) FROM " + table, {}); })));
    }
};

// Leaves `credit` at its default, which the expected bodies show as 0.0. An absent description or
// cost centre stays unset instead of becoming an empty string.
VoucherItemInput debit(const QString& account, double amount,
                       const std::optional<QString>& description = {},
                       const std::optional<QString>& costCentre = {}) {
    return {.accountId = account,
            .accountName = "A",
            .debit = amount,
            .description = description,
            .costCenterId = costCentre};
}

// The counterpart of `debit`: the debit side keeps its default, and the line has neither
// description nor cost centre.
VoucherItemInput credit(const QString& account, double amount) {
    return {.accountId = account, .accountName = "B", .credit = amount};
}

// Runs the call and turns its outcome into text, so that a data row can state success and failure
// in the same column. Handlers are tried in order, so the validation exception comes first to have
// its own `message()` used; other standard exceptions give their `what()`. A call that returns
// normally yields "<no error>".
QString errorText(const std::function<void()>& call) {
    try {
        call();
    } catch (const VoucherValidationException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return "<no error>";
}

// The accounts a payload names, by the placeholders of the expected texts.
struct Chart {
    // These are local ids, generated anew for each chart. The server ids they map to are set in
    // the constructor below.
    QString cash, receivable, payable, revenue, vat, unsent, contact17, contactText, centre5,
        centreUnsent;

    // The server ids are what the expected bodies contain: cash is 11, receivable 12, payable 21,
    // revenue 41 and vat 16. `unsent` and `centreUnsent` get none, and `contactText` gets one that
    // is not a number. Cash opens at 1000, so approving a receipt of 5 has to give 1005.
    explicit Chart(Fixture& f)
        : cash(f.account("1110", "debit", 1000, QString("11"), "Cash"))
        , receivable(f.account("1210", "debit", 0, QString("12")))
        , payable(f.account("2100", "credit", 0, QString("21")))
        , revenue(f.account("4100", "credit", 0, QString("41")))
        , vat(f.account("1600", "debit", 0, QString("16")))
        , unsent(f.account("1300", "debit", 0))
        , contact17(f.contact("17"))
        , contactText(f.contact("C-17"))
        , centre5(f.costCentre(QString("5")))
        , centreUnsent(f.costCentre(std::nullopt)) {}

    // Returns the local id behind a placeholder. A name missing from the table gives an empty
    // string, not an error, so a new member must be added here as well.
    QString named(const QString& name) const {
        const QHash<QString, QString> ids{{"cash", cash},
                                          {"receivable", receivable},
                                          {"payable", payable},
                                          {"revenue", revenue},
                                          {"vat", vat},
                                          {"unsent", unsent},
                                          {"contact17", contact17},
                                          {"contactText", contactText},
                                          {"centre5", centre5},
                                          {"centreUnsent", centreUnsent}};
        return ids.value(name);
    }
    // Replaces just the two placeholders without a server id. Their local ids are random and
    // appear in the body as they are, so the expected text cannot be complete until the chart
    // exists. The other records appear under fixed server ids.
    QString fill(QString text) const {
        for (const char* name : {"unsent", "centreUnsent"})
            text.replace("<" + QString(name) + ">", named(name));
        return text;
    }
};

// A voucher line by placeholder names: "debit cash 50 cc:centre5 d:text".
struct LineSpec {
    bool isDebit;
    // A placeholder understood by `Chart::named`, not an id: the data rows are built before the
    // accounts are.
    QString account;
    double amount;
    // Empty means that the line has no cost centre, and the body then leaves out `cost_center_id`
    // for it. An empty description likewise means none.
    QString centre{};
    QString description{};
};

} // namespace

// QTest carries column values by their meta type, which these macros declare for `addColumn` and
// `QFETCH`. They specialise a Qt template, so they have to stand outside the anonymous namespace
// and ahead of the first use.
Q_DECLARE_METATYPE(QList<VoucherItemInput>)
Q_DECLARE_METATYPE(QList<LineSpec>)

class TestVoucherRepository : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the lines and the exact text `errorText` must return for them.
    void createRefusesInvalidLinesWritingNothing_data() {
        QTest::addColumn<QList<VoucherItemInput>>("items");
        QTest::addColumn<QString>("error");
        QTest::newRow("no lines") << QList<VoucherItemInput>{}
                                  << "Voucher must have at least one item";
        QTest::newRow("0.02 apart") << QList<VoucherItemInput>{debit("a", 100), credit("b", 100.02)}
                                    << "VoucherUnbalancedException: debit=100.0, credit=100.02";
        // In doubles 100.01 - 100 comes to about 0.010000000000005, a hair above 0.01, so a
        // difference of one cent is refused. The row pins this down: comparing rounded cents with
        // the same limit would accept the voucher.
        QTest::newRow("0.01 apart by more than 0.01 in doubles")
            << QList<VoucherItemInput>{debit("a", 100), credit("b", 100.01)}
            << "VoucherUnbalancedException: debit=100.0, credit=100.01";
        // The two sides agree at 0, so the balance check passes and it is the check on the total
        // that refuses the voucher.
        QTest::newRow("all zero") << QList<VoucherItemInput>{debit("a", 0), credit("b", 0)}
                                  << "Voucher total amount must be > 0";
        // Half a cent lies within the limit of 0.01, so this voucher is stored, and the test then
        // expects one voucher and one queued row.
        QTest::newRow("0.005 apart is accepted")
            << QList<VoucherItemInput>{debit("a", 100), credit("b", 100.005)} << "<no error>";
        // Comparisons with NaN are false, so a test such as "difference > 0.01" does not catch it,
        // and infinity minus infinity is NaN as well. Non-finite amounts therefore need a check of
        // their own.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("NaN on both sides")
            << QList<VoucherItemInput>{debit("a", nan), credit("b", nan)}
            << "Voucher amounts must be finite numbers";
        QTest::newRow("infinity on both sides")
            << QList<VoucherItemInput>{debit("a", infinity), credit("b", infinity)}
            << "Voucher amounts must be finite numbers";
        // The debits sum to minus infinity against credits of 5, which is unbalanced too.
        // Expecting the "finite" text fixes the order: amounts are checked for being finite before
        // the sides are compared.
        QTest::newRow("minus infinity beside a balanced pair")
            << QList<VoucherItemInput>{debit("a", 5), credit("b", 5), debit("a", -infinity)}
            << "Voucher amounts must be finite numbers";
    }
    void createRefusesInvalidLinesWritingNothing() {
        QFETCH(QList<VoucherItemInput>, items);
        QFETCH(QString, error);
        Fixture f;
        // Offline, so that the accepted row leaves its creation waiting in the queue and no
        // request is involved.
        f.ctx.connectivitySource->goOffline();
        // The accounts the lines name; a voucher naming a gone account is refused.
        await(f.ctx.db->transaction([](Session& s) {
            // Inserted with the fixed ids "a" and "b" in place of the fixture's random ones,
            // because the data rows already name them. With the accounts present, a refusal can be
            // put down to the amounts.
            s.insert(Account::table(), AccountsCompanion::insert("a", "1", "A", "asset", "debit"));
            s.insert(Account::table(),
                     AccountsCompanion::insert("b", "4", "B", "revenue", "credit"));
        }));
        QCOMPARE(errorText([&] { f.create("JV", items); }), error);
        // An accepted voucher leaves one voucher and one queued creation. A refused one must leave
        // neither, so both counts are compared with the same number.
        const qint64 expected = error == "<no error>" ? 1 : 0;
        QCOMPARE(f.count("vouchers"), expected);
        QCOMPARE(f.queued().size(), int(expected));
    }

    // `online` and `sent` are separate columns because a voucher can be queued while the
    // connection is up, when something it names has no usable server id. `body` is compared as
    // text, so key order, number format and omitted keys all matter.
    void createSendsTheExactBodyOrQueuesIt_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<LineSpec>>("lines");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("body");
        // The opening shared by the two-line receipts; the rest of each body is appended in its
        // row.
        const QString rv = R"({"type":"RV","voucher_date":"2025-03-07","description":"Sale 1",)";
        // For a receipt, `account_id` is the debited account, cash as 11, and `contra_account_id`
        // the credited one, 12. Server ids that are numbers are written as JSON numbers, so "17"
        // becomes 17.
        QTest::newRow("receipt sent")
            << "RV" << QList<LineSpec>{{true, "cash", 50}, {false, "receivable", 50}} << "contact17"
            << true << true
            << rv + R"("contact_id":17,"amount":50.0,"account_id":11,"contra_account_id":12})";
        // The roles are the reverse of a receipt's: the credited cash account 11 is `account_id`
        // and the debited payable 21 the contra account. The amount 30.456 goes out rounded to
        // 30.46, and without a contact the `contact_id` key is left out.
        QTest::newRow("payment sent: money leaves the credited account")
            << "PV" << QList<LineSpec>{{true, "payable", 30.456}, {false, "cash", 30.456}}
            << QString() << true << true
            << R"({"type":"PV","voucher_date":"2025-03-07","description":"Sale 1",)"
               R"("amount":30.46,"account_id":11,"contra_account_id":21})";
        // A journal entry sends its lines even when there are just two. A line without a cost
        // centre omits that key, while a missing description is written as null.
        QTest::newRow("journal with a cost centre sent")
            << "JV"
            << QList<LineSpec>{{true, "cash", 10, "centre5", "first"}, {false, "revenue", 10}}
            << QString() << true << true
            << R"({"type":"JV","voucher_date":"2025-03-07","description":"Sale 1","items":[)"
               R"({"account_id":11,"debit":10.0,"credit":0.0,"description":"first",)"
               R"("cost_center_id":5},)"
               R"({"account_id":41,"debit":0.0,"credit":10.0,"description":null}]})";
        // More than two lines go as a journal entry's do: the amount and two
        // accounts would post the tax to the inventory.
        QTest::newRow("purchase voucher of three lines sent with its lines")
            << "PURCHASE_PV"
            << QList<LineSpec>{{true, "receivable", 300, "", "Inventory"},
                               {true, "vat", 45, "", "VAT Input"},
                               {false, "payable", 345}}
            << "contact17" << true << true
            << R"({"type":"PURCHASE_PV","voucher_date":"2025-03-07","description":"Sale 1",)"
               R"("contact_id":17,"items":[)"
               R"({"account_id":12,"debit":300.0,"credit":0.0,"description":"Inventory"},)"
               R"({"account_id":16,"debit":45.0,"credit":0.0,"description":"VAT Input"},)"
               R"({"account_id":21,"debit":0.0,"credit":345.0,"description":null}]})";
        // The number of lines decides the shape here: the two-line receipts above go with `amount`
        // and two accounts, while this one of 115 against 100 and 15 goes with `items`. The queued
        // payload has the same form as a body sent directly.
        QTest::newRow("receipt of three lines, offline: queued with its lines")
            << "RV"
            << QList<LineSpec>{{true, "cash", 115}, {false, "revenue", 100}, {false, "payable", 15}}
            << QString() << false << false
            << R"({"type":"RV","voucher_date":"2025-03-07","description":"Sale 1","items":[)"
               R"({"account_id":11,"debit":115.0,"credit":0.0,"description":null},)"
               R"({"account_id":41,"debit":0.0,"credit":100.0,"description":null},)"
               R"({"account_id":21,"debit":0.0,"credit":15.0,"description":null}]})";
        // The same voucher as in "receipt sent", with the same body expected, so being offline
        // must change when it goes and not what it says.
        QTest::newRow("offline: queued")
            << "RV" << QList<LineSpec>{{true, "cash", 50}, {false, "receivable", 50}} << "contact17"
            << false << false
            << rv + R"("contact_id":17,"amount":50.0,"account_id":11,"contra_account_id":12})";
        // The local id is written as a JSON string where a server id would be a number. The
        // connection is up, yet no request may be made, as the server has no account under that
        // id.
        QTest::newRow("account without server id: queued under its local id")
            << "RV" << QList<LineSpec>{{true, "unsent", 50}, {false, "receivable", 50}} << QString()
            << true << false
            << rv + R"("amount":50.0,"account_id":"<unsent>","contra_account_id":12})";
        // "C-17" is not a number, so it stays a quoted string, and the voucher waits in the queue
        // even though the contact has a server id.
        QTest::newRow("contact with a text server id: queued with it")
            << "RV" << QList<LineSpec>{{true, "cash", 50}, {false, "receivable", 50}}
            << "contactText" << true << false
            << rv + R"("contact_id":"C-17","amount":50.0,"account_id":11,"contra_account_id":12})";
        // A cost centre on a single line is enough to hold back the whole voucher.
        QTest::newRow("cost centre without server id: queued")
            << "JV" << QList<LineSpec>{{true, "cash", 10, "centreUnsent"}, {false, "revenue", 10}}
            << QString() << true << false
            << R"({"type":"JV","voucher_date":"2025-03-07","description":"Sale 1","items":[)"
               R"({"account_id":11,"debit":10.0,"credit":0.0,"description":null,)"
               R"("cost_center_id":"<centreUnsent>"},)"
               R"({"account_id":41,"debit":0.0,"credit":10.0,"description":null}]})";
    }
    // Builds the items from the placeholder lines, creates the voucher, then checks three places:
    // the stored voucher, its one queue row and the recorded requests.
    void createSendsTheExactBodyOrQueuesIt() {
        QFETCH(QString, type);
        QFETCH(QList<LineSpec>, lines);
        QFETCH(QString, contact);
        QFETCH(bool, online);
        QFETCH(bool, sent);
        QFETCH(QString, body);
        Fixture f;
        const Chart chart(f);
        if (!online)
            f.ctx.connectivitySource->goOffline();
        QList<VoucherItemInput> items;
        // Resolves the placeholders to local ids, which is what the repository takes. The
        // translation to server ids is the part under test.
        for (const LineSpec& l : lines) {
            VoucherItemInput item = l.isDebit ? debit(chart.named(l.account), l.amount)
                                              : credit(chart.named(l.account), l.amount);
            // Set only when the row names one; an optional holding an empty string would count as
            // present.
            if (!l.centre.isEmpty())
                item.costCenterId = chart.named(l.centre);
            if (!l.description.isEmpty())
                item.description = l.description;
            items << item;
        }
        const QString id = f.create(
            type, items, contact.isEmpty() ? std::nullopt : std::optional(chart.named(contact)));
        const QString expected = chart.fill(body);

        const Voucher v = f.voucher(id);
        QCOMPARE(v.status, QString("draft"));
        // "DRAFT-" is 6 characters long, which leaves 8 for the rest of the number.
        QVERIFY(v.voucherNumber.startsWith("DRAFT-") && v.voucherNumber.size() == 14);
        // The stored total is the debit side rounded to cents: the purchase voucher gives 300 + 45
        // = 345, the payment 30.456 gives 30.46.
        double debits = 0;
        for (const LineSpec& l : lines)
            debits += l.isDebit ? l.amount : 0.0;
        QCOMPARE(v.totalAmount, money::rounded(debits));
        QCOMPARE(await(f.repository.getVoucherItems(id)).size(), lines.size());
        const auto requests = f.requestsTo("/vouchers");
        const auto rows = f.queued();
        // Stored, then sent: the creation is queued either way, with the key
        // of the direct request, which completes it.
        QCOMPARE(rows.size(), 1);
        if (sent) {
            QCOMPARE(requests.size(), 1);
            QCOMPARE(QString::fromUtf8(requests[0].body), expected);
            QVERIFY(!requests[0].header("Idempotency-Key").isEmpty());
            QCOMPARE(rows[0].idempotencyKey,
                     QString::fromUtf8(requests[0].header("Idempotency-Key")));
            QCOMPARE(rows[0].status, QString("completed"));
            QCOMPARE(rows[0].payload, expected);
            // The fake server hands out a numeric id; the voucher stores it as text.
            QCOMPARE(v.serverId, QString::number(f.ctx.sync.applied().first().serverId));
            QVERIFY(v.synced);
        } else {
            // No request at all may have gone out. This holds for the online rows too: they are
            // queued without a first attempt that fails.
            QVERIFY(requests.isEmpty());
            QCOMPARE(rows[0].status, QString("pending"));
            QCOMPARE(rows[0].entityType, QString("voucher"));
            QCOMPARE(rows[0].entityId, id);
            QCOMPARE(rows[0].operation, QString("create"));
            QCOMPARE(rows[0].endpoint, QString("/vouchers"));
            QCOMPARE(rows[0].method, QString("POST"));
            QCOMPARE(rows[0].priority, 1);
            QCOMPARE(rows[0].payload, expected);
            QVERIFY(!v.synced && !v.serverId);
        }
    }

    // An answer may carry the id under `data` or at the top level. The first row has both, 57 and
    // 1, and expects the one under `data`.
    void answerIdsAreStored_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("serverId");
        QTest::newRow("data.id") << QByteArray(R"({"data":{"id":57},"id":1})") << "57";
        QTest::newRow("id") << QByteArray(R"({"id":"58"})") << "58";
        // Read as the pulls read ids, so the next pull finds the voucher.
        QTest::newRow("data.id 57.0") << QByteArray(R"({"data":{"id":57.0}})") << "57";
        QTest::newRow("id 5.7e1") << QByteArray(R"({"id":5.7e1})") << "57";
        // A fraction cannot be an id, so none is stored, but the creation still counts as
        // confirmed.
        QTest::newRow("id 57.5 is no id") << QByteArray(R"({"id":57.5})") << QString();
        QTest::newRow("none") << QByteArray(R"({"success":true})") << QString();
    }
    void answerIdsAreStored() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, serverId);
        Fixture f;
        const Chart chart(f);
        // The server keeps the voucher and replies with the text of the data row, so its own
        // numbering plays no part here.
        f.ctx.sync.setScript([answer](const RecordedRequest&) {
            return FakeSyncServer::Outcome::storedThen(
                FakeResponse::text(201, answer, "application/json"));
        });
        const QString id = f.create("RV", {debit(chart.cash, 5), credit(chart.receivable, 5)});
        const Voucher v = f.voucher(id);
        // A voucher without a server id becomes an empty string here, which matches the rows that
        // expect none.
        QCOMPARE(v.serverId.value_or(QString()), serverId);
        // Holds for the rows without a usable id as well: the 201 answer completes the queue row
        // whether or not an id could be read from it.
        QVERIFY(v.synced);
        QVERIFY(f.unsent().isEmpty());
    }

    // The server accepted the first request but its answer was lost: the
    // queued retry carries the same key, and the voucher is created once.
    void aFailedDirectCreateIsQueuedWithItsKey() {
        // This case has to wait until the request times out, so it uses the time scale meant for
        // that.
        Fixture f(firingTimeScale);
        const Chart chart(f);
        int calls = 0;
        // The first request is stored but its answer stalls; later ones are stored and answered
        // normally.
        f.ctx.sync.setScript([&calls](const RecordedRequest&) {
            return ++calls == 1 ? FakeSyncServer::Outcome::storedThen(FakeResponse::stalled())
                                : FakeSyncServer::Outcome::stored();
        });
        const QString id = f.create("RV", {debit(chart.cash, 5), credit(chart.receivable, 5)});
        // `create` returns normally although its request failed: the voucher is kept locally and
        // just lacks the server id that the lost answer carried.
        QVERIFY(!f.voucher(id).serverId);
        const auto rows = f.queued();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].status, QString("pending"));
        const QString key =
            QString::fromUtf8(f.requestsTo("/vouchers")[0].header("Idempotency-Key"));
        QCOMPARE(rows[0].idempotencyKey, key);

        // The push sends the pending row. The server has then received two requests with the same
        // key but applied one, and the voucher takes its server id from that single record.
        await(f.ctx.engine().pushPending());
        QCOMPARE(f.requestsTo("/vouchers").size(), 2);
        QCOMPARE(f.requestsTo("/vouchers")[1].header("Idempotency-Key"), key.toUtf8());
        QCOMPARE(f.ctx.sync.applied().size(), 1);
        QCOMPARE(f.voucher(id).serverId, QString::number(f.ctx.sync.applied().first().serverId));
    }

    // The rule behind the numbers: an account of debit nature changes by debit minus credit, one
    // of credit nature by credit minus debit. With a line of 10 and an opening of 100 that gives
    // 110 or 90.
    void approvalMovesBalancesByNature_data() {
        QTest::addColumn<QString>("nature");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("isDebit");
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("after");
        QTest::newRow("debit nature, debited") << "debit"
                                               << "1200" << true << 100.0 << 110.0;
        QTest::newRow("debit nature, credited") << "debit"
                                                << "1200" << false << 100.0 << 90.0;
        QTest::newRow("credit nature, debited") << "credit"
                                                << "2100" << true << 100.0 << 90.0;
        QTest::newRow("credit nature, credited") << "credit"
                                                 << "2100" << false << 100.0 << 110.0;
        // 4 less 10 leaves -6 and is accepted for 2100. The refusal of a negative balance is
        // tested separately, with the cash account 1110.
        QTest::newRow("non-cash may go negative") << "credit"
                                                  << "2100" << true << 4.0 << -6.0;
    }
    void approvalMovesBalancesByNature() {
        QFETCH(QString, nature);
        QFETCH(QString, code);
        QFETCH(bool, isDebit);
        QFETCH(double, before);
        QFETCH(double, after);
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        const QString account = f.account(code, nature, before);
        const QString other = f.account("5000", "debit", 0);
        // The second account takes the opposite side, so the voucher balances whichever side the
        // account under test is on.
        const QString id = f.create("JV", isDebit ? QList{debit(account, 10), credit(other, 10)}
                                                  : QList{debit(other, 10), credit(account, 10)});
        // A draft has no effect on balances; the amounts move at approval.
        QCOMPARE(f.balance(account), before);
        await(f.repository.approveVoucher(id));
        QCOMPARE(f.balance(account), after);
        QCOMPARE(f.voucher(id).status, QString("approved"));
    }

    // `credits` holds one amount per cash line of the same voucher, and an empty `error` means
    // that approval succeeds.
    void cashAccountsNeverGoBelowZero_data() {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QList<double>>("credits");
        QTest::addColumn<QString>("error");
        QTest::newRow("50 less 60") << 50.0 << QList<double>{60}
                                    << "CashNegativeBalanceException: Cash (1110) "
                                       "balance=50.0, change=-60.0";
        // The first line takes 50 down to 20, and the second would take 20 to -10. The text
        // reports balance=20.0, not 50.0, so each line is checked against the balance left by the
        // one before it.
        QTest::newRow("the second line sees the first")
            << 50.0 << QList<double>{30, 30}
            << "CashNegativeBalanceException: Cash (1110) balance=20.0, change=-30.0";
        // Reaching exactly 0 is allowed; the limit is crossed below it.
        QTest::newRow("60 less 60 reaches 0") << 60.0 << QList<double>{60} << QString();
    }
    void cashAccountsNeverGoBelowZero() {
        QFETCH(double, balance);
        QFETCH(QList<double>, credits);
        QFETCH(QString, error);
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        const QString cash = f.account("1110", "debit", balance, {}, "Cash");
        // Opens at 7 so that a posting left behind by a refused approval would show up as a
        // different balance.
        const QString expense = f.account("5100", "debit", 7);
        double total = 0;
        QList<VoucherItemInput> items;
        for (double c : credits) {
            items << credit(cash, c);
            total += c;
        }
        // One debit for the sum balances the voucher. It stands before the cash lines, so that an
        // approval working in line order has already posted it when a cash line is refused, and
        // the check on the expense balance then tests the rollback.
        items.prepend(debit(expense, total));
        const QString id = f.create("PV", items);
        // The creation is already in the queue at this point, so a refused approval is measured
        // against this count, not against zero.
        const qsizetype queuedBefore = f.queued().size();
        if (error.isEmpty()) {
            await(f.repository.approveVoucher(id));
            QCOMPARE(f.balance(cash), 0.0);
            return;
        }
        // Caught by type instead of through `errorText`, because the exception's `accountCode` is
        // checked along with its text.
        try {
            await(f.repository.approveVoucher(id));
            QFAIL("approved");
        } catch (const CashNegativeBalanceException& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
            QCOMPARE(e.accountCode, QString("1110"));
        }
        // The refusal has to undo the whole approval: status, both balances and the queue stay as
        // they were.
        QCOMPARE(f.voucher(id).status, QString("draft"));
        QCOMPARE(f.balance(cash), balance);
        QCOMPARE(f.balance(expense), 7.0);
        QCOMPARE(f.queued().size(), queuedBefore);
    }

    // Covers the refusals that depend on a voucher's existence and status. Approved vouchers can
    // be neither approved again nor deleted.
    void approvalRefusals() {
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        const QString a = f.account("1200", "debit", 0);
        const QString b = f.account("2100", "credit", 0);
        QCOMPARE(errorText([&] { await(f.repository.approveVoucher("missing")); }),
                 QString("Voucher not found"));
        const QString id = f.create("JV", {debit(a, 1), credit(b, 1)});
        await(f.repository.approveVoucher(id));
        QCOMPARE(errorText([&] { await(f.repository.approveVoucher(id)); }),
                 QString("Only draft vouchers can be approved"));
        QCOMPARE(errorText([&] { await(f.repository.deleteVoucher(id)); }),
                 QString("Only draft vouchers can be deleted"));
        // 1 and not 2: the refused second approval posted nothing.
        QCOMPARE(f.balance(a), 1.0);
        QVERIFY(!await(f.repository.getVoucherWithItems("missing")));
        QCOMPARE(await(f.repository.getVoucherWithItems(id))->items.size(), 2);
    }

    // Online with a server id: sent with a key; a refusal queues the same
    // change with that key; offline or without a server id: queued, the path
    // naming the local id until the creation has reached the server.
    void approvalIsSentOrQueued_data() {
        // `queued` says whether the approval is still waiting afterwards. `answer` matters in the
        // first two rows only; the other two make no request, so their 200 is not used.
        QTest::addColumn<QString>("serverId");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("queued");
        QTest::newRow("sent") << "77" << true << 200 << false;
        QTest::newRow("refused: queued") << "77" << true << 500 << true;
        QTest::newRow("offline: queued") << "77" << false << 200 << true;
        QTest::newRow("no server id: queued") << QString() << true << 200 << true;
    }
    void approvalIsSentOrQueued() {
        QFETCH(QString, serverId);
        QFETCH(bool, online);
        QFETCH(int, answer);
        QFETCH(bool, queued);
        Fixture f;
        const QString a = f.account("1200", "debit", 0);
        const QString b = f.account("2100", "credit", 0);
        // Created offline so that no creation request goes out and the voucher gets no server id
        // of its own.
        f.ctx.connectivitySource->goOffline();
        const QString id = f.create("JV", {debit(a, 1), credit(b, 1)});
        // Drops the queued creation, which leaves the approval as the one row in the queue. The
        // counts below depend on this.
        await(f.ctx.queue->removeUnsent("voucher", id));
        if (!serverId.isEmpty())
            f.setServerId(id, serverId);
        if (online)
            f.ctx.connectivitySource->goOnline();
        // Statuses below 300 are stored and confirmed by the server; others are refused with a
        // JSON error.
        f.ctx.sync.setScript([answer](const RecordedRequest&) {
            return answer < 300 ? FakeSyncServer::Outcome::stored()
                                : FakeSyncServer::Outcome::refused(
                                      FakeResponse::json(answer, JsonObject{{"message", "no"}}));
        });
        // Must not throw in any of the four rows: a refused or impossible request leaves the
        // approval in place locally and pending in the queue.
        await(f.repository.approveVoucher(id));

        // Without a server id the path contains the local one, to be replaced once the creation
        // has been confirmed.
        const QString path = "/vouchers/" + (serverId.isEmpty() ? id : serverId) + "/approve";
        const auto requests = f.requestsTo(path);
        // The approval is queued in its transaction; a confirmed request
        // completes it.
        const auto all = f.queued();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all[0].status, QString(queued ? "pending" : "completed"));
        const auto rows = f.unsent();
        QCOMPARE(rows.size(), queued ? 1 : 0);
        // The voucher counts as synced exactly when its approval is no longer waiting.
        QCOMPARE(f.voucher(id).synced, !queued);
        if (online && !serverId.isEmpty()) {
            QCOMPARE(requests.size(), 1);
            // The direct request has an empty body, although the queued row for the same change
            // holds a status payload.
            QVERIFY(requests[0].body.isEmpty());
            QCOMPARE(all[0].idempotencyKey,
                     QString::fromUtf8(requests[0].header("Idempotency-Key")));
        } else {
            QVERIFY(requests.isEmpty());
        }
        if (queued) {
            QCOMPARE(rows[0].entityId, id);
            QCOMPARE(rows[0].operation, QString("update"));
            QCOMPARE(rows[0].method, QString("POST"));
            QCOMPARE(rows[0].endpoint, path);
            QCOMPARE(rows[0].payload, QString(R"({"status":"approved"})"));
        }
    }

    // Inside a caller's transaction the approval commits or rolls back with
    // the caller's writes; its request goes once the transaction has committed.
    void approvalInsideACallersTransaction() {
        Fixture f;
        const Chart chart(f);
        // Created online, so the voucher has a server id and its creation is complete. Any unsent
        // row seen later therefore belongs to the approval.
        const QString id = f.create("RV", {debit(chart.cash, 5), credit(chart.receivable, 5)});
        const QString serverId = *f.voucher(id).serverId;

        // The exception leaves the transaction after `approveIn` has done its work, so status,
        // balance and queue row must all be undone together. The cash account is back at its
        // opening 1000.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(f.ctx.db->transaction([&](Session& s) {
                                     VoucherRepository::approveIn(s, id, true);
                                     throw std::runtime_error("the caller's next write failed");
                                 })));
        QCOMPARE(f.voucher(id).status, QString("draft"));
        QCOMPARE(f.balance(chart.cash), 1000.0);

        QVERIFY(f.unsent().isEmpty());

        // `approveIn` hands back the request to make instead of making it. The caller has to pass
        // this value to `send` after the commit; sending earlier could tell the server about an
        // approval that is then rolled back.
        const VoucherSend change = await(f.ctx.db->transaction(
            [&](Session& s) { return VoucherRepository::approveIn(s, id, true); }));
        QCOMPARE(f.balance(chart.cash), 1005.0);
        QVERIFY(f.requestsTo("/vouchers/" + serverId + "/approve").isEmpty());
        // Committed and queued, its request out: the push leaves it alone.
        QCOMPARE(f.unsent().size(), 1);
        QCOMPARE(f.unsent()[0].status, QString("in_progress"));
        // `claimPending` finds nothing to take because the row is already "in_progress". If it
        // were "pending", a push running now could send the approval a second time.
        QVERIFY(await(f.ctx.queue->claimPending()).isEmpty());
        // Makes the request and, once it is confirmed, completes the queue row and marks the
        // voucher synced.
        await(f.repository.send(change));
        QCOMPARE(f.requestsTo("/vouchers/" + serverId + "/approve").size(), 1);
        QVERIFY(f.voucher(id).synced);
        QVERIFY(f.unsent().isEmpty());
    }

    // Created, approved and reversed offline: the approval and the reversal
    // wait for the creation and go out under its server id; the reversal's
    // answer names the reversal voucher.
    void queuedLifecycleIsTranslatedOnTheWire() {
        Fixture f;
        const Chart chart(f);
        f.ctx.connectivitySource->goOffline();
        const QString id = f.create("RV", {debit(chart.cash, 50), credit(chart.receivable, 50)});
        await(f.repository.approveVoucher(id));
        const QString reversal = await(f.repository.reverseVoucher(id));
        // Three rows, one per operation. The reversal voucher has no creation row of its own, as
        // the server makes it when it handles the reverse request.
        const auto rows = f.queued();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].endpoint, "/vouchers/" + id + "/approve");
        QCOMPARE(rows[2].endpoint, "/vouchers/" + id + "/reverse");
        QCOMPARE(rows[2].payload, QString(R"({"status":"reversed"})"));

        f.ctx.connectivitySource->goOnline();
        // The reverse request is answered with id 900, which belongs to the new reversal voucher
        // and not to the one being reversed.
        f.ctx.sync.setScript([](const RecordedRequest& r) {
            return r.path.endsWith("/reverse")
                       ? FakeSyncServer::Outcome::storedThen(
                             FakeResponse::json(200, JsonObject{{"data", JsonObject{{"id", 900}}}}))
                       : FakeSyncServer::Outcome::stored();
        });
        // One push delivers the three rows in order. The creation has to go first, since its
        // answer supplies the id that replaces the local one in the next two paths.
        await(f.ctx.engine().pushPending());
        const auto& applied = f.ctx.sync.applied();
        QCOMPARE(applied.size(), 3);
        const QString serverId = QString::number(applied[0].serverId);
        QCOMPARE(applied[0].path, QString("/vouchers"));
        QCOMPARE(applied[1].path, "/vouchers/" + serverId + "/approve");
        QCOMPARE(applied[2].path, "/vouchers/" + serverId + "/reverse");
        // The two ids must not be mixed up: the source voucher keeps the one from its creation,
        // and the reversal takes 900.
        QCOMPARE(f.voucher(id).serverId, serverId);
        QVERIFY(f.voucher(id).synced);
        QCOMPARE(f.voucher(reversal).serverId, std::optional<QString>("900"));
        QVERIFY(f.voucher(reversal).synced);
    }

    void reversalTakesTheEffectBack() {
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        const QString cash = f.account("1110", "debit", 0, {}, "Cash");
        const QString revenue = f.account("4100", "credit", 0, {}, "Sales");
        const QString customer = f.contact("9");
        // The type, the contact and the description "till" on the first line are set so that the
        // checks below can tell whether the reversal copies them.
        const QString id = await(f.repository.create(
            QString("Sale"), {debit(cash, 500, QString("till")), credit(revenue, 500)},
            "PURCHASE_PV", voucherDate, customer));
        await(f.repository.approveVoucher(id));
        QCOMPARE(f.balance(cash), 500.0);
        QCOMPARE(f.balance(revenue), 500.0);
        // The cash is spent; the reversal may take the account below zero.
        const QString spend = f.create("PV", {debit(revenue, 200), credit(cash, 200)});
        await(f.repository.approveVoucher(spend));

        const QString reversal = await(f.repository.reverseVoucher(id));
        // Undoing 500 from 300 gives -200 on both accounts. An approval may not take cash below
        // zero, but a reversal may.
        QCOMPARE(f.balance(cash), -200.0);
        QCOMPARE(f.balance(revenue), -200.0);
        const Voucher source = f.voucher(id);
        QCOMPARE(source.status, QString("reversed"));
        const auto r = *await(f.repository.getVoucherWithItems(reversal));
        // A reversal is stored as approved from the start, so its effect counts at once and no
        // separate approval follows.
        QCOMPARE(r.voucher.status, QString("approved"));
        QCOMPARE(r.voucher.type, QString("PURCHASE_PV"));
        QCOMPARE(r.voucher.contactId, std::optional(customer));
        QCOMPARE(r.voucher.description, "Reversal of " + source.voucherNumber);
        QVERIFY(r.voucher.voucherNumber.startsWith("DRAFT-"));
        QCOMPARE(r.voucher.totalAmount, 500.0);
        QVERIFY(!r.voucher.serverId && !r.voucher.synced);
        QCOMPARE(r.items.size(), 2);
        // The lines keep their order, account and description, and their sides are swapped: cash
        // was debited with 500 and is now credited with 500.
        QCOMPARE(r.items[0].accountId, cash);
        QCOMPARE(r.items[0].credit, 500.0);
        QCOMPARE(r.items[0].debit, 0.0);
        QCOMPARE(r.items[0].description, std::optional<QString>("till"));
        QCOMPARE(r.items[1].debit, 500.0);

        // Status is checked inside the transaction: a second reversal is refused.
        QCOMPARE(errorText([&] { await(f.repository.reverseVoucher(id)); }),
                 QString("Only approved vouchers can be reversed"));
        // An id that no voucher has; the lookup fails before the status matters.
        QCOMPARE(errorText([&] { await(f.repository.reverseVoucher(spend + "x")); }),
                 QString("Voucher not found"));
        QCOMPARE(f.balance(cash), -200.0);
        // A reversal can itself be reversed.
        await(f.repository.reverseVoucher(reversal));
        // Cash goes from -200 back to 300, the balance it had before the first reversal.
        QCOMPARE(f.voucher(reversal).status, QString("reversed"));
        QCOMPARE(f.balance(cash), 300.0);
    }

    // The online counterpart of the queued lifecycle: the reversal goes out directly and the id in
    // its answer is stored on the reversal voucher.
    void directReversalStoresTheReversalsServerId() {
        Fixture f;
        const Chart chart(f);
        const QString id = f.create("RV", {debit(chart.cash, 5), credit(chart.receivable, 5)});
        await(f.repository.approveVoucher(id));
        const QString serverId = *f.voucher(id).serverId;
        // Set after the creation and the approval, which have used the server's normal answers by
        // then.
        f.ctx.sync.setScript([](const RecordedRequest& r) {
            return r.path.endsWith("/reverse")
                       ? FakeSyncServer::Outcome::storedThen(
                             FakeResponse::json(200, JsonObject{{"data", JsonObject{{"id", 901}}}}))
                       : FakeSyncServer::Outcome::stored();
        });
        const QString reversal = await(f.repository.reverseVoucher(id));
        const auto requests = f.requestsTo("/vouchers/" + serverId + "/reverse");
        QCOMPARE(requests.size(), 1);
        QVERIFY(!requests[0].header("Idempotency-Key").isEmpty());
        QVERIFY(f.unsent().isEmpty());
        QVERIFY(f.voucher(id).synced);
        QCOMPARE(f.voucher(reversal).serverId, std::optional<QString>("901"));
        QCOMPARE(f.voucher(id).status, QString("reversed"));
    }

    void deletingADraft() {
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        // Both accounts open at 3, so that a deletion wrongly touching a balance would be noticed.
        const QString a = f.account("1200", "debit", 3);
        const QString b = f.account("2100", "credit", 3);

        // Never synced: the draft and its queued creation go, nothing is queued.
        const QString local = f.create("JV", {debit(a, 1), credit(b, 1)});
        await(f.repository.deleteVoucher(local));
        QVERIFY(!await(f.repository.getById(local)));
        // The voucher's lines go along with it, leaving no orphans in the table.
        QCOMPARE(f.count("voucher_items"), 0);
        QVERIFY(f.queued().isEmpty());

        // Known to the server: one DELETE naming its server id.
        const QString synced = f.create("JV", {debit(a, 1), credit(b, 1)});
        // Removing the queued creation and writing a server id imitates a draft that the server
        // has already received.
        await(f.ctx.queue->removeUnsent("voucher", synced));
        f.setServerId(synced, "77");
        await(f.repository.deleteVoucher(synced));
        const auto rows = f.queued();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].endpoint, QString("/vouchers/77"));
        QCOMPARE(rows[0].method, QString("DELETE"));
        QCOMPARE(rows[0].operation, QString("delete"));
        QCOMPARE(rows[0].payload, QString(R"({"server_id":"77"})"));
        // Drafts have posted nothing, so deleting them must leave the opening 3 untouched.
        QCOMPARE(f.balance(a), 3.0);

        // Its creation is being sent: refused, nothing changed.
        const QString inFlight = f.create("JV", {debit(a, 1), credit(b, 1)});
        // Claims the queued creation as a push would, without sending it. From here the server
        // might receive the voucher at any moment, which is why the deletion is refused.
        await(f.ctx.queue->claimPending());
        QVERIFY_THROWS_EXCEPTION(VoucherBeingSyncedError,
                                 await(f.repository.deleteVoucher(inFlight)));
        QVERIFY(await(f.repository.getById(inFlight)));
        // Two lines remain, those of the refused deletion. This also shows that the lines of the
        // voucher deleted before it are gone.
        QCOMPARE(f.count("voucher_items"), 2);
    }

    // Creates one draft journal and one approved receipt, so that filtering by status and
    // filtering by type pick different vouchers.
    void watchAllFilters() {
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        const QString a = f.account("1200", "debit", 0);
        const QString b = f.account("2100", "credit", 0);
        const QString first = f.create("JV", {debit(a, 1), credit(b, 1)});
        const QString second = f.create("RV", {debit(a, 1), credit(b, 1)});
        await(f.repository.approveVoucher(second));
        // Waits for the watch to deliver its first value and returns the ids. On a time-out it
        // returns a marker in place of using QVERIFY, whose plain `return;` does not compile in a
        // lambda with a result; the QCOMPARE of the caller then fails and shows the marker.
        const auto ids = [](const std::unique_ptr<Watch<QList<Voucher>>>& w) {
            QStringList list;
            if (!waitUntil([&] { return w->value().has_value(); }))
                return QStringList{"<no answer>"};
            for (const auto& v : *w->value())
                list << v.id;
            return list;
        };
        QCOMPARE(ids(f.repository.watchAll(VoucherStatus::approved)), QStringList{second});
        QCOMPARE(ids(f.repository.watchAll({}, QString("JV"))), QStringList{first});
        // Lower-cased on purpose: stored numbers begin with "DRAFT-", so the search has to ignore
        // case to find this one.
        const QString number = f.voucher(first).voucherNumber.toLower();
        QCOMPARE(ids(f.repository.watchAll({}, {}, number)), QStringList{first});
        // An absent status and empty strings mean no filter, so both vouchers come back. Their
        // order is not checked.
        QCOMPARE(ids(f.repository.watchAll(std::nullopt, QString(), QString())).size(), 2);
    }

    // Random balanced vouchers in whole cents, approved and reversed at random:
    // every balance equals its opening plus the nature-signed effect of its
    // lines over vouchers "approved" or "reversed", to the cent; a refused
    // approval changes nothing.
    void balancesAlwaysAgreeWithTheirPostings() {
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        // A fixed seed repeats the same sequence on each run, so a failure can be reproduced and
        // the later check that some approvals were refused does not depend on luck.
        QRandomGenerator random(20261214);
        // Keeps the opening balance in whole cents next to the nature, so that the expected
        // balance can be summed in integers without rounding.
        struct Acc {
            QString id;
            QString nature;
            qint64 openingCents;
        };
        // The cents must match the opening amount given to `account` on the same line: 25.5 is
        // 2550.
        const QList<Acc> chart = {
            {f.account("1110", "debit", 100, {}, "Cash"), "debit", 10000},
            {f.account("1111", "debit", 0, {}, "Till"), "debit", 0},
            {f.account("1200", "debit", 25.5), "debit", 2550},
            {f.account("2100", "credit", 40), "credit", 4000},
            {f.account("4100", "credit", 0), "credit", 0},
        };
        QStringList drafts, approvedIds;
        int refused = 0;
        for (int step = 0; step < 150; ++step) {
            // 0 creates a draft, 1 approves one and 2 reverses an approved voucher. Without drafts
            // a new one is created whatever was drawn, and a reversal with nothing approved does
            // nothing in that step.
            const int op = random.bounded(3);
            if (op == 0 || drafts.isEmpty()) {
                QList<VoucherItemInput> items;
                qint64 total = 0;
                // One to three debit lines of 0.01 to 200.00 each. The total is summed in cents
                // and divided once, so the single credit line matches the debits.
                const int lines = 1 + random.bounded(3);
                for (int i = 0; i < lines; ++i) {
                    const qint64 cents = 1 + random.bounded(20000);
                    total += cents;
                    items << debit(chart[random.bounded(chart.size())].id, cents / 100.0);
                }
                // The credited account is drawn independently and may be one that the same voucher
                // also debits.
                items << credit(chart[random.bounded(chart.size())].id, total / 100.0);
                drafts << f.create("JV", items);
            } else if (op == 1) {
                // Taken out of the list for good: a refused voucher remains a draft in the
                // database but is not tried again.
                const QString id = drafts.takeAt(random.bounded(drafts.size()));
                QList<double> before;
                for (const Acc& a : chart)
                    before << f.balance(a.id);
                try {
                    await(f.repository.approveVoucher(id));
                    approvedIds << id;
                } catch (const CashNegativeBalanceException&) {
                    ++refused;
                    for (int i = 0; i < chart.size(); ++i)
                        QCOMPARE(f.balance(chart[i].id), before[i]);
                    QCOMPARE(f.voucher(id).status, QString("draft"));
                }
            } else if (!approvedIds.isEmpty()) {
                // The reversed voucher leaves the list and its reversal takes its place, so later
                // steps can reverse reversals too. No exception is caught here, since a reversal
                // may take cash below zero.
                const QString id = approvedIds.takeAt(random.bounded(approvedIds.size()));
                approvedIds << await(f.repository.reverseVoucher(id));
            }
        }
        // Makes sure that the run reached the refusal branch; otherwise the checks in it would
        // have tested nothing.
        QVERIFY(refused > 0);
        for (const Acc& a : chart) {
            // Reversed vouchers stay in the sum because their lines still count: the reversal is a
            // separate voucher with opposite lines, and the two cancel out. Leaving them out would
            // count the reversal alone. Drafts are excluded.
            const auto rows = await(f.ctx.db->run([id = a.id](Session& s) {
                return s.customSelect("SELECT i.debit, i.credit FROM voucher_items i JOIN "
                                      "vouchers v ON v.id = i.voucher_id WHERE i.account_id = ? "
                                      "AND v.status IN ('approved', 'reversed')",
                                      {id});
            }));
            qint64 cents = a.openingCents;
            for (const ResultRow& row : rows) {
                // Each amount is converted to cents before adding, so the expected balance is an
                // exact integer sum.
                const qint64 d = money::toUnits(sqlToReal(row.values()[0]));
                const qint64 c = money::toUnits(sqlToReal(row.values()[1]));
                cents += a.nature == "debit" ? d - c : c - d;
            }
            // The first comparison checks the balance to the cent. The second compares the stored
            // double itself, which would also reveal a drift far smaller than a cent building up
            // over many postings.
            QCOMPARE(money::toUnits(f.balance(a.id)), cents);
            QCOMPARE(f.balance(a.id), money::fromUnits(cents));
        }
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc file has to be included
// here for its meta-object code to be compiled.
LUMORA_TEST_GUILESS_MAIN(TestVoucherRepository)
#include "tst_voucher_repository.moc"
