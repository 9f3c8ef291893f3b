/*
 * Drives the purchase invoice list inside a running application fixture: its rows, its status
 * chips, how it follows new invoices, and the picker that chooses an order to invoice. Vouchers,
 * accounts and orders are written to the database first, then the screen is made by the purchasing
 * feature and waited on until its model is ready. Cases read the rows from the model and tap chips
 * by object name. Later changes reach the list through the event loop, so they are checked with
 * retrying comparisons.
 */
#include "features/purchasing/data/purchase_invoice_service.h"
#include "features/purchasing/ui/purchasing_feature.h"
#include "features/purchasing/ui/screens/purchase_invoice_list_screen.h"
#include "features/purchasing/ui/widgets/invoice_order_picker.h"
#include "features/purchasing/ui/widgets/purchase_voucher_list_model.h"
#include "shared/widgets/l_chip.h"
#include "support/app_fixture.h"
#include "support/test_main.h"

#include "purchase_records.h"

#include <QListView>

using namespace purchase_records;

namespace {

// The window is declared after the application fixture and so is destroyed before it, while the
// services its child widgets use still exist.
struct Fixture {
    AppFixture app;
    PurchasingFeature* purchasing = nullptr;
    QWidget window;

    // The profile is held before the features are added and the feature is looked up after that,
    // since it does not exist earlier.
    Fixture() {
        app.holdAdministratorProfile();
        app.addFeatures();
        purchasing = &app.feature<PurchasingFeature>();
        window.resize(700, 1000);
        window.show();
    }
    AppDatabase& db() { return app.ctx().database(); }
    // The day sets the number, the date and the creation time together, so day 3 gives "V-3" and
    // sorts above "V-1" by either time.
    QString voucher(const QString& type, const QString& status, int day) {
        const QString id = newRecordId();
        auto row = VouchersCompanion::insert(id, QString("V-%1").arg(day), type,
                                             QDateTime(QDate(2026, 3, day), QTime(9, 0)));
        row.status = status;
        row.totalAmount = 1234.5;
        row.createdAt = QDateTime(QDate(2026, 3, day), QTime(9, 0));
        await(db().insert(db().vouchers(), row));
        return id;
    }
    // The account type follows from the nature: debit makes an asset, anything else a liability.
    // The role is what marks the account as a default for posting.
    void account(const QString& code, const QString& nature, const QString& role) {
        auto row = AccountsCompanion::insert(newRecordId(), code, "Account " + code,
                                             nature == "debit" ? "asset" : "liability", nature);
        row.defaultFor = role;
        await(db().insert(db().accounts(), row));
    }
    // The window becomes the parent, but the returned pointer is still the owner. It must go
    // before the fixture, which holds when it is declared after it in the case; otherwise the
    // window would delete the screen first.
    std::unique_ptr<PurchaseInvoiceListScreen> screen() {
        std::unique_ptr<PurchaseInvoiceListScreen> shown(purchasing->makeInvoiceListScreen());
        shown->setParent(&window);
        shown->resize(700, 1000);
        shown->show();
        // A timeout gives a warning and still returns the screen, so the case fails at its own
        // comparison, with this line in the log to explain it.
        if (!QTest::qWaitFor([&] { return shown->model()->status() == ListStatus::ready; },
                             kTestWaitMs))
            qWarning("the list is still loading");
        return shown;
    }
    // Joins number and status, as in "V-3 approved", so one comparison covers which rows are
    // shown, their order and their state.
    static QStringList numbers(PurchaseInvoiceListScreen* screen) {
        QStringList shown;
        for (int i = 0; i < screen->model()->rowCount(); ++i)
            shown << screen->model()->rowAt(i).voucherNumber + ' ' +
                         screen->model()->rowAt(i).status;
        return shown;
    }
    static void tapChip(PurchaseInvoiceListScreen* screen, const QString& name) {
        screen->findChild<LChip*>(name)->click();
    }
};

} // namespace

