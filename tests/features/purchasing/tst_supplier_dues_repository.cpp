/*
 * Checks how the supplier dues repository adds up what is owed, from vouchers inserted directly
 * into a database file. Each Posting becomes one voucher with one line; the fixture turns its
 * short keys into record ids, and dues() flattens the repository's answer into one string that a
 * table row can state. The same postings are also read as a single supplier's balance and as a
 * list of transactions, so the three queries have to agree on which lines count.
 */
#include "features/purchasing/data/supplier_dues_repository.h"
#include "support/await.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <QUuid>

namespace {

QString freshId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Contact and account are keys into Fixture::ids, not record ids, so a table row can be written
// before any record exists.
struct Posting {
    QString contact; // "a", "b", "customer", "gone" or "" for none
    QString status = "approved";
    QString account = "payable"; // "payable" or "other"
    // On the payables account a credit raises what is owed and a debit lowers it.
    double credit = 0;
    double debit = 0;
    // Day of March 2026, so it has to lie between 1 and 31.
    int day = 1;
};

// Vouchers written straight into a real database file, as a pull leaves
// them, over a chart with one payables account.
struct Fixture {
    // The order of these members matters: the database opens the file's path and the repository
    // uses the database. Members are built from top to bottom and destroyed in reverse.
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    SupplierDuesRepository repository{db};
    QHash<QString, QString> ids;

    // Without payables the account 2100 is still created, only without its role. The repository
    // therefore has to find the account by defaultFor and not by its code.
    Fixture(bool withPayables = true) {
        ids["payable"] = account("2100", withPayables ? std::optional<QString>("accounts_payable")
                                                      : std::nullopt);
        ids["other"] = account("1110", std::nullopt);
        ids["a"] = contact("Nile Foods", true);
        ids["b"] = contact("Delta Paper", true);
        ids["customer"] = contact("Walk-in", false);
        // An id without a contact row, for vouchers whose contact no longer exists.
        ids["gone"] = freshId();
    }
    QString account(const QString& code, std::optional<QString> role) {
        const QString id = freshId();
        auto row = AccountsCompanion::insert(id, code, "Account " + code, "liability", "credit");
        row.defaultFor = role;
        await(db.insert(db.accounts(), row));
        return id;
    }
    QString contact(const QString& name, bool supplier) {
        const QString id = freshId();
        auto row = ContactsCompanion::insert(id, name);
        row.isSupplier = supplier;
        row.isCustomer = !supplier;
        await(db.insert(db.contacts(), row));
        return id;
    }
    // The voucher goes in before the line that refers to it. A single line is enough, because only
    // the payables side is summed.
    void post(const Posting& p) {
        const QString id = freshId();
        auto voucher = VouchersCompanion::insert(id, "V-" + id.left(4), "PV",
                                                 QDateTime(QDate(2026, 3, p.day), QTime(9, 0)));
        voucher.status = p.status;
        if (!p.contact.isEmpty())
            voucher.contactId = ids.value(p.contact);
        await(db.insert(db.vouchers(), voucher));
        auto line = VoucherItemsCompanion::insert(freshId(), id, ids.value(p.account), "Payables");
        line.debit = p.debit;
        line.credit = p.credit;
        await(db.insert(db.voucherItems(), line));
    }
    // Writes each due as "name credit/debit=balance", in the repository's order. The contact
    // "gone" has a new random id in each run, so it is shown as "<id>" to keep the expected text
    // fixed.
    QString dues() {
        QStringList shown;
        for (const SupplierDueSummary& due : await(repository.getSupplierDues()))
            shown << QString("%1 %2/%3=%4")
                         .arg(due.contactId == ids["gone"] ? "<id>" : due.name)
                         .arg(due.totalCredit)
                         .arg(due.totalDebit)
                         .arg(due.balance);
        return shown.join(", ");
    }
};

} // namespace

// Lets the test table hold postings as column values. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Posting)
Q_DECLARE_METATYPE(QList<Posting>)

