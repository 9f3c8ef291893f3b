// Starts the tenant simulator program and signs in to it through the
// application's own services, over TLS with its certificate trusted; a
// sign-in then fills the catalogue through the application's full sync. A
// receipt taken from a contact's page shows on its balance card.

#include "app/features.h"
#include "core/db/app_database.h"
#include "core/sync/sync_state.h"
#include "core/utils/formatters.h"
#include "features/accounting/ui/screens/quick_voucher_screen.h"
#include "features/accounting/ui/widgets/statement_entry_card.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/data/login_result.h"
#include "features/auth/data/register_repository.h"
#include "features/auth/ui/auth_feature.h"
#include "features/auth/ui/login_screen.h"
#include "features/contacts/ui/contact_texts.h"
#include "features/contacts/ui/screens/contact_detail_screen.h"
#include "features/contacts/ui/screens/contact_list_screen.h"
#include "features/products/data/product_units.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/products/ui/models/product_list_model.h"
#include "features/products/ui/screens/product_list_screen.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/l_text_field.h"
#include "simulator_process.h"
#include "support/app_fixture.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSslCertificate>

// The cases drive the whole application, or just its repositories, against one simulator process
// that initTestCase starts and the class keeps until the end. Each case builds its own AppFixture
// from environment(), which points the application at that process. Cases with a window go to
// /login, call signIn and poll the router, because navigation and network answers arrive through
// the event loop. The server is shared, so a business registered or a debt paid in one case stays
// there for the cases that run after it.
class TestTenantSim : public QObject {
    Q_OBJECT

    SimulatorProcess simulator;
    // Empty until initTestCase has run, so environment() and the sign-ins depend on that slot
    // having passed.
    QString domain;

    ApiEnvironment environment() const {
        ApiEnvironment api;
        api.serviceDomain = domain;
        api.trustedCaCertificates = simulator.certificates();
        return api;
    }

    // Signs in through the login screen of a shown application.
    static void signIn(QWidget* screen, const QString& domain, const QString& email) {
        // The screen must already hold these object names: findChild returns null for a name it
        // does not find, and the result is used at once. Callers therefore go to /login first and
        // pass root.currentPage().
        QTest::keyClicks(screen->findChild<LTextField*>("domainField")->lineEdit(), domain);
        QTest::keyClicks(screen->findChild<LTextField*>("emailField")->lineEdit(), email);
        // This has to equal the password given to simulator.start() in initTestCase; the two
        // literals change together.
        QTest::keyClicks(screen->findChild<LTextField*>("passwordField")->lineEdit(), "pw-123456");
        // Nothing here waits for the outcome. Each caller polls the router until it reads
        // /dashboard.
        screen->findChild<LButton*>("signInButton")->click();
    }

private slots:
    void initTestCase() {
        // When a check fails in initTestCase, Qt Test runs none of the cases, so they can take a
        // running simulator for granted.
        QVERIFY(simulator.start("pw-123456"));
        domain = simulator.domain;
    }

    void signInLandsInTheShellWithTheRolesModules() {
        AppFixture fixture("en", nullptr, environment());
        fixture.addFeatures();
        LumoraApp root(fixture.ctx());
        root.resize(900, 700);
        root.show();
        fixture.router().go("/login");
        signIn(root.currentPage(), domain, "cashier@demo.test");
        QTRY_COMPARE_WITH_TIMEOUT(fixture.router().currentLocation(), "/dashboard", kTestWaitMs);
        // The profile is waited for separately from the route, so the permissions below are read
        // from a profile that has been filled in.
        QTRY_COMPARE(fixture.ctx().profile().state().name, "Omar Nasser");
        const CurrentUserProfile& profile = fixture.ctx().profile().state();
        // One module is granted and one withheld, so a profile that allowed everything, or
        // nothing, would fail one of these two checks.
        QVERIFY(profile.hasPermission(ModulePermission::pos));
        QVERIFY(!profile.hasPermission(ModulePermission::account));
    }

    void wrongPasswordIsRefused() {
        AppFixture fixture("en", nullptr, environment());
        // The AuthFeature is a temporary that lives to the end of this full expression, so it
        // outlasts the login awaitTask runs. Splitting the chain over several statements needs a
        // named object, as the registration case has.
        const LoginResult result = awaitTask(AuthFeature(fixture.ctx())
                                                 .authRepository()
                                                 .login("admin@demo.test", "wrong-pass", domain));
        QVERIFY(!result.isSuccess);
        QCOMPARE(result.errorMessage, "Invalid credentials");
    }

