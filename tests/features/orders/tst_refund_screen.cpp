/*
 * Drives the refund screen as a user would, by ticking lines, stepping quantities, choosing a
 * reason and answering the confirmation, and checks both what it shows and what ends up in the
 * database. Sales are seeded first, then the fixture opens the screen and waits for its reads; the
 * helpers reach widgets by object name, so renaming one breaks them. The chosen reason and the
 * loading flag live in a refund state owned by the orders feature and shared by the screens opened
 * from it. A dialog's answer has to be arranged before the click that opens the dialog.
 */
#include "core/utils/formatters.h"
#include "features/orders/data/order_repository.h"
#include "features/orders/providers/refund_state.h"
#include "features/orders/ui/orders_feature.h"
#include "features/orders/ui/screens/refund_screen.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/message_bar.h"
#include "support/app_fixture.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include "order_records.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>

using namespace order_records;

namespace {

// Clicks the named button of the next modal dialog once it shows, keeping
// the texts it showed.
void answerRefundDialog(const QString& button, QStringList* shown = nullptr) {
    // Call this before the click that opens the dialog: a call placed after a click that waits for
    // the answer would never be reached. If no dialog is up after 20 ms, it arms itself again
    // until one is. The list passed in must still exist when the timer fires.
    QTimer::singleShot(20, [button, shown] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return answerRefundDialog(button, shown);
        // The texts are read before the button is clicked, since closing the dialog may take its
        // labels with it.
        if (shown)
            for (QLabel* label : dialog->findChildren<QLabel*>())
                *shown << label->text();
        dialog->findChild<QPushButton*>(button)->click();
    });
}

// Runs the whole app fixture with its features added. The orders pointer is borrowed from the app
// and can be fetched only after addFeatures; products are seeded because a refund naming a product
// without a row is refused.
struct Fixture {
    AppFixture app;
    OrdersFeature* orders = nullptr;

    // The products the sales name by short ids are in the catalogue.
    Fixture() {
        app.addFeatures();
        orders = &app.feature<OrdersFeature>();
        await(db().transaction([](Session& s) {
            for (const char* id : {"tea", "cake", "shirt"})
                s.insert(Product::table(), ProductsCompanion::insert(id, id, 1.0));
        }));
    }
    AppDatabase& db() { return app.ctx().database(); }

    // The screen once its order is read and, for a form, its refunded
    // quantities too.
    std::unique_ptr<RefundScreen> screen(const QString& id, RefundRepository* refunds = nullptr) {
        // Given a repository, the screen is built by hand around it while orders, state and router
        // stay the app's own; this lets a test break the refund reads alone. That repository must
        // outlive the screen. Otherwise the feature builds the screen as it does in the app.
        std::unique_ptr<RefundScreen> screen(
            refunds ? new RefundScreen(
                          {orders->repository(), *refunds, orders->refundState(), app.router()}, id)
                    : orders->makeRefundScreen(id));
        // The spies are attached before the screen is shown, and each wait is skipped if its
        // signal has already come; waiting for a signal that was already emitted would run into
        // the timeout.
        QSignalSpy loaded(screen.get(), &RefundScreen::loaded);
        QSignalSpy limits(screen.get(), &RefundScreen::limitsLoaded);
        screen->resize(700, 900);
        screen->show();
        if (loaded.isEmpty())
            loaded.wait(kTestWaitMs);
        // The refunded quantities matter only to the form. For a cancelled, refunded, missing or
        // failed order there is none, and waiting would just cost the full timeout.
        if (screen->findChild<QWidget*>("refundForm") && limits.isEmpty())
            limits.wait(kTestWaitMs);
        return screen;
    }
    QList<Order> refundsOf(const QString& id) {
        return await(orders->refunds().getRefundsForOrder(id));
    }
};

// Gives the object name of the page in front, which tests compare with names such as refundForm.
QString shownState(RefundScreen& screen) {
    return screen.findChild<QStackedWidget*>("refundStates")->currentWidget()->objectName();
}

