/*
 * Tests the screen that turns a purchase order into an invoice, from its preview to the created
 * record. The fixture stores an order with one line, sets its tax, opens the screen and waits
 * until it has loaded. Cases then read labels by object name, fill in the paid amount and press
 * the create button. Creating asks for confirmation in a modal dialog, so the answer must be
 * scheduled before the press. Default accounts are added just where a case needs them: the preview
 * works without any, while creating is refused if they are absent.
 */
#include "features/purchasing/data/purchase_invoice_service.h"
#include "features/purchasing/ui/purchasing_feature.h"
#include "features/purchasing/ui/screens/purchase_invoice_screen.h"
#include "shared/widgets/document_lines.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "support/app_fixture.h"
#include "support/label_ink.h"
#include "support/test_main.h"

#include "purchase_records.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>

using namespace purchase_records;

namespace {

// Call this before the click that opens the dialog. The click does not return while the modal
// dialog is open, so the answer has to come from a timer running inside the dialog's own event
// loop.
void answerDialog(bool confirm) {
    QTimer::singleShot(20, [confirm] {
        QWidget* dialog = QApplication::activeModalWidget();
        // The dialog may not be open yet after 20 ms, so the function schedules itself again until
        // there is one to answer.
        if (!dialog)
            return answerDialog(confirm);
        dialog->findChild<QPushButton*>(confirm ? "confirmButton" : "cancelButton")->click();
    });
}

// The feature pointer belongs to the application fixture. Screens returned by the helper have no
// parent and must be destroyed before the fixture, as they are when declared after it.
struct Fixture {
    AppFixture app;
    PurchasingFeature* purchasing = nullptr;

    explicit Fixture(const QString& language = "en")
        : app(language) {
        app.holdAdministratorProfile();
        app.addFeatures();
        purchasing = &app.feature<PurchasingFeature>();
    }
    AppDatabase& db() { return app.ctx().database(); }
    void account(const QString& code, const QString& nature, const QString& role,
                 double balance = 0) {
        auto row = AccountsCompanion::insert(newRecordId(), code, "Account " + code,
                                             nature == "debit" ? "asset" : "liability", nature);
        row.defaultFor = role;
        row.currentBalance = balance;
        await(db().insert(db().accounts(), row));
    }
    // Stores the defaults for inventory, input VAT and payables. A payable code starting with
    // "111" is stored as a debit asset, which lets a case make the invoice credit a cash account
    // with a zero balance.
    void chart(const QString& payableCode = "2100") {
        account("1400", "debit", "inventory");
        account("1600", "debit", "vat_input");
        account(payableCode, payableCode.startsWith("111") ? "debit" : "credit",
                "accounts_payable");
    }
    // An order with one line of `tax` on 1 × 10.
    QString order(const QString& status, double tax, double unitPrice = 10) {
        const QString id = purchase_records::order(db(), {.status = status},
                                                   {{.quantity = 1, .unitPrice = unitPrice}});
        // Matches the default supplier and product ids of the order above, so the invoice finds
        // the records it names.
        purchase_records::storeNamedRecords(db(), {}, {{}});
        // The line spec has no tax field, so the tax is written afterwards. The stored order total
        // stays without tax: 10 for the default line, even with a tax of 1.5.
        await(db().run([id, tax](Session& s) {
            s.customUpdate("UPDATE purchase_order_items SET tax = ? WHERE purchase_order_id = ?",
                           {tax, id}, {"purchase_order_items"});
        }));
        return id;
    }
    std::unique_ptr<PurchaseInvoiceScreen> screen(const QString& id) {
        std::unique_ptr<PurchaseInvoiceScreen> shown(purchasing->makeInvoiceScreen(id));
        // The spy is set up before the screen is shown and checked before waiting, so a load that
        // finishes during show is not waited for a second time.
        QSignalSpy loaded(shown.get(), &PurchaseInvoiceScreen::loaded);
        shown->resize(700, 1400);
        shown->show();
        if (loaded.isEmpty())
            loaded.wait(kTestWaitMs);
        return shown;
    }
    // Reads the order back from the repository, so a case sees the stored state and not what the
    // screen shows. The order must exist.
    QString status(const QString& id) {
        return await(purchasing->repository().getById(id))->status;
    }
    static QString text(QWidget* screen, const QString& name) {
        auto* label = screen->findChild<QLabel*>(name);
        return label && label->isVisibleTo(screen) ? label->text() : QString("<none>");
    }
    // The tax told under the first line, as its view paints it.
    static QString taxLine(PurchaseInvoiceScreen* screen) {
        auto* view = screen->findChild<DocumentLinesView*>("invoiceLines");
        const QString tax =
            view && view->isVisibleTo(screen) && view->model()->rowCount() > 0
                ? view->model()->index(0, 0).data(DocumentLinesModel::DetailRole).toString()
                : QString();
        return tax.isEmpty() ? QString("<none>") : tax;
    }
    // The colour is checked by the name kept in the label's property. A label without one gives an
    // empty string, which the untaxed row expects.
    static QString hueOf(QWidget* screen, const QString& name) {
        return screen->findChild<QLabel*>(name)->property("hue").toString();
    }
};

} // namespace

