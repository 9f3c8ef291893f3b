// The checkout sheet: what it opens with, the remaining amount and the
// change, refused numbers, the stock check that keeps the cart, and the
// coupon. Real database file, real widgets offscreen, built through the
// feature.

#include "core/l10n/common_texts.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/ui/accounting_feature.h"
#include "features/pos/providers/cart_notifier.h"
#include "features/pos/providers/checkout_state.h"
#include "features/pos/ui/pos_feature.h"
#include "features/pos/ui/pos_texts.h"
#include "features/pos/ui/screens/checkout_sheet.h"
#include "features/pos/ui/screens/pos_screen.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "support/app_fixture.h"
#include "support/catalogue_records.h"
#include "support/test_main.h"
#include "support/typing.h"

#include <QAbstractButton>
#include <QLabel>

using namespace catalogue_records;

namespace {

// A product priced so that one of it costs 57.50 with its tax.
Product taxedProduct(AppDatabase& db, double stock) {
    const QString id = newId();
    auto row = ProductsCompanion::insert(id, "Tea", 50);
    // The tax is a percentage: 50 plus 15 percent of it, 7.50, makes 57.50. Most expected amounts
    // below rest on this total.
    row.tax = 15;
    row.quantity = stock;
    await(db.insert(db.products(), row));
    return *await(db.run([id](Session& s) {
        return s.selectSingle(Product::table(), {.where = "id = ?", .args = {id}});
    }));
}

} // namespace

// init and cleanup rebuild the fixture around every test and every data row. The sheet is left to
// openSheet, so a test can first insert accounts or change the language, then drive the widgets
// and compare them with the checkout, the cart and the database.
class TestCheckoutSheet : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> fixture;
    std::unique_ptr<PosScreen> screen;
    // A guarded pointer, because the sheet can go away by itself after a placed order; it then
    // reads as null instead of dangling.
    QPointer<CheckoutSheet> sheet;

    // Looked up on each call and not kept, since a test may replace the fixture.
    PosFeature& pos() { return fixture->feature<PosFeature>(); }
    AppDatabase& db() { return fixture->ctx().database(); }

    // The sheet over the screen, for a cart of `count` of the taxed product.
    void openSheet(int count = 1, double stock = 10) {
        // The cart is filled before the screen and the sheet exist, so the sheet opens with the
        // full total.
        const Product tea = taxedProduct(db(), stock);
        for (int i = 0; i < count; ++i)
            pos().cart().addProduct(tea);
        screen.reset(pos().makePosScreen());
        screen->resize(1000, 760);
        screen->show();
        // QVERIFY leaves only this helper when it fails, not the calling test, which would then go
        // on with a null sheet.
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        sheet = pos().openCheckout(screen.get());
    }

    // Goes through the line edit, so the field parses and marks the text as it does for a user,
    // unlike setting the checkout directly.
    void type(LTextField* field, const QString& text) { retypeLine(field->lineEdit(), text); }

