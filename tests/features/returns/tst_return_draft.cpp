/*
 * Checks the state behind the return form, ReturnDraft, without building any widget. The draft
 * keeps the party, date, method and texts, while the lines lie in a list that the sales and
 * purchase drafts share; open() and close() decide how long both last. submit() stores the return
 * and, when asked, approves it, and reports the ending through a signal. The tests cover the
 * making of a line, the limits set by a sale, and saves that are repeated, refused or broken off
 * halfway.
 */
#include "features/orders/data/order_repository.h"
#include "features/returns/providers/return_draft.h"
#include "support/test_main.h"

#include "features/orders/order_records.h"
#include "returns_fixture.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(ReturnKind)

namespace {

// Builds a product in memory only, enough for the draft's line functions. The tax is a rate in
// percent, so 15 means 0.15 of the amount.
Product pickedProduct(double sellingPrice, double purchasePrice, double taxRate) {
    Product product;
    product.id = QStringLiteral("p-milk");
    product.name = QStringLiteral("Milk powder");
    product.sellingPrice = sellingPrice;
    product.purchasePrice = purchasePrice;
    product.tax = taxRate;
    return product;
}

// The ending of the draft's next save.
ActionOutcome submitted(ReturnDraft& draft, bool approve) {
    // The spy comes before submit(), because a save may end inside the call. If no ending arrives
    // in time, a failed outcome with its own text is returned, so the caller's check fails instead
    // of reading from an empty spy. The signal carries the approve flag first and the outcome
    // second.
    QSignalSpy ended(&draft, &ReturnDraft::submitted);
    draft.submit(approve);
    if (ended.isEmpty() && !ended.wait(kTestWaitMs))
        return {ActionOutcome::Kind::failed, QStringLiteral("no ending")};
    return ended.first().at(1).value<ActionOutcome>();
}

} // namespace

// A passing test closes a draft as often as it opened it, because the draft is cleared only when
// its last form closes.
class TestReturnDraft : public QObject {
    Q_OBJECT

private slots:
    // A sales line starts at the selling price and carries the tax of its
    // quantity and price at the product's rate; a purchase line starts at the
    // purchase price and has none. Both keep the cost.
    void aPickedProductsLine_data() {
        QTest::addColumn<ReturnKind>("kind");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("startingPrice");
        QTest::addColumn<double>("tax");
        QTest::newRow("sales") << ReturnKind::sales << 2.0 << 10.0 << 10.0 << 3.0; // 2 × 10 × 15 %
        // 3 × 0.35 is 1.05, and 15 % of that is 0.1575, stored as 0.16.
        QTest::newRow("sales, rounded to money")
            << ReturnKind::sales << 3.0 << 0.35 << 10.0 << 0.16;
        // The amount would be 1e20, more than money can hold here, so the line gets no tax instead
        // of a meaningless figure.
        QTest::newRow("sales beyond any amount")
            << ReturnKind::sales << 1e10 << 1e10 << 10.0 << 0.0;
        // The product has the same rate of 15, yet a purchase line takes no tax, and it starts
        // from the purchase price of 4 instead of 10.
        QTest::newRow("purchase") << ReturnKind::purchase << 2.0 << 10.0 << 4.0 << 0.0;
    }
    void aPickedProductsLine() {
        QFETCH(ReturnKind, kind);
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(double, startingPrice);
        QFETCH(double, tax);
        const Product milk = pickedProduct(10, 4, 15);
        // The starting price depends on the kind and the product alone. In the row with a price of
        // 0.35 it is still 10.
        QCOMPARE(ReturnDraft::startingPrice(kind, milk), startingPrice);
        const ReturnItemInput line = ReturnDraft::lineOf(kind, milk, quantity, price);
        QCOMPARE(line.productId, QStringLiteral("p-milk"));
        QCOMPARE(line.productName, QStringLiteral("Milk powder"));
        QCOMPARE(line.quantity, quantity);
        QCOMPARE(line.unitPrice, price);
        QCOMPARE(line.tax, tax);
        // The cost comes from the product whatever price was entered, for both kinds.
        QCOMPARE(line.purchasePrice, 4.0);
    }

