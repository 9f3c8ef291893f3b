/*
 * Checks the supplier dues list and the page of a single supplier against vouchers written into
 * the application's database. The fixture posts approved vouchers on one payables account, builds
 * either screen through the feature and waits until it has settled; the checks then find labels by
 * object name and read hues from a widget property. Amounts are compared as shown, so summing,
 * rounding and formatting are covered together. Several tests post again while a screen is open,
 * to see it follow the database by itself.
 */
#include "features/purchasing/data/supplier_dues_repository.h"
#include "features/purchasing/providers/supplier_due_rules.h"
#include "features/purchasing/ui/purchasing_feature.h"
#include "features/purchasing/ui/screens/supplier_due_detail_screen.h"
#include "features/purchasing/ui/screens/supplier_dues_screen.h"
#include "features/purchasing/ui/widgets/supplier_dues_model.h"
#include "shared/widgets/document_lines.h"
#include "support/app_fixture.h"
#include "support/test_main.h"

#include "purchase_records.h"

#include <QLabel>
#include <QListView>
#include <QSignalSpy>

using namespace purchase_records;

namespace {

// One approved voucher with a single payables line. The supplier is a key into Fixture::ids.
struct Posting {
    QString supplier; // "a" or "b"
    double credit = 0;
    double debit = 0;
    // The default is the type used here for invoices; the rows that pay a supplier set "PV".
    QString type = "PURCHASE_PV";
    // Serves as the day of March 2026 and as the voucher number, so day 3 gives "V-3". Tests that
    // read numbers or rely on the order give each posting its own day.
    int day = 1;
};

// Suppliers and approved vouchers on the payables account, written into the
// application's file as a pull leaves them.
struct Fixture {
    AppFixture app;
    PurchasingFeature* purchasing = nullptr;
    QHash<QString, QString> ids;
    QString payables;

    // The account is created either way; withPayables only decides whether it carries the role
    // that makes it the payables account.
    explicit Fixture(bool withPayables = true) {
        app.holdAdministratorProfile();
        app.addFeatures();
        purchasing = &app.feature<PurchasingFeature>();
        payables = newRecordId();
        auto row = AccountsCompanion::insert(payables, "2100", "Payables", "liability", "credit");
        if (withPayables)
            row.defaultFor = QString("accounts_payable");
        await(db().insert(db().accounts(), row));
        ids["a"] = supplier(db(), "Nile Foods");
        // The small first letter is deliberate test data: the name must come back exactly as
        // stored.
        ids["b"] = supplier(db(), "delta Paper");
    }
    AppDatabase& db() { return app.ctx().database(); }
    // The voucher is stored before its line, in two separate writes, so an open screen may see the
    // first without the second. Checks on an open screen therefore retry.
    QString post(const Posting& p) {
        const QString id = newRecordId();
        auto voucher = VouchersCompanion::insert(id, "V-" + QString::number(p.day), p.type,
                                                 QDateTime(QDate(2026, 3, p.day), QTime(9, 0)));
        voucher.status = QString("approved");
        voucher.contactId = ids.value(p.supplier);
        await(db().insert(db().vouchers(), voucher));
        auto line = VoucherItemsCompanion::insert(newRecordId(), id, payables, "Payables");
        line.debit = p.debit;
        line.credit = p.credit;
        await(db().insert(db().voucherItems(), line));
        return id;
    }
    // Takes ownership of the raw pointer from the feature's factory. The type of the screen picks
    // the matching settled() overload, so a further kind of screen needs an overload of its own.
    template <class Screen> std::unique_ptr<Screen> shown(Screen* made) {
        std::unique_ptr<Screen> screen(made);
        screen->resize(700, 900);
        screen->show();
        // A screen still loading fails the checks that follow.
        if (!QTest::qWaitFor([&] { return settled(screen.get()); }, kTestWaitMs))
            qWarning("the screen is still loading");
        return screen;
    }
    // Anything but loading counts, so a failed load ends the wait as well and is left to the
    // checks.
    static bool settled(SupplierDuesScreen* screen) {
        return screen->model()->status() != ListStatus::loading;
    }
    // This page is judged by what it shows: either the balance has been filled in or an error text
    // is visible.
    static bool settled(SupplierDueDetailScreen* screen) {
        return !screen->findChild<QLabel*>("balanceValue")->text().isEmpty() ||
               visibleTexts(screen).contains("Error");
    }
    static QString text(QWidget* screen, const QString& name) {
        auto* label = screen->findChild<QLabel*>(name);
        return label && label->isVisibleTo(screen) ? label->text() : QString("<none>");
    }
    static QString hueOf(QWidget* screen, const QString& name) {
        return screen->findChild<QWidget*>(name)->property("hue").toString();
    }
};

// Supplier names in the order of the model's rows, so comparing them checks the sorting too.
QStringList names(SupplierDuesScreen* screen) {
    QStringList shown;
    for (const SupplierDueSummary& due : screen->model()->rows())
        shown << due.name;
    return shown;
}

} // namespace

