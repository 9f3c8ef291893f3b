/*
 * Checks how the checkout state picks its default customer and cash account, and what a reset or
 * preselection does to an order in progress. Each database test builds its own fixture: a
 * temporary database file, the lookups that read it and the state on top of them. Rows are
 * inserted before the state first reads them, because the default customer, once found, is kept
 * for the life of the state. Reads run asynchronously, so the tests either await them or wait for
 * the change signal.
 */
#include "features/pos/data/checkout_lookups.h"
#include "features/pos/providers/checkout_state.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QUuid>

namespace {

// A contact as a table row of the tests gives it. The fields are filled by position, so their
// order matters: {"Walk-in Customer", true, false, arabicCash} is a customer, not a supplier, with
// an Arabic name.
struct ContactRecord {
    QString name;
    bool isCustomer = true;
    bool isSupplier = false;
    std::optional<QString> nameAr{};
};

// Filled by position like the contacts: {"1100", "main_cash", false} is an inactive account that
// holds the main cash role.
struct AccountRecord {
    QString code{};
    std::optional<QString> defaultFor{};
    bool active = true;
};

// The members are built from top to bottom and destroyed in reverse, so the database outlives the
// lookups and the state that refer to it. Keep this order.
struct Fixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    CheckoutLookups lookups{db};
    CheckoutState state{lookups};

    QString contact(const ContactRecord& record) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto row = ContactsCompanion::insert(id, record.name);
        row.isCustomer = record.isCustomer;
        row.isSupplier = record.isSupplier;
        row.nameAr = record.nameAr;
        await(db.insert(db.contacts(), row));
        return id;
    }
    void account(const AccountRecord& record) {
        // The id is random and the type and side are fixed, so the choice between accounts can
        // rest only on code, role, active flag or insertion order.
        auto row =
            AccountsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                      record.code, "Account " + record.code, "asset", "debit");
        row.defaultFor = record.defaultFor;
        row.active = record.active;
        await(db.insert(db.accounts(), row));
    }
    // Goes through the state's own lookup, so a second call on the same fixture gets the kept
    // answer, not a fresh read.
    std::optional<QString> customerName() {
        const auto found = await(state.defaultCashCustomer().get());
        return found ? std::optional(found->name) : std::nullopt;
    }
};

const QString arabicCash = QString::fromUtf8("عميل نقدي");

} // namespace

// Lets a test table carry these lists as a column, for addColumn and QFETCH.
Q_DECLARE_METATYPE(QList<ContactRecord>)
Q_DECLARE_METATYPE(QList<AccountRecord>)

class TestCheckoutState : public QObject {
    Q_OBJECT

private slots:
    void defaultCashCustomer_data() {
        QTest::addColumn<QList<ContactRecord>>("contacts");
        QTest::addColumn<QString>("expected");

        // Ahmed comes first by name but has no marker. Of the two marked names the Latin one sorts
        // before the Arabic one, although it was inserted last.
        QTest::newRow("first marked customer by name")
            << QList<ContactRecord>{{"Ahmed"}, {arabicCash}, {"Cash Customer"}} << "Cash Customer";
        QTest::newRow("Arabic marker")
            << QList<ContactRecord>{{"Ahmed"}, {arabicCash}} << arabicCash;
        // The Arabic name makes the match, yet the result is the contact's main name.
        QTest::newRow("Arabic marker in the Arabic name")
            << QList<ContactRecord>{{"Ahmed"}, {"Walk-in Customer", true, false, arabicCash}}
            << "Walk-in Customer";
        QTest::newRow("case ignored")
            << QList<ContactRecord>{{"Walk-in CASH CUSTOMER"}} << "Walk-in CASH CUSTOMER";
        QTest::newRow("underscore marker")
            << QList<ContactRecord>{{"cash_customer"}} << "cash_customer";
        // In an SQL LIKE pattern a bare underscore matches any one character, so an unescaped
        // cash_customer would wrongly find this contact.
        QTest::newRow("underscore stands for itself")
            << QList<ContactRecord>{{"cashXcustomer"}} << QString();
        QTest::newRow("supplier only is never chosen")
            << QList<ContactRecord>{{"Cash Customer", false, true}, {"Ahmed"}} << QString();
        QTest::newRow("supplier and customer")
            << QList<ContactRecord>{{"Cash Customer", true, true}} << "Cash Customer";
        QTest::newRow("no marker") << QList<ContactRecord>{{"Ahmed"}, {"Cash"}} << QString();
    }

    void defaultCashCustomer() {
        QFETCH(QList<ContactRecord>, contacts);
        QFETCH(QString, expected);
        Fixture f;
        for (const ContactRecord& record : contacts)
            f.contact(record);
        const auto name = f.customerName();
        QCOMPARE(name.value_or(QString()), expected);
        // value_or turns a missing contact into an empty string, so this line tells "none found"
        // from a contact with an empty name.
        QCOMPARE(name.has_value(), !expected.isEmpty());
    }

    // Of several accounts holding the role, an active one, then the lowest code.
    void mainCashAccount_data() {
        QTest::addColumn<QList<AccountRecord>>("accounts");
        QTest::addColumn<QString>("expected");

        QTest::newRow("none") << QList<AccountRecord>{{"1000"}} << QString();
        QTest::newRow("one") << QList<AccountRecord>{{"1000"}, {"1100", "main_cash"}} << "1100";
        // Being active is a preference, not a condition: a lone inactive account is better than
        // none.
        QTest::newRow("inactive still found")
            << QList<AccountRecord>{{"1100", "main_cash", false}} << "1100";
        QTest::newRow("two: the active one")
            << QList<AccountRecord>{{"1100", "main_cash", false}, {"1101", "main_cash"}} << "1101";
        // The higher code is inserted first, so taking the first row found would fail here.
        QTest::newRow("two active: the lowest code")
            << QList<AccountRecord>{{"1112", "main_cash"}, {"1111", "main_cash"}} << "1111";
    }