class TestPurchaseInvoiceScreen : public QObject {
    Q_OBJECT

private slots:
    // The preview shows the VAT row and the tax line only for taxed lines,
    // the tax total in amber when there is tax, and a balanced total row.
    void previewsTheInvoice_data() {
        QTest::addColumn<double>("tax");
        QTest::addColumn<QString>("vatDebit");
        QTest::addColumn<QString>("taxHue");
        QTest::addColumn<QString>("total");
        QTest::newRow("no tax") << 0.0 << "<none>"
                                << ""
                                << "10.00";
        // The line is 1 × 10, so a tax of 1.5 is 15% and the payable total is 10 + 1.5 = 11.50.
        QTest::newRow("tax 15%") << 1.5 << "1.50"
                                 << "amber"
                                 << "11.50";
    }
    void previewsTheInvoice() {
        QFETCH(double, tax);
        QFETCH(QString, vatDebit);
        QFETCH(QString, taxHue);
        QFETCH(QString, total);
        // No accounts are stored here, so the case also shows that a preview can be made before
        // the account defaults are set up.
        Fixture f;
        const QString id = f.order("approved", tax);
        auto screen = f.screen(id);
        QCOMPARE(Fixture::text(screen.get(), "vatEntryDebit"), vatDebit);
        QCOMPARE(Fixture::text(screen.get(), "inventoryEntryDebit"), QString("10.00"));
        QCOMPARE(Fixture::text(screen.get(), "inventoryEntryCredit"), QString("-"));
        // The payable credit must equal the total debit: 10.00 of inventory plus 1.50 of VAT on
        // one side, 11.50 on the other.
        QCOMPARE(Fixture::text(screen.get(), "payableEntryCredit"), total);
        QCOMPARE(Fixture::text(screen.get(), "totalEntryDebit"), total);
        // Green marks a total row whose debit and credit agree.
        QCOMPARE(Fixture::hueOf(screen.get(), "totalEntryCredit"), QString("green"));
        QCOMPARE(Fixture::hueOf(screen.get(), "taxTotalValue"), taxHue);
        QCOMPARE(Fixture::text(screen.get(), "bottomGrandTotal"), total);
        QCOMPARE(Fixture::taxLine(screen.get()),
                 tax > 0 ? QString("Tax: 15.0% = 1.50") : QString("<none>"));
    }