// Makes the postings usable as table columns; the macro has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Posting)
Q_DECLARE_METATYPE(QList<Posting>)

class TestSupplierDuesScreens : public QObject {
    Q_OBJECT

private slots:
    // Balances come in whole units of the base currency: any unit either
    // way is owed or overpaid, none is settled.
    void readsTheStanding_data() {
        QTest::addColumn<double>("balance");
        QTest::addColumn<int>("standing");
        QTest::newRow("0.01") << 0.01 << int(supplier_dues::Standing::owes);
        QTest::newRow("0") << 0.0 << int(supplier_dues::Standing::settled);
        // Negative zero equals zero but carries a sign, so it must not be read as overpaid.
        QTest::newRow("-0") << -0.0 << int(supplier_dues::Standing::settled);
        QTest::newRow("-0.01") << -0.01 << int(supplier_dues::Standing::overpaid);
    }
    void readsTheStanding() {
        QFETCH(double, balance);
        QFETCH(int, standing);
        QCOMPARE(int(supplier_dues::standingOf(balance)), standing);
    }

    // A cent made of sums reads as an exact cent does, on the list and on the
    // supplier's page; a supplier paid to the unit is settled.
    void aCentMadeOfSumsIsACent_data() {
        QTest::addColumn<QList<Posting>>("postings");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("count");
        // In binary floating point 0.30 - 0.29 comes out slightly above 0.01. Both screens must
        // still treat it as the exact cent of the next row.
        QTest::newRow("0.30 less 0.29")
            << QList<Posting>{{.supplier = "a", .credit = 0.30},
                              {.supplier = "a", .debit = 0.29, .type = "PV", .day = 2}}
            << "0.01"
            << "Owes"
            << "1 supplier with dues";
        QTest::newRow("an exact 0.01")
            << QList<Posting>{{.supplier = "a", .credit = 0.01}} << "0.01"
            << "Owes"
            << "1 supplier with dues";
        // 0.1 + 0.2 gives 0.30000000000000004, so taking 0.3 away leaves a tiny positive rest.
        // Without rounding, the supplier would be shown as owing 0.00.
        QTest::newRow("paid to the cent")
            << QList<Posting>{{.supplier = "a", .credit = 0.1},
                              {.supplier = "a", .credit = 0.2, .day = 2},
                              {.supplier = "a", .debit = 0.3, .type = "PV", .day = 3}}
            << "0.00"
            << "Settled"
            << "0 suppliers with dues";
    }
    void aCentMadeOfSumsIsACent() {
        QFETCH(QList<Posting>, postings);
        QFETCH(QString, balance);
        QFETCH(QString, badge);
        QFETCH(QString, count);
        Fixture f;
        for (const Posting& p : postings)
            f.post(p);
        auto list = f.shown(f.purchasing->makeDuesScreen());
        QCOMPARE(Fixture::text(list.get(), "owingCount"), count);
        // The rows end either in "Owes" or in "Settled", so the badge is enough to derive the
        // expected hue: red or green.
        QCOMPARE(Fixture::hueOf(list.get(), "duesSummary"),
                 QString(badge == "Owes" ? "red" : "green"));
        // Built from the same postings as the list, so both screens have to read the rounded
        // balance alike.
        auto page = f.shown(f.purchasing->makeDueDetailScreen(f.ids["a"], "Nile Foods"));
        QCOMPARE(Fixture::text(page.get(), "balanceBadge"), badge);
        QCOMPARE(Fixture::text(page.get(), "balanceValue"), balance);
        QCOMPARE(Fixture::hueOf(page.get(), "balanceHeader"),
                 QString(badge == "Owes" ? "red" : "green"));
    }

