/*
 * Exercises the contact detail page, from its header, balance card and payment buttons to the
 * statement, order and purchase tabs, together with the cards and the date range dialog they use.
 * Page tests write rows into a real database, script the fake server where its answer matters,
 * open the page and poll until it shows the outcome, since reads are asynchronous. Later writes,
 * router moves and changes of the shared date range must reach a page that is already open. Other
 * tests call the functions that turn a balance, an entry or an order into text and colour
 * directly, with no page or database.
 */
#include "core/sync/sync_queue_dao.h"
#include "core/theme/design_constants.h"
#include "core/utils/formatters.h"
#include "features/accounting/providers/statement_range_state.h"
#include "features/accounting/ui/widgets/statement_entry_card.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/data/contact_statement_repository.h"
#include "features/contacts/providers/contact_balance_look.h"
#include "features/contacts/ui/contact_texts.h"
#include "features/contacts/ui/screens/contact_detail_screen.h"
#include "features/contacts/ui/widgets/document_card.h"
#include "features/orders/data/order_status.h"
#include "features/orders/data/order_texts.h"
#include "shared/router/router.h"
#include "shared/theme/shell_colors.h"
#include "shared/theme/theme_applier.h"
#include "shared/widgets/date_range_dialog.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/load_state_stack.h"
#include "shared/widgets/status_pill.h"
#include "support/model_watch.h"
#include "support/raw_sqlite.h"
#include "support/shell_theme.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QListView>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace {

using Face = LoadStateStack::Face;

// Without braces an id fits into a URL path as it stands, and its first four characters can serve
// as a voucher number.
QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The detail screen over a real database and the fake tenant server, which
// answers no statement unless told to (the screen then uses local figures).
struct Fixture {
    // Declared first because the queue and both repositories below are built on its database;
    // members are initialised in this order and destroyed in reverse.
    SyncTestFixture sync;
    SyncQueueDao queue{sync.db};
    ContactRepository repository{sync.db, queue};
    // The client is fetched through a function that holds this fixture's address, so a fixture
    // must stay where it was built.
    ContactStatementRepository statements{sync.db, [this] { return sync.client; }};
    // One range for all pages opened from this fixture, which is how a range set on one contact
    // reaches another.
    StatementRangeState range;
    Router router;

    // The vouchers' lines go to the receivables, the account a customer's
    // statement reads.
    Fixture() {
        // The default locale belongs to the whole process and decides the language and number
        // format the tests compare with.
        QLocale::setDefault(QLocale(QLocale::English));
        auto account = AccountsCompanion::insert("acc", "1130", "Receivables", "asset", "debit");
        account.defaultFor = QStringLiteral("accounts_receivable");
        await(sync.db.insert(sync.db.accounts(), account));
    }

    QString contact(ContactInput input) { return await(repository.create(std::move(input))); }
    // Stores an approved voucher with one line and returns its id. It writes to the tables
    // directly, so nothing is queued for the server. On a customer a debit of 80 means the
    // customer owes 80, and a credit of 80 settles it.
    QString voucher(const QString& contactId, const QDateTime& date, double debit, double credit,
                    const QString& type = "RV") {
        const QString id = newId();
        // Both rows go in with one transaction, so an open page never reads the voucher without
        // its line.
        await(sync.db.transaction([&](Session& s) {
            auto row = VouchersCompanion::insert(id, "V-" + id.left(4), type, date);
            row.status = QStringLiteral("approved");
            row.contactId = contactId;
            s.insert(Voucher::table(), row);
            auto item = VoucherItemsCompanion::insert(newId(), id, "acc", "Account");
            item.debit = debit;
            item.credit = credit;
            s.insert(VoucherItem::table(), item);
        }));
        return id;
    }
    // Gives the router an empty page under a name. The detail page offers some actions only when
    // their route has a screen, so tests register routes before they open it.
    void route(const QString& name) {
        router.registerScreen(name, [](const RouteMatch&) { return new QWidget; });
    }
    // Returns without waiting for the contact to be read; callers poll for the state they need.
    std::unique_ptr<ContactDetailScreen> open(const QString& id, QSize size = {500, 800}) {
        auto screen = std::make_unique<ContactDetailScreen>(
            ContactDetailScreen::Services{repository, statements, range, router}, id);
        screen->resize(size);
        screen->show();
        return screen;
    }
    // Opened with its contact read, so its tabs exist.
    std::unique_ptr<ContactDetailScreen> openLoaded(const QString& id) {
        auto screen = open(id);
        // The tabs are built only after the contact has been read, so the presence of the
        // statement's stack marks that moment. A timeout only warns here, and the test then fails
        // at its own checks.
        if (!QTest::qWaitFor([&] { return screen->findChild<LoadStateStack*>("statementStates"); },
                             kTestWaitMs))
            qWarning("the contact was not read in time");
        watchViewModels(screen.get());
        return screen;
    }
};

// Null until the section that holds the stack has been built, so a test waits for that section
// before it asks for the face.
LoadStateStack* states(QWidget& screen, const char* name) {
    return screen.findChild<LoadStateStack*>(name);
}

// The list must exist already, as the lookup is used unchecked. It counts the model's rows,
// whether or not they are scrolled into view.
int rows(QWidget& screen, const char* list) {
    return screen.findChild<QListView*>(list)->model()->rowCount();
}

QString text(QWidget& screen, const char* label) {
    return screen.findChild<QLabel*>(label)->text();
}