    // What the quantity dialog takes: a number above zero.
    void typedQuantitiesAndPricesAreAboveZero_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<double>>("read");
        QTest::newRow("whole") << "2" << std::optional(2.0);
        QTest::newRow("a part") << "7.5" << std::optional(7.5);
        QTest::newRow("zero") << "0" << std::optional<double>();
        QTest::newRow("negative") << "-1" << std::optional<double>();
        QTest::newRow("letters") << "abc" << std::optional<double>();
        // Qt's number parsing accepts "inf" and the result is above zero, so it has to be ruled
        // out separately.
        QTest::newRow("infinite") << "inf" << std::optional<double>();
        QTest::newRow("two points") << "1.2.3" << std::optional<double>();
        QTest::newRow("empty") << "" << std::optional<double>();
    }
    void typedQuantitiesAndPricesAreAboveZero() {
        QFETCH(QString, typed);
        QFETCH(std::optional<double>, read);
        QCOMPARE(ReturnDraft::positiveNumber(typed), read);
    }

    // A form built again beside the one it replaces (in another language)
    // finds what was entered; once the last one closes, the next opening
    // starts afresh, dated now.
    void whatWasEnteredOutlivesARebuiltForm() {
        ReturnsFixture f;
        ReturnDraft& draft = f.returns->draft(ReturnKind::sales);
        // Added before the draft opens: a sales return keeps lines that are already there, so one
        // line is still found after open().
        f.lines().addItem({.productId = "p", .productName = "Tea", .quantity = 2, .unitPrice = 5});
        draft.open();
        QCOMPARE(f.lines().items().size(), 1);
        // The date comes from the fixture's clock, which stands at 10 March 2026, 15:00.
        QCOMPARE(draft.returnDate(), QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
        QCOMPARE(draft.refundMethod(), QStringLiteral("cash"));
        draft.setParty("c-1", "Huda");
        draft.setReturnDate(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
        draft.setRefundMethod("bank");
        // Spaces are kept as typed and trimmed nowhere here, while an empty text counts as nothing
        // entered and reads back as nullopt.
        draft.setReason("  ");
        draft.setNotes("");
        // The second open() is the rebuilt form and the close() after it is the old form going
        // away. One form remains, so everything entered must still be there.
        draft.open();
        draft.close();
        QCOMPARE(draft.partyName(), std::optional<QString>("Huda"));
        QCOMPARE(draft.returnDate(), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
        QCOMPARE(draft.refundMethod(), QStringLiteral("bank"));
        QCOMPARE(draft.reason(), std::optional<QString>("  "));
        QCOMPARE(draft.notes(), std::nullopt);
        QCOMPARE(draft.total(), 10.0);
        // The last form closes, and only now are the lines and the entered values dropped.
        draft.close();
        QVERIFY(f.lines().items().isEmpty());
        draft.open();
        QCOMPARE(draft.partyId(), std::nullopt);
        QCOMPARE(draft.refundMethod(), QStringLiteral("cash"));
        QCOMPARE(draft.reason(), std::nullopt);
        QCOMPARE(draft.returnDate(), QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
        draft.close();

        // A purchase return never starts from the order list's lines.
        f.lines().addItem({.productId = "p", .productName = "Tea", .quantity = 1});
        // Both kinds work on the same list of lines, so opening a purchase return has to empty it.
        // Otherwise a line meant for a sales return would end up in it.
        ReturnDraft& purchase = f.returns->draft(ReturnKind::purchase);
        purchase.open();
        QVERIFY(f.lines().items().isEmpty());
        purchase.close();
    }

    // A return begun from a sale stays its return whatever lines it holds:
    // a product picked by hand is offered as the sale sold it, up to what is
    // left of it less what the lines take, and is saved against the sale; a
    // product the sale did not hold, or holds no more of, is refused. A
    // return begun with no sale takes any product.
    void aLineAddedByHandCountsAgainstTheSale_data() {
        // Each row says how the return begins, how much of the sale went back earlier, whether the
        // loaded lines stay, and what picking a product by hand should then offer.
        QTest::addColumn<bool>("fromSale");
        QTest::addColumn<double>("returnedBefore");
        QTest::addColumn<bool>("keepLoaded");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<double>("most"); // 0: refused
        QTest::addColumn<QString>("refusal");
        QTest::newRow("the loaded lines removed") << true << 0.0 << false << "Tea" << 4.0 << "";
        // 4 were sold and 1 came back before, so 3 are left once the loaded lines are removed.
        QTest::newRow("part returned before") << true << 1.0 << false << "Tea" << 3.0 << "";
        // The loaded line already holds all 4, so none is left for a second line of the same
        // product.
        QTest::newRow("the loaded lines take it all")
            << true << 0.0 << true << "Tea" << 0.0
            << "Cannot return more than was sold: 0 of Tea left to return";
        QTest::newRow("returned in full: nothing loads")
            << true << 4.0 << true << "Tea" << 0.0
            << "Cannot return more than was sold: 0 of Tea left to return";
        QTest::newRow("not on the sale") << true << 0.0 << false << "Coffee" << 0.0
                                         << "Cannot return Coffee: it is not on this sale";
        // Neither an offer nor a refusal: without a sale there is nothing to count against, and
        // the product is added as an ordinary line.
        QTest::newRow("begun with no sale") << false << 4.0 << false << "Tea" << 0.0 << "";
    }
    void aLineAddedByHandCountsAgainstTheSale() {
        QFETCH(bool, fromSale);
        QFETCH(double, returnedBefore);
        QFETCH(bool, keepLoaded);
        QFETCH(QString, picked);
        QFETCH(double, most);
        QFETCH(QString, refusal);
        // The refusals are compared as English text, so the language is fixed first.
        QLocale::setDefault(QLocale(QLocale::English));
        ReturnsFixture f;
        const QString tea = f.product("Tea", 9.5);
        const QString coffee = f.product("Coffee", 12);
        // 4 teas at 7.475 and 0.35 of tax each: 29.90 before tax.
        const QString sale = order_records::order(
            f.db(), {.amount = 31.3},
            {{.productId = tea, .quantity = 4, .price = 7.475, .purchasePrice = 4, .tax = 1.4}});
        OrderRepository& orders = f.orders->repository();
        if (returnedBefore > 0) {
            // Takes the sale's own returnable lines and lowers the quantity, so the earlier return
            // is tied to the sale just as one made through the form.
            SaleForReturn earlier = *await(orders.saleForReturn(sale));
            earlier.lines.first().quantity = returnedBefore;
            const QString id = await(f.repository().createSalesReturn(
                {}, earlier.lines, {}, {}, "cash", QDateTime::currentDateTime(), sale));
            // Approving it also keeps this return out of the query at the end, which reads drafts
            // only.
            await(f.repository().approveSalesReturn(id));
        }
        ReturnDraft& draft = f.returns->draft(ReturnKind::sales);
        // The sale is loaded before open(), which keeps it along with its lines. With part
        // returned before, the loaded lines hold only what is left.
        if (fromSale)
            f.lines().loadSale(*await(orders.saleForReturn(sale)));
        draft.open();
        if (!keepLoaded)
            while (!f.lines().items().isEmpty())
                f.lines().removeItem(0);
        // Emptying the lines does not cut the tie: the return still belongs to its sale.
        QCOMPARE(draft.saleId(), fromSale ? std::optional(sale) : std::nullopt);

        const ReturnDraft::SaleLineOffer offer =
            draft.saleLineFor(picked == "Tea" ? tea : coffee, picked);
        QCOMPARE(offer.refusal, refusal);
        // A line is offered exactly when something is left, so a refusal never comes with a line.
        QCOMPARE(bool(offer.line), most > 0);
        if (offer.line) {
            QCOMPARE(*offer.line->most, most);
            QCOMPARE(offer.line->quantity, 1.0);
            // The price is the one on the sale, 7.475, and not the product's present price of 9.5.
            QCOMPARE(offer.line->unitPrice, 7.475);
            QCOMPARE(offer.line->purchasePrice, 4.0);
            QCOMPARE(offer.line->orderId, std::optional(sale));
            // More than is left takes what is left, its tax to the cent.
            draft.addSaleLine(*offer.line, most + 1);
            // With 4 left, 5 are asked for and 4 are taken. The tax follows the quantity taken:
            // 1.4 over 4 pieces is 0.35 each, so 4 carry 1.40 and 3 carry 1.05.
            QCOMPARE(f.lines().items().last().quantity, most);
            QCOMPARE(f.lines().items().last().tax, most * 0.35);
        } else if (!fromSale) {
            // 5 are returned although the sale held 4, which is allowed because this return names
            // no sale.
            Product product;
            product.id = tea;
            product.name = "Tea";
            f.lines().addItem(ReturnDraft::lineOf(ReturnKind::sales, product, 5, 7.475));
        }
        // Where the product was refused there is nothing new to save. The draft is closed on this
        // way out as well.
        if (!refusal.isEmpty() || f.lines().items().isEmpty()) {
            draft.close();
            return;
        }
        QVERIFY(submitted(draft, false).kind == ActionOutcome::Kind::done);
        // Saved without approval, the return is the only draft stored, so the sum covers its lines
        // alone.
        const auto stored = await(f.db().run([](Session& s) {
            return s.customSelect("SELECT r.order_id, SUM(i.quantity) AS quantity FROM "
                                  "sales_returns r JOIN sales_return_items i ON "
                                  "i.sales_return_id = r.id WHERE r.status = 'draft'");
        }));
        QCOMPARE(stored.first().textOrNull("order_id"),
                 fromSale ? std::optional(sale) : std::nullopt);
        QCOMPARE(stored.first().real("quantity"), fromSale ? most : 5.0);
        draft.close();
    }

    // Two fast presses store one return; a refusal comes in its text form.
    void oneSaveAtATime() {
        ReturnsFixture f;
        const QString tea = f.product("Tea", 5);
        ReturnDraft& draft = f.returns->draft(ReturnKind::purchase);
        draft.open();
        QVERIFY(!draft.canSave());
        // canSave() only tells the form whether to offer the button. submit() can still be called
        // with no lines, and then ends with a refusal.
        const ActionOutcome refused = submitted(draft, false);
        QVERIFY(refused.kind == ActionOutcome::Kind::refused);
        QCOMPARE(refused.errorText,
                 QStringLiteral("ReturnValidationException: Purchase return must have at least "
                                "one item"));
        f.lines().addItem({.productId = tea, .productName = "Tea", .quantity = 3, .unitPrice = 5});
        QVERIFY(draft.canSave());
        QSignalSpy ended(&draft, &ReturnDraft::submitted);
        draft.submit(true);
        // isSaving() is true as soon as submit() returns. This is what makes the two presses below
        // do nothing, whether they ask for approval or not.
        QVERIFY(draft.isSaving());
        QVERIFY(!draft.canSave());
        draft.submit(true);
        draft.submit(false);
        QTRY_COMPARE(ended.size(), 1);
        // The ending belongs to the first press, the one that asked for approval.
        QCOMPARE(ended.first().at(0).toBool(), true);
        QVERIFY(ended.first().at(1).value<ActionOutcome>().kind == ActionOutcome::Kind::done);
        QVERIFY(!draft.isSaving());
        QCOMPARE(f.count("purchase_returns"), 1);
        // A single approved purchase return takes 3 from 10. A second one would leave 4.
        QCOMPARE(f.stock(tea), 7.0);
        draft.close();
    }

    // The approval fails after the creation: the lines stay, and the next
    // press approves the stored return instead of storing another.
    void aFailedApprovalIsRetriedOnTheSameReturn() {
        ReturnsFixture f;
        const QString tea = f.product("Tea", 5);
        // The trigger rejects every change of status on a sales return but lets rows be inserted.
        // The creation therefore succeeds and the approval after it fails.
        await(f.db().run([](Session& s) {
            s.customStatement("CREATE TRIGGER refuse_approval BEFORE UPDATE OF status ON "
                              "sales_returns BEGIN SELECT RAISE(ABORT, 'approval refused'); END");
        }));
        ReturnDraft& draft = f.returns->draft(ReturnKind::sales);
        draft.open();
        f.lines().addItem({.productId = tea, .productName = "Tea", .quantity = 3, .unitPrice = 5});
        const ActionOutcome failed = submitted(draft, true);
        QVERIFY(failed.kind == ActionOutcome::Kind::failed);
        QVERIFY2(failed.errorText.contains("approval refused"), qPrintable(failed.errorText));
        // The draft remembers the stored return that still lacks its approval, and the next
        // submit() reads this to avoid creating another.
        QVERIFY(draft.unapproved());
        QCOMPARE(f.lines().items().size(), 1);
        QCOMPARE(f.count("sales_returns"), 1);
        QCOMPARE(f.stock(tea), 10.0);
        // With the trigger gone the same press can succeed: still one stored return, and stock
        // goes from 10 to 13 once.
        await(f.db().run([](Session& s) { s.customStatement("DROP TRIGGER refuse_approval"); }));
        QVERIFY(submitted(draft, true).kind == ActionOutcome::Kind::done);
        QCOMPARE(draft.unapproved(), std::nullopt);
        QCOMPARE(f.count("sales_returns"), 1);
        QCOMPARE(f.stock(tea), 13.0);
        draft.close();
    }
};

LUMORA_TEST_MAIN(TestReturnDraft)
#include "tst_return_draft.moc"