    void registrationChecksAndStoresTheSubdomain() {
        AppFixture fixture("en", nullptr, environment());
        AuthFeature auth(fixture.ctx());
        RegisterRepository& registration = auth.registerRepository();
        // The answer has three states: false for a taken subdomain, true for a free one, and an
        // empty optional. An empty one equals neither expected value, so a check that gave no
        // answer fails here.
        QCOMPARE(awaitTask(registration.checkSubdomain("demo")), std::optional<bool>(false));
        QCOMPARE(awaitTask(registration.checkSubdomain("corner-shop")), std::optional<bool>(true));
        const RegisterResult result = awaitTask(registration.registerBusiness(
            "Corner Shop", "corner-shop", "Lina", "lina@corner.test", "secret-123"));
        QVERIFY(result.isSuccess);
        QCOMPARE(awaitTask(registration.checkSubdomain("corner-shop")), std::optional<bool>(false));
        // Only the email differs from the first registration, so the refusal has to come from the
        // repeated subdomain.
        const RegisterResult again = awaitTask(registration.registerBusiness(
            "Corner Shop", "corner-shop", "Lina", "other@corner.test", "secret-123"));
        QCOMPARE(again.errorMessage, "The subdomain has already been taken.");
    }

    // The sign-in's full sync fills the product list from the demo shop. With
    // LUMORA_SCREENSHOT_DIR set, the list is saved there as a picture.
    void signInFillsTheProductList() {
        AppFixture fixture("en", nullptr, environment());
        fixture.addFeatures();
        LumoraApp root(fixture.ctx());
        root.resize(1100, 760);
        root.show();
        fixture.router().go("/login");
        signIn(root.currentPage(), domain, "admin@demo.test");
        QTRY_COMPARE_WITH_TIMEOUT(fixture.router().currentLocation(), "/dashboard", kTestWaitMs);
        // Both conditions are needed: not syncing is also true before a sync has begun, and a
        // progress of 100 may be read while the sync still counts as running. The error is looked
        // at only after this.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.ctx().syncState().state().progress == 100 &&
                                     !fixture.ctx().syncState().state().isSyncing,
                                 kTestWaitMs);
        QVERIFY(!fixture.ctx().syncState().state().error);

