/*
 * Drives the voucher list and the voucher page as a user would, with clicks, typed keys and
 * answered dialogs, and checks what the widgets show against what the database and the router
 * hold. A fixture builds the app, puts accounts and vouchers into its database and hands out shown
 * screens that have finished their first load. Vouchers come either as plain stored rows, in
 * whatever state a case needs, or as drafts made through the repository, which can then be
 * approved and reversed. Since the screens load through the event loop, checks on a changed list
 * or message wait for the value rather than read it once.
 */
#include "core/utils/base_currency_symbol.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/accounting/providers/voucher_list.h"
#include "features/accounting/ui/accounting_feature.h"
#include "features/accounting/ui/screens/voucher_detail_screen.h"
#include "features/accounting/ui/screens/voucher_list_screen.h"
#include "features/accounting/ui/widgets/voucher_card_delegate.h"
#include "shared/router/router.h"
#include "shared/widgets/document_lines.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/status_pill.h"
#include "shared/widgets/tap_frame.h"
#include "shared/widgets/title_search.h"
#include "support/app_fixture.h"
#include "support/model_watch.h"
#include "support/test_main.h"

#include "account_records.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

using namespace account_records;

namespace {

// A moment in March 2026, at noon unless an hour is given. Cases that check order give each
// voucher its own day, so that newest first has a single right answer.
QDateTime at(int day, int hour = 12) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0));
}

// Clicks the confirming or the cancelling button of the next modal dialog.
void answerDialog(bool confirm) {
    // Must be called before the click that opens the dialog: the timer then fires from whichever
    // event loop is running, even one nested in the dialog. With no modal widget up yet it arms
    // itself again for another 20 ms, without limit, so call it only when a dialog will follow; a
    // waiting answer goes to the next modal dialog, whichever that is.
    QTimer::singleShot(20, [confirm] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return answerDialog(confirm);
        dialog->findChild<QPushButton*>(confirm ? "confirmButton" : "cancelButton")->click();
    });
}

// What a case wants to differ from a plain draft JV of 10.0 made on 1 March. Cases fill it with
// designated initializers, which must follow the order of declaration: type before status, status
// before createdAt, and so on.
struct VoucherSeed {
    QString number;
    QString type = QStringLiteral("JV");
    QString status = QStringLiteral("draft");
    QDateTime createdAt = at(1);
    std::optional<QString> description{};
    double total = 10.0;
};

// One app with its database for one run of a case. Declare it before the screens it makes, as the
// cases do: locals are destroyed in reverse, so the screens then go while the feature and the
// database they use still stand.
struct ScreensFixture {
    AppFixture app;
    // Borrowed from app and not deleted here; it holds for as long as app does.
    AccountingFeature* accounting = nullptr;

    // The language is fixed when the app is built, so a case in Arabic needs a fixture of its own.
    // The feature is fetched last, because addFeatures has to run before there is one to fetch.
    explicit ScreensFixture(const QString& language = "en")
        : app(language) {
        app.holdAdministratorProfile();
        app.addFeatures();
        accounting = &app.feature<AccountingFeature>();
    }
    AppDatabase& db() { return app.ctx().database(); }
    VoucherRepository& vouchers() { return accounting->vouchers(); }