// An entry with a fixed date, the number V-1 and no description, the parts the card tests expect
// in every row. Leaving out effect and amount makes the card work from debit and credit; giving
// them imitates a server entry.
StatementEntry line(double debit, double credit, double balance, const QString& type = "RV",
                    std::optional<QString> effect = {}, std::optional<double> amount = {}) {
    return {QDateTime(QDate(2024, 3, 5), QTime(9, 0)),
            "V-1",
            "",
            debit,
            credit,
            balance,
            true,
            type,
            effect,
            amount};
}

} // namespace

// Each slot paired with one of the same name ending in _data runs once per row of that table. A
// page test builds its own fixture, so no stored row or router state passes from one run to the
// next.
class TestContactDetail : public QObject {
    Q_OBJECT

private slots:
    void missingContactShowsTheEmptyState() {
        Fixture f;
        auto screen = f.open("missing");
        QTRY_COMPARE(states(*screen, "detailStates")->face(), Face::empty);
        // With no contact there is no name to show, so the title falls back to the page's general
        // one.
        QCOMPARE(text(*screen, "detailTitle"), ContactTexts::english().contactDetail);
        QVERIFY(!screen->findChild<LButton*>("editButton")->isVisible());
    }

    void failedReadOffersRetry() {
        Fixture f;
        const QString id = f.contact({.name = "Ann"});
        // A second connection to the same file renames the table, so the page's read fails with a
        // database error while the row itself is kept for the retry.
        QVERIFY(RawSqlite(f.sync.file.path()).exec("ALTER TABLE contacts RENAME TO away"));
        auto screen = f.open(id);
        QTRY_COMPARE(states(*screen, "detailStates")->face(), Face::error);
        QCOMPARE(text(*screen, "errorTitle"), QString("Error"));
        QVERIFY(!text(*screen, "errorMessage").isEmpty());
        // The table has to be back before the button is clicked, as the retry runs the same read
        // again in the same page.
        QVERIFY(RawSqlite(f.sync.file.path()).exec("ALTER TABLE away RENAME TO contacts"));
        screen->findChild<LButton*>("retryButton")->click();
        QTRY_COMPARE(states(*screen, "detailStates")->face(), Face::content);
        QCOMPARE(text(*screen, "detailTitle"), QString("Ann"));
    }

    void headerShowsOnlyPresentDetails() {
        Fixture f;
        f.route("contact-edit");
        // An empty name turns the avatar into "?", and an empty email counts as absent just like
        // the address that was never given, so only phone and tax number get a row.
        const QString id = f.contact({.name = "",
                                      .phone = QString("0551"),
                                      .email = QString(""),
                                      .taxNumber = QString("TX-9"),
                                      .isCustomer = true,
                                      .isEmployee = true});
        auto screen = f.open(id);
        QTRY_COMPARE(states(*screen, "detailStates")->face(), Face::content);
        QCOMPARE(text(*screen, "avatar"), QString("?"));
        QStringList details;
        for (auto* row : screen->findChildren<QLabel*>("detailRow"))
            details << row->text();
        QCOMPARE(details, (QStringList{"0551", "TX-9"}));
        QStringList badges;
        for (auto* badge : screen->findChildren<QLabel*>("kindBadge"))
            badges << badge->text();
        QCOMPARE(badges, (QStringList{"Customer", "Employee"}));
        auto* edit = screen->findChild<LButton*>("editButton");
        QVERIFY(edit->isVisible());
        QSignalSpy pushed(&f.router, &Router::pushed);
        edit->click();
        // Reading the spy with value() gives an empty string if nothing was pushed, so the test
        // fails with a comparison instead of a crash.
        QCOMPARE(pushed.value(0).value(0).toString(), "/contacts/edit/" + id);
    }

