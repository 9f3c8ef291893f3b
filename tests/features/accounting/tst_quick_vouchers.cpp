// Quick receipts and payments: the two lines a voucher gets, saving with and
// without approval (a cash floor leaves the draft), the form's rules, and
// the screens opened from a contact, through the application's features,
// against the fake tenant server on loopback.

#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/providers/quick_voucher.h"
#include "features/accounting/ui/accounting_feature.h"
#include "features/accounting/ui/screens/quick_voucher_screen.h"
#include "features/contacts/ui/widgets/contact_list_model.h"
#include "features/contacts/ui/widgets/contact_picker_sheet.h"
#include "shared/router/router.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/message_bar.h"
#include "support/api_test_environment.h"
#include "support/app_fixture.h"
#include "support/db_test_support.h"
#include "support/fake_sync_server.h"
#include "support/loopback_network.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include "account_records.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QToolButton>

using namespace account_records;
using Outcome = FakeSyncServer::Outcome;

namespace {

// Exercises quick receipts and payments from the function that builds the two lines, through the
// draft and the save functions, up to the real screens. Shop ties a fake server, a scripted
// connectivity source and the application fixture together, and each case that stores something
// builds a fresh one. Accounts are seeded before a screen is opened, because opening waits for the
// default accounts to be read. Results are looked up where a save leaves traces: the voucher rows,
// the account balances, the queue of changes for the server and the requests it received.
const QString vouchersPath = FakeSyncServer::apiPrefix + QStringLiteral("/vouchers");

// Holds the local ids of the accounts, not their server ids. seedBooks fills it by position and
// the members share one type, so a changed order would still compile and silently swap accounts.
struct Books {
    QString cash;
    QString bank;
    QString receivable;
    QString payable;
};

// The chart a shop starts with: each role once, each with its server id.
Books seedBooks(AppDatabase& db, double cashBalance = 500) {
    // Seeds the account first and then writes its server id in a separate update, found by the
    // local id. That local id is what comes back, since the vouchers and balance queries here
    // refer to accounts by it.
    const auto seeded = [&db](const Seed& seed, const QString& serverId) {
        const QString id = seedAccount(db, seed);
        AccountsCompanion row;
        row.serverId = serverId;
        await(db.update(db.accounts(), row, "id = ?", {id}));
        return id;
    };
    // The caller's balance goes to Main Cash alone. Payables is of credit nature, so a debit
    // lowers it: paying 40 takes it from 0 to -40, which the retry case relies on.
    return {seeded({.code = "1110",
                    .name = "Main Cash",
                    .nameAr = QString("الصندوق"),
                    .balance = cashBalance,
                    .role = QString("main_cash")},
                   "11"),
            seeded({.code = "1120", .name = "Bank", .role = QString("bank")}, "12"),
            seeded({.code = "1130", .name = "Receivables", .role = QString("accounts_receivable")},
                   "13"),
            seeded({.code = "2110",
                    .type = "liability",
                    .name = "Payables",
                    .role = QString("accounts_payable"),
                    .nature = "credit"},
                   "21")};
}

// The order of the members carries their lifetimes: the server is built on env's HTTP server, and
// the application, declared after both, is destroyed before them. The two raw pointers own
// nothing; they point at objects handed to or held by the application and are good only while it
// lives.
struct Shop {
    std::unique_ptr<ApiTestEnvironment> env = std::make_unique<ApiTestEnvironment>();
    std::unique_ptr<FakeSyncServer> server = std::make_unique<FakeSyncServer>(env->server);
    std::unique_ptr<AppFixture> app;
    AccountingFeature* accounting = nullptr;
    ScriptedConnectivitySource* connectivity = nullptr;