    // A voucher stored as a pull leaves it, without lines.
    QString seed(const VoucherSeed& v) {
        // The id follows from the number, so "JV-1" is stored as "v-JV-1" and a case can tell the
        // two apart. Numbers must differ within a case, or two vouchers would share an id.
        const QString id = "v-" + v.number;
        // The row goes straight into the table, past the repository, which is why a case can store
        // any status, even one the app has no name for. The same moment is given to insert and to
        // createdAt, so the two can't disagree about the voucher's place in time.
        auto row = VouchersCompanion::insert(id, v.number, v.type, v.createdAt);
        row.status = v.status;
        row.createdAt = v.createdAt;
        row.description = v.description;
        row.totalAmount = v.total;
        row.synced = true;
        await(db().insert(db().vouchers(), row));
        return id;
    }
    // A draft of two lines made as the screens make it.
    QString draft(const QString& debitAccount, const QString& creditAccount, double amount,
                  const QString& type = "PV") {
        // Both lines carry the same amount, so the voucher balances: 75 gives a debit of 75 on the
        // first account and a credit of 75 on the second. Only the debit line has a description.
        // Every draft is dated 5 March, so the date alone doesn't tell two drafts apart.
        return await(vouchers().create(
            QString("Rent"),
            {{.accountId = debitAccount,
              .accountName = "Rent expense",
              .debit = amount,
              .description = QString("March")},
             {.accountId = creditAccount, .accountName = "Main cash", .credit = amount}},
            type, at(5)));
    }
    // The caller owns the screen, and dropping the pointer closes it. The screen comes back only
    // after settle, so a case may read its rows at once.
    std::unique_ptr<VoucherListScreen> list() {
        std::unique_ptr<VoucherListScreen> screen(accounting->makeVoucherListScreen());
        screen->resize(700, 800);
        screen->show();
        watchViewModels(screen.get());
        settle(*screen);
        return screen;
    }
    // Runs the event loop until the list has started and is neither loading nor refreshing.
    // started() is part of the condition because both flags could also be down before the first
    // load begins. The wait macro leaves its function with a bare return, so it needs a void
    // function and can't stand directly in list().
    static void settle(VoucherListScreen& screen) {
        QTRY_VERIFY(screen.list().started() && !screen.list().flags().isLoading &&
                    !screen.list().flags().isRefreshing);
    }
    // Reads the numbers from the list's rows, top first, and not from what is painted. Comparing
    // the result therefore checks the order as well as the choice of vouchers.
    static QStringList numbers(VoucherListScreen& screen) {
        QStringList shown;
        for (const Voucher& voucher : screen.list().rows())
            shown << voucher.voucherNumber;
        return shown;
    }
    // The chip is looked up inside its own row, because both rows have a chip of the key "all" and
    // a search over the whole screen could find the wrong one.
    static void tap(VoucherListScreen& screen, const char* row, const QString& key) {
        screen.findChild<LChipRow*>(row)->findChild<LChip*>("chip-" + key)->click();
    }
    std::unique_ptr<VoucherDetailScreen> detail(const QString& id) {
        std::unique_ptr<VoucherDetailScreen> screen(accounting->makeVoucherDetailScreen(id));
        // The spy is set before show(), since the page may load while it is being shown. The wait
        // below is skipped if the signal has already come: QSignalSpy::wait answers only to a new
        // emission and would otherwise run to its time limit.
        QSignalSpy loaded(screen.get(), &VoucherDetailScreen::loaded);
        screen->resize(700, 900);
        screen->show();
        if (loaded.isEmpty())
            loaded.wait(kTestWaitMs);
        return screen;
    }
    // Names the buttons a user would see, in the order the page keeps them. Hidden ones are also
    // among actionButtons, so visibility is asked of each; isVisibleTo asks relative to the page
    // and doesn't depend on the page itself being on display.
    static QStringList buttonNames(VoucherDetailScreen& screen) {
        QStringList names;
        for (LButton* button : screen.actionButtons())
            if (button->isVisibleTo(&screen))
                names << button->objectName();
        return names;
    }
    // Reads the stored status, not the one on the page. The voucher must exist, as the result is
    // dereferenced unchecked; cases that expect it gone call getById themselves.
    QString status(const QString& id) { return await(vouchers().getById(id))->status; }
    // Takes the balance from the accounts table itself, so it shows what an approval really wrote,
    // whatever the screens display.
    double balance(const QString& account) {
        return sqlToReal(await(db().run([account](Session& s) {
            return s.scalar("SELECT current_balance FROM accounts WHERE id = ?", {account});
        })));
    }
};

QString labelText(QWidget& screen, const char* name) {
    auto* label = screen.findChild<QLabel*>(name);
    return label && label->isVisibleTo(&screen) ? label->text() : QStringLiteral("<none>");
}

} // namespace

