/*
 * Drives supplier payments through a real database and checks what each attempt leaves behind: the
 * voucher and its lines, the supplier's balance, the cash balance and the sync queue. A test
 * builds its own Fixture, which signs in, then seeds the accounts, the supplier and the invoice in
 * that order, because the later rows carry ids of the earlier ones. The payment repository works
 * through the voucher repository, and the dues repository reads the same database, so a payment
 * made through one is visible to the others. Tests that must keep the sends out go offline after
 * the fixture is built and before the payment is made.
 */
#include "core/sync/sync_queue_dao.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/purchasing/data/supplier_dues_repository.h"
#include "features/purchasing/data/supplier_payment_repository.h"
#include "support/await.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

// Ids are random, so a test has to carry an id along or read it back from the database; no
// expected value can spell one out.
QString freshId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Payments over a real database file, signed in to the fake tenant server on
// loopback, with a payables account, a cash account and a supplier owed
// 1,150 by an approved purchase invoice.
struct Fixture {
    // Without withPayables the account still exists and still carries the invoice line, but has no
    // role. That gives the "not found" refusal while the rest of the data stays the same.
    explicit Fixture(double cash = 1000, bool withPayables = true) {
        ctx.signIn();
        // Must come before the voucher() call below, which puts this id on its line.
        payable = account("2100", "Payables", "credit",
                          withPayables ? std::optional<QString>("accounts_payable") : std::nullopt,
                          0, QString("21"));
        cashId = account("1110", "Cash", "debit", QString("main_cash"), cash, QString("11"));
        supplierId = freshId();
        auto contact = ContactsCompanion::insert(supplierId, "Nile Foods");
        contact.isSupplier = true;
        contact.serverId = QString("7");
        await(ctx.db->insert(ctx.db->contacts(), contact));
        // Credit 1,150 and debit 0 on the payables account make the 1,150 owed; an approved
        // payment of 250 brings it to 900.
        voucher("PURCHASE_PV", "approved", supplierId, 1150, 0);
    }

    // Declared before the repositories because their initializers dereference ctx.db. Members are
    // destroyed in reverse order, so the repositories also go before the database they refer to.
    SyncTestContext ctx;
    // Both lambdas look the client and the connection up when called, so a test can go offline
    // after construction. They capture this, so a Fixture must stay where it was built and not be
    // copied or moved.
    VoucherRepository vouchers{*ctx.db,
                               [this]() -> std::shared_ptr<HttpClient> { return ctx.client; },
                               [this] { return ctx.connectivity->isOnline(); }};
    SupplierPaymentRepository payments{*ctx.db, vouchers};
    SupplierDuesRepository dues{*ctx.db};
    QString payable;
    QString cashId;
    QString supplierId;

