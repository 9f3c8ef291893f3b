/*
 * Runs the return detail page and the return list as real widgets over a test database and checks
 * what they show against what is stored. A test stores returns through the repository, opens a
 * screen with the fixture's openers, which wait for the first load, then presses buttons and reads
 * back labels, pills, card content, messages and stock. States that come from elsewhere, such as a
 * refusal by the server, are written straight into the tables. A confirmation dialog is answered
 * by a timer, so the answer has to be armed before the press that opens the dialog.
 */
#include "core/sync/sync_queue_dao.h"
#include "features/returns/ui/screens/return_detail_screen.h"
#include "features/returns/ui/screens/return_list_screen.h"
#include "features/returns/ui/widgets/return_card_delegate.h"
#include "features/returns/ui/widgets/return_list_model.h"
#include "shared/widgets/document_lines.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/status_pill.h"
#include "support/db_test_support.h"
#include "support/model_watch.h"
#include "support/settled_refusals.h"
#include "support/test_main.h"

#include "returns_fixture.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

// QTest::addColumn and QFETCH carry values through QVariant, so the enum has to be a declared
// metatype before the data functions can use it.
Q_DECLARE_METATYPE(ReturnKind)

namespace {

// Clicks the named button of the next modal dialog once it shows; the
// dialog's texts go to `shown` when given.
void answerNextDialog(const QString& button, QStringList* shown = nullptr) {
    // Arming a timer instead of clicking directly works even when the opening call runs the
    // dialog's own event loop and does not return until it is answered. While no modal widget is
    // up, the callback arms itself again, so it polls about every 20 ms. `shown` is kept as a bare
    // pointer and must outlive the dialog.
    QTimer::singleShot(20, [button, shown] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return answerNextDialog(button, shown);
        // The texts are copied before the click, because the click may close the dialog and take
        // its labels with it.
        if (shown)
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                shown->append(label->text());
        dialog->findChild<QPushButton*>(button)->click();
    });
}

// Gives a moment in March 2026. Tests vary only the day, which is enough to fix the order of the
// rows in a list.
const QDateTime day(int d) {
    return QDateTime(QDate(2026, 3, d), QTime(10, 0));
}

// Adds openers that hand back a loaded screen, and short ways to store a return of a single tea
// line. A screen belongs to the caller and is declared after the fixture, so it is destroyed
// before the database and the providers it reads from.
struct Fixture : ReturnsFixture {
    std::unique_ptr<ReturnDetailScreen> detail(ReturnKind kind, const QString& id) {
        std::unique_ptr<ReturnDetailScreen> screen(returns->makeDetailScreen(kind, id));
        // The spy is attached before show(), so a load that ends during show() is still counted.
        // Waiting without looking at the count first would then sit out the whole timeout for a
        // signal that has already passed.
        QSignalSpy loaded(screen.get(), &ReturnDetailScreen::loaded);
        screen->resize(800, 900);
        screen->show();
        if (loaded.isEmpty())
            loaded.wait(kTestWaitMs);
        return screen;
    }
    // Polls the model until its first read is done, so that callers can compare rows at once. The
    // view models are watched only from that point on.
    std::unique_ptr<ReturnListScreen> list(ReturnKind kind) {
        std::unique_ptr<ReturnListScreen> screen(returns->makeListScreen(kind));
        screen->resize(800, 700);
        screen->show();
        waitOrFail([&] { return screen->model().status() == ListStatus::ready; });
        watchViewModels(screen.get());
        return screen;
    }
    // Stores a draft and gives back its id. The defaults, no contact, cash and 5 March, let a test
    // name only what it is about.
    QString salesReturn(const QString& productId, double quantity, double price,
                        const std::optional<QString>& contact = {}, const QString& method = "cash",
                        const QDateTime& date = day(5)) {
        return await(repository().createSalesReturn(contact,
                                                    {{.productId = productId,
                                                      .productName = "Tea",
                                                      .quantity = quantity,
                                                      .unitPrice = price}},
                                                    {}, {}, method, date));
    }
    // Always one piece, so approving it takes a stock of 10 down to 9.
    QString purchaseReturn(const QString& productId, const std::optional<QString>& contact = {}) {
        return await(repository().createPurchaseReturn(
            contact,
            {{.productId = productId, .productName = "Tea", .quantity = 1, .unitPrice = 2}}, {}, {},
            day(4)));
    }
    // Keeps the order of the model's rows, so a comparison checks the sorting as well as the
    // content.
    static QStringList numbers(ReturnListScreen& screen) {
        QStringList list;
        for (int i = 0; i < screen.model().rowCount(); ++i)
            list << screen.model().rowAt(i).number;
        return list;
    }
};