// QtTest runs each private slot as a case. A slot ending in _data runs first and fills a table,
// and the slot of the same name without the ending then runs once for each row. A case that needs
// the app builds its own fixture, so no voucher or filter carries over to the next.
class TestVoucherScreens : public QObject {
    Q_OBJECT

private slots:
    // type and status are chip keys, and shown lists the numbers expected from the five vouchers
    // seeded below, newest first. PI-1 has a type without a chip, so it turns up only in the rows
    // where type is "all".
    void chipsCombineAndOtherTypesShowOnlyUnderViewAll_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("everything") << "all"
                                    << "all" << QStringList{"PI-1", "RV-3", "PV-1", "RV-2", "RV-1"};
        QTest::newRow("receipts") << "RV"
                                  << "all" << QStringList{"RV-3", "RV-2", "RV-1"};
        QTest::newRow("draft receipts") << "RV"
                                        << "draft" << QStringList{"RV-3", "RV-1"};
        QTest::newRow("drafts") << "all"
                                << "draft" << QStringList{"PI-1", "RV-3", "RV-1"};
        QTest::newRow("approved payments") << "PV"
                                           << "approved" << QStringList{"PV-1"};
        // No CV voucher is seeded, so this row is the one that reaches the empty state.
        QTest::newRow("contra: none") << "CV"
                                      << "all" << QStringList{};
    }
    void chipsCombineAndOtherTypesShowOnlyUnderViewAll() {
        QFETCH(QString, type);
        QFETCH(QString, status);
        QFETCH(QStringList, shown);
        ScreensFixture f;
        f.seed({.number = "RV-1", .type = "RV", .createdAt = at(1)});
        f.seed({.number = "RV-2", .type = "RV", .status = "approved", .createdAt = at(2)});
        f.seed({.number = "PV-1", .type = "PV", .status = "approved", .createdAt = at(3)});
        f.seed({.number = "RV-3", .type = "RV", .createdAt = at(4)});
        f.seed({.number = "PI-1", .type = "PURCHASE_PV", .createdAt = at(5)});
        auto screen = f.list();
        ScreensFixture::tap(*screen, "voucherTypeChips", type);
        ScreensFixture::tap(*screen, "voucherStatusChips", status);
        QTRY_COMPARE(ScreensFixture::numbers(*screen), shown);
        // The first match may come too early: in the "everything" row the list is right before any
        // chip has taken effect. Letting it settle and comparing again catches a later reload that
        // would change the rows.
        ScreensFixture::settle(*screen);
        QCOMPARE(ScreensFixture::numbers(*screen), shown);
        // A chosen chip tapped again stays chosen.
        ScreensFixture::tap(*screen, "voucherTypeChips", type);
        QVERIFY(screen->findChild<LChipRow*>("voucherTypeChips")
                    ->findChild<LChip*>("chip-" + type)
                    ->isChecked());
        // Checked both ways: the empty state shows when no row is left and stays hidden when there
        // is one.
        QCOMPARE(screen->findChild<QWidget*>("vouchersEmpty")->isVisibleTo(screen.get()),
                 shown.isEmpty());
    }

    // A code of no chip is shown as it stands, on slate, with the receipt
    // icon; a status of none as its text.
    void cardsShowUnknownCodesAsTheyStand() {
        // contentOf needs only the voucher, so no app or database is built. The description is
        // left unset, which is what makes the card's party empty further down.
        const Voucher invoice = [] {
            Voucher v;
            v.voucherNumber = "PI-1";
            v.type = "PURCHASE_PV";
            v.status = "posted";
            v.totalAmount = 12.5;
            return v;
        }();
        const document_card::Content card = VoucherCardDelegate::contentOf(invoice);
        QCOMPARE(card.tag.label, QString("PURCHASE_PV"));
        QCOMPARE(card.tag.hue, Hue::slate);
        QCOMPARE(card.boxHue, std::optional(Hue::slate));
        QCOMPARE(card.icon, QString("receipt"));
        QCOMPARE(card.status.label, QString("posted"));
        QCOMPARE(card.status.hue, Hue::slate);
        QVERIFY(card.party.isEmpty());
        // A copy of the same voucher with just three fields changed, so the different labels and
        // hue can come only from the known codes and the description.
        Voucher receipt = invoice;
        receipt.type = "RV";
        receipt.status = "draft";
        receipt.description = "Paid in cash";
        const document_card::Content known = VoucherCardDelegate::contentOf(receipt);
        QCOMPARE(known.tag.label, QString("Receipt"));
        QCOMPARE(known.tag.hue, Hue::green);
        QCOMPARE(known.status.label, QString("Draft"));
        QCOMPARE(known.party, QString("Paid in cash"));
    }

    // The search matches part of the number in any letter case, never the
    // description; it outlasts the screen shown in its open field, and the
    // close button clears it.
    void theSearchFindsNumbersAndOutlastsTheScreen() {
        ScreensFixture f;
        // This voucher has the searched text in its description alone. If the search looked there
        // too, two numbers would come back instead of one.
        f.seed({.number = "JV-ABC-7", .createdAt = at(1), .description = QString("xyz")});
        f.seed({.number = "JV-XYZ-8", .createdAt = at(2)});
        f.seed({.number = "RV-QQQ-9", .type = "RV", .createdAt = at(3)});
        {
            // The inner block destroys the first screen before the second is made. Whatever the
            // second one still knows must therefore have been kept outside the screen, in the
            // feature's voucher filter.
            auto screen = f.list();
            screen->search()->toggle()->click();
            QTest::keyClicks(screen->search()->field(), "xyz");
            QTRY_COMPARE(ScreensFixture::numbers(*screen), QStringList{"JV-XYZ-8"});
            // Search and chip apply together: the only RV voucher doesn't contain "xyz", so
            // nothing is left.
            ScreensFixture::tap(*screen, "voucherTypeChips", "RV");
            QTRY_COMPARE(ScreensFixture::numbers(*screen), QStringList{});
        }
        auto again = f.list();
        QVERIFY(again->search()->isOpen());
        QCOMPARE(again->search()->field()->text(), QString("xyz"));
        QCOMPARE(ScreensFixture::numbers(*again), QStringList{});
        // The field is open on the new screen, so this click on the toggle closes and clears it,
        // where the same click opened it on the first screen. Only RV-QQQ-9 returns, not all
        // three, because the RV chip chosen on the first screen still applies.
        again->search()->toggle()->click();
        QTRY_COMPARE(ScreensFixture::numbers(*again), QStringList{"RV-QQQ-9"});
        QCOMPARE(f.accounting->voucherFilter().search(), QString());
    }

    // Approving elsewhere moves a voucher out of the draft chip, with no
    // refresh; a new voucher arrives on top.
    void theListFollowsTheDatabase() {
        ScreensFixture f;
        // The 500 in cash covers the approval of 20 below; a payment larger than the cash balance
        // is refused, and the voucher would stay a draft.
        const QString cash = seedAccount(f.db(), {.code = "1110", .balance = 500});
        const QString rent = seedAccount(f.db(), {.code = "5100", .type = "expense"});
        const QString first = f.draft(rent, cash, 20);
        auto screen = f.list();
        ScreensFixture::tap(*screen, "voucherStatusChips", "draft");
        QTRY_COMPARE(screen->list().rows().size(), 1);
        const QString second = f.draft(rent, cash, 30);
        QTRY_COMPARE(screen->list().rows().size(), 2);
        QCOMPARE(screen->list().rows().first().id, second);
        // Approved through the repository and not through the screen, so the list can learn of it
        // only from the database. The rows go from two to one, and the one left must be the second
        // draft.
        await(f.vouchers().approveVoucher(first));
        QTRY_COMPARE(screen->list().rows().size(), 1);
        QCOMPARE(screen->list().rows().first().id, second);
    }

    void aCardOpensItsVoucher() {
        ScreensFixture f;
        const QString id = f.seed({.number = "JV-1"});
        // Puts the list's route alone on the stack, so the tap must leave exactly two entries,
        // with the list below the voucher.
        f.app.router().go("/vouchers");
        auto screen = f.list();
        QListView* view = screen->listView();
        // The row must be in the view's model first; without it the index is invalid and its
        // rectangle empty, and the click would hit no card. The click goes to the viewport, where
        // an item view takes its mouse events.
        QTRY_VERIFY(view->model()->rowCount() == 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(0, 0)).center());
        QCOMPARE(f.app.router().stack(), (QList<QString>{"/vouchers", "/vouchers/" + id}));
    }

    void theNewVoucherSheetOffersTheScreensThatExist() {
        ScreensFixture f;
        auto screen = f.list();
        auto* add = screen->findChild<LButton*>("newVoucherButton");
        // The expected entries are asked of the router instead of being fixed, so the case holds
        // whichever of these screens are registered. With none of them, the button must be hidden
        // and there is no sheet to check.
        const QStringList offered = [&] {
            QStringList routes;
            for (const char* path :
                 {"/vouchers/quick-receipt", "/vouchers/quick-payment", "/vouchers/new"})
                if (f.app.router().hasScreen(path))
                    routes << path;
            return routes;
        }();
        QCOMPARE(add->isVisibleTo(screen.get()), !offered.isEmpty());
        if (offered.isEmpty())
            return;
        LBottomSheet* sheet = screen->openNewVoucherMenu();
        QCOMPARE(sheet->findChildren<TapFrame*>().size(), offered.size());
        f.app.router().go("/vouchers");
        // The first tile must lead to the first path that was found, so the order of the paths
        // above has to match the order of the sheet's entries.
        sheet->findChildren<TapFrame*>().first()->tapped();
        QCOMPARE(f.app.router().stack().size(), 2);
        QCOMPARE(f.app.router().stack().last(), offered.first());
    }

    // The sheet's entries stand in the sheets' padding, apart from each other.
    void theNewVoucherSheetPadsItsEntries() {
        ScreensFixture f;
        auto screen = f.list();
        LBottomSheet* sheet = screen->openNewVoucherMenu();
        QVERIFY(sheet->isVisible());
        const QList<TapFrame*> tiles = sheet->findChildren<TapFrame*>();
        QVERIFY(tiles.size() >= 2);
        // The tiles have no final place until the layout has run, so the case waits for a left
        // edge above 0 before it measures.
        QTRY_VERIFY(tiles[0]->geometry().left() > 0);
        const int panelWidth = sheet->panel()->width();
        for (TapFrame* tile : tiles) {
            QCOMPARE(tile->geometry().left(), 16);
            // QRect::right() is the last pixel inside, one less than left plus width, hence the 1
            // taken off the panel's width. In a panel of 700, a tile from 16 with a width of 668
            // ends at 683, and 699 - 683 gives 16.
            QCOMPARE(panelWidth - 1 - tile->geometry().right(), 16);
        }
        // bottom() is also the last pixel inside, so two touching tiles would give 1 here; more
        // than 4 means at least 4 free pixels between them.
        QVERIFY(tiles[1]->geometry().top() - tiles[0]->geometry().bottom() > 4);
        sheet->dismiss();
    }

    void theDetailShowsTheVoucher() {
        ScreensFixture f;
        const QString cash = seedAccount(f.db(), {.code = "1110", .balance = 500});
        const QString rent =
            seedAccount(f.db(), {.code = "5100", .type = "expense", .name = "Rent expense"});
        const QString id = f.draft(rent, cash, 75);
        auto screen = f.detail(id);
        const Voucher voucher = *await(f.vouchers().getById(id));
        QCOMPARE(labelText(*screen, "voucherNumberValue"), voucher.voucherNumber);
        QCOMPARE(labelText(*screen, "descriptionValue"), QString("Rent"));
        QCOMPARE(labelText(*screen, "totalAmountValue"), QString("75.00"));
        QCOMPARE(screen->findChild<StatusPill*>("voucherTypeValue")->look().label,
                 QString("Payment"));
        QCOMPARE(screen->findChild<StatusPill*>("voucherStatusValue")->look().label,
                 QString("Draft"));
        // The empty name with direct children only picks the card's own title label. A search
        // through all levels could return a label from deeper inside the card.
        QCOMPARE(screen->findChild<LCard*>("voucherItemsCard")
                     ->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)
                     ->text(),
                 QString("Voucher Items (2)"));
        const QList<DocumentLineRow>& lines = screen->lines().lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].name, QString("Rent expense"));
        QCOMPARE(lines[0].detail, QString("March"));
        // The voucher page reuses the general line row: quantity holds the debit and amount the
        // credit, and the side without a value reads "-".
        QCOMPARE(lines[0].quantity, QString("75.00"));
        QCOMPARE(lines[0].amount, QString("-"));
        QCOMPARE(lines[1].quantity, QString("-"));
        QCOMPARE(lines[1].amount, QString("75.00"));
        // Green stands for totals that balance, here 75 against 75.
        QCOMPARE(screen->findChild<QLabel*>("totalDebitValue")->property("hue").toString(),
                 QString("green"));
        QCOMPARE(ScreensFixture::buttonNames(*screen),
                 (QStringList{"approveButton", "deleteButton"}));
    }

    // A line stored with its account's Arabic name (the voucher made in
    // Arabic) reads in the reading language while the account is known
    // here; a line of an account not here keeps the name it was stored with.
    void aLinesAccountReadsInTheReadingLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("payable");
        QTest::newRow("English") << "en"
                                 << "Accounts Payable";
        QTest::newRow("Arabic") << "ar" << QString::fromUtf8("الذمم الدائنة");
    }
    void aLinesAccountReadsInTheReadingLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, payable);
        ScreensFixture f(language);
        const QString account = seedAccount(f.db(), {.code = "2110",
                                                     .type = "liability",
                                                     .name = "Accounts Payable",
                                                     .nameAr = QString::fromUtf8("الذمم الدائنة"),
                                                     .nature = "credit"});
        const QString id = f.seed({.number = "V-00773", .type = "PV", .status = "approved"});
        // Stores a line straight in the table, so it can carry a name in another language than the
        // account's, or an account id that no account has.
        const auto line = [&](const QString& suffix, const QString& accountId, const QString& name,
                              double debit, double credit) {
            auto row = VoucherItemsCompanion::insert(id + suffix, id, accountId, name);
            row.debit = debit;
            row.credit = credit;
            await(f.db().insert(f.db().voucherItems(), row));
        };
        // Stored in Arabic in both runs. In the English run the expected "Accounts Payable" can
        // therefore come only from the account, not from the line.
        line("-1", account, QString::fromUtf8("الذمم الدائنة"), 10, 0);
        line("-2", "not-here", "Main Cash", 0, 10);
        auto screen = f.detail(id);
        const QList<DocumentLineRow>& lines = screen->lines().lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].name, payable);
        QCOMPARE(lines[1].name, QString("Main Cash"));
    }

    void actionsFollowTheStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("draft") << "draft" << QStringList{"approveButton", "deleteButton"};
        QTest::newRow("approved") << "approved" << QStringList{"reverseButton"};
        QTest::newRow("reversed") << "reversed" << QStringList{};
        QTest::newRow("a server's own") << "posted" << QStringList{};
    }
    void actionsFollowTheStatus() {
        QFETCH(QString, status);
        QFETCH(QStringList, buttons);
        ScreensFixture f;
        const QString id = f.seed({.number = "JV-1", .status = status});
        auto screen = f.detail(id);
        QCOMPARE(ScreensFixture::buttonNames(*screen), buttons);
        // "posted" matches no VoucherStatus, so statusFromWire has no value to dereference for it
        // and the expected text is written out. The other statuses take their label from the app's
        // own function.
        QCOMPARE(screen->findChild<StatusPill*>("voucherStatusBadge")->look().label,
                 status == "posted" ? QString("posted")
                                    : statusLabel(*statusFromWire<VoucherStatus>(status)));
        // Without lines: a count of 0, totals that balance at nothing.
        QCOMPARE(screen->findChild<LCard*>("voucherItemsCard")
                     ->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)
                     ->text(),
                 QString("Voucher Items (0)"));
    }

    void unbalancedLinesShowTheirTotalsInRed() {
        ScreensFixture f;
        const QString id = f.seed({.number = "JV-1"});
        await(f.db().run([id](Session& s) {
            // ?1 is used in both rows and bound once, to the voucher's id. Debits come to 10 and
            // credits to 9, so the totals are apart by a whole unit.
            s.customUpdate("INSERT INTO voucher_items (id, voucher_id, account_id, account_name, "
                           "debit, credit) VALUES ('i1', ?1, 'a', 'A', 10, 0), "
                           "('i2', ?1, 'b', 'B', 0, 9)",
                           {id}, {"voucher_items"});
        }));
        auto screen = f.detail(id);
        QCOMPARE(screen->findChild<QLabel*>("totalDebitValue")->property("hue").toString(),
                 QString("red"));
        QCOMPARE(screen->findChild<QLabel*>("totalCreditValue")->property("hue").toString(),
                 QString("red"));
        QCOMPARE(labelText(*screen, "descriptionValue"), QString("<none>"));
    }

    // Amounts show in the base currency's digits, on the list's cards and
    // the voucher's page, and its totals balance to half a unit of its last
    // digit: 1.235 against 1.234 is balanced in hundredths, not in
    // thousandths.
    void amountsShowTheBaseCurrencysDigits_data() {
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("hue");
        // The totals read 1.24 and 1.23 and still count as balanced, because the real difference
        // of 0.001 is below half of a hundredth, 0.005. With three digits the limit is 0.0005, and
        // the same 0.001 turns them red.
        QTest::newRow("two digits") << 2 << "1.24"
                                    << "1.23"
                                    << "green";
        QTest::newRow("three digits") << 3 << "1.235"
                                      << "1.234"
                                      << "red";
    }
    void amountsShowTheBaseCurrencysDigits() {
        QFETCH(int, places);
        QFETCH(QString, total);
        QFETCH(QString, credit);
        QFETCH(QString, hue);
        ScreensFixture f;
        setBaseCurrencyDigits(f.db(), places);
        // The number of places lives in an object shared by the whole process, and it follows the
        // database with a delay. Waiting here keeps the screens below from being built with the
        // digits of an earlier run.
        QTRY_COMPARE(BaseCurrencySymbol::shared().places(), places);
        const QString id = f.seed({.number = "JV-1", .total = 1.235});
        await(f.db().run([id](Session& s) {
            s.customUpdate("INSERT INTO voucher_items (id, voucher_id, account_id, account_name, "
                           "debit, credit) VALUES ('i1', ?1, 'a', 'A', 1.235, 0), "
                           "('i2', ?1, 'b', 'B', 0, 1.234)",
                           {id}, {"voucher_items"});
        }));
        auto list = f.list();
        QTRY_COMPARE(list->list().rows().size(), 1);
        QCOMPARE(VoucherCardDelegate::contentOf(list->list().rows().first()).amount, total);

        auto screen = f.detail(id);
        QCOMPARE(labelText(*screen, "totalAmountValue"), total);
        QCOMPARE(screen->lines().lines().at(0).quantity, total);
        QCOMPARE(screen->lines().lines().at(1).amount, credit);
        QCOMPARE(labelText(*screen, "totalDebitValue"), total);
        QCOMPARE(labelText(*screen, "totalCreditValue"), credit);
        QCOMPARE(screen->findChild<QLabel*>("totalDebitValue")->property("hue").toString(), hue);
    }

    void aMissingVoucherShowsTheEmptyState() {
        ScreensFixture f;
        auto screen = f.detail("nothing");
        QVERIFY(visibleTexts(screen.get()).contains("No vouchers found"));
    }

    // Cancelling changes nothing; approving moves the balances and reloads
    // the page; reversing leaves no action.
    void approveAndReverseAskThenReload() {
        ScreensFixture f;
        const QString cash = seedAccount(f.db(), {.code = "1110", .balance = 500});
        const QString rent = seedAccount(f.db(), {.code = "5100", .type = "expense"});
        const QString id = f.draft(rent, cash, 75);
        auto screen = f.detail(id);
        // Each dialog needs its own answer, set up before its click. This one cancels, and the
        // voucher, the busy state and the message bar must all be as they were.
        answerDialog(false);
        screen->findChild<LButton*>("approveButton")->click();
        QCOMPARE(f.status(id), QString("draft"));
        QVERIFY(!screen->isBusy());
        QVERIFY(MessageBar::currentText(screen.get()).isEmpty());

        // Made after the page's first load, so it sees only reloads. The same spy serves approving
        // and reversing, as each wait looks for a new emission.
        QSignalSpy loaded(screen.get(), &VoucherDetailScreen::loaded);
        answerDialog(true);
        screen->findChild<LButton*>("approveButton")->click();
        QVERIFY(loaded.wait(kTestWaitMs));
        QCOMPARE(f.status(id), QString("approved"));
        // The draft credits cash with 75, and approving takes it off: 500 - 75 = 425.
        QCOMPARE(f.balance(cash), 425.0);
        QCOMPARE(MessageBar::currentText(screen.get()), QString("Voucher approved successfully"));
        QCOMPARE(ScreensFixture::buttonNames(*screen), QStringList{"reverseButton"});

        answerDialog(true);
        screen->findChild<LButton*>("reverseButton")->click();
        QVERIFY(loaded.wait(kTestWaitMs));
        QCOMPARE(f.status(id), QString("reversed"));
        QCOMPARE(MessageBar::currentText(screen.get()), QString("Voucher reversed successfully"));
        QVERIFY(ScreensFixture::buttonNames(*screen).isEmpty());
    }

    // Each kind of failure says its own message, leaves the voucher as it
    // was and the buttons usable.
    void failuresSayTheirKind_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("cash floor") << "en"
                                    << "Cash account balance cannot go negative";
        QTest::newRow("cash floor, Arabic") << "ar"
                                            << "لا يمكن أن يكون رصيد حساب النقدية سالباً";
    }
    void failuresSayTheirKind() {
        QFETCH(QString, language);
        QFETCH(QString, message);
        ScreensFixture f(language);
        // Cash holds 50 and the voucher pays out 80, which would leave -30. The approval must fail
        // as a whole, so the rent account is checked too and not only cash.
        const QString cash = seedAccount(f.db(), {.code = "1110", .balance = 50});
        const QString rent = seedAccount(f.db(), {.code = "5100", .type = "expense"});
        const QString id = f.draft(rent, cash, 80);
        auto screen = f.detail(id);
        answerDialog(true);
        screen->findChild<LButton*>("approveButton")->click();
        QTRY_COMPARE(MessageBar::currentText(screen.get()), message);
        QCOMPARE(f.status(id), QString("draft"));
        QCOMPARE(f.balance(cash), 50.0);
        QCOMPARE(f.balance(rent), 0.0);
        QVERIFY(!screen->isBusy());
        // Looks at hidden buttons as well, so one left disabled is noticed even if this status
        // doesn't show it.
        for (LButton* button : screen->actionButtons())
            QVERIFY(button->isEnabled());
    }

    // The voucher changed behind the page (a pull): the repository's refusal
    // shows alone, in English.
    void aRefusalShowsTheRepositorysMessage() {
        ScreensFixture f;
        const QString id = f.seed({.number = "JV-1"});
        auto screen = f.detail(id);
        // The status changes after the page has loaded a draft, so its delete button is still the
        // one for a draft. The refusal then has to come from the repository, which goes by the
        // stored status.
        await(f.db().run([id](Session& s) {
            s.customUpdate("UPDATE vouchers SET status = 'approved' WHERE id = ?", {id},
                           {"vouchers"});
        }));
        answerDialog(true);
        screen->findChild<LButton*>("deleteButton")->click();
        QTRY_COMPARE(MessageBar::currentText(screen.get()),
                     QString("Only draft vouchers can be deleted"));
        QVERIFY(!screen->isBusy());
    }

    void aDraftBeingSyncedIsNotDeleted() {
        ScreensFixture f;
        const QString cash = seedAccount(f.db(), {.code = "1110", .balance = 500});
        const QString rent = seedAccount(f.db(), {.code = "5100", .type = "expense"});
        const QString id = f.draft(rent, cash, 75);
        // The draft was made through the repository, which queues it for syncing. The update has
        // no WHERE and so marks every entry in the queue as under way, the voucher's included.
        await(f.db().run([](Session& s) {
            s.customUpdate("UPDATE sync_queue SET status = 'in_progress'", {}, {"sync_queue"});
        }));
        auto screen = f.detail(id);
        answerDialog(true);
        screen->findChild<LButton*>("deleteButton")->click();
        QTRY_COMPARE(MessageBar::currentText(screen.get()),
                     QString("This voucher is being synced; try again in a moment."));
        QVERIFY(await(f.vouchers().getById(id)));
        QVERIFY(!screen->isBusy());
    }

    // A delete leaves the page for the one below; alone on its stack the
    // page stays.
    void deletingLeavesThePage() {
        ScreensFixture f;
        const QString id = f.seed({.number = "JV-1"});
        // Builds a stack of two, so the page has something below to return to. The page under test
        // is made by detail() and held by the case, which is why its message can still be read
        // after the router has left it.
        f.app.router().go("/vouchers");
        f.app.router().pushNamed("voucher-detail", {{"id", id}});
        auto screen = f.detail(id);
        answerDialog(true);
        screen->findChild<LButton*>("deleteButton")->click();
        QTRY_COMPARE(f.app.router().stack(), QList<QString>{"/vouchers"});
        QVERIFY(!await(f.vouchers().getById(id)));
        QCOMPARE(MessageBar::currentText(screen.get()), QString("Voucher deleted successfully"));

        const QString other = f.seed({.number = "JV-2"});
        // go() leaves this route alone on the stack. The delete still succeeds and says so, but
        // with nothing below, the stack must stay as it is.
        f.app.router().go("/vouchers/" + other);
        auto alone = f.detail(other);
        answerDialog(true);
        alone->findChild<LButton*>("deleteButton")->click();
        QTRY_COMPARE(MessageBar::currentText(alone.get()), QString("Voucher deleted successfully"));
        QCOMPARE(f.app.router().stack(), QList<QString>{"/vouchers/" + other});
    }
};

// Supplies main() for this program. The .moc include after it is needed because a class with
// Q_OBJECT is declared in a source file; without it the class's meta-object code would be missing
// at link time.
LUMORA_TEST_MAIN(TestVoucherScreens)
#include "tst_voucher_screens.moc"