    explicit Shop(const QString& language = "en") {
        app = std::make_unique<AppFixture>(
            language, nullptr, env->environment, [this](AppContextOptions& options) {
                auto source = std::make_unique<ScriptedConnectivitySource>();
                // The plain pointer has to be taken before the move, after which source is empty.
                // It is what later lets a case switch the application offline and online.
                connectivity = source.get();
                options.connectivitySource = std::move(source);
            });
        app->holdAdministratorProfile();
        app->addFeatures();
        // Signs the application in to the fake tenant, so that requests go to the loopback server.
        // The feature is looked up last, after addFeatures() has added it.
        awaitTask(app->ctx().auth().setAuth(env->tenantDomain(), "token-1"));
        accounting = &app->feature<AccountingFeature>();
    }
    AppDatabase& db() { return app->ctx().database(); }
    VoucherRepository& vouchers() { return accounting->vouchers(); }
    // The id comes from the name, "Delta" giving "k-Delta", so a name can be used once per shop. A
    // contact is a customer or a supplier here, never both, which gives the picker's filter a
    // clear answer.
    QString contact(const QString& name, bool supplier) {
        const QString id = "k-" + name;
        auto row = ContactsCompanion::insert(id, name);
        row.isCustomer = !supplier;
        row.isSupplier = supplier;
        row.serverId = QString("90");
        await(db().insert(db().contacts(), row));
        return id;
    }
    // The screen of `route`, built as the router builds it, its defaults read.
    std::unique_ptr<QuickVoucherScreen> open(const QString& location, const QVariant& extra = {}) {
        // Puts the voucher list at the bottom of the stack and the form on top. The cases that
        // check the stack after a save count on this: the voucher's page takes the form's place
        // and the list stays below.
        app->router().go("/vouchers");
        app->router().push(location, extra);
        // The caller owns the screen that comes back. The location must match a route that builds
        // a QuickVoucherScreen, because both the match and the cast are used without a check.
        std::unique_ptr<QuickVoucherScreen> screen(qobject_cast<QuickVoucherScreen*>(
            app->router().buildScreen(*matchLocation(location, extra))));
        screen->resize(600, 1000);
        screen->show();
        // The default accounts arrive after the screen is built. Without the wait, a case could
        // read an empty source or find Save off for the wrong reason.
        waitOrFail([&] { return screen->defaultsLoaded(); });
        return screen;
    }
    // Reads the stored column straight from the table, so that the figure is what approval wrote
    // and not one worked out on the way.
    double balance(const QString& account) {
        return sqlToReal(await(db().run([account](Session& s) {
            return s.scalar("SELECT current_balance FROM accounts WHERE id = ?", {account});
        })));
    }
    QList<Voucher> stored() { return await(db().select(db().vouchers())); }
    // The queued creations of vouchers.
    QList<SyncQueueData> creations() {
        QList<SyncQueueData> queued = await(SyncQueueDao(db()).getAll());
        // Drops a row when either its entity or its operation differs. Other changes that a save
        // or an approval may queue therefore do not disturb the counts of creations.
        queued.removeIf([](const SyncQueueData& row) {
            return row.entityType != "voucher" || row.operation != "create";
        });
        return queued;
    }
    // Waits until the repository itself reports being offline, since a save made before that could
    // still turn to the server.
    void goOffline() {
        connectivity->goOffline();
        QTRY_VERIFY(!vouchers().isOnline());
    }
};

// The account ids "cash" and "other" are placeholders that seedBooks does not create. Cases that
// expect a voucher to be stored put seeded ids in their place; the others look only at the lines
// or at the refusal.
QuickVoucherInput input(QuickVoucherKind kind, double amount, bool approve = false) {
    return {.kind = kind,
            .amount = amount,
            .sourceAccountId = "cash",
            .sourceAccountName = "Cash",
            .counterpartAccountId = "other",
            .counterpartAccountName = "Other",
            .description = QString("Note"),
            .date = QDateTime(QDate(2026, 3, 7), QTime(9, 30)),
            .autoApprove = approve};
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row. Since a Shop is built inside the slot, every row starts with its own database, queue and
// server.
class TestQuickVouchers : public QObject {
    Q_OBJECT

private slots:
    void linesDebitWhereTheMoneyGoes_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("debited");
        QTest::addColumn<QString>("credited");
        // The source is the cash side in both kinds and the counterpart is the other account. A
        // receipt debits the source, a payment debits the counterpart.
        QTest::newRow("receipt: into cash") << int(QuickVoucherKind::receipt) << "cash"
                                            << "other";
        QTest::newRow("payment: out of cash") << int(QuickVoucherKind::payment) << "other"
                                              << "cash";
    }
    void linesDebitWhereTheMoneyGoes() {
        QFETCH(int, kind);
        QFETCH(QString, debited);
        QFETCH(QString, credited);
        const QList<VoucherItemInput> lines = quickVoucherLines(input(QuickVoucherKind(kind), 75));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].accountId, debited);
        QCOMPARE(lines[0].debit, 75.0);
        QCOMPARE(lines[0].credit, 0.0);
        QCOMPARE(lines[1].accountId, credited);
        QCOMPARE(lines[1].credit, 75.0);
        QCOMPARE(lines[1].debit, 0.0);
        for (const VoucherItemInput& line : lines) {
            QCOMPARE(line.description, std::optional<QString>("Note"));
            QVERIFY(!line.costCenterId);
        }
    }

    // Typed amounts: what the reader refuses, a bare point, zero and a figure
    // beyond the largest amount count as 0 and keep Save off.
    void theAmountDecidesWhetherSavingIsPossible_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("amount");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("a point") << "." << 0.0;
        QTest::newRow("zero") << "0.00" << 0.0;
        QTest::newRow("a cent") << "0.01" << 0.01;
        // Arabic-Indic digits and the Arabic decimal separator are read like their Latin
        // counterparts.
        QTest::newRow("Arabic digits") << "١٢٫٥" << 12.5;
        // A figure that is too large is not cut down to the largest amount; it counts as 0, as if
        // nothing usable had been typed.
        QTest::newRow("beyond the largest amount") << "2000000000000" << 0.0;
    }
    void theAmountDecidesWhetherSavingIsPossible() {
        QFETCH(QString, typed);
        QFETCH(double, amount);
        QuickVoucherDraft draft(QuickVoucherKind::receipt, QDateTime::currentDateTime());
        // With both accounts set, the amount is the one thing left that can keep Save off.
        draft.setSource({"cash", "Cash", "1110"});
        draft.setCounterpart({"ar", "Receivables", "1130"});
        draft.setAmountText(typed);
        QCOMPARE(draft.amount(), amount);
        QCOMPARE(draft.canSave(), amount > 0);
        QCOMPARE(draft.input().has_value(), amount > 0);
        QCOMPARE(draft.amountError().isEmpty(), amount > 0);
        // Typing again clears the message.
        draft.setAmountText(typed + "1");
        // The added digit need not make the amount valid: "2000000000000" becomes
        // "20000000000001", still too large, and yet the message is gone. Typing clears it, and it
        // takes one of the calls above to raise it again.
        QVERIFY(draft.amountError().isEmpty());
    }

    void aZeroAmountWritesNothing() {
        Shop shop;
        QVERIFY_THROWS_EXCEPTION(VoucherValidationException,
                                 await(saveQuickVoucher(shop.db(), shop.vouchers(),
                                                        input(QuickVoucherKind::payment, 0))));
        // This refusal comes before anything is stored. A refused approval, in contrast, leaves a
        // draft behind.
        QVERIFY(shop.stored().isEmpty());
    }

    // Approved at once, a receipt moves both balances; a payment that would
    // take cash below zero leaves its draft and every balance as it was.
    void approvalAtOnceAndTheCashFloor() {
        Shop shop;
        // Cash starts at 50, so the receipt of 100 brings it to 150 and the payment of 180 would
        // then take it to -30.
        const Books books = seedBooks(shop.db(), 50);
        QuickVoucherInput receipt = input(QuickVoucherKind::receipt, 100, true);
        receipt.sourceAccountId = books.cash;
        receipt.counterpartAccountId = books.receivable;
        // saveQuickVoucher returns the id and lets a refusal out as an exception.
        // saveQuickVoucherReported, used further down, returns an outcome with the message and the
        // kept draft instead.
        const QString id = await(saveQuickVoucher(shop.db(), shop.vouchers(), receipt));
        QCOMPARE(await(shop.vouchers().getById(id))->status, QString("approved"));
        QCOMPARE(shop.balance(books.cash), 150.0);
        // Receivables goes down from 0 to -100 because the receipt credits it.
        QCOMPARE(shop.balance(books.receivable), -100.0);

        QuickVoucherInput payment = input(QuickVoucherKind::payment, 180, true);
        payment.sourceAccountId = books.cash;
        payment.counterpartAccountId = books.payable;
        const QuickSaveOutcome outcome =
            await(saveQuickVoucherReported(shop.db(), shop.vouchers(), payment));
        QVERIFY(!outcome.voucherId);
        QCOMPARE(outcome.message, QString("Cash account balance cannot go negative"));
        QVERIFY(outcome.kept);
        // The kept draft carries the values it was stored with beside its id. Handing it to the
        // next save is what makes that save go on with the same voucher.
        QCOMPARE(outcome.kept->input, payment);
        // Storing and approving are separate steps: the draft holds the full 180 although its
        // approval failed, and neither the cash nor the payable has moved.
        const auto kept = await(shop.vouchers().getById(outcome.kept->voucherId));
        QCOMPARE(kept->status, QString("draft"));
        QCOMPARE(kept->totalAmount, 180.0);
        QCOMPARE(shop.balance(books.cash), 150.0);
        QCOMPARE(shop.balance(books.payable), 0.0);
    }

    // Saved again after its approval was refused, a payment uses the draft
    // it kept, never a second one: with the same values it is approved
    // again (refused again, one draft and one queued creation stay); with a
    // lower amount the same draft takes it, its queued creation is replaced
    // by one of the new values, and it is approved. Offline, so that the
    // queue holds what a save wrote.
    void aRefusedApprovalIsTriedAgainOnTheKeptDraft_data() {
        QTest::addColumn<double>("retried");
        QTest::addColumn<bool>("approved");
        // Cash holds 150, so 180 is refused however often it is tried, while 40 leaves 110 and
        // passes.
        QTest::newRow("the same amount") << 180.0 << false;
        QTest::newRow("a lower amount") << 40.0 << true;
    }
    void aRefusedApprovalIsTriedAgainOnTheKeptDraft() {
        QFETCH(double, retried);
        QFETCH(bool, approved);
        Shop shop;
        shop.goOffline();
        const Books books = seedBooks(shop.db(), 150);
        QuickVoucherInput payment = input(QuickVoucherKind::payment, 180, true);
        payment.sourceAccountId = books.cash;
        payment.counterpartAccountId = books.payable;
        // Empty for the first attempt, which therefore creates the draft. The second attempt
        // passes back what the first returned and must end with the same voucher id.
        std::optional<KeptQuickDraft> kept;
        for (int attempt = 1; attempt <= 2; ++attempt) {
            const QuickSaveOutcome outcome =
                await(saveQuickVoucherReported(shop.db(), shop.vouchers(), payment, kept));
            QVERIFY(!outcome.voucherId);
            QCOMPARE(outcome.message, QString("Cash account balance cannot go negative"));
            QVERIFY(outcome.kept);
            if (kept)
                QCOMPARE(outcome.kept->voucherId, kept->voucherId);
            kept = outcome.kept;
            QCOMPARE(shop.stored().size(), 1);
            // The second attempt must not queue another creation, or the server would be sent the
            // same payment twice.
            QCOMPARE(shop.creations().size(), 1);
        }
        // Noted before the amount changes, to show below that the draft is updated in place and
        // keeps its number.
        const QString number = shop.stored().first().voucherNumber;

        payment.amount = retried;
        const QuickSaveOutcome outcome =
            await(saveQuickVoucherReported(shop.db(), shop.vouchers(), payment, kept));
        // An outcome has either a voucher id or a kept draft, never both: approved at 40 it has
        // the id, refused at 180 it has the draft.
        QCOMPARE(outcome.voucherId.has_value(), approved);
        QCOMPARE(outcome.kept.has_value(), !approved);
        const QList<Voucher> stored = shop.stored();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().id, kept->voucherId);
        QCOMPARE(stored.first().voucherNumber, number);
        QCOMPARE(stored.first().status, QString(approved ? "approved" : "draft"));
        QCOMPARE(stored.first().totalAmount, retried);
        const QList<VoucherItem> lines = await(shop.vouchers().getVoucherItems(kept->voucherId));
        QCOMPARE(lines.size(), 2);
        // Each line has its amount on one side and 0 on the other, so the sum is the amount
        // whichever side it is: 40 + 0 or 0 + 40. A line left over from the first values would
        // show 180.
        for (const VoucherItem& line : lines)
            QCOMPARE(line.debit + line.credit, retried);
        QCOMPARE(shop.balance(books.cash), approved ? 150.0 - retried : 150.0);
        // The payable, of credit nature, goes down by what is paid to it.
        QCOMPARE(shop.balance(books.payable), approved ? -retried : 0.0);
        // After the lower amount there is still one creation, for the same voucher, and its
        // payload says 40. Had the old one stayed, the server would be told of 180.
        const QList<SyncQueueData> creations = shop.creations();
        QCOMPARE(creations.size(), 1);
        QCOMPARE(creations.first().entityId, kept->voucherId);
        QCOMPARE(parseJson(creations.first().payload.toUtf8())["amount"].toDouble(), retried);
    }

    // The quick payment of the day: 999,999 from Main Cash, approved at
    // once, refused twice; the form says the draft was kept, and one draft
    // and one queued creation are stored.
    void theFormKeepsOneDraftOfARefusedPayment() {
        Shop shop;
        shop.goOffline();
        seedBooks(shop.db(), 500);
        auto screen = shop.open("/vouchers/quick-payment");
        auto* note = screen->findChild<QWidget*>("draftKeptNote");
        QVERIFY(note);
        // The note is part of the form from the start and merely hidden, so it is found before any
        // refusal and its visibility is what counts.
        QVERIFY(!note->isVisible());
        QTest::keyClicks(screen->findChild<QLineEdit*>("amountField"), "999999");
        screen->findChild<QCheckBox*>("autoApproveSwitch")->setChecked(true);
        auto* save = screen->findChild<LButton*>("saveButton");
        for (int press = 1; press <= 2; ++press) {
            save->click();
            // The loading state is set within the click, while the save ends later. Seeing it on
            // and then off ties the checks below to this press; otherwise the second round could
            // pass on the first round's message, which reads the same.
            QVERIFY(save->isLoading());
            QTRY_VERIFY(!save->isLoading());
            QCOMPARE(MessageBar::currentText(screen.get()),
                     QString("Cash account balance cannot go negative"));
            QVERIFY(note->isVisible());
            // The form has to remember the draft between presses. If it did not, the second press
            // would store a second voucher of 999,999.
            QCOMPARE(shop.stored().size(), 1);
            QCOMPARE(shop.stored().first().totalAmount, 999999.0);
            QCOMPARE(shop.stored().first().status, QString("draft"));
            QCOMPARE(shop.creations().size(), 1);
        }
        // A refused payment leaves the user on the form and does not open the draft's page.
        QCOMPARE(shop.app->router().currentPath(), QString("/vouchers/quick-payment"));
    }

    // Opened from a contact's page, the screen starts with that contact and
    // the default accounts; saved, the voucher carries the contact and its
    // page replaces the screen.
    void openedFromAContact_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("supplier");
        QTest::newRow("receipt") << "/vouchers/quick-receipt" << false;
        QTest::newRow("payment") << "/vouchers/quick-payment" << true;
    }
    void openedFromAContact() {
        QFETCH(QString, location);
        QFETCH(bool, supplier);
        Shop shop;
        const Books books = seedBooks(shop.db());
        const QString contact = shop.contact("Delta", supplier);
        auto screen =
            shop.open(location, QVariantMap{{"contactId", contact}, {"contactName", "Delta"}});
        QuickVoucherDraft& draft = screen->draft();
        // The contact comes from the extra values passed along with the route, not from the
        // picker.
        QCOMPARE(draft.contactId(), std::optional(contact));
        QCOMPARE(screen->findChild<QPushButton*>("contactBox")->text(), QString("Delta"));
        // Cash is the source for both kinds. The counterpart follows the kind: Payables for a
        // payment, Receivables for a receipt.
        QCOMPARE(draft.source()->id, books.cash);
        QCOMPARE(draft.counterpart()->id, supplier ? books.payable : books.receivable);
        auto* save = screen->findChild<LButton*>("saveButton");
        // The contact and both accounts are already there, so it is the missing amount that holds
        // Save back.
        QVERIFY(!save->isEnabled());
        QTest::keyClicks(screen->findChild<QLineEdit*>("amountField"), "12.345");
        // The third decimal is not taken while typing. The field ends at "12.34" and is not
        // rounded to 12.35.
        QCOMPARE(screen->findChild<QLineEdit*>("amountField")->text(), QString("12.34"));
        QVERIFY(save->isEnabled());
        save->click();
        QTRY_COMPARE(shop.stored().size(), 1);
        const Voucher voucher = shop.stored().first();
        QCOMPARE(voucher.contactId, std::optional(contact));
        QCOMPARE(voucher.type, QString(supplier ? "PV" : "RV"));
        // Without "Approve Immediately" the voucher stays a draft, and no balance check stands in
        // the way.
        QCOMPARE(voucher.status, QString("draft"));
        // The voucher's page takes the form's place, over the list.
        QTRY_COMPARE(shop.app->router().stack(),
                     (QList<QString>{"/vouchers", "/vouchers/" + voucher.id}));
        QCOMPARE(MessageBar::currentText(screen->window()), QString("Voucher saved successfully"));
    }

    // Saved offline, a receipt or a payment opens its page with the number
    // given here; the push then stores the server's number and the same
    // page shows it, never opened again.
    void thePageOpenedAfterSaveShowsTheServersNumber_data() {
        QTest::addColumn<QString>("location");
        QTest::newRow("receipt") << "/vouchers/quick-receipt";
        QTest::newRow("payment") << "/vouchers/quick-payment";
    }
    void thePageOpenedAfterSaveShowsTheServersNumber() {
        QFETCH(QString, location);
        Shop shop;
        seedBooks(shop.db());
        // The voucher must be saved before the server can number it, so that the page first shows
        // the local number.
        shop.goOffline();
        shop.server->setScript([](const RecordedRequest& request) {
            if (request.path != vouchersPath)
                return Outcome::stored();
            // The server stores the voucher and then answers with its own id and number. That
            // number has to replace the local one.
            return Outcome::storedThen(FakeResponse::json(
                201, JsonObject{{"success", true}, {"id", 773}, {"voucher_no", "V-00773"}}));
        });
        auto screen = shop.open(location);
        QTest::keyClicks(screen->findChild<QLineEdit*>("amountField"), "40");
        screen->findChild<LButton*>("saveButton")->click();
        QTRY_COMPARE(shop.stored().size(), 1);
        const QString id = shop.stored().first().id;
        Router& router = shop.app->router();
        QTRY_COMPARE(router.currentPath(), "/vouchers/" + id);
        // The page is built here from the router's current location, once and before the push. A
        // new number on it can then come only from the page following the stored voucher.
        std::unique_ptr<QWidget> page(
            router.buildScreen(*matchLocation(router.currentLocation(), router.currentExtra())));
        page->show();
        // Looks the label up on each call, so it also works if the page rebuilds its contents.
        // While there is no label the empty text keeps the waiting checks trying.
        const auto number = [&page] {
            auto* label = page->findChild<QLabel*>("voucherNumberValue");
            return label ? label->text() : QString();
        };
        QTRY_VERIFY(number().startsWith("DRAFT-"));

        shop.connectivity->goOnline();
        awaitTask(shop.app->ctx().syncEngine().pushPending());
        // Waits for the row first and for the label second, so a failure tells whether the push or
        // the page fell short.
        QTRY_COMPARE(shop.stored().first().voucherNumber, QString("V-00773"));
        QTRY_COMPARE(number(), QString("V-00773"));
    }

    // The amount field takes the base currency's digits once they are read.
    void theAmountTakesTheBaseCurrencysDigits_data() {
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("amount");
        QTest::newRow("two digits") << 2 << "12.34" << 12.34;
        QTest::newRow("three digits") << 3 << "12.345" << 12.345;
    }
    void theAmountTakesTheBaseCurrencysDigits() {
        QFETCH(int, places);
        QFETCH(QString, shown);
        QFETCH(double, amount);
        Shop shop;
        seedBooks(shop.db());
        // Set before the screen opens, as the screen reads the digits on its own after it is
        // built.
        setBaseCurrencyDigits(shop.db(), places);
        auto screen = shop.open("/vouchers/quick-receipt");
        // The digits are waited for separately from the default accounts. Keys typed before they
        // are known would be limited to the wrong number of decimals.
        QTRY_COMPARE(screen->moneyPlaces(), places);
        auto* field = screen->findChild<QLineEdit*>("amountField");
        QTest::keyClicks(field, "12.3456");
        // The surplus digits are dropped, not rounded: with three places "12.3456" stays at
        // "12.345" and does not become 12.346. The draft's amount has to agree with what is shown.
        QCOMPARE(field->text(), shown);
        QCOMPARE(screen->draft().amount(), amount);
    }

    // The contact picker lists only the kind's contacts; clearing the
    // contact empties it without opening the sheet.
    void theContactPickerListsTheKind() {
        Shop shop;
        seedBooks(shop.db());
        // The customer is there to be left out: a picker without the filter would show two rows.
        shop.contact("Customer A", false);
        const QString supplier = shop.contact("Supplier B", true);
        auto screen = shop.open("/vouchers/quick-payment");
        screen->findChild<QPushButton*>("contactBox")->click();
        // The sheet is searched for from the window, because it is not a child of the form itself.
        auto* picker = screen->window()->findChild<ContactPicker*>();
        QVERIFY(picker);
        QTRY_COMPARE(picker->model()->rowCount(), 1);
        // Stands for a tap on the row. It may come only after the wait above, since the contacts
        // are loaded after the sheet opens and index 0 needs a row.
        emit picker->list()->clicked(picker->model()->index(0));
        QCOMPARE(screen->draft().contactId(), std::optional(supplier));
        screen->findChild<QToolButton*>("clearContact")->click();
        QVERIFY(!screen->draft().contactId());
        // With no contact the box goes back to its prompt, which names the kind that a payment
        // asks for.
        QCOMPARE(screen->findChild<QPushButton*>("contactBox")->text(), QString("Select Supplier"));
    }

    // "Approve Immediately" stands as the supplier payment's and the other
    // forms' choices do: its box at the reading start, before its words.
    void theApprovalBoxStandsAtTheReadingStart_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void theApprovalBoxStandsAtTheReadingStart() {
        QFETCH(Qt::LayoutDirection, direction);
        QApplication::setLayoutDirection(direction);
        // The layout direction belongs to the whole application. The guard puts it back even when
        // a failed check returns early, so that a right-to-left row does not affect the cases
        // after it.
        const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        Shop shop;
        seedBooks(shop.db());
        auto screen = shop.open("/vouchers/quick-receipt");
        auto* box = screen->findChild<QCheckBox*>("autoApproveSwitch");
        QCOMPARE(box->text(), QString("Approve Immediately"));
        QStyleOptionButton option;
        // Gives the option the box's rectangle and direction, from which the style works out on
        // which side the indicator is drawn.
        option.initFrom(box);
        const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        // The indicator's rectangle is in the box's own coordinates. It is mapped to the screen
        // because the check is about its place on the whole form.
        const int middle = box->mapTo(screen.get(), indicator.center()).x();
        const int width = screen->width();
        // The indicator must lie in the outer quarter at the reading start: at a width of 600,
        // left of 150 or, from right to left, beyond 450. A box stretched across the form with its
        // indicator on the far side would fail.
        QVERIFY2(direction == Qt::LeftToRight ? middle < width / 4 : middle > width * 3 / 4,
                 qPrintable(QString("box at %1 of %2").arg(middle).arg(width)));
    }

    // The contact's heading says there is none until one is picked, then
    // names it (in its own direction); cleared, it says none again.
    void theHeadingNamesThePickedContact_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("supplier");
        QTest::addColumn<QString>("none");
        QTest::addColumn<QString>("picked");
        // The marks U+2068 and U+2069 isolate the name, so that a name in the other direction does
        // not reorder the words and brackets around it.
        QTest::newRow("receipt") << "/vouchers/quick-receipt" << false << "Customer (None)"
                                 << QString("Customer (\u2068Huda Salem\u2069)");
        QTest::newRow("payment") << "/vouchers/quick-payment" << true << "Supplier (None)"
                                 << QString("Supplier (\u2068Huda Salem\u2069)");
    }
    void theHeadingNamesThePickedContact() {
        QFETCH(QString, location);
        QFETCH(bool, supplier);
        QFETCH(QString, none);
        QFETCH(QString, picked);
        Shop shop;
        seedBooks(shop.db());
        shop.contact("Huda Salem", supplier);
        auto screen = shop.open(location);
        auto* heading = screen->findChild<QLabel*>("contactHeading");
        QCOMPARE(heading->text(), none);
        screen->findChild<QPushButton*>("contactBox")->click();
        auto* picker = screen->window()->findChild<ContactPicker*>();
        QVERIFY(picker);
        QTRY_COMPARE(picker->model()->rowCount(), 1);
        emit picker->list()->clicked(picker->model()->index(0));
        QCOMPARE(heading->text(), picked);
        // The box shows the bare name, without the isolating marks that the heading adds.
        QCOMPARE(screen->findChild<QPushButton*>("contactBox")->text(), QString("Huda Salem"));
        screen->findChild<QToolButton*>("clearContact")->click();
        QCOMPARE(heading->text(), none);
    }

    // The server answers a proxy's page, or nothing at all: the receipt
    // shows saved at once and stays unsynced with its queued creation and
    // key, which the push then sends; the server holds it once.
    void savedWhileTheServerDoesNotConfirm_data() {
        QTest::addColumn<bool>("stalled");
        QTest::newRow("an HTML page") << false;
        QTest::newRow("no answer") << true;
    }
    void savedWhileTheServerDoesNotConfirm() {
        QFETCH(bool, stalled);
        Shop shop;
        seedBooks(shop.db());
        // The script holds a copy of this shared pointer, so changing the flag later changes the
        // server's answers without setting a new script.
        auto unanswered = std::make_shared<bool>(true);
        shop.server->setScript([=](const RecordedRequest& request) {
            if (request.path != vouchersPath || !*unanswered)
                return Outcome::stored();
            // Refused means that the server keeps nothing, whatever it answers. The HTML page
            // comes with status 200, so the status alone must not be taken as a confirmation.
            return Outcome::refused(
                stalled ? FakeResponse::stalled()
                        : FakeResponse::text(200, "<html>Proxy</html>", "text/html"));
        });
        auto screen = shop.open("/vouchers/quick-receipt");
        QTest::keyClicks(screen->findChild<QLineEdit*>("amountField"), "40");
        QElapsedTimer clock;
        clock.start();
        screen->findChild<LButton*>("saveButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(MessageBar::currentText(screen->window()),
                                  QString("Voucher saved successfully"), kTestWaitMs);
        // The save must not wait for the server's answer. The limit of its own is needed because
        // the wait above may allow more time than a user should see.
        QVERIFY(clock.elapsed() < 5000);
        const Voucher voucher = shop.stored().first();
        QVERIFY(!voucher.synced);
        // The direct send runs after the message has appeared, so its arrival is waited for before
        // its header is read.
        QTRY_VERIFY(!shop.env->server.requestsTo(vouchersPath).isEmpty());
        QList<SyncQueueData> queued = await(SyncQueueDao(shop.db()).getAll());
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued.first().entityId, voucher.id);
        const QString key = queued.first().idempotencyKey;
        QVERIFY(!key.isEmpty());
        // The direct send has to carry the key of the queued row. With a different key the server
        // could not tell the later push from a new voucher.
        QCOMPARE(shop.env->server.requestsTo(vouchersPath).first().header("Idempotency-Key"),
                 key.toUtf8());

        // The server is back: the push sends the queued creation once more,
        // under the same key, and the server holds one voucher.
        // Unanswered, the direct send gives up after the client's time-out and
        // hands the change to the push.
        *unanswered = false;
        // Waits until the direct send lets go of the queued row, so that the push finds it ready
        // to be taken. The row has to be still there, as nothing has confirmed it yet.
        QTRY_VERIFY_WITH_TIMEOUT(
            await(SyncQueueDao(shop.db()).getAll()).first().status != "in_progress", kTestWaitMs);
        awaitTask(shop.app->ctx().syncEngine().pushPending());
        QTRY_VERIFY(await(shop.vouchers().getById(voucher.id))->synced);
        // Of the two or more requests, the first was refused and left nothing, so one applied
        // change shows that the push alone created the voucher.
        QCOMPARE(shop.server->applied().size(), 1);
        // Goes through the direct send and whatever followed it: a retry must never take a fresh
        // key.
        for (const RecordedRequest& sent : shop.env->server.requestsTo(vouchersPath))
            QCOMPARE(sent.header("Idempotency-Key"), key.toUtf8());
    }
};

LUMORA_TEST_MAIN(TestQuickVouchers)
#include "tst_quick_vouchers.moc"