// The status the page's pill names.
QStringList pillLabels(QWidget* root) {
    // isVisibleTo() asks whether the pill would show if the root did, so pills hidden along with
    // their section are left out. A list is returned so that a missing or a second pill fails the
    // comparison too.
    QStringList labels;
    for (StatusPill* pill : root->findChildren<StatusPill*>("returnStatusBadge"))
        if (pill->isVisibleTo(root))
            labels << pill->look().label;
    return labels;
}

// The texts of `role` of the page's lines.
QStringList lineTexts(const ReturnDetailScreen& screen, int role) {
    // Reads the model rather than the painted view, so rows scrolled out of sight are included.
    QStringList texts;
    const DocumentLinesModel& lines = screen.lines();
    for (int i = 0; i < lines.rowCount(); ++i)
        texts << lines.index(i, 0).data(role).toString();
    return texts;
}

// Visible labels with this object name, in the order of the widget tree, which callers comparing
// several texts rely on. A null name matches labels whatever they are called.
QStringList labelsNamed(QWidget* root, const QString& name) {
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>(name))
        if (label->isVisibleTo(root))
            texts << label->text();
    return texts;
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot it is named after. Each test builds its own Fixture, so no stored return passes from one to
// the next; the default locale is shared by the process and has to be put back.
class TestReturnDetailListScreens : public QObject {
    Q_OBJECT

private slots:
    void anUnknownReturnHasNoData_data() {
        QTest::addColumn<ReturnKind>("kind");
        QTest::newRow("sales") << ReturnKind::sales;
        QTest::newRow("purchase") << ReturnKind::purchase;
    }
    void anUnknownReturnHasNoData() {
        QFETCH(ReturnKind, kind);
        Fixture f;
        // No return is stored at all, so the id matches nothing. The page still has to finish
        // loading and show its empty state, for both kinds.
        auto screen = f.detail(kind, "nobody");
        QWidget* empty = screen->findChild<QWidget*>("emptyState");
        QVERIFY(empty->isVisibleTo(screen.get()));
        QVERIFY(labelsNamed(empty, QString()).contains("No data available"));
    }

    void theDetailShowsWhatIsStored() {
        Fixture f;
        const QString tea = f.product("Tea", 1250);
        const QString id = f.salesReturn(tea, 3, 1250, {}, "bank");
        auto screen = f.detail(ReturnKind::sales, id);
        // With no contact on the return there is no caption for a party, only the date and the
        // method.
        QCOMPARE(labelsNamed(screen.get(), "factCaption"),
                 (QStringList{"Return Date", "Refund Method"}));
        QCOMPARE(labelsNamed(screen.get(), "refundMethodValue"), QStringList{"Bank"});
        QCOMPARE(labelsNamed(screen.get(), "returnNumber"), QStringList{"SR-2026-00001"});
        // The quantity is shown with one decimal and the price with grouping and two: 3 at 1250
        // reads 3.0 x 1,250.00 and comes to 3,750.00.
        QCOMPARE(lineTexts(*screen, DocumentLinesModel::DetailRole), QStringList{"3.0 x 1,250.00"});
        QCOMPARE(lineTexts(*screen, DocumentLinesModel::AmountRole), QStringList{"3,750.00"});
        QCOMPARE(pillLabels(screen.get()), QStringList{"Draft"});
        // A draft can be approved but not reversed, as nothing has moved stock yet.
        QVERIFY(findVisible<LButton>(screen.get(), "approveButton"));
        QVERIFY(!findVisible<LButton>(screen.get(), "reverseButton"));
    }