private slots:
    void init() {
        fixture = std::make_unique<AppFixture>("en");
        fixture->addFeatures();
    }
    void cleanup() {
        // Torn down in reverse of creation: the sheet, then the screen under it, then the fixture
        // whose feature made both. The sheet may already be gone, hence the test of the pointer.
        if (sheet)
            delete sheet;
        screen.reset();
        fixture.reset();
    }

    void opensWithTheGrandTotalPaid() {
        openSheet();
        // The field shows two decimals while the checkout holds the plain number 57.5.
        QCOMPARE(sheet->paidField()->text(), QString("57.50"));
        QCOMPARE(pos().checkout().paidAmount(), 57.5);
        QCOMPARE(sheet->remainingLabel()->text(), QString("0.00"));
    }

    void remainingAndChange_data() {
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<QString>("change");
        // 57.50 − 50 leaves 7.50. An empty received text means that field is not touched at all.
        QTest::newRow("part paid") << "50"
                                   << ""
                                   << "7.50"
                                   << "0.00";
        // The remaining amount stops at 0.00 and does not become −12.50. The excess is not shown
        // as change either: that comes from the received amount.
        QTest::newRow("more than the total") << "70"
                                             << ""
                                             << "0.00"
                                             << "0.00";
        // 100 received − 57.50 = 42.50 change.
        QTest::newRow("change from 100") << "57.5"
                                         << "100"
                                         << "0.00"
                                         << "42.50";
        // A refused text counts as nothing paid, so the whole total remains.
        QTest::newRow("not a number") << "abc"
                                      << ""
                                      << "57.50"
                                      << "0.00";
        // The comma makes the parser refuse the text. Read as 1234.50 it would leave 0.00
        // remaining.
        QTest::newRow("with grouping") << "1,234.50"
                                       << ""
                                       << "57.50"
                                       << "0.00";
        // Clearing the field also counts as nothing paid, but unlike the two rows above it shows
        // no error.
        QTest::newRow("cleared") << ""
                                 << ""
                                 << "57.50"
                                 << "0.00";
    }
    void remainingAndChange() {
        QFETCH(QString, paid);
        QFETCH(QString, received);
        QFETCH(QString, remaining);
        QFETCH(QString, change);
        openSheet();
        type(sheet->paidField(), paid);
        if (!received.isEmpty())
            type(sheet->receivedField(), received);
        QCOMPARE(sheet->remainingLabel()->text(), remaining);
        // The accepted texts are listed by hand, so a new data row with another valid amount has
        // to be added here too.
        QCOMPARE(sheet->changeLabel()->text(), change);
        // Only a text the parser refuses is marked; an empty one is not.
        const bool refused = !paid.isEmpty() && paid != "50" && paid != "70" && paid != "57.5";
        QCOMPARE(sheet->paidField()->error(),
                 refused ? std::optional(CommonTexts::english().enterValidNumber) : std::nullopt);
    }

    // The paid and received fields are told apart in both languages, and
    // amounts typed with Arabic digits are read.
    void paidAndReceivedInBothLanguages_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("paidLabel");
        QTest::addColumn<QString>("receivedLabel");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("received");
        QTest::newRow("english") << "en"
                                 << "Paid Amount"
                                 << "Received Amount"
                                 << "57.5"
                                 << "100";
        // Arabic-Indic digits with the Arabic decimal separator; the next row has the extended
        // digits with an ordinary dot.
        QTest::newRow("arabic") << "ar"
                                << "المبلغ المدفوع"
                                << "المبلغ المستلم"
                                << "٥٧٫٥"
                                << "١٠٠";
        QTest::newRow("extended digits") << "ar"
                                         << "المبلغ المدفوع"
                                         << "المبلغ المستلم"
                                         << "۵۷.۵"
                                         << "۱۰۰";
    }
    void paidAndReceivedInBothLanguages() {
        QFETCH(QString, language);
        QFETCH(QString, paidLabel);
        QFETCH(QString, receivedLabel);
        QFETCH(QString, paid);
        QFETCH(QString, received);
        // Replaces the English fixture from init. This has to come before openSheet, while no
        // screen or sheet depends on the old one.
        fixture = std::make_unique<AppFixture>(language);
        fixture->addFeatures();
        openSheet();
        const auto labelOf = [](LTextField* field) {
            // Takes the first QLabel directly inside the field as its label, so the order of the
            // field's own labels matters here.
            return field->findChildren<QLabel*>(Qt::FindDirectChildrenOnly).value(0)->text();
        };
        QCOMPARE(labelOf(sheet->paidField()), paidLabel);
        QCOMPARE(labelOf(sheet->receivedField()), receivedLabel);
        type(sheet->paidField(), paid);
        type(sheet->receivedField(), received);
        // All three rows type the same amounts, so they must give the same numbers, and the change
        // is written in Western digits in Arabic too.
        QCOMPARE(pos().checkout().paidAmount(), 57.5);
        QCOMPARE(pos().checkout().receivedAmount(), 100.0);
        QCOMPARE(sheet->paidField()->error(), std::nullopt);
        QCOMPARE(sheet->receivedField()->error(), std::nullopt);
        QCOMPARE(sheet->changeLabel()->text(), QString("42.50"));
    }

    void cardHidesTheReceivedAmount() {
        openSheet();
        // isVisibleTo asks whether the field itself is hidden within the sheet, whatever the state
        // of the windows around it.
        QVERIFY(sheet->receivedField()->isVisibleTo(sheet));
        sheet->methodButton(PaymentMethod::card)->click();
        QCOMPARE(pos().checkout().paymentMethod(), PaymentMethod::card);
        QVERIFY(!sheet->receivedField()->isVisibleTo(sheet));
        // Going back to cash must bring the field back, so hiding it is not final.
        sheet->methodButton(PaymentMethod::cash)->click();
        QVERIFY(sheet->receivedField()->isVisibleTo(sheet));
    }

    // The main cash account's code stands centred under the cash label at
    // whatever width the sheet takes, also after it was first laid out.
    void theCashCodeStaysUnderItsLabel() {
        auto cash = AccountsCompanion::insert(newId(), "1111", "Main Cash", "asset", "debit");
        // The role in defaultFor, not the code or the name, makes this the main cash account.
        cash.defaultFor = QString("main_cash");
        await(db().insert(db().accounts(), cash));
        openSheet();
        auto* code = sheet->findChild<QLabel*>("cashAccountCode");
        // The code can arrive after the sheet has opened, so the test waits for it to appear.
        QTRY_VERIFY(code->isVisible());
        QCOMPARE(code->text(), QString("1111"));
        QAbstractButton* tile = sheet->methodButton(PaymentMethod::cash);
        // The sheet was opened at 1000; the later widths check that the code follows both a
        // narrower and a wider tile.
        for (const int width : {1000, 700, 1300}) {
            screen->resize(width, 760);
            // The layout catches up after the resize, so wait for the width before comparing
            // positions. The comparison is in the tile's own coordinates.
            QTRY_COMPARE(code->width(), tile->width());
            QCOMPARE(code->geometry().center().x(), tile->rect().center().x());
            QVERIFY(code->geometry().bottom() < tile->height());
        }
    }

    // The Cash choice names the account a sale placed now names, and a
    // warning tells when no active account would take the chosen method's
    // money: the sale would have no receipt voucher.
    void theCashAccountShownAndItsWarning_data() {
        QTest::addColumn<QStringList>("accounts"); // code:role, "!" ahead when inactive
        QTest::addColumn<PaymentMethod>("method");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("warned");
        const QStringList cash{"1111:main_cash"};
        QTest::newRow("cash") << cash << PaymentMethod::cash << "1111" << false;
        // The code belongs to the Cash choice and stays shown when another method is chosen.
        QTest::newRow("card") << cash << PaymentMethod::card << "1111" << false;
        QTest::newRow("no account, cash") << QStringList() << PaymentMethod::cash << "" << true;
        QTest::newRow("no account, card") << QStringList() << PaymentMethod::card << "" << true;
        // The holder's code is still shown, but an inactive account takes no money, so the warning
        // appears as well.
        QTest::newRow("an inactive holder takes no money")
            << QStringList{"!1111:main_cash"} << PaymentMethod::cash << "1111" << true;
        // The bank takes the transfer, so there is no warning; without a main cash account the
        // Cash choice has no code.
        QTest::newRow("bank transfer into the main bank")
            << QStringList{"1121:main_bank"} << PaymentMethod::bankTransfer << "" << false;
        // Without a main bank a transfer falls back to the main cash account. The next row shows
        // that this does not work the other way round.
        QTest::newRow("bank transfer into the main cash")
            << cash << PaymentMethod::bankTransfer << "1111" << false;
        QTest::newRow("a main bank takes no cash")
            << QStringList{"1121:main_bank"} << PaymentMethod::cash << "" << true;
    }
    void theCashAccountShownAndItsWarning() {
        QFETCH(QStringList, accounts);
        QFETCH(PaymentMethod, method);
        QFETCH(QString, code);
        QFETCH(bool, warned);
        for (const QString& account : accounts) {
            // "!1111:main_cash" is split into "!1111" and "main_cash". The mark is removed from
            // the code, stays in the name, and makes the account inactive.
            const QString held = account.section(':', 0, 0);
            auto row = AccountsCompanion::insert(newId(), QString(held).remove('!'), held, "asset",
                                                 "debit");
            row.defaultFor = account.section(':', 1);
            row.active = !held.startsWith('!');
            await(db().insert(db().accounts(), row));
        }
        openSheet();
        sheet->methodButton(method)->click();
        auto* shown = sheet->findChild<QLabel*>("cashAccountCode");
        auto* warning = sheet->findChild<QLabel*>("noCashAccount");
        // The accounts are empty until they have been read. Checking the labels sooner could catch
        // them before the answer is in.
        QTRY_VERIFY(pos().checkout().cashAccounts().has_value());
        QCOMPARE(shown->isVisibleTo(sheet), !code.isEmpty());
        QCOMPARE(shown->text(), code);
        QCOMPARE(warning->isVisibleTo(sheet), warned);
        // The warning keeps its text while hidden, so this holds for every row; only its
        // visibility depends on the accounts.
        QCOMPARE(warning->text(), PosTexts::english().noCashAccount);
    }

    // The role moves while the sheet is open (here, or by a pull): the sheet
    // follows, and the sale and its receipt voucher take the account shown.
    void theCashAccountFollowsARoleMove() {
        const auto account = [this](const QString& code, const QString& role) {
            auto row = AccountsCompanion::insert(newId(), code, code, "asset", "debit");
            row.defaultFor = role;
            await(db().insert(db().accounts(), row));
        };
        account("1111", "main_cash");
        // This account starts without a role, so 1111 is the one shown until the role moves.
        account("1105", "");
        account("41", "sales_revenue");
        openSheet();
        await(db().run([](Session& s) {
            s.customUpdate("UPDATE products SET server_id = '901'", {}, {"products"});
        }));
        auto* shown = sheet->findChild<QLabel*>("cashAccountCode");
        // Wait for the first code before moving the role; otherwise 1105 below could be a first
        // load and not a change the open sheet followed.
        QTRY_COMPARE(shown->text(), QString("1111"));
        AccountRepository& accounts = fixture->feature<AccountingFeature>().accounts();
        const Account drawer = *await(accounts.getByCode("1105"));
        // Everything but the role is passed on as it was. The test does not take the role from
        // 1111 itself; after the update the sheet must still name 1105.
        AccountInput moved{.code = drawer.code,
                           .name = drawer.name,
                           .type = drawer.type,
                           .nature = drawer.nature,
                           .defaultFor = AccountRepository::mainCash};
        await(accounts.update(drawer.id, moved));
        QTRY_COMPARE(shown->text(), QString("1105"));
        QVERIFY(!sheet->findChild<QLabel*>("noCashAccount")->isVisibleTo(sheet));
        sheet->placeOrderButton()->click();
        // A placed order closes the sheet, which may delete it or only hide it; the null check has
        // to come first.
        QTRY_VERIFY(!sheet || !sheet->isVisible());
        // Collects the account code of every debited voucher line. The exact comparison below
        // fails on a missing voucher, a second debit or money booked to 1111.
        const QStringList debited = await(db().run([](Session& s) {
            QStringList codes;
            for (const ResultRow& row :
                 s.customSelect("SELECT a.code FROM voucher_items i JOIN accounts a ON a.id = "
                                "i.account_id WHERE i.debit > 0"))
                codes << row.text("code");
            return codes;
        }));
        QCOMPARE(debited, QStringList{"1105"});
    }

    // A paid amount the parser refused would sell the cart unpaid: nothing
    // is placed until it is corrected.
    void aRefusedPaidAmountPlacesNothing() {
        openSheet();
        // The table above shows this text counting as nothing paid, so an order placed now would
        // carry a paid amount of 0.
        type(sheet->paidField(), "1,234.50");
        sheet->placeOrderButton()->click();
        // A click runs the button's handler before it returns, so the state can be checked at
        // once.
        QVERIFY(!pos().checkout().isPlacingOrder());
        QCOMPARE(pos().cart().state().items.size(), 1);
        QVERIFY(sheet->isVisible());
        QVERIFY(sheet->paidField()->error());
    }

    // Stock that dropped below the line since it was added: the sheet says
    // so and the cart and every choice stay for a retry.
    void aStockShortfallKeepsTheCart() {
        // Two units against a stock of 5 can be sold when the sheet opens; the update below leaves
        // 1 and causes the shortfall.
        openSheet(2, 5);
        pos().checkout().setCouponCode("SAVE");
        await(db().run([](Session& s) {
            s.customUpdate("UPDATE products SET quantity = 1", {}, {"products"});
        }));
        sheet->placeOrderButton()->click();
        // The bar shows "Error: " where the exception's own text begins with "Exception: ", as the
        // placement tests expect it.
        QTRY_COMPARE(MessageBar::currentText(screen.get()),
                     QString("Error: Insufficient stock for Tea (available: 1.0, "
                             "in cart: 2.0)"));
        // The message can appear before the placing flag is dropped, so the flag gets its own
        // wait.
        QTRY_VERIFY(!pos().checkout().isPlacingOrder());
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(pos().cart().state().itemCount(), 2.0);
        QCOMPARE(pos().checkout().couponCode(), QString("SAVE"));
        // The amount filled in on opening, 2 × 57.50 = 115, is still there.
        QCOMPARE(pos().checkout().paidAmount(), 115.0);
    }

    void aBlankCouponKeepsTheEarlierOne() {
        openSheet();
        auto* apply = sheet->findChild<LButton*>("applyCoupon");
        // The spaces around the code are trimmed: "  WELCOME " is stored as "WELCOME".
        type(sheet->couponField(), "  WELCOME ");
        apply->click();
        QCOMPARE(pos().checkout().couponCode(), QString("WELCOME"));
        // Three spaces trim to nothing, and applying nothing leaves the stored code alone, so this
        // button cannot remove a coupon.
        type(sheet->couponField(), "   ");
        apply->click();
        QCOMPARE(pos().checkout().couponCode(), QString("WELCOME"));
    }
};

LUMORA_TEST_MAIN(TestCheckoutSheet)
#include "tst_checkout_sheet.moc"
