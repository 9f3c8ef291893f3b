/*
 * Drives the payment form and the payment list as a user would, by typing, clicking and choosing,
 * then checks the widgets, the router and the database. A Fixture seeds the accounts, the supplier
 * and the invoice through direct inserts, then builds the form and waits until its accounts are
 * loaded. The supplier and the approval choice are mostly set on the form's draft, while the
 * amount goes through the real text field, so its parsing is covered too. Saving runs on after the
 * click, which is why the tests wait for the router, the message or the busy state before they
 * read the results.
 */
#include "features/contacts/ui/widgets/contact_list_model.h"
#include "features/purchasing/data/supplier_dues_repository.h"
#include "features/purchasing/providers/supplier_payment_draft.h"
#include "features/purchasing/ui/purchasing_feature.h"
#include "features/purchasing/ui/screens/supplier_payment_list_screen.h"
#include "features/purchasing/ui/screens/supplier_payment_screen.h"
#include "features/purchasing/ui/widgets/purchase_voucher_list_model.h"
#include "features/purchasing/ui/widgets/supplier_picker_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "support/app_fixture.h"
#include "support/test_main.h"

#include "purchase_records.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QToolButton>

using namespace purchase_records;

namespace {

// The application's file with a payables account, the default paying
// accounts asked for and a supplier owed `owed` by an approved invoice.
struct Fixture {
    // Declared first, so it is destroyed last, after the window and what the window still holds.
    AppFixture app;
    // Not owned: it points at the feature inside app and is null until the constructor has added
    // the features.
    PurchasingFeature* purchasing = nullptr;
    QWidget window;
    QString payable;
    QString cash;
    QString supplierId;

    // cashBalance goes to each paying account, and an empty paying list creates none. owed may be
    // negative, which stands for a supplier paid too much.
    explicit Fixture(double owed = 100, double cashBalance = 1000, bool withPayables = true,
                     const QStringList& paying = {"main_cash", "bank"}) {
        app.holdAdministratorProfile();
        app.addFeatures();
        // Can be looked up only after addFeatures() has run.
        purchasing = &app.feature<PurchasingFeature>();
        payable = account("2100", "Payables", "credit",
                          withPayables ? std::optional<QString>("accounts_payable") : std::nullopt);
        // "main_cash" becomes 1110 Cash and any other role 1120 Bank. Only the cash account's id
        // is remembered, so cash stays empty when that role is not asked for.
        for (const QString& role : paying) {
            const QString id =
                account(role == "main_cash" ? "1110" : "1120",
                        role == "main_cash" ? "Cash" : "Bank", "debit", role, cashBalance);
            if (role == "main_cash")
                cash = id;
        }
        supplierId = supplier(db(), "Nile Foods", QString("0500"));
        // With 0 no voucher is posted at all, so the "nothing owed" case is a supplier without any
        // invoice.
        if (owed != 0)
            posted("PURCHASE_PV", owed);
        window.resize(700, 1100);
        window.show();
    }
    AppDatabase& db() { return app.ctx().database(); }
    QString account(const QString& code, const QString& name, const QString& nature,
                    std::optional<QString> role, double balance = 0) {
        const QString id = newRecordId();
        auto row = AccountsCompanion::insert(id, code, name,
                                             nature == "debit" ? "asset" : "liability", nature);
        // An empty role leaves the account in the file, but not as the default for anything.
        row.defaultFor = role;
        row.currentBalance = balance;
        await(db().insert(db().accounts(), row));
        return id;
    }
    // An approved voucher of the supplier crediting the payables account.
    void posted(const QString& type, double credit) {
        const QString id = newRecordId();
        auto row = VouchersCompanion::insert(id, "INV-1", type, QDateTime::currentDateTime());
        row.status = QString("approved");
        row.contactId = supplierId;
        row.totalAmount = credit;
        await(db().insert(db().vouchers(), row));
        auto line = VoucherItemsCompanion::insert(newRecordId(), id, payable, "Payables");
        // The sign is kept: owed = -20 posts a credit of -20, which makes the balance negative.
        line.credit = credit;
        await(db().insert(db().voucherItems(), line));
    }
    // The form has both a parent and a unique_ptr. That works because a test declares it after the
    // Fixture: it is destroyed first and takes itself off the window, so the window does not
    // delete it again.
    std::unique_ptr<SupplierPaymentScreen> screen() {
        std::unique_ptr<SupplierPaymentScreen> shown(purchasing->makePaymentScreen());
        // The spy is attached before the form is shown, so a signal sent on showing is not missed.
        QSignalSpy loaded(shown.get(), &SupplierPaymentScreen::accountsLoaded);
        shown->setParent(&window);
        shown->resize(700, 1100);
        shown->show();
        loaded.wait(kTestWaitMs);
        return shown;
    }
    // Selecting everything first makes the typed text replace the old amount. An empty text sends
    // no keys, so Backspace has to remove the selection.
    static void type(SupplierPaymentScreen* screen, const QString& text) {
        QLineEdit* edit = screen->findChild<LTextField*>("amountField")->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
    }
    static bool canSave(SupplierPaymentScreen* screen) {
        return screen->findChild<LButton*>("savePaymentButton")->isEnabled();
    }
    static QString text(QWidget* screen, const QString& name) {
        auto* label = screen->findChild<QLabel*>(name);
        return label && label->isVisibleTo(screen) ? label->text() : QString("<none>");
    }
    // One payment reads "draft" and two would read "draft,draft", so comparing with a single word
    // also proves that no second one was stored. Without payments the text is empty.
    QString paymentStatus() {
        return sqlToText(await(db().run([](Session& s) {
            return s.scalar("SELECT group_concat(status) FROM vouchers WHERE type = 'PV'");
        })));
    }
};

} // namespace