        fixture.router().go("/products");
        ProductListScreen* list = nullptr;
        // The assignment sits inside the macro so that each retry searches again and the pointer
        // keeps what the last search found.
        QTRY_VERIFY((list = root.findChild<ProductListScreen*>()) != nullptr);
        QTRY_VERIFY(list->model().rowCount() >= 20);
        // Counted in the database because the list loads more rows as it goes, so its row count
        // need not be the number of products stored.
        const qint64 stored = awaitTask(fixture.ctx().database().run(
            [](Session& s) { return sqlToInteger(s.scalar("SELECT COUNT(*) FROM products")); }));
        QVERIFY2(stored > 250, qPrintable(QString::number(stored)));
        // A few products sell by the box of 12 and the carton of 48 at once,
        // with stock for a carton; the services sell without stock.
        const auto boxed = awaitTask(fixture.ctx().database().run([](Session& s) {
            QList<QList<ProductUnit>> units;
            // The smallest stock stands for all of them: if it is at least 48, each of these
            // products can sell a whole carton.
            const SqlValue stock = s.scalar("SELECT MIN(quantity) FROM products "
                                            "WHERE multi_unit_enabled = 1");
            for (const ResultRow& row :
                 s.customSelect("SELECT id FROM products WHERE multi_unit_enabled = 1"))
                units.append(productUnits(s, sqlToText(row.values()[0])));
            return std::pair{units, sqlToReal(stock)};
        }));
        // This also keeps the loop below from passing with nothing to check.
        QVERIFY2(boxed.first.size() >= 5, qPrintable(QString::number(boxed.first.size())));
        QVERIFY(boxed.second >= 48);
        for (const QList<ProductUnit>& units : boxed.first) {
            QStringList offered;
            for (const ProductUnit& unit : units)
                offered << unit.unitName + " x" + QString::number(unit.factor);
            // Order counts as well as content. A unit named Box with factor 12 becomes "Box x12"
            // and must come second.
            QCOMPARE(offered, QStringList({"Piece x1", "Box x12", "Carton x48"}));
        }
        QCOMPARE(awaitTask(fixture.ctx().database().run([](Session& s) {
                     return sqlToInteger(
                         s.scalar("SELECT COUNT(*) FROM products WHERE product_type = 'service'"));
                 })),
                 qint64(3));
        const QString folder = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            // The picture shows the list as it settles: every page asked
            // for is in and the category chips are filled.
            const ProductListState& state = list->list().state();
            QTRY_VERIFY(!state.isLoading && !state.isLoadingMore && !state.isRefreshing);
            QTRY_VERIFY(list->findChild<QWidget*>("categoryChips")->isVisible());
            QDir().mkpath(folder);
            // save() answers false when the file cannot be written, so a bad folder fails the case
            // instead of leaving no picture unnoticed.
            QVERIFY(root.grab().save(QDir(folder).filePath("simulator-products.png")));
        }
    }

    // A customer who owes pays it all through "Receive Payment", approved at
    // once. Back from the receipt's page, the contact's balance card reads
    // what the statement under it ends at, and still does once the receipt
    // and its approval have reached the server; opened again from the
    // contacts list, it reads the same.
    void aReceiptTakenOnTheContactsPageShowsOnItsBalanceCard() {
        // A second client, apart from the application, reads the server's own figures, so the
        // screens are compared with a source they do not feed.
        SimulatorClient http(simulator);
        QVERIFY(http.signIn("admin@demo.test", "pw-123456"));
        // A customer who owes, known by a name typed in Latin letters.
        QJsonObject owing;
        QString name;
        for (const auto& value :
             http.get("/contacts", {{"limit", "1000"}}).json().value("contacts").toArray()) {
            const QJsonObject contact = value.toObject();
            // A name comes either as an object keyed by language or as a plain string. An object
            // without "en" gives an empty name, which the condition below passes over.
            const QString named = contact.value("name").isObject()
                                      ? contact.value("name").toObject().value("en").toString()
                                      : contact.value("name").toString();
            if (contact.value("is_customer").toBool() && contact.value("balance").toDouble() > 0 &&
                !named.isEmpty() && named.at(0).unicode() < 0x80) {
                // The loop does not stop here, so the last matching contact wins; both variables
                // are set together to keep the name and the balance of one contact.
                owing = contact;
                name = named;
            }
        }
        QVERIFY(!owing.isEmpty());
        // Taken before the receipt exists. It is both the figure the card must show first and the
        // amount paid later.
        const double owed = owing.value("balance").toDouble();

        AppFixture fixture("en", nullptr, environment());
        fixture.addFeatures();
        LumoraApp root(fixture.ctx());
        root.resize(1100, 760);
        root.show();
        fixture.router().go("/login");
        signIn(root.currentPage(), domain, "admin@demo.test");
        QTRY_COMPARE_WITH_TIMEOUT(fixture.router().currentLocation(), "/dashboard", kTestWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(fixture.ctx().syncState().state().progress == 100 &&
                                     !fixture.ctx().syncState().state().isSyncing,
                                 kTestWaitMs);

        // The card, and the balance the statement under it ends at.
        const auto card = [&root] {
            // The page is looked up on every call because navigation replaces it, and a kept
            // pointer would dangle. A missing page or label, or a hidden figure, gives an empty
            // string, so the polling comparisons go on trying.
            auto* page = root.findChild<ContactDetailScreen*>();
            auto* figure = page ? page->findChild<QLabel*>("balanceFigure") : nullptr;
            auto* wording = page ? page->findChild<QLabel*>("balanceWording") : nullptr;
            return figure && wording && figure->isVisibleTo(page)
                       ? figure->text() + " " + wording->text()
                       : QString();
        };
        const auto statementEnd = [&root] {
            auto* page = root.findChild<ContactDetailScreen*>();
            auto* list = page ? page->findChild<QListView*>("statementList") : nullptr;
            const auto* lines = list ? qobject_cast<StatementListModel*>(list->model()) : nullptr;
            // The last entry's running balance is the closing one. A statement with no entries yet
            // gives an empty string, not a zero amount, so it cannot pass for a settled account.
            return lines && !lines->entries().isEmpty()
                       ? Formatters::amount(lines->entries().last().balance, 2)
                       : QString();
        };
        const auto openFromTheList = [&] {
            fixture.router().go("/contacts");
            // Waits until an earlier contact page is gone; otherwise the last wait of this lambda
            // could be met by the old page. On the first call there is none and it passes at once.
            QTRY_VERIFY(root.findChild<ContactDetailScreen*>() == nullptr);
            ContactListScreen* list = nullptr;
            QTRY_VERIFY((list = root.findChild<ContactListScreen*>()) != nullptr);
            QTest::keyClicks(list->findChild<LSearchBar*>("contactSearch"), name);
            auto* view = list->findChild<QListView*>("contactList");
            // The search has to narrow the list to exactly one contact, since the click below
            // takes row 0 without looking at its name.
            QTRY_COMPARE(view->model()->rowCount(), 1);
            // Rows of a list view are painted, not widgets, so the click goes to the viewport at
            // the centre of the row's rectangle.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(0, 0)).center());
            QTRY_VERIFY(root.findChild<ContactDetailScreen*>() != nullptr);
        };
        const ContactTexts& texts = ContactTexts::english();
        openFromTheList();
        QTRY_COMPARE_WITH_TIMEOUT(card(), Formatters::amount(owed, 2) + " " + texts.customerOwesYou,
                                  kTestWaitMs);

        root.findChild<ContactDetailScreen*>()->findChild<LButton*>("receivePayment")->click();
        QuickVoucherScreen* receipt = nullptr;
        QTRY_VERIFY((receipt = root.findChild<QuickVoucherScreen*>()) != nullptr);
        QTRY_VERIFY(receipt->defaultsLoaded());
        // Format 'f' with two decimals types a plain number without exponent or grouping: 1250.5
        // becomes 1250.50. Paying the whole debt is what brings the balance to zero.
        QTest::keyClicks(receipt->findChild<QLineEdit*>("amountField"),
                         QString::number(owed, 'f', 2));
        receipt->findChild<QCheckBox*>("autoApproveSwitch")->setChecked(true);
        receipt->findChild<LButton*>("saveButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.router().currentPath().startsWith("/vouchers/"),
                                 kTestWaitMs);
        // Saving moved on to the voucher's own page; popping it returns to the contact page, which
        // card() and statementEnd() read.
        fixture.router().pop();
        const QString settled = Formatters::amount(0.0, 2) + " " + texts.accountSettled;
        QTRY_COMPARE_WITH_TIMEOUT(statementEnd(), Formatters::amount(0.0, 2), kTestWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(card(), settled, kTestWaitMs);

        // The receipt and its approval reach the server; the card reads the
        // server's figure again, which now counts them.
        const auto changesOut = [&fixture] {
            // Counts voucher changes still waiting or being sent. A change in another status is
            // not counted, so zero alone does not prove arrival; the server's closing balance
            // below does.
            return sqlToInteger(awaitTask(fixture.ctx().database().run([](Session& s) {
                return s.scalar("SELECT COUNT(*) FROM sync_queue WHERE entity_type = 'voucher' "
                                "AND status IN ('pending', 'in_progress')");
            })));
        };
        QTRY_COMPARE_WITH_TIMEOUT(changesOut(), qint64(0), kTestWaitMs);
        // The fallback of -1 keeps a failed answer or a missing field from being read as a balance
        // of zero.
        const auto serverBalance = [&http, &owing] {
            return http
                .get("/contacts/" + QString::number(owing.value("id").toInteger()) + "/statement")
                .json()
                .value("data")
                .toObject()
                .value("closing_balance")
                .toDouble(-1);
        };
        // Asked once, without retries, because the queue is already empty. QCOMPARE's tolerance
        // for doubles is relative and leaves no slack at zero, so the balance must be exactly 0.
        QCOMPARE(serverBalance(), 0.0);
        QTRY_COMPARE_WITH_TIMEOUT(card(), settled, kTestWaitMs);

        // Opening the contact again builds a new page, so the figures must come from what is
        // stored and not from labels the old page had kept.
        openFromTheList();
        QTRY_COMPARE_WITH_TIMEOUT(card(), settled, kTestWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(statementEnd(), Formatters::amount(0.0, 2), kTestWaitMs);
    }
};

LUMORA_TEST_MAIN(TestTenantSim)
#include "tst_tenant_sim.moc"