class TestPurchaseInvoiceList : public QObject {
    Q_OBJECT

private slots:
    // Only purchase invoices are listed, newest first, a reversed one under
    // "All" alone; a chip with none shows the empty state under the chips.
    void listsThePurchaseInvoices() {
        Fixture f;
        f.voucher("PURCHASE_PV", "reversed", 1);
        // A voucher of another type, dated between the two invoices, so it would show up in the
        // middle if the type were not filtered.
        f.voucher("PV", "approved", 2);
        f.voucher("PURCHASE_PV", "approved", 3);
        auto screen = f.screen();
        QCOMPARE(Fixture::numbers(screen.get()), (QStringList{"V-3 approved", "V-1 reversed"}));
        Fixture::tapChip(screen.get(), "invoiceChip-draft");
        // The chip reloads the rows through the event loop, so the empty state is waited for and
        // not read at once.
        QTRY_VERIFY(visibleTexts(screen.get()).contains("No data available"));
        QVERIFY(screen->findChild<LChipRow*>("invoiceStatusChips")->isVisibleTo(screen.get()));
        QCOMPARE(screen->findChild<LChipRow*>("invoiceStatusChips")->selected(), QString("draft"));
        Fixture::tapChip(screen.get(), "invoiceChip-approved");
        QTRY_COMPARE(Fixture::numbers(screen.get()), QStringList{"V-3 approved"});
        Fixture::tapChip(screen.get(), "invoiceChip-all");
        QTRY_COMPARE(Fixture::numbers(screen.get()).size(), 2);
        const auto content = PurchaseVoucherCardDelegate::contentOf(screen->model()->rowAt(0), "x");
        QCOMPARE(content.status.label, QString("Approved"));
    }

    // An invoice made from an approved order shows at the top at once.
    void followsTheDatabase() {
        Fixture f;
        // Creating an invoice posts to the default inventory and payable accounts, so both must
        // exist. The order has no tax and no input VAT account is needed.
        f.account("1400", "debit", "inventory");
        f.account("2100", "credit", "accounts_payable");
        f.voucher("PURCHASE_PV", "approved", 1);
        auto screen = f.screen();
        const QString order = purchase_records::order(
            f.db(), {.number = "PO-0042", .status = "approved"}, {{.quantity = 2, .unitPrice = 5}});
        // Stores the default supplier and product that the order above names; creating the invoice
        // is refused without them.
        purchase_records::storeNamedRecords(f.db(), {}, {{}});
        await(f.purchasing->invoices().createFromPurchaseOrder(order, 0));
        QTRY_COMPARE(Fixture::numbers(screen.get()).size(), 2);
        QCOMPARE(screen->model()->rowAt(0).status, QString("approved"));
        // The order's single line of 2 × 5 gives 10, which tells the new row from the stored
        // voucher of 1234.5.
        QCOMPARE(screen->model()->rowAt(0).totalAmount, 10.0);
    }

    // The picker offers the approved orders alone (a draft, an order of a
    // status the server sent, a received or a cancelled one are none); the
    // one chosen opens its invoice.
    void picksTheOrderToInvoice() {
        Fixture f;
        // One order for each status that must be left out, stored before the approved one, so the
        // picker has to filter to end up with a single row.
        purchase_records::order(f.db(), {.number = "PO-1", .status = "sent"});
        purchase_records::order(f.db(), {.number = "PO-2", .status = "draft"});
        purchase_records::order(f.db(), {.number = "PO-3", .status = "received"});
        purchase_records::order(f.db(), {.number = "PO-4", .status = "cancelled"});
        const QString approved =
            purchase_records::order(f.db(), {.number = "PO-5", .status = "approved"});
        f.app.router().go("/purchase-invoices");
        auto screen = f.screen();
        // Returns null when no picker appears or its orders do not load in time, because a check
        // macro cannot leave the case from inside a lambda that returns a value. The caller
        // verifies the result.
        const auto open = [&]() -> InvoiceOrderPicker* {
            screen->pickOrder();
            // Searched from the window and not from the screen, since the picker need not be a
            // child of the screen.
            InvoiceOrderPicker* picker = f.window.findChild<InvoiceOrderPicker*>();
            if (!picker ||
                !QTest::qWaitFor([picker] { return picker->model()->loaded(); }, kTestWaitMs))
                return nullptr;
            return picker;
        };
        InvoiceOrderPicker* picker = open();
        QVERIFY(picker);
        QStringList offered;
        for (int i = 0; i < picker->model()->rowCount(); ++i)
            offered << picker->model()->rowAt(i).order.id;
        QCOMPARE(offered, (QStringList{approved}));
        // Sends the list's own signal in place of a mouse click, so the case does not depend on
        // where the row is painted.
        emit picker->list()->clicked(picker->model()->index(0));
        QCOMPARE(f.app.router().stack().last(), "/purchase-orders/" + approved + "/invoice");
    }
};

LUMORA_TEST_MAIN(TestPurchaseInvoiceList)
#include "tst_purchase_invoice_list.moc"