class TestSupplierPaymentScreens : public QObject {
    Q_OBJECT

private slots:
    // The default cash account is chosen on opening, with its code and name
    // under the chips; without any paying account there are no chips. Save
    // waits for a supplier, an account and an amount above 0.
    void choosesTheCashAccount() {
        Fixture f;
        auto screen = f.screen();
        auto* chips = screen->findChild<LChipRow*>("paymentAccountChips");
        QCOMPARE(chips->chips().size(), 2);
        QCOMPARE(chips->chips()[0]->objectName(), QString("accountChip-main_cash"));
        QCOMPARE(chips->selected(), f.cash);
        QCOMPARE(Fixture::text(screen.get(), "paymentAccountLine"), QString("1110 - Cash"));
        // The cash account is already chosen and the amount is valid, so only the missing supplier
        // keeps Save off here.
        Fixture::type(screen.get(), "5");
        QVERIFY(!Fixture::canSave(screen.get()));
        screen->draft().setSupplier(f.supplierId, "Nile Foods");
        QVERIFY(Fixture::canSave(screen.get()));

        // The same steps with no paying account: supplier and amount are both given, so the
        // missing account alone must keep Save off.
        Fixture none(100, 1000, true, {});
        auto bare = none.screen();
        QVERIFY(!bare->findChild<LChipRow*>("paymentAccountChips")->isVisibleTo(bare.get()));
        bare->draft().setSupplier(none.supplierId, "Nile Foods");
        Fixture::type(bare.get(), "5");
        QVERIFY(!Fixture::canSave(bare.get()));
    }