    // The refund method reads as the form offers it, in the reading
    // language; one the application does not know reads as stored.
    void theRefundMethodReadsInTheLanguage_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cash, English") << QLocale::English << "cash"
                                       << "Cash";
        QTest::newRow("bank, Arabic") << QLocale::Arabic << "bank" << QString::fromUtf8("بنكي");
        QTest::newRow("receivable, Arabic")
            << QLocale::Arabic << "receivable" << QString::fromUtf8("ذمة");
        QTest::newRow("unknown, English") << QLocale::English << "cheque"
                                          << "cheque";
    }
    void theRefundMethodReadsInTheLanguage() {
        QFETCH(QLocale::Language, language);
        QFETCH(QString, method);
        QFETCH(QString, shown);
        Fixture f;
        QLocale::setDefault(QLocale(language));
        // The guard restores English even when a failed comparison leaves the function early.
        // Without it the next tests would look for English texts on an Arabic page.
        const auto english = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English)); });
        const QString id = f.salesReturn(f.product("Tea", 5), 1, 5);
        // The method is written with plain SQL so that the row can also hold one the application
        // does not know, such as cheque. The statement has no WHERE, which is enough because the
        // database holds this single return.
        await(f.db().run([method](Session& s) {
            s.customStatement(
                QStringLiteral("UPDATE sales_returns SET refund_method = '%1'").arg(method));
        }));
        // Opened only after both the locale and the stored method are set, so the first load
        // already reads them.
        auto screen = f.detail(ReturnKind::sales, id);
        QCOMPARE(labelsNamed(screen.get(), "refundMethodValue"), QStringList{shown});
    }

    void approvalAndReversalFromTheDetail_data() {
        QTest::addColumn<ReturnKind>("kind");
        QTest::addColumn<double>("approvedStock");
        // The product starts with 10 in stock. A sales return of 2 brings goods back, giving 12,
        // while a purchase return of 1 sends goods out, giving 9.
        QTest::newRow("sales") << ReturnKind::sales << 12.0;
        QTest::newRow("purchase") << ReturnKind::purchase << 9.0;
    }
    // Takes one return through a cancelled approval, a confirmed one and a reversal on the same
    // open page, checking status, message and stock after each.
    void approvalAndReversalFromTheDetail() {
        QFETCH(ReturnKind, kind);
        QFETCH(double, approvedStock);
        Fixture f;
        const QString tea = f.product("Tea", 5);
        const QString id =
            kind == ReturnKind::sales ? f.salesReturn(tea, 2, 5) : f.purchaseReturn(tea);
        auto screen = f.detail(kind, id);
        // Cancelled: nothing changes and nothing is said.
        answerNextDialog("cancelButton");
        screen->approve();
        QCOMPARE(screen->status(), std::optional(ReturnStatus::draft));
        QCOMPARE(MessageBar::currentText(screen.get()), QString());
        QCOMPARE(f.stock(tea), 10.0);

        // The confirmation asks; only the outcome says it is done.
        QStringList asked;
        // `asked` is filled from the timer while the dialog is open, and it lives in the test so
        // that the pointer stays valid until then.
        answerNextDialog("confirmButton", &asked);
        screen->approve();
        // The approval ends some time after the dialog closes, so the status is polled. The checks
        // that follow do not wait: message, stock and buttons must already agree once the status
        // has changed.
        QTRY_COMPARE(screen->status(), std::optional(ReturnStatus::approved));
        QVERIFY2(asked.contains("Are you sure you want to approve this return? Stock will be "
                                "updated accordingly."),
                 qPrintable(asked.join('|')));
        QVERIFY(!asked.contains("Return approved successfully"));
        QCOMPARE(MessageBar::currentText(screen.get()),
                 QStringLiteral("Return approved successfully"));
        QCOMPARE(f.stock(tea), approvedStock);
        QCOMPARE(pillLabels(screen.get()), QStringList{"Approved"});
        QVERIFY(!findVisible<LButton>(screen.get(), "approveButton"));
        QVERIFY(findVisible<LButton>(screen.get(), "reverseButton"));

        // Cleared so that the next check cannot pass on a text left from the approval's dialog.
        asked.clear();
        answerNextDialog("confirmButton", &asked);
        // This time the real button is pressed, which also checks that it is wired to the
        // reversal.
        findVisible<LButton>(screen.get(), "reverseButton")->click();
        QTRY_COMPARE(screen->status(), std::optional(ReturnStatus::reversed));
        QVERIFY2(asked.contains("Are you sure you want to reverse this return? Its stock changes "
                                "will be undone."),
                 qPrintable(asked.join('|')));
        QCOMPARE(MessageBar::currentText(screen.get()),
                 QStringLiteral("Return reversed successfully"));
        // Back at 10 from either side: 12 less 2 for a sales return, 9 plus 1 for a purchase
        // return.
        QCOMPARE(f.stock(tea), 10.0);
        // A reversed return is at its end, so neither action is offered again.
        QVERIFY(!findVisible<LButton>(screen.get(), "approveButton"));
        QVERIFY(!findVisible<LButton>(screen.get(), "reverseButton"));
    }

    // Approved elsewhere while the screen showed it as a draft: the refusal's
    // message is shown alone, without its kind.
    void aRefusedApprovalShowsItsText() {
        Fixture f;
        const QString id = f.salesReturn(f.product("Tea", 5), 1, 5);
        auto screen = f.detail(ReturnKind::sales, id);
        // Approved through the repository only after the page has loaded the draft. Done earlier,
        // the page would open on an approved return and have nothing to approve.
        await(f.repository().approveSalesReturn(id));
        answerNextDialog("confirmButton");
        screen->approve();
        // The whole text is compared, so a leading exception name, as refusals carry in their text
        // form, would fail here.
        QTRY_COMPARE(MessageBar::currentText(screen.get()),
                     QStringLiteral("Only draft sales returns can be approved"));
    }

    // A return the server refused says why, in the server's words, while it
    // is not synced; archived from the sync log, it still does.
    void aRefusedReturnSaysWhy_data() {
        QTest::addColumn<bool>("archived");
        QTest::addColumn<bool>("synced");
        QTest::addColumn<QString>("note");
        // The expected note is a fixed lead followed by the message taken out of the server's
        // JSON. The status code and the other fields of the answer must not appear in it.
        const QString why = "Not accepted by the server: Cannot return more than was sold: 1 of "
                            "Tea left to return";
        QTest::newRow("refused") << false << false << why;
        QTest::newRow("refused, then archived") << true << false << why;
        // The queue still holds the failed entry, but the return itself is marked as synced, and
        // that alone is enough to drop the note.
        QTest::newRow("taken since") << false << true << QString();
    }
    void aRefusedReturnSaysWhy() {
        QFETCH(bool, archived);
        QFETCH(bool, synced);
        QFETCH(QString, note);
        Fixture f;
        const QString id = f.salesReturn(f.product("Tea", 5), 2, 5);
        // Puts the database in the state a refused push leaves: the return's queue entries become
        // failed and carry the server's answer, and settleRefusals then works on them in the same
        // run. The synced flag is set last and on its own, so each row of the data can choose it.
        await(f.db().run([id, synced](Session& s) {
            s.customUpdate("UPDATE sync_queue SET status = 'failed', retry_count = 10, "
                           "error_message = 'Server error (422): {\"success\":false,"
                           "\"message\":\"Cannot return more than was sold: 1 of Tea left to "
                           "return\",\"left\":1}' WHERE entity_id = ?",
                           {id}, {"sync_queue"});
            settleRefusals(s);
            s.customUpdate("UPDATE sales_returns SET synced = ? WHERE id = ?", {synced ? 1 : 0, id},
                           {"sales_returns"});
        }));
        // Exactly one entry is archived, the creation, since the return was never approved. The
        // count also shows that the update above found its row.
        if (archived)
            QCOMPARE(await(f.app.ctx().syncQueue().archiveFailed()), 1);
        auto screen = f.detail(ReturnKind::sales, id);
        // Without a note no visible label may remain, which is different from a label with an
        // empty text.
        QCOMPARE(labelsNamed(screen.get(), "noteText"),
                 note.isEmpty() ? QStringList() : QStringList{note});
    }

    // A return the server did not accept (its creation, and its approval
    // when it had one, failed for good): its card says so as soon as the
    // push fails it, its page says why and offers its deletion alone, and
    // the deletion takes it off this till, putting back the stock an
    // approval moved here, with its changes in the queue.
    void aRefusedReturnIsMarkedAndCanOnlyBeDeleted_data() {
        QTest::addColumn<bool>("approved");
        QTest::newRow("a draft") << false;
        QTest::newRow("approved here") << true;
    }
    void aRefusedReturnIsMarkedAndCanOnlyBeDeleted() {
        QFETCH(bool, approved);
        Fixture f;
        const QString tea = f.product("Tea", 5);
        const QString id = f.salesReturn(tea, 2, 5);
        // An approval before the refusal adds a second change to the queue and moves stock from 10
        // to 12, both of which the deletion must undo.
        if (approved)
            await(f.repository().approveSalesReturn(id));
        QCOMPARE(f.stock(tea), approved ? 12.0 : 10.0);
        auto list = f.list(ReturnKind::sales);
        // A function rather than a stored value, so each call builds the card from the row as it
        // is now. It needs the list to have a first row.
        const auto card = [&list] {
            return ReturnCardDelegate::contentOf(list->model().rowAt(0), QString());
        };
        QCOMPARE(card().amountNote.label, QString());

        // The push fails the creation for good, and with it the approval.
        await(f.db().run([id](Session& s) {
            // Matching on entity_id fails every queued change of the return at once, so the
            // approval falls together with the creation.
            s.customUpdate("UPDATE sync_queue SET status = 'failed', retry_count = 10, "
                           "error_message = 'Server error (422): {\"message\":\"Cannot return "
                           "more than was sold: 0 of Tea left to return\"}' WHERE entity_id = ?",
                           {id}, {"sync_queue"});
            settleRefusals(s);
        }));
        // The list was opened before the refusal and is never refreshed here. Polling shows that
        // it picks up the change by itself.
        QTRY_VERIFY(list->model().rowAt(0).refused);
        QCOMPARE(card().amountNote, (StatusLook{"Not accepted", Hue::red, "error"}));
        QCOMPARE(card().boxHue, std::optional(Hue::red));
        // The refusal is shown beside the status and does not replace it: the card still reads
        // Approved or Draft.
        QCOMPARE(card().status.label, QString(approved ? "Approved" : "Draft"));

        auto screen = f.detail(ReturnKind::sales, id);
        QCOMPARE(labelsNamed(screen.get(), "noteText"),
                 QStringList{"Not accepted by the server: Cannot return more than was sold: 0 of "
                             "Tea left to return"});
        // Judged by status alone, a draft would offer its approval and an approved return its
        // reversal. The refusal takes both away and leaves the deletion.
        QVERIFY(!findVisible<LButton>(screen.get(), "approveButton"));
        QVERIFY(!findVisible<LButton>(screen.get(), "reverseButton"));
        QStringList asked;
        answerNextDialog("confirmButton", &asked);
        findVisible<LButton>(screen.get(), "deleteButton")->click();
        // Only the first count is polled. The items, the queue and the stock are compared straight
        // after it, so the deletion has to remove and put back everything together.
        QTRY_COMPARE(f.count("sales_returns"), 0);
        QVERIFY2(asked.contains("The server did not accept this return. Delete it from this "
                                "device? Any stock it moved here is put back."),
                 qPrintable(asked.join('|')));
        QCOMPARE(f.count("sales_return_items"), 0);
        QCOMPARE(f.count("sync_queue"), 0);
        // The approved return gives its 2 back, 12 to 10. The draft never moved stock, so its 10
        // must stay and not become 8.
        QCOMPARE(f.stock(tea), 10.0);
        QTRY_COMPARE(list->model().rowCount(), 0);
    }

    // Follows one sales list through its chips while returns change under it, then checks that the
    // purchase list is independent of it and that the choice survives a closed screen.
    void listsShowPartiesAndFollowTheirChips() {
        Fixture f;
        const QString tea = f.product("Tea", 5);
        const QString huda = f.contact("Huda", true, false);
        const QString gone = f.contact("Gone", true, false);
        f.salesReturn(tea, 1, 5, huda, "cash", day(3));
        const QString second = f.salesReturn(tea, 1, 5, {}, "cash", day(6));
        f.salesReturn(tea, 1, 5, gone, "cash", day(1));
        // The contact is deleted after its return was stored, which leaves the return pointing at
        // nobody. Its row has to stay in the list, without a name.
        await(f.db().run([gone](Session& s) {
            s.customUpdate("DELETE FROM contacts WHERE id = ?", {gone}, {"contacts"});
        }));
        f.purchaseReturn(tea, f.contact("Supplier Co", false, true));
        auto sales = f.list(ReturnKind::sales);
        // Numbers follow the order of creation, rows follow the date with the newest first: 6
        // March is 00002, 3 March is 00001 and 1 March is 00003.
        QCOMPARE(Fixture::numbers(*sales),
                 (QStringList{"SR-2026-00002", "SR-2026-00001", "SR-2026-00003"}));
        // Names may arrive after the rows, so this one is polled. Once it is there, the empty
        // names of the return without a contact and of the deleted contact can be compared
        // directly.
        QTRY_COMPARE(sales->model().partyName(1), QStringLiteral("Huda"));
        QCOMPARE(sales->model().partyName(0), QString());
        QCOMPARE(sales->model().partyName(2), QString());

        // Nothing reversed: the empty text under the chips; View All brings all back.
        sales->findChild<LChip*>("chip-reversed")->click();
        QTRY_VERIFY(sales->findChild<QWidget*>("returnsEmpty")->isVisible());
        // Reversed elsewhere: it moves under the chip without a refresh.
        await(f.repository().approveSalesReturn(second));
        // A return has to be approved before it can be reversed, so it passes through both steps
        // while the chip hides it.
        await(f.repository().reverseSalesReturn(second));
        QTRY_COMPARE(Fixture::numbers(*sales), QStringList{"SR-2026-00002"});
        QVERIFY(sales->view()->isVisible());
        sales->findChild<LChip*>("chip-all")->click();
        QTRY_COMPARE(Fixture::numbers(*sales).size(), 3);
        // Read again from the start, as a pull does: the same rows and names.
        findVisible<QToolButton>(sales.get(), "refreshButton")->click();
        QTRY_COMPARE(sales->model().status(), ListStatus::ready);
        QTRY_COMPARE(sales->model().partyName(1), QStringLiteral("Huda"));
        QCOMPARE(Fixture::numbers(*sales).size(), 3);

        // The two lists keep their own choice.
        sales->findChild<LChip*>("chip-draft")->click();
        // Of the three returns one is now reversed, which leaves two drafts.
        QTRY_COMPARE(Fixture::numbers(*sales).size(), 2);
        auto purchases = f.list(ReturnKind::purchase);
        QVERIFY(purchases->findChild<LChip*>("chip-all")->isChecked());
        QCOMPARE(Fixture::numbers(*purchases), QStringList{"PR-2026-00001"});
        QTRY_COMPARE(purchases->model().partyName(0), QStringLiteral("Supplier Co"));
        // Destroys the first sales list. The new one can show the draft chip as checked only if
        // the choice is kept outside the screen.
        sales.reset();
        auto again = f.list(ReturnKind::sales);
        QVERIFY(again->findChild<LChip*>("chip-draft")->isChecked());
        QCOMPARE(Fixture::numbers(*again).size(), 2);
    }

    void aTapOpensTheReturnAndAddOpensTheForm() {
        Fixture f;
        const QString id = f.purchaseReturn(f.product("Tea", 5));
        auto screen = f.list(ReturnKind::purchase);
        // Listens to the router, so the test checks the requested path and not the page behind it.
        // takeFirst() removes each signal it reads, which keeps the second check from seeing the
        // first path again.
        QSignalSpy pushed(&f.app.router(), &Router::pushed);
        screen->openReturn(0);
        QCOMPARE(pushed.takeFirst().first().toString(), "/returns/purchase/" + id);
        findVisible<LButton>(screen.get(), "addReturnButton")->click();
        QCOMPARE(pushed.takeFirst().first().toString(), QStringLiteral("/returns/purchase/create"));
    }
};

// The Q_OBJECT class is declared in a .cpp, so its moc file has to be included after the class, as
// the next line does.
LUMORA_TEST_MAIN(TestReturnDetailListScreens)
#include "tst_return_detail_list_screens.moc"