class TestSupplierDuesRepository : public QObject {
    Q_OBJECT

private slots:
    // Only vouchers that stand in the accounts and name a contact count (a
    // reversed one with its reversal, which nets it to nothing), and only
    // their lines on the payables account; the largest balance comes first.
    void sumsTheDues_data() {
        QTest::addColumn<QList<Posting>>("postings");
        QTest::addColumn<QString>("dues");
        QTest::newRow("invoice less payment")
            << QList<Posting>{{.contact = "a", .credit = 1150}, {.contact = "a", .debit = 400}}
            << "Nile Foods 1150/400=750";
        QTest::newRow("a draft payment does not count")
            << QList<Posting>{{.contact = "a", .credit = 1150},
                              {.contact = "a", .status = "draft", .debit = 400}}
            << "Nile Foods 1150/0=1150";
        // Credits 100 + 50 = 150 and debit 50 leave 100. The reversed voucher still counts because
        // its reversal takes it back; the 70 on the other account and the 30 without a contact are
        // left out.
        QTest::newRow("reversed with its reversal, other accounts and no contact net nothing")
            << QList<Posting>{{.contact = "a", .credit = 100},
                              {.contact = "a", .status = "reversed", .credit = 50},
                              {.contact = "a", .debit = 50},
                              {.contact = "a", .account = "other", .credit = 70},
                              {.contact = "", .credit = 30}}
            << "Nile Foods 150/50=100";
        QTest::newRow("posted counts")
            << QList<Posting>{{.contact = "a", .status = "posted", .credit = 80}}
            << "Nile Foods 80/0=80";
        // Balances of 200, 5, 0 and -50 fix the order. The contact need not be a supplier or even
        // exist, and a balance of zero stays in the list.
        QTest::newRow("largest first, zero kept, any contact")
            << QList<Posting>{{.contact = "b", .debit = 50},
                              {.contact = "customer", .credit = 20, .debit = 20},
                              {.contact = "a", .credit = 200},
                              {.contact = "gone", .credit = 5}}
            << "Nile Foods 200/0=200, <id> 5/0=5, Walk-in 20/20=0, Delta Paper 0/50=-50";
    }
    void sumsTheDues() {
        QFETCH(QList<Posting>, postings);
        QFETCH(QString, dues);
        Fixture f;
        for (const Posting& p : postings)
            f.post(p);
        QCOMPARE(f.dues(), dues);
        // Takes the first balance out of the expected text: from "Nile Foods 200/0=200, <id>
        // 5/0=5" the part between the first two "=" is "200, <id> 5/0", and the part before its
        // comma is 200.
        const double expected = dues.section("=", 1, 1).section(",", 0, 0).toDouble();
        if (dues.startsWith("Nile Foods"))
            QCOMPARE(await(f.repository.getSupplierBalance(f.ids["a"])), expected);
    }

    // One contact's counting lines, newest first.
    void listsOneSuppliersTransactions() {
        Fixture f;
        // Of these five postings only days 2 and 9 remain: day 5 is a draft, day 7 belongs to
        // another contact and day 8 is on another account.
        f.post({.contact = "a", .credit = 100, .day = 2});
        f.post({.contact = "a", .debit = 40, .day = 9});
        f.post({.contact = "a", .status = "draft", .debit = 10, .day = 5});
        f.post({.contact = "b", .credit = 70, .day = 7});
        f.post({.contact = "a", .account = "other", .credit = 1, .day = 8});
        QStringList shown;
        for (const SupplierTransaction& t : await(f.repository.getSupplierTransactions(f.ids["a"])))
            shown << QString("%1 %2/%3").arg(t.date.date().day()).arg(t.debit).arg(t.credit);
        QCOMPARE(shown, (QStringList{"9 40/0", "2 0/100"}));
    }

    // Without a payables account nothing is owed and nothing fails.
    void withoutAPayablesAccountNothingIsOwed() {
        Fixture f(false);
        f.post({.contact = "a", .credit = 100});
        QCOMPARE(f.dues(), QString());
        QVERIFY(await(f.repository.getSupplierTransactions(f.ids["a"])).isEmpty());
        QCOMPARE(await(f.repository.getSupplierBalance(f.ids["a"])), 0.0);
    }
};

// No widget is created here, so the test runs without a GUI application.
LUMORA_TEST_GUILESS_MAIN(TestSupplierDuesRepository)
#include "tst_supplier_dues_repository.moc"