    void mainCashAccount() {
        QFETCH(QList<AccountRecord>, accounts);
        QFETCH(QString, expected);
        Fixture f;
        for (const AccountRecord& record : accounts)
            f.account(record);
        // The spy is in place before the read starts, so its signal cannot be missed.
        QSignalSpy read(&f.state, &CheckoutState::cashAccountsChanged);
        f.state.followCashAccounts();
        QVERIFY(read.wait(kTestWaitMs));
        // There is no value before the first read. QVERIFY leaves the test when it fails, so the
        // next line never dereferences an empty one.
        QVERIFY(f.state.cashAccounts());
        const auto& account = f.state.cashAccounts()->named;
        QCOMPARE(account ? account->code : QString(), expected);
    }

    // Reads made together share one query, and the answer is kept though the
    // table changes.
    void lookupRunsOnce() {
        Fixture f;
        f.contact({"Cash Customer"});
        StatementLog log;
        f.db.setStatementObserver(log.observer());
        // Both reads are started before either is awaited; awaiting the first at once would test
        // only the kept answer, not the sharing.
        auto first = f.state.defaultCashCustomer().get();
        auto second = f.state.defaultCashCustomer().get();
        const auto a = await(std::move(first));
        const auto b = await(std::move(second));
        QCOMPARE(a->name, QString("Cash Customer"));
        QCOMPARE(b->name, QString("Cash Customer"));
        // This name also holds the marker and sorts before "Cash Customer", so a second query
        // would return it.
        f.contact({"A cash customer"});
        QCOMPARE(f.customerName(), QString("Cash Customer"));
        const QStringList reads = log.take().filter("FROM \"contacts\"");
        QCOMPARE(reads.size(), 1);
    }

    void resetOrder() {
        Fixture f;
        const QString id = f.contact({"Cash Customer"});
        // Moves the five values away from what a reset gives, so that each one has something to
        // change.
        f.state.setPaymentMethod(PaymentMethod::card);
        f.state.setCouponCode("SAVE");
        f.state.setReceivedAmount(100);
        f.state.setPaidAmount(57.5);
        f.state.setCustomer(QString("other"), QString("Ahmed"));
        QStringList order;
        const auto record = [&](auto signal, const char* name) {
            connect(&f.state, signal, this, [&order, name] { order << name; });
        };
        record(&CheckoutState::paymentMethodChanged, "method");
        record(&CheckoutState::couponCodeChanged, "coupon");
        record(&CheckoutState::receivedAmountChanged, "received");
        record(&CheckoutState::paidAmountChanged, "paid");
        record(&CheckoutState::customerChanged, "customer");
        await(f.state.reset());
        // Comparing the whole list fixes the order and also rules out a signal sent twice.
        QCOMPARE(order, (QStringList{"method", "coupon", "received", "paid", "customer"}));
        QCOMPARE(f.state.paymentMethod(), PaymentMethod::cash);
        QCOMPARE(f.state.couponCode(), QString());
        QCOMPARE(f.state.receivedAmount(), 0.0);
        QCOMPARE(f.state.paidAmount(), 0.0);
        QCOMPARE(f.state.customerId(), id);
        QCOMPARE(f.state.customerName(), QString("Cash Customer"));
    }

    // A reset whose lookup fails leaves a walk-in customer.
    void resetWithoutDefaultCustomer() {
        Fixture f;
        f.state.setCustomer(QString("other"), QString("Ahmed"));
        // Closed before the first lookup, so there is no kept answer to fall back on and the read
        // must fail. The reset still has to finish.
        f.db.close();
        await(f.state.reset());
        QVERIFY(!f.state.customerId());
        QVERIFY(!f.state.customerName());
        QVERIFY(!f.state.defaultCashCustomer().error().isEmpty());
    }

    void preselectKeepsAChosenCustomer() {
        Fixture f;
        const QString id = f.contact({"Cash Customer"});
        await(f.state.preselectCustomer());
        QCOMPARE(f.state.customerId(), id);
        // The default lookup has already succeeded by now, so only the chosen customer keeps the
        // second preselection from applying it.
        f.state.setCustomer(QString("other"), QString("Ahmed"));
        await(f.state.preselectCustomer());
        QCOMPARE(f.state.customerId(), QString("other"));
        QCOMPARE(f.state.customerName(), QString("Ahmed"));
    }

    void paymentMethodText_data() {
        QTest::addColumn<PaymentMethod>("method");
        QTest::addColumn<QString>("text");
        QTest::newRow("cash") << PaymentMethod::cash << "cash";
        QTest::newRow("card") << PaymentMethod::card << "card";
        QTest::newRow("bank transfer") << PaymentMethod::bankTransfer << "bank_transfer";
    }

    void paymentMethodText() {
        QFETCH(PaymentMethod, method);
        QFETCH(QString, text);
        // The leading :: is needed because this test method has the same name as the free function
        // and hides it.
        QCOMPARE(::paymentMethodText(method), text);
        QCOMPARE(paymentMethodFromText(text), method);
        // The spelling of the enumerator is not a stored text: only "bank_transfer" is read back.
        QVERIFY(!paymentMethodFromText("bankTransfer"));
    }
};

LUMORA_TEST_GUILESS_MAIN(TestCheckoutState)
#include "tst_checkout_state.moc"