// Tests take index i to be the sale's line i, so the screen must create its rows in line order.
QList<QCheckBox*> checks(RefundScreen& screen) {
    return screen.findChildren<QCheckBox*>("refundLineCheck");
}

// Gives null when there are fewer such widgets than the index asks for, so check the index before
// using the result.
template <class T> T* nth(RefundScreen& screen, const QString& name, int index) {
    return screen.findChildren<T*>(name).value(index);
}

LButton* processButton(RefundScreen& screen) {
    return screen.findChild<LButton*>("processRefundButton");
}

// Setting the index in code does not emit activated, which Qt keeps for a user's choice, so it is
// emitted by hand for whatever listens to it.
void chooseReason(RefundScreen& screen, int index) {
    auto* box = screen.findChild<QComboBox*>("refundReason");
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Ticks the line and moves its quantity up to `quantity`.
void pick(RefundScreen& screen, int line, int quantity) {
    // Ticking sets the quantity to 1, so the loop starts there: for 3 it clicks plus twice. The
    // line must be enabled and unticked beforehand, because the click toggles it.
    checks(screen)[line]->click();
    for (int i = 1; i < quantity; ++i)
        nth<QPushButton>(screen, "refundPlus", line)->click();
}

} // namespace

class TestRefundScreen : public QObject {
    Q_OBJECT

private slots:
    void showsWhatTheOrderAllows_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cancelled") << "cancelled"
                                   << "refundCancelled";
        QTest::newRow("refunded") << "refunded"
                                  << "refundDone";
        QTest::newRow("pending") << "pending"
                                 << "refundForm";
        QTest::newRow("point of sale") << "completed"
                                       << "refundForm";
        QTest::newRow("delivered") << "delivered"
                                   << "refundForm";
        // An empty status stands for no order at all: the test then saves none and opens the
        // screen on an unknown id.
        QTest::newRow("missing") << ""
                                 << "refundMissing";
    }
    void showsWhatTheOrderAllows() {
        QFETCH(QString, status);
        QFETCH(QString, shown);
        Fixture f;
        if (!status.isEmpty())
            order(f.db(), {.id = "o-1", .status = status}, {{.quantity = 2}});
        auto screen = f.screen("o-1");
        QCOMPARE(shownState(*screen), shown);
    }

    void failedOrderReadShowsTheError() {
        Fixture f;
        order(f.db(), {.id = "o-1"}, {{.quantity = 2}});
        // Renaming the table makes reading the lines fail while the order's own row is still
        // there. The error shown must name the missing table, and no form may be built.
        await(f.db().run([](Session& s) {
            s.customStatement("ALTER TABLE order_items RENAME TO order_items_gone");
        }));
        auto screen = f.screen("o-1");
        QCOMPARE(shownState(*screen), QString("refundError"));
        QVERIFY(screen->findChild<QLabel*>("refundOrderError")->text().contains("order_items"));
        QVERIFY(!screen->findChild<QWidget*>("refundForm"));
    }

    // Until the refunded quantities are read nothing can be chosen; when
    // reading them fails, the error shows and nothing ever can.
    void nothingIsChosenWithoutTheRefundedQuantities() {
        Fixture f;
        order(f.db(), {.id = "o-1"}, {{.quantity = 2}});
        // With a reason already set, the button at the end can be disabled only for want of a
        // chosen line.
        f.orders->refundState().setReason(RefundReason::other);
        // Opened without the fixture's helper, which would wait for the quantities and so miss the
        // moment before they are read.
        auto opened = std::unique_ptr<RefundScreen>(f.orders->makeRefundScreen("o-1"));
        QSignalSpy limits(opened.get(), &RefundScreen::limitsLoaded);
        QTRY_VERIFY(opened->findChild<QWidget*>("refundForm"));
        // The quantities may arrive as soon as the form does, so the disabled state is checked
        // only while their signal is still missing.
        if (limits.isEmpty())
            QVERIFY(!checks(*opened).first()->isEnabled());
        QTRY_VERIFY(checks(*opened).first()->isEnabled());

        // The order is read from the app's open database and the refunded quantities from this
        // closed one, so the form appears but its limits fail. These objects are declared before
        // the screen and so are destroyed after it.
        TempDatabaseFile file;
        AppDatabase closed(file.path());
        closed.close();
        RefundRepository broken(closed);
        auto screen = f.screen("o-1", &broken);
        QVERIFY(screen->findChild<QLabel*>("refundLimitsError")->text().startsWith("Error: "));
        QVERIFY(!checks(*screen).first()->isEnabled());
        // Clicking a disabled box has no effect, so the selection must stay empty.
        checks(*screen).first()->click();
        QVERIFY(screen->selectedItems().isEmpty());
        QVERIFY(!processButton(*screen)->isEnabled());
    }

    // Each line allows its quantity less what was refunded of its product,
    // variant and unit, given to that key's lines in order, in whole units.
    void linesAllowWhatIsLeft_data() {
        QTest::addColumn<QList<LineRecord>>("sold");
        QTest::addColumn<QList<LineRecord>>("earlier");
        QTest::addColumn<QList<int>>("remaining");
        QTest::addColumn<QStringList>("refundedTexts");
        const LineRecord tea{.productId = "tea", .quantity = 3};
        QTest::newRow("nothing refunded")
            << QList<LineRecord>{tea} << QList<LineRecord>{} << QList<int>{3} << QStringList{""};
        // 2.5 − 1 leaves 1.5, of which one whole unit can still go back.
        QTest::newRow("a part line with one back")
            << QList<LineRecord>{{.productId = "tea", .quantity = 2.5}}
            << QList<LineRecord>{{.productId = "tea", .quantity = 1}} << QList<int>{1}
            << QStringList{"Refund: 1.0"};
        // Nothing was refunded, but half a unit contains no whole one, so the line is closed from
        // the start and shows no refunded text.
        QTest::newRow("half a unit") << QList<LineRecord>{{.productId = "tea", .quantity = 0.5}}
                                     << QList<LineRecord>{} << QList<int>{0} << QStringList{""};
        QTest::newRow("all back") << QList<LineRecord>{tea} << QList<LineRecord>{tea}
                                  << QList<int>{0} << QStringList{"Refund: 3.0"};
        // The 4 units back fill the first line's 3, and the remaining 1 goes to the second line,
        // which keeps 2 − 1 = 1.
        QTest::newRow("two lines of one product, four back")
            << QList<LineRecord>{tea, {.productId = "tea", .quantity = 2}}
            << QList<LineRecord>{{.productId = "tea", .quantity = 4}} << QList<int>{0, 1}
            << QStringList{"Refund: 3.0", "Refund: 1.0"};
        QTest::newRow("the other variant is untouched")
            << QList<LineRecord>{{.productId = "shirt", .quantity = 2, .variantId = "red"},
                                 {.productId = "shirt", .quantity = 2, .variantId = "blue"}}
            << QList<LineRecord>{{.productId = "shirt", .quantity = 2, .variantId = "red"}}
            << QList<int>{0, 2} << QStringList{"Refund: 2.0", ""};
    }
    void linesAllowWhatIsLeft() {
        QFETCH(QList<LineRecord>, sold);
        QFETCH(QList<LineRecord>, earlier);
        QFETCH(QList<int>, remaining);
        QFETCH(QStringList, refundedTexts);
        Fixture f;
        order(f.db(), {.id = "o-1"}, sold);
        if (!earlier.isEmpty())
            refund(f.db(), "o-1", earlier);
        auto screen = f.screen("o-1");
        for (int i = 0; i < remaining.size(); ++i) {
            QCheckBox* check = checks(*screen)[i];
            QLabel* refunded = nth<QLabel>(*screen, "refundLineRefunded", i);
            // A hidden label counts as empty text. Visibility is asked relative to the screen, so
            // the answer does not depend on whether the window itself is showing.
            QCOMPARE(refunded->isVisibleTo(screen.get()) ? refunded->text() : QString(),
                     refundedTexts[i]);
            QCOMPARE(check->isEnabled(), remaining[i] > 0);
            QCOMPARE(nth<QLabel>(*screen, "refundLineName", i)->property("tone").toString(),
                     remaining[i] > 0 ? "normal" : "faint");
            // A closed line has nothing to tick or step, so the rest applies only to lines with
            // units left.
            if (remaining[i] == 0)
                continue;
            check->click();
            QCOMPARE(nth<QLabel>(*screen, "refundQuantity", i)->text(), "1");
            // One is the lowest quantity of a ticked line; to refund none of it, the line is
            // unticked.
            QVERIFY(!nth<QPushButton>(*screen, "refundMinus", i)->isEnabled());
            auto* plus = nth<QPushButton>(*screen, "refundPlus", i);
            // Plus is clicked until it disables itself, so the number reached is the limit the
            // screen enforces, not one the test supplies.
            while (plus->isEnabled())
                plus->click();
            QCOMPARE(nth<QLabel>(*screen, "refundQuantity", i)->text(),
                     QString::number(remaining[i]));
            // A quantity chosen earlier survives unticking and ticking again.
            check->click();
            QVERIFY(!nth<QWidget>(*screen, "refundSpinner", i)->isVisibleTo(screen.get()));
            check->click();
            QCOMPARE(nth<QLabel>(*screen, "refundQuantity", i)->text(),
                     QString::number(remaining[i]));
        }
    }

    // The button wants a line and a reason; the reason is kept for the next
    // opening, of whatever order.
    void processingNeedsItemsAndAReason() {
        Fixture f;
        order(f.db(), {.id = "o-1"}, {{.quantity = 2}});
        order(f.db(), {.id = "o-2"}, {{.quantity = 1}});
        auto screen = f.screen("o-1");
        LButton* button = processButton(*screen);
        QVERIFY(!button->isEnabled());
        checks(*screen).first()->click();
        QVERIFY(!button->isEnabled());
        chooseReason(*screen, 2);
        QVERIFY(button->isEnabled());
        // The loading flag comes from the shared state, not from the screen, and disables the
        // button even with a line and a reason chosen. Clearing it brings the button back with the
        // choices intact.
        f.orders->refundState().setLoading(true);
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->label(), QStringLiteral("Processing..."));
        f.orders->refundState().setLoading(false);
        QVERIFY(button->isEnabled());
        // The second click unticks the line. The reason alone is not enough, so the button closes
        // again.
        checks(*screen).first()->click();
        QVERIFY(!button->isEnabled());

        // Another order's screen, opened with no choice made on it, already shows the reason
        // picked on the first: index 2, \"Wrong Item\", read from the shared state.
        auto next = f.screen("o-2");
        QCOMPARE(next->findChild<QComboBox*>("refundReason")->currentText(), "Wrong Item");
    }

    // The summary and the question show the prices with their tax; the
    // refund is recorded with the note as typed, and the screen says so.
    void confirmedRefundIsRecorded_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("sentNote");
        // An empty note is sent as null, while one made of spaces is sent unchanged, not trimmed.
        QTest::newRow("no note") << ""
                                 << R"("note":null)";
        QTest::newRow("spaces") << "  "
                                << R"("note":"  ")";
    }
    void confirmedRefundIsRecorded() {
        QFETCH(QString, note);
        QFETCH(QString, sentNote);
        Fixture f;
        // The tea line's tax of 3 covers 3 units, so 2 units give 2 × 10 + 2 = 22. The cake is
        // never ticked and must not add to the summary or the refund.
        order(f.db(), {.id = "o-1", .status = "delivered"},
              {{.productId = "tea", .quantity = 3, .price = 10, .tax = 3},
               {.productId = "cake", .productName = "Cake", .quantity = 1, .price = 4}});
        auto screen = f.screen("o-1");
        pick(*screen, 0, 2);
        chooseReason(*screen, 1);
        screen->findChild<QPlainTextEdit*>("refundNote")->setPlainText(note);
        QCOMPARE(screen->findChild<QLabel*>("refundUnits")->text(), "2");
        QCOMPARE(screen->findChild<QLabel*>("refundTax")->text(), Formatters::amount(2));
        QCOMPARE(screen->findChild<QLabel*>("refundAmount")->text(), Formatters::amount(22));

        // Cancelled: nothing is written.
        answerRefundDialog("cancelButton");
        processButton(*screen)->click();
        QVERIFY(f.refundsOf("o-1").isEmpty());

        QStringList shown;
        // The refund finishes after the click, so its signal is waited for; the spy is in place
        // before the click so that the signal cannot be missed.
        QSignalSpy refunded(screen.get(), &RefundScreen::refunded);
        answerRefundDialog("confirmButton", &shown);
        processButton(*screen)->click();
        QVERIFY(refunded.wait(kTestWaitMs));
        QVERIFY(shown.contains("Are you sure you want to process this refund? This action cannot "
                               "be undone.\n\nRefund Amount: " +
                               Formatters::amount(22)));
        QCOMPARE(MessageBar::currentText(screen.get()), "Refund processed successfully");
        QVERIFY(!f.orders->refundState().isLoading());
        // The first refunds check found none, so this single one belongs to the confirmed click.
        // The signal's first argument is the new refund's id.
        const QList<Order> refunds = f.refundsOf("o-1");
        QCOMPARE(refunds.size(), 1);
        QCOMPARE(refunds[0].id, refunded[0][0].toString());
        // What the dialog said is paid back, stored as the refund's amount.
        QCOMPARE(refunds[0].orderAmount, -22.0);
        // One request stands in the queue: the cancelled attempt left nothing there either. Reason
        // index 1 is sent as \"defective\", directly followed by the note.
        const auto queued = await(f.db().select(f.db().syncQueue()));
        QCOMPARE(queued.size(), 1);
        QVERIFY2(queued[0].payload.contains(R"("reason":"defective",)" + sentNote),
                 qPrintable(queued[0].payload));
    }

    // A refund that can no longer be made (the units went back meanwhile)
    // leaves the screen open with its choices and the reason.
    void refusedRefundShowsTheError() {
        Fixture f;
        order(f.db(), {.id = "o-1"}, {{.productId = "tea", .quantity = 2}});
        auto screen = f.screen("o-1");
        pick(*screen, 0, 2);
        chooseReason(*screen, 0);
        // Written behind the open screen's back, after it had read its limits: it still offers 2
        // while 1 is left. The repository counts again when processing and refuses.
        refund(f.db(), "o-1", {{.productId = "tea", .quantity = 1}});
        answerRefundDialog("confirmButton");
        processButton(*screen)->click();
        QTRY_VERIFY(MessageBar::currentText(screen.get()).startsWith("Error: "));
        QCOMPARE(MessageBar::currentText(screen.get()),
                 "Error: Cannot return more than was sold: 1 of Tea left to return");
        // The one refund found is the one written directly; the refused attempt added none.
        QCOMPARE(f.refundsOf("o-1").size(), 1);
        QVERIFY(!f.orders->refundState().isLoading());
        // Loading is off again and line and reason are kept, so the user can lower the quantity
        // and try once more without starting over.
        QVERIFY(processButton(*screen)->isEnabled());
        QCOMPARE(screen->selectedItems().size(), 1);
    }
};

LUMORA_TEST_MAIN(TestRefundScreen)
#include "tst_refund_screen.moc"