    // Save is on only for an amount above 0; a text the parser refuses is
    // marked under the field.
    void saveFollowsTheAmount_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("error");
        // Zero is a valid number, so it turns Save off without an error under the field.
        QTest::newRow("0") << "0" << false << "";
        QTest::newRow("0.00") << "0.00" << false << "";
        QTest::newRow(".") << "." << false << "Enter a valid number";
        QTest::newRow("12x") << "12x" << false << "Enter a valid number";
        // The smallest amount tried above 0, which must already be enough.
        QTest::newRow("0.01") << "0.01" << true << "";
    }
    void saveFollowsTheAmount() {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        QFETCH(QString, error);
        Fixture f;
        auto screen = f.screen();
        // With the supplier set and the cash account chosen on opening, the amount alone decides
        // whether Save is on.
        screen->draft().setSupplier(f.supplierId, "Nile Foods");
        Fixture::type(screen.get(), typed);
        QCOMPARE(Fixture::canSave(screen.get()), enabled);
        QCOMPARE(screen->findChild<LTextField*>("amountField")->error().value_or(""), error);
    }

    // The chosen supplier's balance: red "Owes" for anything owed, green
    // "Paid" otherwise, without its sign. Clearing the supplier hides it.
    void showsTheSupplierBalance_data() {
        QTest::addColumn<double>("owed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("hue");
        QTest::newRow("nothing owed") << 0.0 << "0.00"
                                      << "Paid"
                                      << "green";
        // A balance of -20 is shown as 20.00; only the badge and the colour tell it apart from a
        // debt.
        QTest::newRow("overpaid") << -20.0 << "20.00"
                                  << "Paid"
                                  << "green";
        // Balances compare in whole units of the base currency: what rounds
        // to nothing owes nothing.
        QTest::newRow("under half a cent") << 0.004 << "0.00"
                                           << "Paid"
                                           << "green";
        // One cent is the smallest debt that survives rounding to two decimals, so it marks the
        // border to the 0.004 case above.
        QTest::newRow("a cent") << 0.01 << "0.01"
                                << "Owes"
                                << "red";
        QTest::newRow("owed") << 1150.0 << "1,150.00"
                              << "Owes"
                              << "red";
    }
    void showsTheSupplierBalance() {
        QFETCH(double, owed);
        QFETCH(QString, shown);
        QFETCH(QString, badge);
        QFETCH(QString, hue);
        Fixture f(owed);
        auto screen = f.screen();
        // No supplier is chosen yet, so there must be no balance on show.
        QCOMPARE(Fixture::text(screen.get(), "balanceValue"), QString("<none>"));
        screen->draft().setSupplier(f.supplierId, "Nile Foods");
        // The balance arrives some time after the supplier is set. Once the badge is right, the
        // value and the colour are expected to be right as well and are read without waiting.
        QTRY_COMPARE(Fixture::text(screen.get(), "balanceBadge"), badge);
        QCOMPARE(Fixture::text(screen.get(), "balanceValue"), shown);
        QCOMPARE(screen->findChild<QWidget*>("supplierBalance")->property("hue").toString(), hue);
        Fixture::type(screen.get(), "5");
        // Save does not depend on the balance: a supplier who is owed nothing, or was overpaid,
        // can still be paid.
        QVERIFY(Fixture::canSave(screen.get()));
        screen->findChild<QToolButton*>("clearSupplierButton")->click();
        QCOMPARE(Fixture::text(screen.get(), "balanceValue"), QString("<none>"));
        QVERIFY(!Fixture::canSave(screen.get()));
    }

    // The supplier comes from the picker; dismissing it keeps the choice.
    void picksTheSupplier() {
        Fixture f;
        auto screen = f.screen();
        screen->findChild<QPushButton*>("supplierField")->click();
        // Looked up from the window, so the form must have been given its parent, as screen()
        // does.
        SupplierPicker* picker = f.window.findChild<SupplierPicker*>();
        QVERIFY(picker);
        // The picker fills its list after opening; index(0) below needs the row to be there.
        QTRY_COMPARE(picker->model()->rowCount(), 1);
        // Sends the list's own signal in place of a mouse click, so the test does not depend on
        // where the row is drawn.
        emit picker->list()->clicked(picker->model()->index(0));
        QCOMPARE(screen->draft().supplierId().value_or(""), f.supplierId);
        // The name is wrapped in U+2068 and U+2069, the Unicode isolate marks, which keep a name's
        // writing direction from disturbing the text around it.
        QCOMPARE(screen->findChild<QPushButton*>("supplierField")->text(),
                 QChar(0x2068) + QString("Nile Foods") + QChar(0x2069));
    }

    // Saved, the payment is stored (approved when asked) and its voucher
    // shown, with the green message.
    void savesAndLeaves_data() {
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("owedAfter");
        QTest::newRow("as a draft") << false << "draft" << 100.0;
        QTest::newRow("approved at once") << true << "approved" << 60.0;
    }
    void savesAndLeaves() {
        QFETCH(bool, approve);
        QFETCH(QString, status);
        QFETCH(double, owedAfter);
        Fixture f;
        // The list is put at the bottom of the stack and the form's route on top, so that leaving
        // the form has something to return to.
        f.app.router().go("/supplier-payments");
        f.app.router().pushNamed("supplier-payment");
        auto screen = f.screen();
        screen->draft().setSupplier(f.supplierId, "Nile Foods");
        screen->draft().setApproveAtOnce(approve);
        Fixture::type(screen.get(), "40");
        screen->findChild<LButton*>("savePaymentButton")->click();
        // The saved payment's voucher page takes the form's place, over the list.
        QTRY_VERIFY(f.app.router().currentLocation().startsWith("/vouchers/"));
        // Two entries mean the voucher page replaced the form's route; pushing it on top would
        // have made three.
        QCOMPARE(f.app.router().stack().size(), 2);
        QCOMPARE(f.app.router().stack().first(), QString("/supplier-payments"));
        // Read from the window, because the form has been left by now; the failure tests read the
        // message from the form itself.
        QCOMPARE(MessageBar::currentText(&f.window),
                 QString("Supplier payment saved successfully"));
        QCOMPARE(f.paymentStatus(), status);
        // An approved payment of 40 lowers the 100 owed to 60, while a draft leaves it at 100.
        QCOMPARE(await(f.purchasing->dues().getSupplierBalance(f.supplierId)), owedAfter);
    }

    // A failure keeps the form as it was and says what went wrong; a refused
    // approval leaves the payment stored as a draft.
    void showsEachFailure_data() {
        QTest::addColumn<double>("cashBalance");
        QTest::addColumn<bool>("withPayables");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        // 10 - 40 would leave -30 in cash, so the approval is refused after the draft has been
        // stored.
        QTest::newRow("cash below zero")
            << 10.0 << true << "Cash account balance cannot go negative"
            << "draft";
        // Refused before anything is stored, so no payment is found afterwards.
        QTest::newRow("no payables account")
            << 1000.0 << false
            << "Accounts Payable account not found. Please set up default accounts."
            << "";
    }
    void showsEachFailure() {
        QFETCH(double, cashBalance);
        QFETCH(bool, withPayables);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        Fixture f(100, cashBalance, withPayables);
        f.app.router().go("/supplier-payments");
        f.app.router().pushNamed("supplier-payment");
        auto screen = f.screen();
        screen->draft().setSupplier(f.supplierId, "Nile Foods");
        screen->draft().setApproveAtOnce(true);
        Fixture::type(screen.get(), "40");
        screen->findChild<LButton*>("savePaymentButton")->click();
        QTRY_COMPARE(MessageBar::currentText(screen.get()), message);
        // The message can appear while the save is still finishing, and the checks below need the
        // form to be usable again.
        QTRY_VERIFY(!screen->isBusy());
        // Still the list with the form above it: a failure must not navigate.
        QCOMPARE(f.app.router().stack().size(), 2);
        QCOMPARE(f.paymentStatus(), stored);
        QCOMPARE(screen->findChild<LTextField*>("amountField")->text(), QString("40"));
        QVERIFY(Fixture::canSave(screen.get()));
    }

    // Save pressed again after a refused approval stores no second voucher:
    // the form says the draft was kept, and the kept draft, lowered to what
    // the cash holds, is the one approved.
    void keepsOneDraftAfterARefusal() {
        Fixture f(100, 10);
        f.app.router().go("/supplier-payments");
        f.app.router().pushNamed("supplier-payment");
        auto screen = f.screen();
        screen->draft().setSupplier(f.supplierId, "Nile Foods");
        screen->draft().setApproveAtOnce(true);
        Fixture::type(screen.get(), "40");
        auto* note = screen->findChild<QWidget*>("draftKeptNote");
        QVERIFY(!note->isVisibleTo(screen.get()));
        // The first press stores the draft and the second tries its approval again; after both
        // there must be one draft, and the note must be on show.
        for (int press = 0; press < 2; ++press) {
            screen->findChild<LButton*>("savePaymentButton")->click();
            // Checked right after the click, so the wait below is known to end with this press and
            // not to pass on the idle state before it.
            QVERIFY(screen->isBusy());
            QTRY_VERIFY(!screen->isBusy());
            QCOMPARE(MessageBar::currentText(screen.get()),
                     QString("Cash account balance cannot go negative"));
            QVERIFY(note->isVisibleTo(screen.get()));
            QCOMPARE(f.paymentStatus(), QString("draft"));
        }
        // Read while the draft is still kept, since a successful save may clear it.
        const QString keptId = screen->kept()->voucherId;
        // Paying 10 out of 10 leaves exactly 0, which is allowed: only a balance below zero is
        // refused.
        Fixture::type(screen.get(), "10");
        screen->findChild<LButton*>("savePaymentButton")->click();
        QTRY_COMPARE(f.app.router().currentLocation(), "/vouchers/" + keptId);
        QCOMPARE(f.paymentStatus(), QString("approved"));
        // Only the lowered amount counts: 100 - 10 = 90, with nothing left of the two refused
        // attempts at 40.
        QCOMPARE(await(f.purchasing->dues().getSupplierBalance(f.supplierId)), 90.0);
    }

    // The payment list holds every "PV" voucher, newest first, and follows
    // the file; a purchase invoice is not listed.
    void listsThePayments() {
        // The fixture's purchase invoice is already in the file, so an empty list here shows that
        // it is filtered out.
        Fixture f;
        std::unique_ptr<SupplierPaymentListScreen> list(f.purchasing->makePaymentListScreen());
        list->resize(700, 900);
        list->show();
        // The empty text means something only after loading has ended, so the test waits for the
        // ready state first.
        QTRY_VERIFY(list->model()->status() == ListStatus::ready);
        QVERIFY(visibleTexts(list.get()).contains("No payments found"));
        // Made through the repository and not the form, so the list can learn of it only by
        // following the database.
        await(f.purchasing->payments().createPayment({.supplierId = f.supplierId,
                                                      .amount = 40,
                                                      .date = QDateTime::currentDateTime(),
                                                      .paymentAccountId = f.cash,
                                                      .paymentAccountName = "Cash"}));
        // No reload is asked for; the new row has to turn up by itself within the wait.
        QTRY_COMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->model()->rowAt(0).type, QString("PV"));
        QVERIFY(!visibleTexts(list.get()).contains("No payments found"));
    }
};

LUMORA_TEST_MAIN(TestSupplierPaymentScreens)
#include "tst_supplier_payment_screens.moc"