    // Inserts straight into the table and queues nothing, which lets operations() show only what
    // the payment itself queued.
    QString account(const QString& code, const QString& name, const QString& nature,
                    std::optional<QString> role, double balance,
                    const std::optional<QString>& serverId) {
        const QString id = freshId();
        // A nature of "debit" makes an asset; any other text makes a liability.
        auto row = AccountsCompanion::insert(id, code, name,
                                             nature == "debit" ? "asset" : "liability", nature);
        row.defaultFor = role;
        row.currentBalance = balance;
        row.serverId = serverId;
        row.synced = true;
        // Only the account holding the payables role gets the Arabic name, the one
        // recordsThePayment expects on the debit line. An empty role compares unequal here, so the
        // account without a role keeps just its plain name.
        if (role == QString("accounts_payable"))
            row.nameAr = QString("ذمم الموردين");
        await(ctx.db->insert(ctx.db->accounts(), row));
        return id;
    }
    // A voucher with one line on the payables account, as a pull leaves it.
    QString voucher(const QString& type, const QString& status,
                    const std::optional<QString>& contact, double credit, double debit) {
        const QString id = freshId();
        // The voucher date, 1 March, lies before the 9 March that payment() uses, so by that date
        // a voucher made here is the older one.
        auto row = VouchersCompanion::insert(id, "V-" + id.left(4), type,
                                             QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        row.status = status;
        row.contactId = contact;
        row.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
        row.synced = true;
        await(ctx.db->insert(ctx.db->vouchers(), row));
        auto line = VoucherItemsCompanion::insert(freshId(), id, payable, "Payables");
        // The amounts go on the line alone and the voucher's total is not set, so a balance of
        // 1,150 has to come from the lines.
        line.credit = credit;
        line.debit = debit;
        await(ctx.db->insert(ctx.db->voucherItems(), line));
        return id;
    }
    // Everything but the amount and the approval is fixed, so two calls with the same arguments
    // give equal payments. keepsOneDraftAfterARefusal relies on that to retry "the same payment".
    NewSupplierPayment payment(double amount, bool approve) const {
        return {.supplierId = supplierId,
                .amount = amount,
                .date = QDateTime(QDate(2026, 3, 9), QTime(11, 0)),
                .description = QString("March"),
                .paymentAccountId = cashId,
                .paymentAccountName = "Cash",
                .autoApprove = approve};
    }
    // Reads a single value and blocks until it arrives. The query lambda copies sql and args, so
    // it does not depend on the caller's references.
    double number(const QString& sql, const SqlArgs& args = {}) {
        return sqlToReal(await(ctx.db->run([=](Session& s) { return s.scalar(sql, args); })));
    }
    QString text(const QString& sql, const SqlArgs& args = {}) {
        return sqlToText(await(ctx.db->run([=](Session& s) { return s.scalar(sql, args); })));
    }
    // Sorting by id gives the rows a fixed order, so first() and rows[0] can stand for the
    // creation and rows[1] for the approval.
    QList<SyncQueueData> queued() {
        QList<SyncQueueData> rows = await(ctx.queue->getAll());
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return a.id < b.id; });
        return rows;
    }
    // One word for each queue row in id order: a stored draft reads "create", a payment approved
    // at once "create update".
    QString operations() {
        QStringList shown;
        for (const SyncQueueData& row : queued())
            shown << row.operation;
        return shown.join(' ');
    }
    // What a refusal before writing must leave as it was.
    QString state() {
        // Joins three row counts and the sum of the balances, so a single string comparison
        // catches a new row or a moved balance. TOTAL gives 0.0 for an empty table where SUM would
        // give NULL, and a NULL would turn the whole joined text into NULL.
        return text("SELECT (SELECT COUNT(*) FROM vouchers) || '|' || (SELECT COUNT(*) FROM "
                    "voucher_items) || '|' || (SELECT COUNT(*) FROM sync_queue) || '|' || "
                    "(SELECT TOTAL(current_balance) FROM accounts)");
    }
    // The lines of the payment: account, name, debit, credit, description.
    QStringList lines(const QString& voucherId) {
        // Keeps the order getVoucherItems returns, and the tests expect the payables line first.
        // An account other than the payables one is shown as "cash"; a debit of 250 reads "250/0".
        QStringList shown;
        for (const VoucherItem& item : await(vouchers.getVoucherItems(voucherId)))
            shown << QString("%1 %2 %3/%4 %5")
                         .arg(item.accountId == payable ? "payable" : "cash", item.accountName)
                         .arg(item.debit)
                         .arg(item.credit)
                         .arg(item.description.value_or("-"));
        return shown;
    }
};

} // namespace

class TestSupplierPaymentRepository : public QObject {
    Q_OBJECT

private slots:
    // A payment is a "PV" voucher of the supplier debiting the payables
    // account (by its Arabic name) and crediting the account paid from. It
    // moves the supplier's balance only once approved; an approval the cash
    // floor refuses leaves the draft stored and its creation queued.
    void recordsThePayment_data() {
        // "cash" is the balance before the payment; "owed" and "cashAfter" are the balances
        // expected once the attempt is over.
        QTest::addColumn<bool>("approve");
        QTest::addColumn<double>("cash");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("owed");
        QTest::addColumn<double>("cashAfter");
        QTest::addColumn<QString>("operations");
        QTest::addColumn<bool>("refused");
        QTest::newRow("kept as a draft")
            << false << 1000.0 << "draft" << 1150.0 << 1000.0 << "create" << false;
        // Approval moves both balances by 250: 1,150 owed becomes 900 and 1,000 in cash becomes
        // 750.
        QTest::newRow("approved at once")
            << true << 1000.0 << "approved" << 900.0 << 750.0 << "create update" << false;
        // 100 - 250 would leave -150 in cash, so the approval is refused, both balances stay and
        // no "update" is queued.
        QTest::newRow("approval refused by the cash floor")
            << true << 100.0 << "draft" << 1150.0 << 100.0 << "create" << true;
    }
    void recordsThePayment() {
        QFETCH(bool, approve);
        QFETCH(double, cash);
        QFETCH(QString, status);
        QFETCH(double, owed);
        QFETCH(double, cashAfter);
        QFETCH(QString, operations);
        QFETCH(bool, refused);
        Fixture f(cash);
        // Going offline only now lets the fixture sign in first, and keeps the sends from racing
        // the checks on the queue.
        f.ctx.connectivitySource->goOffline();
        bool cashRefusal = false;
        // Only the cash refusal is expected; another exception would escape and fail the test.
        try {
            await(f.payments.createPayment(f.payment(250, approve)));
        } catch (const CashNegativeBalanceException&) {
            cashRefusal = true;
        }
        QCOMPARE(cashRefusal, refused);
        // A refused call throws and returns no id, so the id is read back from the table in every
        // row.
        const QString id = f.text("SELECT id FROM vouchers WHERE type = 'PV'");
        const Voucher voucher = *await(f.vouchers.getById(id));
        QCOMPARE(voucher.status, status);
        QCOMPARE(voucher.contactId.value_or(""), f.supplierId);
        QCOMPARE(voucher.totalAmount, 250.0);
        QCOMPARE(voucher.description.value_or(""), QString("March"));
        QCOMPARE(voucher.voucherDate, QDateTime(QDate(2026, 3, 9), QTime(11, 0)));
        QCOMPARE(f.lines(id),
                 (QStringList{"payable ذمم الموردين 250/0 March", "cash Cash 0/250 March"}));
        QCOMPARE(await(f.dues.getSupplierBalance(f.supplierId)), owed);
        QCOMPARE(f.number("SELECT current_balance FROM accounts WHERE id = ?", {f.cashId}),
                 cashAfter);
        QCOMPARE(f.operations(), operations);
    }