    // The figure is read in whole units of the base currency: a sum that
    // rounds to no unit is 0 (the stored balance then stands, unless the sum
    // counted vouchers of the contact), a cent made of sums is a cent.
    void balanceWording_data() {
        QTest::addColumn<int>("places");
        QTest::addColumn<bool>("counted");
        QTest::addColumn<double>("summary");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("supplier");
        QTest::addColumn<double>("figure");
        QTest::addColumn<int>("wording");
        QTest::addColumn<int>("tone");
        using W = ContactBalanceLook::Wording;
        using T = ContactBalanceLook::Tone;
        QTest::newRow("settled") << 2 << false << 0.0 << 0.0 << false << 0.0 << int(W::settled)
                                 << int(T::neutral);
        // An uncounted sum of 0 gives way to the stored 40. In the next row the sum is -150.5, so
        // it stands against the same 40, and the figure loses its sign because the wording carries
        // the direction.
        QTest::newRow("zero falls back") << 2 << false << 0.0 << 40.0 << false << 40.0
                                         << int(W::customerOwesYou) << int(T::good);
        QTest::newRow("summary wins") << 2 << false << -150.5 << 40.0 << false << 150.5
                                      << int(W::youOweCustomer) << int(T::bad);
        // The sign means the opposite for a supplier: plus 20 is what you owe and reads as bad,
        // where plus 40 on a customer reads as good.
        QTest::newRow("supplier owed")
            << 2 << false << 20.0 << 0.0 << true << 20.0 << int(W::youOweSupplier) << int(T::bad);
        QTest::newRow("supplier owes") << 2 << false << -20.0 << 0.0 << true << 20.0
                                       << int(W::supplierOwesYou) << int(T::good);
        // In doubles 0.30 - 0.29 is slightly more than 0.01; rounded to two places it is one cent
        // and must not be lost.
        QTest::newRow("a cent made of sums") << 2 << false << 0.30 - 0.29 << 0.0 << false << 0.01
                                             << int(W::customerOwesYou) << int(T::good);
        // The sum leaves about 5.6e-17 in doubles, which rounds to no cent and so has to read as
        // settled.
        QTest::newRow("settled to the unit, summed in doubles")
            << 2 << false << 0.1 + 0.2 - 0.3 << 0.0 << false << 0.0 << int(W::settled)
            << int(T::neutral);
        QTest::newRow("a counted zero stands")
            << 2 << true << 0.0 << 22.2 << false << 0.0 << int(W::settled) << int(T::neutral);
        // 0.004 rounds to 0.00 at two places and no voucher was counted, so the stored -7.5
        // stands. On a supplier a minus means the supplier owes you.
        QTest::newRow("no unit at two digits: the stored balance")
            << 2 << false << 0.004 << -7.5 << true << 7.5 << int(W::supplierOwesYou)
            << int(T::good);
        // The difference is one unit at three places; rounded to two places it would vanish and
        // the contact would read settled.
        QTest::newRow("a thousandth at three digits")
            << 3 << false << 1.235 - 1.234 << 0.0 << false << 0.001 << int(W::customerOwesYou)
            << int(T::good);
    }
    void balanceWording() {
        QFETCH(int, places);
        QFETCH(bool, counted);
        QFETCH(double, summary);
        QFETCH(double, stored);
        QFETCH(bool, supplier);
        QFETCH(double, figure);
        QFETCH(int, wording);
        QFETCH(int, tone);
        Contact contact;
        contact.balance = stored;
        // Every row is a customer, so the supplier rows describe a contact that is both, and for
        // those the supplier wording wins.
        contact.isCustomer = true;
        contact.isSupplier = supplier;
        const ContactBalanceLook look =
            contactBalanceLook(ContactBalanceSummary{summary, places, counted}, contact);
        // QCOMPARE compares doubles by relative difference, so an expected 0 accepts no leftover
        // of a sum: the figure must have been rounded, not just formatted.
        QCOMPARE(look.figure, figure);
        QCOMPARE(int(look.wording), wording);
        QCOMPARE(int(look.tone), tone);
    }

    // The stored balance (the server's as of the last pull of the contacts)
    // stands only for a contact none of whose vouchers is held here: vouchers
    // that settle the account read settled, whatever the stored balance says.
    void theStoredBalanceStandsOnlyWithoutVouchers_data() {
        QTest::addColumn<bool>("settledHere");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("wording");
        QTest::newRow("no voucher here")
            << false << "150.50" << ContactTexts::english().youOweCustomer;
        QTest::newRow("vouchers that settle it")
            << true << "0.00" << ContactTexts::english().accountSettled;
    }
    void theStoredBalanceStandsOnlyWithoutVouchers() {
        QFETCH(bool, settledHere);
        QFETCH(QString, figure);
        QFETCH(QString, wording);
        Fixture f;
        // A stored -150.5 on a customer means you owe 150.50. The two vouchers of 80 cancel out,
        // and their zero must then win over this balance.
        const QString id = f.contact({.name = "Ann", .isCustomer = true, .balance = -150.5});
        if (settledHere) {
            f.voucher(id, QDateTime::currentDateTime(), 80, 0);
            f.voucher(id, QDateTime::currentDateTime(), 0, 80);
        }
        auto screen = f.open(id);
        QTRY_VERIFY(screen->findChild<QLabel*>("balanceFigure"));
        QCOMPARE(text(*screen, "balanceFigure"), figure);
        QCOMPARE(text(*screen, "balanceWording"), wording);
    }