    // The summary adds and counts what is owed to suppliers: an overpaid
    // supplier's credit lowers neither. Red while anything is owed.
    void summarisesTheDues_data() {
        QTest::addColumn<QList<Posting>>("postings");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("hue");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("owed less paid")
            << QList<Posting>{{.supplier = "a", .credit = 1150},
                              {.supplier = "a", .debit = 400, .type = "PV"}}
            << "750.00"
            << "red"
            << "1 supplier with dues" << QStringList{"Nile Foods"};
        // The balances are 100 and -150. The total stays at 100.00 and not -50.00, and only one
        // supplier is counted, although both are listed.
        QTest::newRow("an overpayment is no due")
            << QList<Posting>{{.supplier = "a", .credit = 100},
                              {.supplier = "b", .debit = 150, .type = "PV"}}
            << "100.00"
            << "red"
            << "1 supplier with dues" << QStringList{"Nile Foods", "delta Paper"};
        // With nothing owed, the total is 0.00 and not -20.00.
        QTest::newRow("only overpaid")
            << QList<Posting>{{.supplier = "b", .debit = 20, .type = "PV"}} << "0.00"
            << "green"
            << "0 suppliers with dues" << QStringList{"delta Paper"};
        // The 0.004 is less than half a cent: it shows as 0.00 and must not count as a due.
        // Suppliers at zero stay in the list.
        QTest::newRow("all settled")
            << QList<Posting>{{.supplier = "b", .credit = 0.004}, {.supplier = "a", .credit = 0}}
            << "0.00"
            << "green"
            << "0 suppliers with dues" << QStringList{"delta Paper", "Nile Foods"};
    }
    void summarisesTheDues() {
        QFETCH(QList<Posting>, postings);
        QFETCH(QString, total);
        QFETCH(QString, hue);
        QFETCH(QString, count);
        QFETCH(QStringList, order);
        Fixture f;
        for (const Posting& p : postings)
            f.post(p);
        auto screen = f.shown(f.purchasing->makeDuesScreen());
        QCOMPARE(names(screen.get()), order);
        QCOMPARE(Fixture::text(screen.get(), "totalOutstanding"), total);
        QCOMPARE(Fixture::hueOf(screen.get(), "duesSummary"), hue);
        QCOMPARE(Fixture::text(screen.get(), "owingCount"), count);
    }

    // The list follows the file: the empty state first, then a supplier's
    // invoice shows without any action, and a payment moves its balance.
    void followsTheDatabase() {
        Fixture f;
        auto screen = f.shown(f.purchasing->makeDuesScreen());
        QVERIFY(visibleTexts(screen.get()).contains("No supplier dues found"));
        f.post({.supplier = "b", .credit = 80});
        // The screen is already open, so its reload has to be awaited; the name and the total are
        // each retried until they fit.
        QTRY_COMPARE(names(screen.get()), QStringList{"delta Paper"});
        QTRY_COMPARE(Fixture::text(screen.get(), "totalOutstanding"), QString("80.00"));
        f.post({.supplier = "b", .debit = 80, .type = "PV", .day = 2});
        QTRY_COMPARE(Fixture::text(screen.get(), "owingCount"), QString("0 suppliers with dues"));
        // Compared without a retry right after the count has changed, so count and hue have to be
        // updated together.
        QCOMPARE(Fixture::hueOf(screen.get(), "duesSummary"), QString("green"));
    }

    // A card opens the supplier's page titled with its name; a page opened
    // without a name has the report's title.
    void aCardOpensTheSupplier() {
        Fixture f;
        f.post({.supplier = "a", .credit = 10});
        f.app.router().go("/supplier-dues");
        auto screen = f.shown(f.purchasing->makeDuesScreen());
        // Row 0 is the only supplier with a voucher. The location carries the id, and the name
        // travels beside it as the router's extra value, ready to serve as the title.
        screen->openSupplier(0);
        QCOMPARE(f.app.router().stack().last(), "/supplier-dues/" + f.ids["a"]);
        QCOMPARE(f.app.router().currentExtra().toString(), QString("Nile Foods"));
        auto named = f.shown(f.purchasing->makeDueDetailScreen(f.ids["a"], "Nile Foods"));
        QVERIFY(visibleTexts(named.get()).contains("Nile Foods"));
        // Made without a name, as when no extra value came along.
        auto untitled = f.shown(f.purchasing->makeDueDetailScreen(f.ids["a"]));
        QVERIFY(visibleTexts(untitled.get()).contains("Supplier Dues Report"));
    }