    // A save after a refused approval stores no second voucher: the same
    // payment tries the kept draft's approval again, a changed one stores its
    // values in that draft, and either way one creation is queued. Online,
    // the server already holds the unchanged draft and is not sent it again.
    void keepsOneDraftAfterARefusal_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<double>("retried");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("operations");
        QTest::addColumn<bool>("stillKept");
        // Each row starts with a refused payment of 250 against 100 in cash; "retried" is the
        // amount of the second attempt.
        QTest::newRow("the same payment refused again") << false << 250.0 << "draft"
                                                        << "create" << true;
        QTest::newRow("the same payment refused again, online") << true << 250.0 << "draft"
                                                                << "create" << true;
        // 180 is still more than the 100 in cash, so the approval fails again, yet the draft must
        // now hold 180.
        QTest::newRow("a changed payment refused again") << false << 180.0 << "draft"
                                                         << "create" << true;
        // 60 fits into the 100 in cash, so the retry approves the draft, queues the "update" and
        // empties the kept slot.
        QTest::newRow("lowered to what the cash holds") << false << 60.0 << "approved"
                                                        << "create update" << false;
    }
    void keepsOneDraftAfterARefusal() {
        QFETCH(bool, online);
        QFETCH(double, retried);
        QFETCH(QString, status);
        QFETCH(QString, operations);
        QFETCH(bool, stillKept);
        Fixture f(100);
        if (!online)
            f.ctx.connectivitySource->goOffline();
        // Starts empty and is handed to both calls. The refusal fills it with the voucher's id and
        // the payment as tried, the second call finds the draft through it, and a successful
        // approval clears it.
        auto kept = std::make_shared<std::optional<KeptSupplierPayment>>();
        QVERIFY_THROWS_EXCEPTION(CashNegativeBalanceException,
                                 await(f.payments.createPayment(f.payment(250, true), kept)));
        QVERIFY(kept->has_value());
        const QString id = (*kept)->voucherId;
        QCOMPARE((*kept)->payment, f.payment(250, true));
        // The send goes on after the refusal is reported. Waiting for the server's id makes sure
        // the retry meets a draft the server already holds.
        if (online)
            QTRY_VERIFY(await(f.vouchers.getById(id))->serverId.has_value());
        bool refused = false;
        try {
            // The comparison is reached only when the retry succeeds, since a refusal throws
            // first; the id returned must be the kept draft's.
            QCOMPARE(await(f.payments.createPayment(f.payment(retried, true), kept)), id);
        } catch (const CashNegativeBalanceException&) {
            refused = true;
        }
        QCOMPARE(refused, stillKept);
        QCOMPARE(kept->has_value(), stillKept);
        if (stillKept)
            QCOMPARE((*kept)->voucherId, id);
        // group_concat would give two ids joined by a comma if a second payment had been stored,
        // so equality also proves there is just one.
        QCOMPARE(f.text("SELECT group_concat(id) FROM vouchers WHERE type = 'PV'"), id);
        const Voucher voucher = *await(f.vouchers.getById(id));
        QCOMPARE(voucher.status, status);
        QCOMPARE(voucher.totalAmount, retried);
        QCOMPARE(f.lines(id).first(), QString("payable ذمم الموردين %1/0 March").arg(retried));
        QCOMPARE(f.operations(), operations);
        // The queued creation must carry the retried amount: after 250 is changed to 180, the
        // waiting payload has to contain "180".
        QCOMPARE(f.queued().first().payload.contains(QString::number(retried)), true);
        if (online)
            QCOMPARE(f.ctx.api.server.requestsTo(FakeSyncServer::apiPrefix + "/vouchers").size(),
                     qsizetype(1));
    }

    // Refused before anything is written.
    void refusesBeforeWriting_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("withPayables");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing paid") << 0.0 << true << "Amount must be greater than 0";
        QTest::newRow("a negative amount") << -5.0 << true << "Amount must be greater than 0";
        // NaN compares false with everything, so a check written as amount <= 0 would let it pass;
        // this row pins the refusal.
        QTest::newRow("not a number") << std::nan("") << true << "Amount must be greater than 0";
        QTest::newRow("no payables account")
            << 250.0 << false
            << "Accounts Payable account not found. Please set up default accounts.";
    }
    void refusesBeforeWriting() {
        QFETCH(double, amount);
        QFETCH(bool, withPayables);
        QFETCH(QString, message);
        Fixture f(1000, withPayables);
        // Taken after the fixture has seeded its rows, so a difference at the end can only come
        // from createPayment.
        const QString before = f.state();
        // Stays empty when nothing is thrown, and then the comparison with the expected message
        // fails.
        QString refusal;
        try {
            await(f.payments.createPayment(f.payment(amount, true)));
        } catch (const VoucherValidationException& e) {
            refusal = e.message();
        }
        QCOMPARE(refusal, message);
        QCOMPARE(f.state(), before);
    }

    // Online, the creation goes at once under its queued key: a confirmation
    // completes its row, a refusal leaves it to the push under that key. The
    // approval, made before the server named the voucher, waits for the push.
    void sendsTheCreation_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("confirmed") << 200;
        QTest::newRow("refused") << 500;
    }
    void sendsTheCreation() {
        QFETCH(int, answer);
        Fixture f;
        // Set before the payment is made so that the first send already meets it. 500 takes the
        // refused branch, 200 the stored one.
        f.ctx.sync.setScript([answer](const RecordedRequest&) {
            if (answer >= 300)
                return FakeSyncServer::Outcome::refused(
                    FakeResponse::json(answer, JsonObject{{"message", "no"}}));
            return FakeSyncServer::Outcome::stored();
        });
        await(f.payments.createPayment(f.payment(250, true)));
        // The sends go on after the payment is stored.
        QTRY_COMPARE(f.ctx.api.server.requestsTo(FakeSyncServer::apiPrefix + "/vouchers").size(),
                     qsizetype(1));
        // The server sees the request before the client has handled the answer, so the row may
        // still be in progress; its status is read only after that has settled.
        QTRY_VERIFY(f.queued().first().status != "in_progress");
        const auto rows = f.queued();
        QCOMPARE(rows.size(), 2);
        const auto sent = f.ctx.api.server.requestsTo(FakeSyncServer::apiPrefix + "/vouchers");
        // The header must equal the key stored on the queue row, so that a later push repeats the
        // same request and not a new one.
        QCOMPARE(QString::fromUtf8(sent[0].header("Idempotency-Key")), rows[0].idempotencyKey);
        // 200 gives "completed"; 500 gives "pending", which leaves the row for the next push.
        QCOMPARE(rows[0].status, QString(answer < 300 ? "completed" : "pending"));
        QCOMPARE(rows[1].status, QString("pending"));
    }

    // The payments are the "PV" vouchers in any status, a quick payment
    // without a supplier included, newest first; a purchase invoice is not
    // one. A supplier's list keeps its own.
    void listsThePayments() {
        Fixture f;
        f.ctx.connectivitySource->goOffline();
        // Debits 40 without a supplier and with another status, so the full list must hold it and
        // the supplier's list must not.
        const QString quick = f.voucher("PV", "reversed", std::nullopt, 0, 40);
        const QString paid = await(f.payments.createPayment(f.payment(250, false)));
        const auto listed = [&f](std::optional<QString> contact) {
            auto watch = f.payments.watchPayments(contact);
            // The first value may already be there when the spy is attached, so the wait happens
            // only if it is missing; waiting regardless could sit out the whole timeout.
            QSignalSpy changed(watch.get(), &WatchBase::changed);
            if (!watch->value())
                changed.wait(kTestWaitMs);
            QStringList ids;
            for (const Voucher& v : watch->value().value_or(QList<Voucher>()))
                ids << v.id;
            return ids;
        };
        QCOMPARE(listed(std::nullopt), (QStringList{paid, quick}));
        QCOMPARE(listed(f.supplierId), QStringList{paid});
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for its
// slots to be found.
LUMORA_TEST_GUILESS_MAIN(TestSupplierPaymentRepository)
#include "tst_supplier_payment_repository.moc"