    // The server's statement counts the contact's vouchers only when it has
    // lines: a closing balance of 0 without any leaves the stored balance
    // standing, one its lines bring to 0 reads settled.
    void theServersZeroCountsOnlyWithLines_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("wording");
        // The local database holds no voucher in either row, so only the entries in the server's
        // answer decide whether its 0 counts.
        QTest::newRow("no lines") << QByteArray(R"({"data":{"entries":[],"closing_balance":0}})")
                                  << "40.00" << ContactTexts::english().customerOwesYou;
        QTest::newRow("lines that settle it") << QByteArray(R"({"data":{"entries":[
                {"date":"2024-03-05","effect":"invoice","effect_amount":40,"balance":40},
                {"date":"2024-03-06","effect":"payment","effect_amount":40,"balance":0}],
                "closing_balance":0}})") << "0.00"
                                              << ContactTexts::english().accountSettled;
    }
    void theServersZeroCountsOnlyWithLines() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, figure);
        QFETCH(QString, wording);
        Fixture f;
        const QString id = f.contact({.name = "Ann", .isCustomer = true, .balance = 40});
        // Scripted before the page opens, since opening it sends the first request for the
        // statement.
        f.sync.serve("/contacts/" + id + "/statement",
                     FakeResponse::text(200, answer, "application/json"));
        auto screen = f.open(id);
        QTRY_VERIFY(screen->findChild<QLabel*>("balanceFigure"));
        QCOMPARE(text(*screen, "balanceFigure"), figure);
        QCOMPARE(text(*screen, "balanceWording"), wording);
    }

    // A supplier's balance reads with its thousands grouped, as the amounts
    // of the contacts list and every other page do.
    void aLargeBalanceReadsGrouped() {
        Fixture f;
        const QString id =
            f.contact({.name = "Delta Supplies", .isSupplier = true, .balance = 1204.45});
        auto screen = f.open(id);
        QTRY_VERIFY(screen->findChild<QLabel*>("balanceFigure"));
        QCOMPARE(text(*screen, "balanceFigure"), QString("1,204.45"));
        QCOMPARE(text(*screen, "balanceWording"), ContactTexts::english().youOweSupplier);
    }

    // A receipt saved while the page is open, then its approval: the
    // balance and the statement follow without the page opened again.
    void theBalanceAndStatementFollowTheVouchers() {
        Fixture f;
        const QString id = f.contact({.name = "Ann", .isCustomer = true});
        auto screen = f.openLoaded(id);
        QTRY_VERIFY(screen->findChild<QLabel*>("balanceFigure"));
        QCOMPARE(text(*screen, "balanceWording"), ContactTexts::english().accountSettled);
        QTRY_COMPARE(states(*screen, "statementStates")->face(), Face::empty);

        // The debit of 7.48 must show up in a page that is already open; nothing is clicked or
        // reloaded between the write and the check.
        f.voucher(id, QDateTime::currentDateTime(), 7.48, 0);
        QTRY_COMPARE(text(*screen, "balanceFigure"), QString("7.48"));
        QCOMPARE(text(*screen, "balanceWording"), ContactTexts::english().customerOwesYou);
        // The balance section is built anew for the changed figure, and the former box may not
        // remain beside it.
        QCOMPARE(screen->findChildren<QFrame*>("balanceBox").size(), 1);
        QTRY_COMPARE(states(*screen, "statementStates")->face(), Face::content);
        QCOMPARE(rows(*screen, "statementList"), 1);

        // Dated one second later, so the two lines have a definite order in time. The credit
        // brings the sum to 0, yet both lines stay in the statement.
        f.voucher(id, QDateTime::currentDateTime().addSecs(1), 0, 7.48);
        QTRY_COMPARE(text(*screen, "balanceWording"), ContactTexts::english().accountSettled);
        QTRY_COMPARE(rows(*screen, "statementList"), 2);
    }

    void narrowDetailsShowTheWholeBalanceBox() {
        Fixture f;
        const QString id = f.contact({.name = "Ann", .phone = "0551", .isCustomer = true});
        f.voucher(id, QDateTime::currentDateTime(), 80, 0);
        auto screen = f.open(id, {420, 800});
        QTRY_VERIFY(screen->findChild<QFrame*>("balanceBox"));
        auto* header = screen->findChild<QScrollArea*>("detailHeader");
        QWidget* box = screen->findChild<QFrame*>("balanceBox");
        QTRY_VERIFY(box->isVisible());
        // The lower edge of the box, in the coordinates of the scroll area's viewport, must lie
        // inside the viewport, so the balance reads without scrolling. It is polled because the
        // layout settles over several event passes.
        QTRY_VERIFY(box->mapTo(header->viewport(), box->rect().bottomLeft()).y() <
                    header->viewport()->height());
    }

    void paymentButtonsFollowKindsAndScreens_data() {
        QTest::addColumn<bool>("customer");
        QTest::addColumn<bool>("supplier");
        QTest::addColumn<bool>("screens");
        QTest::addColumn<QStringList>("shown");
        // A contact of both kinds gets no button while neither route has a screen; the last row
        // has the screens but no kind that would use them.
        QTest::newRow("no screens yet") << true << true << false << QStringList{};
        QTest::newRow("both") << true << true << true
                              << QStringList{"receivePayment", "makePayment"};
        QTest::newRow("supplier") << false << true << true << QStringList{"makePayment"};
        QTest::newRow("neither") << false << false << true << QStringList{};
    }
    void paymentButtonsFollowKindsAndScreens() {
        QFETCH(bool, customer);
        QFETCH(bool, supplier);
        QFETCH(bool, screens);
        QFETCH(QStringList, shown);
        Fixture f;
        if (screens) {
            f.route("quick-receipt");
            f.route("quick-payment");
        }
        const QString id =
            f.contact({.name = "Ann", .isCustomer = customer, .isSupplier = supplier});
        auto screen = f.open(id);
        QTRY_COMPARE(states(*screen, "detailStates")->face(), Face::content);
        // The row exists even without buttons and is then hidden, so it can be looked up in every
        // case.
        auto* row = screen->findChild<QWidget*>("paymentButtons");
        QStringList names;
        for (auto* button : row->findChildren<LButton*>())
            names << button->objectName();
        QCOMPARE(names, shown);
        QCOMPARE(row->isVisible(), !shown.isEmpty());
        if (shown.isEmpty())
            return;
        QSignalSpy pushed(&f.router, &Router::pushed);
        row->findChild<LButton*>(shown.first())->click();
        QCOMPARE(pushed.size(), 1);
        // The payment page learns its contact from the extra data sent along with the navigation,
        // by id and name.
        const QVariantMap extra = f.router.currentExtra().toMap();
        QCOMPARE(extra.value("contactId").toString(), id);
        QCOMPARE(extra.value("contactName").toString(), QString("Ann"));
    }

    // Back from a receipt the contact is read again: its details and tabs
    // stand in the body's layout once each, on the tab that was open, none
    // left over at the body's corner.
    void backFromAReceiptKeepsOneSetOfTabs() {
        Fixture f;
        f.route("quick-receipt");
        const QString id = f.contact({.name = "Ann", .isCustomer = true});
        f.voucher(id, QDateTime::currentDateTime(), 100, 0);
        auto screen = f.openLoaded(id);
        QTRY_COMPARE(states(*screen, "detailStates")->face(), Face::content);
        // Leaves the first tab, so a page that rebuilt its tabs and forgot the choice would be
        // caught at index 0.
        screen->findChild<QTabWidget*>("detailTabs")->setCurrentIndex(1);
        QSignalSpy popped(&f.router, &Router::popped);
        screen->findChild<LButton*>("receivePayment")->click();
        f.router.pop();
        QCOMPARE(popped.size(), 1);
        QTRY_COMPARE(states(*screen, "detailStates")->face(), Face::content);
        // Polled because a replaced set of tabs still counts as a child until it is really
        // deleted.
        QTRY_COMPARE(screen->findChildren<QTabWidget*>("detailTabs").size(), 1);
        QCOMPARE(screen->findChildren<QScrollArea*>("detailHeader").size(), 1);
        auto* tabs = screen->findChild<QTabWidget*>("detailTabs");
        QWidget* body = tabs->parentWidget();
        // A widget that is only a child of the body, outside its layout, gives -1 here; such a
        // widget would sit at the body's top left corner.
        QVERIFY(body->layout()->indexOf(tabs) >= 0);
        QVERIFY(body->layout()->indexOf(screen->findChild<QScrollArea*>("detailHeader")) >= 0);
        QCOMPARE(tabs->currentIndex(), 1);
        QTRY_COMPARE(states(*screen, "statementStates")->face(), Face::content);
        QCOMPARE(rows(*screen, "statementList"), 1);
    }

    // Back from a receipt made with "Receive Payment": the balance read when
    // the page comes back asks the server before the receipt has reached it,
    // and that answer comes last, after the one read once the receipt was
    // sent. The card shows the later figure, as the statement lists the
    // receipt; the earlier answer is dropped, whenever it comes.
    void backFromAReceiptTheBalanceIsTheLatestRead() {
        Fixture f;
        f.route("quick-receipt");
        const QString id = f.contact({.name = "Ann", .isCustomer = true});
        const QString statementPath = "/contacts/" + id + "/statement";
        // The server's closing balance; while the receipt is saved here and
        // not on the server yet, the server answers late.
        double onServer = 0;
        bool receiptOut = false;
        // The handler reads the two variables at each request, so the balance and the delay are
        // fixed when a request arrives, not when its answer is delivered. A late answer therefore
        // still carries the old 0.
        f.sync.serve(statementPath, [&](const RecordedRequest&) {
            const FakeResponse answer = FakeResponse::json(
                200, JsonObject{{"data", JsonObject{{"closing_balance", onServer}}}});
            return receiptOut ? answer.after(std::chrono::milliseconds(1500)) : answer;
        });
        int answered = 0;
        connect(&f.sync.api.network, &QNetworkAccessManager::finished, this,
                [&answered, statementPath](QNetworkReply* reply) {
                    if (reply->url().path().endsWith(statementPath))
                        ++answered;
                });
        const auto asked = [&] { return f.sync.requestsTo(statementPath).size(); };
        auto screen = f.openLoaded(id);
        // The figure shown; none while a section built again waits for its
        // first answer.
        const auto figure = [&] {
            const auto* label = screen->findChild<QLabel*>("balanceFigure");
            return label ? label->text() : QString();
        };
        QTRY_VERIFY(!figure().isEmpty());
        QCOMPARE(text(*screen, "balanceWording"), ContactTexts::english().accountSettled);
        QTRY_COMPARE(states(*screen, "statementStates")->face(), Face::empty);
        // Later steps are counted from here, because opening the page has already asked for the
        // statement.
        const qsizetype before = asked();

        // Saved here while the receipt's page is open, then back.
        screen->findChild<LButton*>("receivePayment")->click();
        // Set before the voucher is saved: the save itself makes the page ask the server, and that
        // request has to be one of the slow ones.
        receiptOut = true;
        f.voucher(id, QDateTime::currentDateTime(), 7.48, 0);
        // Each request is awaited before the next step, so that it surely arrived under the slow
        // setting. The save makes the first and the return to the page the second, both to be
        // answered 0 after 1.5 seconds.
        QTRY_COMPARE(asked(), before + 1);
        f.router.pop();
        QTRY_COMPARE(asked(), before + 2);
        QTRY_COMPARE(rows(*screen, "statementList"), 1);

        // The receipt reaches the server and is marked sent here.
        onServer = 7.48;
        receiptOut = false;
        // Only the server id is set, so the update touches that one column of the contact's
        // voucher. The change makes the page ask a third time, and now the server answers 7.48
        // without delay.
        VouchersCompanion sent;
        sent.serverId = QString("31");
        await(f.sync.db.update(f.sync.db.vouchers(), sent, "contact_id = ?", {id}));
        QTRY_COMPARE(asked(), before + 3);
        QTRY_COMPARE(figure(), QString("7.48"));

        // Every answer is in, the late ones too, and what each started on
        // this device has run.
        QTRY_COMPARE(answered, int(asked()));
        await(f.sync.db.run([](Session&) {}));
        QCOMPARE(figure(), QString("7.48"));
        QCOMPARE(text(*screen, "balanceWording"), ContactTexts::english().customerOwesYou);
        QCOMPARE(screen->findChildren<QFrame*>("balanceBox").size(), 1);
        QCOMPARE(rows(*screen, "statementList"), 1);
    }

    // While a change of the contact's vouchers made here is still out (an
    // approval waiting for the push), the server's statement does not count
    // it: the card reads the local vouchers, and the server's figure again
    // once the change has gone.
    void aVoucherChangeStillOutIsReadLocally() {
        Fixture f;
        const QString id = f.contact({.name = "Ann", .isCustomer = true});
        // The server's 9.99 differs from the local 7.48, so the figure alone tells which source
        // the card used.
        f.sync.serve("/contacts/" + id + "/statement", [](const RecordedRequest&) {
            return FakeResponse::json(200,
                                      JsonObject{{"data", JsonObject{{"closing_balance", 9.99}}}});
        });
        const QString voucher = f.voucher(id, QDateTime::currentDateTime(), 7.48, 0);
        // The queued change names the voucher by type and id, which ties it to this contact. It
        // stays pending, as nothing in the test sends the queue.
        const qint64 approval = await(f.sync.db.transaction([&voucher](Session& s) {
            return SyncQueueDao::enqueue(s, QueuedChange{.entityType = "voucher",
                                                         .entityId = voucher,
                                                         .operation = "update",
                                                         .payload = "{}",
                                                         .endpoint = "/vouchers/31/approve",
                                                         .method = "POST"});
        }));
        auto screen = f.openLoaded(id);
        const auto figure = [&] {
            const auto* label = screen->findChild<QLabel*>("balanceFigure");
            return label ? label->text() : QString();
        };
        QTRY_COMPARE(figure(), QString("7.48"));
        // Marking the entry completed has to reach the open page by itself; no voucher changes and
        // nothing is clicked.
        await(f.queue.markStatus(approval, SyncQueueDao::statusCompleted));
        QTRY_COMPARE(figure(), QString("9.99"));
    }

    void tabsShowTheirLinesOrTheirEmptyStates() {
        Fixture f;
        // The contact is both customer and supplier so that the orders tab and the purchases tab
        // are there, the latter with nothing in it.
        const QString id = f.contact({.name = "Ann", .isCustomer = true, .isSupplier = true});
        f.voucher(id, QDateTime::currentDateTime(), 100, 0);
        await(f.sync.db.transaction([&](Session& s) {
            auto order = OrdersCompanion::insert("ab12", 99.5);
            order.orderStatus = QStringLiteral("pending");
            order.customerId = id;
            s.insert(Order::table(), order);
        }));
        auto screen = f.openLoaded(id);
        QTRY_COMPARE(states(*screen, "statementStates")->face(), Face::content);
        QCOMPARE(rows(*screen, "statementList"), 1);
        QTRY_COMPARE(states(*screen, "orderStates")->face(), Face::content);
        QCOMPARE(rows(*screen, "orderList"), 1);
        QTRY_COMPARE(states(*screen, "purchaseStates")->face(), Face::empty);
        auto* tabs = screen->findChild<QTabWidget*>("detailTabs");
        QCOMPARE(tabs->tabText(0), QString("Statement"));
        QCOMPARE(tabs->tabText(2), QString("Purchases"));

        // Order cards stay inert while orders have no detail screen.
        QSignalSpy pushed(&f.router, &Router::pushed);
        auto* orders = screen->findChild<QListView*>("orderList");
        // The tab is opened first so that its list is laid out and the row's rectangle can be hit
        // by the click.
        tabs->setCurrentIndex(1);
        QTest::mouseClick(orders->viewport(), Qt::LeftButton, {},
                          orders->visualRect(orders->model()->index(0, 0)).center());
        QCOMPARE(pushed.size(), 0);
    }

    // The tabs take the application's look: the open one underlined in the
    // primary colour, the others not, on no box of their own.
    void tabsAreUnderlinedAsTheApplicationsTabs() {
        // Held from before the page is built to the end of the test, so the page is created and
        // painted in the light theme.
        const auto plain = shellThemeForTest(ShellColors::light());
        Fixture f;
        const QString id = f.contact({.name = "Ann", .isCustomer = true});
        auto screen = f.openLoaded(id);
        QTabBar* bar = screen->findChild<QTabWidget*>("detailTabs")->tabBar();
        const QImage image = bar->grab().toImage();
        const QColor primary = ShellColors::current().primary;
        for (int tab = 0; tab < bar->count(); ++tab) {
            const QRect place = bar->tabRect(tab);
            // Samples the lowest pixel row at the middle of each tab, where the underline runs.
            // The comparison below works both ways: the open tab must have the primary colour, any
            // other must not.
            const QColor underline = image.pixelColor(place.center().x(), place.bottom());
            QCOMPARE(underline == primary, tab == bar->currentIndex());
            // Two pixels in from the left at half height misses both the label and the underline,
            // so this reads the tab's background.
            QVERIFY(image.pixelColor(place.left() + 2, place.center().y()) !=
                    QApplication::palette().color(QPalette::Button));
        }
    }

    void orderCardsOpenTheirOrderOnceItHasAScreen() {
        Fixture f;
        // The only setup that differs from the inert case is this registered route, which makes
        // the same click navigate.
        f.route("order-details");
        const QString id = f.contact({.name = "Ann", .isCustomer = true});
        await(f.sync.db.transaction([&](Session& s) {
            auto order = OrdersCompanion::insert("order-1", 10);
            order.customerId = id;
            s.insert(Order::table(), order);
        }));
        auto screen = f.openLoaded(id);
        QTRY_COMPARE(states(*screen, "orderStates")->face(), Face::content);
        screen->findChild<QTabWidget*>("detailTabs")->setCurrentIndex(1);
        auto* orders = screen->findChild<QListView*>("orderList");
        QSignalSpy pushed(&f.router, &Router::pushed);
        QTest::mouseClick(orders->viewport(), Qt::LeftButton, {},
                          orders->visualRect(orders->model()->index(0, 0)).center());
        QCOMPARE(pushed.value(0).value(0).toString(), QString("/orders/order-1"));
    }

    void statementFollowsTheSharedRange() {
        Fixture f;
        const QString id = f.contact({.name = "Ann"});
        const QDate today = QDate::currentDate();
        f.voucher(id, today.addDays(-10).startOfDay(), 5, 0);
        // One minute past midnight today, so it lies inside a range that ends today, while the
        // voucher of ten days ago lies outside one that starts yesterday.
        f.voucher(id, today.startOfDay().addSecs(60), 7, 0);
        auto screen = f.openLoaded(id);
        QTRY_COMPARE(rows(*screen, "statementList"), 2);
        auto* button = screen->findChild<LButton*>("rangeButton");
        auto* clear = screen->findChild<LButton*>("clearRangeButton");
        QCOMPARE(button->label(), QString("Date Range"));
        QVERIFY(!clear->isVisible());

        f.range.setRange(StatementDateRange{today.addDays(-1), today});
        QTRY_COMPARE(rows(*screen, "statementList"), 1);
        QVERIFY(button->label().contains(" - "));
        QVERIFY(clear->isVisible());

        // A second contact opens within the same range.
        const QString other = f.contact({.name = "Bob"});
        f.voucher(other, today.addDays(-10).startOfDay(), 5, 0);
        auto second = f.openLoaded(other);
        // Bob's only voucher is ten days old, so the range taken over from the first page leaves
        // his statement empty from the start.
        QTRY_COMPARE(states(*second, "statementStates")->face(), Face::empty);
        QCOMPARE(second->findChild<LButton*>("rangeButton")->label(), button->label());

        // Clearing on the first page resets the shared range, so the second page must load its
        // line again although nobody touched it.
        clear->click();
        QTRY_COMPARE(rows(*screen, "statementList"), 2);
        QTRY_COMPARE(rows(*second, "statementList"), 1);
    }

    void rangeDialogKeepsItsBoundsAndPreselects() {
        const StatementDateRange current{QDate(2024, 3, 5), QDate(2024, 3, 9)};
        DateRangeDialog dialog(current);
        auto* start = dialog.findChild<QDateEdit*>("rangeStart");
        auto* end = dialog.findChild<QDateEdit*>("rangeEnd");
        QCOMPARE(dialog.range(), current);
        QCOMPARE(start->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(end->maximumDate(), QDate::currentDate());
        // The end may not come before the start: set to 1 March with a start of 5 March, it is
        // held at 5 March. The start is held in the same way at the first permitted day, 1 January
        // 2020.
        end->setDate(QDate(2024, 3, 1));
        QCOMPARE(dialog.range().end, QDate(2024, 3, 5));
        start->setDate(QDate(2019, 6, 1));
        QCOMPARE(dialog.range().start, QDate(2020, 1, 1));
    }

    void statementEntryCard_data() {
        QTest::addColumn<StatementEntry>("entry");
        QTest::addColumn<bool>("debit");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<Hue>("hue");
        QTest::newRow("debit") << line(200, 0, 200) << true << "200.00"
                               << "200.00"
                               << "Receipt"
                               << "RV" << Hue::green;
        // A balance below zero is shown without its minus sign, with thousands grouped.
        QTest::newRow("credit") << line(0, 75.5, -1234.5, "PV") << false << "75.50"
                                << "1,234.50"
                                << "Payment"
                                << "PV" << Hue::red;
        // With both sides 0 the entry counts as credit. A balance of minus zero must not print as
        // "-0.00", and the lower-case type still finds its title while the badge is in capitals.
        QTest::newRow("zero is credit") << line(0, 0, -0.0, "rv") << false << "0.00"
                                        << "0.00"
                                        << "Receipt"
                                        << "RV" << Hue::green;
        QTest::newRow("server payment")
            << line(0, 500, 0, "POS_RV", QString("payment"), 500.0) << false << "500.00"
            << "0.00"
            << "Sale"
            << "POS_RV" << Hue::violet;
        // Debit and credit are both 0 here, so direction and amount can only come from the effect:
        // an invoice is a debit of 30.
        QTest::newRow("server invoice")
            << line(0, 0, 0, "PURCHASE_PV", QString("invoice"), 30.0) << true << "30.00"
            << "0.00"
            << "Purchase Invoice"
            << "PURCHASE_PV" << Hue::amber;
        // A type that is not known keeps its own text as the title, goes into the badge in
        // capitals and gets the neutral hue.
        QTest::newRow("unknown type") << line(0, 1, 0, "adj") << false << "1.00"
                                      << "0.00"
                                      << "adj"
                                      << "ADJ" << Hue::slate;
        QTest::newRow("empty type") << line(0, 1, 0, "") << false << "1.00"
                                    << "0.00"
                                    << ""
                                    << "" << Hue::slate;
        QTest::newRow("journal") << line(1, 0, 1, "JV") << true << "1.00"
                                 << "1.00"
                                 << "Journal"
                                 << "JV" << Hue::blue;
    }
    void statementEntryCard() {
        QFETCH(StatementEntry, entry);
        QFETCH(bool, debit);
        QFETCH(QString, amount);
        QFETCH(QString, balance);
        QFETCH(QString, title);
        QFETCH(QString, badge);
        QFETCH(Hue, hue);
        // No fixture is built here, so the test sets the English number format and titles itself.
        QLocale::setDefault(QLocale(QLocale::English));
        const auto look = StatementEntryCard::lookOf(entry);
        QCOMPARE(look.debit, debit);
        QCOMPARE(look.amount, amount);
        QCOMPARE(look.balance, balance);
        QCOMPARE(look.title, title);
        QCOMPARE(look.badge, badge);
        QCOMPARE(look.badgeHue, hue);
        // The date and the V-1 come from the helper that builds the entries, so they are the same
        // in every row.
        QCOMPARE(look.dateLine, Formatters::date(entry.date) + "  •  V-1");
        QVERIFY(look.description.isEmpty());
    }

    void statementEntryCardTitlesInArabic() {
        QLocale::setDefault(QLocale(QLocale::Arabic));
        QCOMPARE(StatementEntryCard::lookOf(line(0, 1, 0, "CN")).title,
                 QString::fromUtf8("إشعار دائن"));
        // Set back because the default locale is shared by all the tests in this process.
        QLocale::setDefault(QLocale(QLocale::English));
    }

    void orderStatusBadge_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<Hue>("hue");
        const OrderTexts& t = OrderTexts::english();
        QTest::newRow("pending") << "pending" << t.pending << Hue::amber;
        QTest::newRow("confirmed") << "confirmed" << t.confirmed << Hue::blue;
        QTest::newRow("processing") << "processing" << t.processing << Hue::blue;
        // Mixed case still matches a known status. The last row is not known, so its text is shown
        // exactly as stored, not put in capitals.
        QTest::newRow("delivered capitals") << "DeLivered" << t.delivered << Hue::green;
        QTest::newRow("completed") << "completed" << t.completed << Hue::green;
        QTest::newRow("cancelled") << "cancelled" << t.cancelled << Hue::red;
        QTest::newRow("refunded") << "refunded" << t.refund << Hue::amber;
        QTest::newRow("other") << "On Hold"
                               << "On Hold" << Hue::slate;
    }
    void orderStatusBadge() {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(Hue, hue);
        QLocale::setDefault(QLocale(QLocale::English));
        // The stored text is passed along with the parsed status, as it is the only label an
        // unknown status can show.
        const StatusLook look = statusLookOf(orderStatusOf(status), status);
        QCOMPARE(look.label, label);
        QCOMPARE(look.hue, hue);
        StatusPill large(look, StatusPill::Size::large);
        StatusPill small(look, StatusPill::Size::small);
        QCOMPARE(large.look(), look);
        // Only the relation between the two sizes is checked, since the pixels depend on the font
        // in use.
        QVERIFY(large.sizeHint().height() > small.sizeHint().height());
        QVERIFY(large.sizeHint().width() > small.sizeHint().width());
    }

    void documentCards_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        // The number in the title is the first eight characters of the id in capitals; an id of
        // four characters is used whole.
        QTest::newRow("long id") << "5f0c2a9e-77aa-4bde-9c1d-0123abcd9ef8"
                                 << "Order #5F0C2A9E";
        QTest::newRow("short id") << "ab12"
                                  << "Order #AB12";
    }
    void documentCards() {
        QFETCH(QString, id);
        QFETCH(QString, title);
        QLocale::setDefault(QLocale(QLocale::English));
        Order order;
        order.id = id;
        order.orderAmount = 1234.5;
        order.orderStatus = "refunded";
        const auto row = DocumentCardRow::ofOrder(order);
        QCOMPARE(row.title, title);
        QCOMPARE(row.amount, QString("1,234.50"));
        QCOMPARE(row.status.label, QString("Refund"));
    }

    void purchaseOrderCards_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<Hue>("hue");
        QTest::newRow("draft") << "draft" << Hue::slate;
        QTest::newRow("sent") << "sent" << Hue::blue;
        QTest::newRow("approved") << "approved" << Hue::blue;
        QTest::newRow("received") << "received" << Hue::green;
        QTest::newRow("cancelled") << "cancelled" << Hue::red;
        // A status outside the known ones takes the same neutral hue as a draft.
        QTest::newRow("other") << "partial" << Hue::slate;
    }
    void purchaseOrderCards() {
        QFETCH(QString, status);
        QFETCH(Hue, hue);
        PurchaseOrder order;
        order.poNumber = "PO-7";
        order.status = status;
        // Half an hour before midnight, so a conversion to another time zone on the way to the
        // subtitle could move it to a different day.
        order.date = QDateTime(QDate(2024, 3, 5), QTime(23, 30));
        order.totalAmount = 1234.5;
        const auto row = DocumentCardRow::ofPurchaseOrder(order);
        QCOMPARE(row.title, QString("PO-7"));
        QCOMPARE(row.subtitle, QString("2024-03-05"));
        // Not grouped, whereas the order card writes the same amount as 1,234.50.
        QCOMPARE(row.amount, QString("1234.50"));
        // The label is the stored status in capitals, with no translated text looked up for it.
        QCOMPARE(row.status, (StatusLook{status.toUpper(), hue, {}}));
    }
};

LUMORA_TEST_MAIN(TestContactDetail)
#include "tst_contact_detail.moc"