    // The bottom bar's grand total stands under its caption, at the start of
    // the reading direction.
    void grandTotalStandsUnderItsCaption_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("atRight");
        QTest::newRow("english") << "en" << false;
        QTest::newRow("arabic") << "ar" << true;
    }
    void grandTotalStandsUnderItsCaption() {
        QFETCH(QString, language);
        QFETCH(bool, atRight);
        Fixture f(language);
        // The root view gives the application the language's direction.
        QApplication::setLayoutDirection(language == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        // The direction belongs to the whole application. The guard restores it even when a failed
        // check returns early, so the cases that follow do not run mirrored.
        const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        f.chart();
        auto screen = f.screen(f.order("approved", 1.5));
        auto* total = screen->findChild<QLabel*>("bottomGrandTotal");
        QVERIFY(total->isVisibleTo(screen.get()));
        // The side can be told just when the label is much wider than its text; in a label that
        // fits tightly, the ink would fill both halves.
        QVERIFY(total->width() > 2 * total->sizeHint().width());
        QCOMPARE(inkStandsAtRight(total), atRight);
    }

    // The rate worked out from a line's tax reads as a rate, without the
    // division's rounding (148.05 / 987 is 15.000000000000002 %).
    void showsTheWorkedOutRate() {
        Fixture f;
        // The rate is not stored but worked out from tax and amount, and these numbers make that
        // division inexact. The detail must still show one decimal.
        auto screen = f.screen(f.order("approved", 148.05, 987));
        QCOMPARE(Fixture::taxLine(screen.get()), QString("Tax: 15.0% = 148.05"));
    }

    // A preview that cannot be made shows the refusal's message, with Retry.
    void aMissingOrderShowsTheError() {
        Fixture f;
        // No order with this id is stored, so the preview is refused as soon as the screen loads.
        auto screen = f.screen("gone");
        QVERIFY(visibleTexts(screen.get()).contains("Purchase Order not found"));
        // Without a preview there is no total to pay, so the bar with the create button stays
        // hidden.
        QVERIFY(!screen->findChild<QWidget*>("invoiceBottomBar")->isVisibleTo(screen.get()));
    }

    // Confirmed, the invoice is created and the screen left with the green
    // message; the order is then received.
    void createsTheInvoiceAndLeaves() {
        Fixture f;
        f.chart();
        const QString id = f.order("approved", 1.5);
        // The stack needs a page below the invoice route, so that leaving the screen has somewhere
        // to return to and can be seen as a single entry.
        f.app.router().go("/purchase-orders");
        f.app.router().pushNamed("purchase-invoice", {{"id", id}});
        auto screen = f.screen(id);
        // The first round cancels the dialog. The order must still be approved, which shows that
        // the press alone creates nothing and that the screen can be used again.
        answerDialog(false);
        screen->findChild<LButton*>("createInvoiceButton")->click();
        QCOMPARE(f.status(id), QString("approved"));

        answerDialog(true);
        screen->findChild<LButton*>("createInvoiceButton")->click();
        // Creating goes on after the dialog closes, so the route is waited for. Once it has
        // changed, the order's status and the message can be read directly.
        QTRY_COMPARE(f.app.router().stack(), QList<QString>{"/purchase-orders"});
        QCOMPARE(f.status(id), QString("received"));
        QCOMPARE(MessageBar::currentText(screen.get()),
                 QString("Purchase invoice created successfully"));
    }

    // Each kind of failure keeps the screen and says what went wrong; a paid
    // amount the parser refuses is marked under its field and nothing runs.
    void showsEachFailure_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("payableCode");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("message");
        // An empty payable code means no accounts are stored at all, so the service stops at the
        // missing inventory account.
        QTest::newRow("refused by the service")
            << "approved"
            << ""
            << "0"
            << "Default inventory account not found. Please configure account defaults.";
        // The screen still opens for a cancelled order; the refusal comes from the create step,
        // which checks the status itself.
        QTest::newRow("changed behind the screen")
            << "cancelled"
            << "2100"
            << "0"
            << "Only approved/sent Purchase Orders can be invoiced. Current status: cancelled";
        // The cash account starts at 0 and would be credited with the order's 10, leaving -10. The
        // empty paid amount gets past the field's check, so the refusal comes from the posting.
        QTest::newRow("cash below zero") << "approved"
                                         << "1110"
                                         << ""
                                         << "Cash account balance cannot go negative";
        // The empty message selects the other branch of the case: the error stands under the
        // field, not in the message bar.
        QTest::newRow("paid amount not a number") << "approved"
                                                  << "2100"
                                                  << "12x"
                                                  << "";
    }
    void showsEachFailure() {
        QFETCH(QString, status);
        QFETCH(QString, payableCode);
        QFETCH(QString, paid);
        QFETCH(QString, message);
        Fixture f;
        if (!payableCode.isEmpty())
            f.chart(payableCode);
        const QString id = f.order(status, 0);
        auto screen = f.screen(id);
        auto* field = screen->findChild<LTextField*>("paidAmountField");
        field->setText(paid);
        if (message.isEmpty()) {
            screen->findChild<LButton*>("createInvoiceButton")->click();
            QCOMPARE(field->error().value_or(""), QString("Enter a valid number"));
            // The amount is checked before confirmation is asked. No answer is scheduled here, so
            // a dialog that opened would block the case.
            QVERIFY(!QApplication::activeModalWidget());
            return;
        }
        answerDialog(true);
        screen->findChild<LButton*>("createInvoiceButton")->click();
        QTRY_COMPARE(MessageBar::currentText(screen.get()), message);
        // The message can appear before the screen has finished its work, so the button is checked
        // after the busy state has ended.
        QTRY_VERIFY(!screen->isBusy());
        // A failed create must leave no trace: the order keeps its status and the typed amount
        // stays in the field, so the user can correct the cause and try again.
        QCOMPARE(f.status(id), status);
        QCOMPARE(field->text(), paid);
        QVERIFY(screen->findChild<LButton*>("createInvoiceButton")->isEnabled());
    }

    // A paid amount above the grand total is marked under its field, naming
    // the total, in the language shown, and nothing runs; the total itself
    // may be paid.
    void refusesPayingMoreThanTheTotal_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("error");
        // The total is 10 + 1.50 = 11.50, so 11.51 is the smallest two-decimal amount that is too
        // much. With the last row it pins the limit from both sides.
        QTest::newRow("English") << "en"
                                 << "11.51"
                                 << "Paid amount cannot be more than the grand total (11.50)";
        QTest::newRow("Arabic")
            << "ar"
            << "40"
            << QString::fromUtf8("لا يمكن أن يزيد المبلغ المدفوع عن الإجمالي النهائي (11.50)");
        // An empty error selects the branch where the invoice is created.
        QTest::newRow("the total itself") << "en"
                                          << "11.50"
                                          << "";
    }
    void refusesPayingMoreThanTheTotal() {
        QFETCH(QString, language);
        QFETCH(QString, paid);
        QFETCH(QString, error);
        Fixture f(language);
        f.chart();
        const QString id = f.order("approved", 1.5);
        f.app.router().go("/purchase-orders");
        f.app.router().pushNamed("purchase-invoice", {{"id", id}});
        auto screen = f.screen(id);
        auto* field = screen->findChild<LTextField*>("paidAmountField");
        field->setText(paid);
        // Counts the queue rows of every kind, so a request queued by mistake is noticed whatever
        // it is for.
        const auto queued = [&f] {
            return await(f.db().run([](Session& s) {
                return sqlToInteger(s.scalar("SELECT COUNT(*) FROM sync_queue"));
            }));
        };
        if (!error.isEmpty()) {
            // Taken just before the press and compared afterwards, so the case does not depend on
            // what the setup may have queued.
            const qint64 before = queued();
            screen->findChild<LButton*>("createInvoiceButton")->click();
            QCOMPARE(field->error().value_or(""), error);
            QVERIFY(!QApplication::activeModalWidget());
            QVERIFY(!screen->isBusy());
            QCOMPARE(f.status(id), QString("approved"));
            QCOMPARE(queued(), before);
            return;
        }
        answerDialog(true);
        screen->findChild<LButton*>("createInvoiceButton")->click();
        // The stored status is waited for, because the work goes on after the confirmation. After
        // that the payload can be read from the queue.
        QTRY_COMPARE(f.status(id), QString("received"));
        QVERIFY(!field->error());
        // The queue may hold other entries, so the invoice is picked by its entity type.
        const QString payload = await(f.db().run([](Session& s) {
            return sqlToText(
                s.scalar("SELECT payload FROM sync_queue WHERE entity_type = 'purchase_invoice'"));
        }));
        // The amount is looked for in the raw text: "11.50" from the field is sent as the number
        // 11.5, without quotes or the trailing zero. The payload is printed when the check fails.
        QVERIFY2(payload.contains(R"("paid_amount":11.5)"), qPrintable(payload));
    }
};

LUMORA_TEST_MAIN(TestPurchaseInvoiceScreen)
#include "tst_purchase_invoice_screen.moc"