    // The supplier's lines come newest first, each with the balance after
    // it, the newest one's equal to the header's; an empty line shows "-"
    // twice and leaves the balance as it was.
    void showsTheRunningBalance() {
        // From the oldest up, the balance runs 0 + 1150 = 1150, stays at 1150 over the empty line,
        // then 1150 - 400 = 750. The 999 belongs to the other supplier and must not appear.
        Fixture f;
        f.post({.supplier = "a", .credit = 1150, .day = 1});
        f.post({.supplier = "a", .day = 2});
        f.post({.supplier = "a", .debit = 400, .type = "PV", .day = 3});
        f.post({.supplier = "b", .credit = 999, .day = 4});
        auto screen = f.shown(f.purchasing->makeDueDetailScreen(f.ids["a"], "Nile Foods"));
        QCOMPARE(Fixture::text(screen.get(), "balanceValue"), QString("750.00"));
        QCOMPARE(Fixture::hueOf(screen.get(), "balanceHeader"), QString("red"));
        QCOMPARE(Fixture::text(screen.get(), "balanceBadge"), QString("Owes"));
        auto* view = screen->findChild<QListView*>("supplierLines");
        // The cast is unchecked, so the view has to keep a DocumentLinesModel as its direct model,
        // without a proxy in between.
        const auto* model = static_cast<DocumentLinesModel*>(view->model());
        QStringList rows;
        // The shared line row is reused here for other values: the name holds the voucher number,
        // the note its type, the quantity the debit, the price the credit and the amount the
        // balance after the line.
        for (const DocumentLineRow& line : model->lines())
            rows << QStringList{line.name, line.note, line.quantity, line.price, line.amount}.join(
                ' ');
        QCOMPARE(rows, (QStringList{"V-3 PV 400.00 - 750.00", "V-2 PURCHASE_PV - - 1,150.00",
                                    "V-1 PURCHASE_PV - 1,150.00 1,150.00"}));
        // The first row is the payment, marked red, and the last one the invoice, marked blue.
        QCOMPARE(model->lines().first().noteHue, Hue::red);
        QCOMPARE(model->lines().last().noteHue, Hue::blue);
        QVERIFY(!screen->findChild<QWidget*>("noTransactions")->isVisibleTo(screen.get()));

        // The page follows a payment approved elsewhere.
        f.post({.supplier = "a", .debit = 750, .type = "PV", .day = 5});
        QTRY_COMPARE(Fixture::text(screen.get(), "balanceBadge"), QString("Settled"));
        QCOMPARE(Fixture::text(screen.get(), "balanceValue"), QString("0.00"));
        // Three lines before and one more now. The model pointer was taken before the payment, so
        // the page has to refill its model and not replace it.
        QCOMPARE(model->lines().size(), 4);
    }

    // Without a payables account nothing is owed: a green "Settled" 0.00,
    // the captions and "No transactions found".
    void withoutPayablesNothingIsOwed() {
        Fixture f(false);
        // The voucher is posted on the account without its role, so there is a line that could be
        // counted by mistake.
        f.post({.supplier = "a", .credit = 100});
        auto screen = f.shown(f.purchasing->makeDueDetailScreen(f.ids["a"]));
        QCOMPARE(Fixture::text(screen.get(), "balanceValue"), QString("0.00"));
        QCOMPARE(Fixture::hueOf(screen.get(), "balanceHeader"), QString("green"));
        QCOMPARE(Fixture::text(screen.get(), "balanceBadge"), QString("Settled"));
        // The column captions stay in place above the empty message.
        const QStringList texts = visibleTexts(screen.get());
        QVERIFY(texts.contains("Voucher Date"));
        QVERIFY(texts.contains("No transactions found"));
        // The list must agree with the page and show its empty state, not an error.
        auto list = f.shown(f.purchasing->makeDuesScreen());
        QVERIFY(visibleTexts(list.get()).contains("No supplier dues found"));
    }
};

// The GUI variant of the main macro is used here because these tests show widgets.
LUMORA_TEST_MAIN(TestSupplierDuesScreens)
#include "tst_supplier_dues_screens.moc"
