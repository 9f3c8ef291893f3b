// The currency screen as a user meets it, built through the features: the
// list and its sheet (refusals that change nothing, a failed write that keeps
// the sheet, an edit that keeps a rate it did not touch), the rate dialog,
// the converter and the history, and the converter over repeated pulls; and
// the base symbol that a full sync brings to the product, service and
// point-of-sale lists while they are open.

#include "core/db/tables/currencies_table.h"
#include "core/sync/sync_clock.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/base_currency_symbol.h"
#include "features/finance/data/currency_repository.h"
#include "features/finance/providers/currency_state.h"
#include "features/finance/ui/finance_feature.h"
#include "features/finance/ui/screens/currency_screen.h"
#include "features/pos/ui/screens/pos_screen.h"
#include "features/products/ui/models/product_list_model.h"
#include "features/products/ui/models/service_item_list_model.h"
#include "features/products/ui/screens/product_list_screen.h"
#include "features/products/ui/screens/service_item_list_screen.h"
#include "shared/app/search_text.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/master_list_model.h"
#include "shared/widgets/master_list_pane.h"
#include "shared/widgets/master_sheet.h"
#include "shared/widgets/message_bar.h"
#include "support/api_test_environment.h"
#include "support/app_fixture.h"
#include "support/catalogue_records.h"
#include "support/fake_sync_server.h"
#include "support/model_watch.h"
#include "support/test_main.h"
#include "support/typing.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>

namespace {

using Part = MasterRowDelegate::Part;

JsonArray listOf(const char* json) {
    return parseJson(QByteArray(json)).toArray();
}

// Runs the whole application with its features. The finance pointer is borrowed from the
// application, so it is valid as long as the fixture lives.
struct Fixture {
    AppFixture app;
    FinanceFeature* finance = nullptr;

    // Waiting for the first load matters because the tests replace the list right away; a start
    // still reading could otherwise put its own result over theirs.
    explicit Fixture(const QString& language = "en")
        : app(language) {
        app.holdAdministratorProfile();
        app.addFeatures();
        finance = &app.feature<FinanceFeature>();
        QTRY_VERIFY(finance->currencies().loaded());
    }
    CurrencyRepository& repository() { return finance->currencies(); }
    // Each call makes a new screen, but the repository, the converter state and the search text
    // belong to the feature. That is why closing a screen and calling this again shows what was
    // typed before.
    std::unique_ptr<CurrencyScreen> screen() {
        auto shown = std::make_unique<CurrencyScreen>(CurrencyScreen::Services{
            finance->currencies(), finance->currencyState(), finance->currencySearch()});
        shown->resize(520, 700);
        shown->show();
        watchViewModels(shown.get());
        return shown;
    }
    QString idOf(const QString& code) {
        for (const CurrencyItem& c : repository().items())
            if (c.code == code)
                return c.id;
        return {};
    }
    // Counts the rows of the table and not the items of the list, so a test can tell a change in
    // memory from one that was stored.
    qint64 storedRows() { return await(app.ctx().database().select(Currency::table())).size(); }
    // From this call on, an insert into the sync queue fails, while entries already there stay.
    // Since an addition stores its row and its queue entry together, this makes the whole addition
    // fail.
    void breakQueue() {
        await(app.ctx().database().run([](Session& s) {
            s.customStatement("CREATE TRIGGER refuse_queue BEFORE INSERT ON sync_queue "
                              "BEGIN SELECT RAISE(ABORT, 'queue refused'); END");
        }));
    }
};

// Reads the titles from the model in the order shown. A title is the code and the name with two
// spaces between them.
QStringList titles(MasterListPane* pane) {
    QStringList list;
    for (int i = 0; i < pane->model()->rowCount(); ++i)
        list << pane->model()->rowAt(i).title;
    return list;
}

// The field is found by its object name, which must be that of a text field in this sheet. The
// text is set at once, without key events.
void type(MasterSheet* sheet, const QString& field, const QString& text) {
    sheet->findChild<LTextField*>(field)->setText(text);
}

std::optional<QString> errorOf(MasterSheet* sheet, const QString& field) {
    return sheet->findChild<LTextField*>(field)->error();
}

// SAR has no rate and is therefore the base. The four decimals of 3.6725 are there on purpose: a
// field that shows two decimals cannot hold the rate exactly.
const char* twoCurrencies = R"([{"id":1,"code":"SAR","symbol":"ر.س","name":"Riyal"},
    {"id":2,"code":"USD","symbol":"$","name":"Dollar","exchange_rate":3.6725}])";

// The application signed in to a loopback server whose list holds SAR, the
// base, and USD at 3.75; its sync clock runs a thousand times fast.
struct ServedShop {
    // The order matters: the fake sync server is set up on the API server, and the application
    // takes its environment from it. Destruction runs the other way, so the application is gone
    // before the servers it talks to.
    ApiTestEnvironment api;
    FakeSyncServer sync{api.server};
    AppFixture app{"en", {}, api.environment, [](AppContextOptions& options) {
                       options.syncClock = std::make_shared<SyncClock>(0.001);
                   }};

    // The currency route is in place before anything can ask for it. USD is sent without a base
    // mark or decimal places, so those come from the reading rules.
    ServedShop() {
        api.server.on("GET", FakeSyncServer::apiPrefix + "/currency/list",
                      FakeResponse::json(200, parseJson(R"({"currencies":[
                          {"id":1,"currency_code":"SAR","currency_symbol":"SR","exchange_rate":1,
                           "is_base":1,"decimal_places":2},
                          {"id":2,"currency_code":"USD","currency_symbol":"$",
                           "exchange_rate":3.75}]})")));
        app.holdAdministratorProfile();
        app.addFeatures();
    }
    // Kept apart from the constructor so that a test can open screens first and sign in later.
    void signIn() { awaitTask(app.ctx().auth().setAuth(api.tenantDomain(), "token-1")); }
};

} // namespace

class TestCurrencyScreen : public QObject {
    Q_OBJECT

private slots:
    void theListShowsBaseAndRates() {
        Fixture f;
        // SAR has no rate, which makes it the base. OFF is inactive and must not get a row.
        f.repository().loadFromServer(listOf(R"([{"code":"SAR","name":"Riyal"},
            {"code":"EUR","name":"Euro","exchange_rate":0.25},
            {"code":"OFF","name":"Gone","exchange_rate":2,"is_active":0}])"));
        auto screen = f.screen();
        MasterListPane* list = screen->listPane();
        QCOMPARE(titles(list), (QStringList{"SAR  Riyal", "EUR  Euro"}));
        // The base is the measure for the other rates, so its row carries a chip and offers
        // neither edit nor delete.
        const MasterRow base = list->model()->rowAt(0);
        QCOMPARE(base.chip, QString("Base Currency"));
        QVERIFY(!base.editable && !base.deletable);
        // A rate below 1 keeps its digits, written against the base's code.
        QCOMPARE(list->model()->rowAt(1).subtitle, QString("1 EUR = 0.25 SAR"));

        // The search typed before shows in the field of a screen opened again.
        screen->listPane()->searchBar()->setText("eu");
        // The list follows the typed text with a delay, so the result is waited for.
        QTRY_COMPARE(titles(list), QStringList{"EUR  Euro"});
        // The first screen is destroyed before the second is made, so the text can only come from
        // the search object that the feature keeps.
        screen.reset();
        auto reopened = f.screen();
        QCOMPARE(reopened->listPane()->searchBar()->text(), QString("eu"));
        QCOMPARE(titles(reopened->listPane()), QStringList{"EUR  Euro"});
    }

    // A row names one field, the bad text for it and the message that must appear there. The other
    // fields hold valid values.
    void refusedFieldsChangeNothing_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Three characters as typed, but one after trimming: the length is checked on the trimmed
        // code.
        QTest::newRow("code too short") << "codeField"
                                        << " U "
                                        << "2-4 characters";
        QTest::newRow("code too long") << "codeField"
                                       << "DOLLAR"
                                       << "2-4 characters";
        QTest::newRow("blank name") << "nameField"
                                    << "  "
                                    << "This field is required";
        QTest::newRow("blank symbol") << "symbolField"
                                      << ""
                                      << "This field is required";
        QTest::newRow("rate of 0") << "rateField"
                                   << "0"
                                   << "Must be > 0";
        // A text that is no number is refused with the same message as 0.
        QTest::newRow("rate in letters") << "rateField"
                                         << "abc"
                                         << "Must be > 0";
        // A readable number above 0, so this row tests the upper limit, which shares the message
        // of the lower one.
        QTest::newRow("rate beyond the largest amount") << "rateField"
                                                        << "2e12"
                                                        << "Must be > 0";
        QTest::newRow("five places") << "placesField"
                                     << "5"
                                     << "0-4";
        // The form refuses a fraction, while a server list with 2.7 places is cut to 2.
        QTest::newRow("places not whole") << "placesField"
                                          << "1.5"
                                          << "0-4";
    }
    // The form is filled with valid values first and one field is then overwritten. A refusal can
    // therefore only come from that field.
    void refusedFieldsChangeNothing() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Fixture f;
        auto screen = f.screen();
        MasterSheet* sheet = screen->openSheet(std::nullopt);
        type(sheet, "codeField", "usd");
        type(sheet, "nameField", "Dollar");
        type(sheet, "symbolField", "$");
        type(sheet, "rateField", "3.75");
        type(sheet, field, text);
        sheet->saveButton()->click();
        // Checked without waiting: the fields are judged during the click, before any write
        // begins.
        QCOMPARE(errorOf(sheet, field), std::optional(message));
        QVERIFY(sheet->isVisible());
        QVERIFY(f.repository().items().isEmpty());
        // List and table are both checked, because an addition would reach both.
        QCOMPARE(f.storedRows(), 0);
    }

    void anAdditionIsStoredOrKeepsTheSheetOnFailure() {
        Fixture f;
        auto screen = f.screen();
        MasterSheet* sheet = screen->openSheet(std::nullopt);
        // A QPointer turns null when its object is destroyed, which lets the test see the sheet
        // close without touching a dangling pointer.
        QPointer<MasterSheet> open = sheet;
        // Spaces around the code and lower case are both put right on the way: the list holds
        // "USD".
        type(sheet, "codeField", "  usd ");
        type(sheet, "nameField", "Dollar");
        type(sheet, "symbolField", "$");
        type(sheet, "rateField", "3.75");
        sheet->saveButton()->click();
        // The sheet stays until the write has succeeded, so its closing is the sign that list and
        // table can be read.
        QTRY_VERIFY(!open);
        QCOMPARE(f.repository().items().size(), 1);
        QCOMPARE(f.repository().items().first().code, QString("USD"));
        QCOMPARE(f.storedRows(), 1);

        // The first addition had to go through, so the queue is broken only now. The one stored
        // currency then serves as the count that must not change.
        f.breakQueue();
        sheet = screen->openSheet(std::nullopt);
        open = sheet;
        type(sheet, "codeField", "eur");
        type(sheet, "nameField", "Euro");
        type(sheet, "symbolField", "€");
        type(sheet, "rateField", "4");
        sheet->saveButton()->click();
        // The write fails after the click has returned, so the message is waited for.
        QTRY_VERIFY(MessageBar::currentText(screen.get()).startsWith("Error: "));
        // The pointer is tested first, since a sheet closed by mistake would be null here.
        QVERIFY(open && open->isVisible());
        // The sheet has to leave its saving state, otherwise the user could not try again with the
        // text still in it.
        QVERIFY(!open->saving());
        QCOMPARE(f.repository().items().size(), 1);
        QCOMPARE(f.storedRows(), 1);
    }

    void anEditKeepsARateItDidNotTouch() {
        Fixture f;
        f.repository().loadFromServer(listOf(twoCurrencies));
        auto screen = f.screen();
        const QString usd = f.idOf("USD");

        // The rate shows with two decimals; left as shown, 3.6725 stays.
        MasterSheet* sheet = screen->openSheet(*f.repository().find(usd));
        // If saving took the text as the new rate, 3.6725 would become 3.67 through an edit of the
        // name alone.
        QCOMPARE(sheet->findChild<LTextField*>("rateField")->text(), QString("3.67"));
        // The code of an existing currency is fixed.
        QVERIFY(!sheet->findChild<LTextField*>("codeField")->isEnabled());
        type(sheet, "nameField", "US Dollar");
        type(sheet, "nameArField", "");
        sheet->saveButton()->click();
        // Edits act on the list at once, so no waiting is needed. The item is a copy and has to be
        // fetched again after each save.
        CurrencyItem edited = *f.repository().find(usd);
        QCOMPARE(edited.name, QString("US Dollar"));
        QCOMPARE(edited.exchangeRate, 3.6725);
        // Still the opening entry alone: an untouched rate adds nothing to the history.
        QCOMPARE(edited.history.size(), 1);

        // A typed rate re-rates it.
        sheet = screen->openSheet(edited);
        // The text now differs from the "3.67" shown, and that makes it a new rate.
        type(sheet, "rateField", "3.7");
        sheet->saveButton()->click();
        edited = *f.repository().find(usd);
        QCOMPARE(edited.exchangeRate, 3.7);
        // The opening 3.6725 and the typed 3.7.
        QCOMPARE(edited.history.size(), 2);

        // A base currency's rate cannot be edited, and saving keeps it.
        const CurrencyItem base = *f.repository().find(f.idOf("SAR"));
        sheet = screen->openSheet(base);
        QVERIFY(!sheet->findChild<LTextField*>("rateField")->isEnabled());
        sheet->saveButton()->click();
        // The copy taken before saving is compared with the item fetched afterwards, so any entry
        // added or changed would show.
        QCOMPARE(f.repository().find(base.id)->history, base.history);
    }

    void theRateDialogAddsAnEntryEvenForTheSameRate() {
        Fixture f;
        f.repository().loadFromServer(listOf(twoCurrencies));
        auto screen = f.screen();
        const QString usd = f.idOf("USD");
        MasterSheet* dialog = screen->openRateDialog(*f.repository().find(usd));
        QCOMPARE(dialog->windowTitle(), QString("Update USD Rate"));
        // A refused rate leaves the dialog open, and the test goes on typing in the same one.
        type(dialog, "newRateField", "-1");
        dialog->saveButton()->click();
        QCOMPARE(errorOf(dialog, "newRateField"), std::optional<QString>("Invalid"));
        QCOMPARE(f.repository().find(usd)->history.size(), 1);
        // This is the rate the currency already has. Unlike the edit sheet, the dialog takes a
        // save as a statement that the rate holds now, and adds an entry.
        type(dialog, "newRateField", "3.6725");
        dialog->saveButton()->click();
        QCOMPARE(f.repository().find(usd)->history.size(), 2);

        // The history tab shows the newest first, marked current.
        screen->tabs()->setCurrentIndex(2);
        // The base is not offered in the history, so USD is the first choice although SAR stands
        // first in the list.
        QCOMPARE(screen->historyPicker()->currentData().toString(), usd);
        MasterListPane* history = screen->historyPane();
        QCOMPARE(history->model()->rowCount(), 2);
        // The history itself grows at its end; the tab turns it round, so row 0 is the entry just
        // added.
        QCOMPARE(history->model()->rowAt(0).chip, QString("Current"));
        QCOMPARE(history->model()->rowAt(1).chip, QString());

        // A list replaced from the server drops the old selection.
        f.repository().loadFromServer(listOf(R"([{"code":"SAR"}])"));
        // Only the base is left, so the picker has nothing to offer and the rows of the old
        // selection must go with it.
        QCOMPARE(history->model()->rowCount(), 0);
        QCOMPARE(screen->historyPicker()->currentIndex(), -1);
    }

    void theConverterShowsAResultAboveZero() {
        Fixture f;
        f.repository().loadFromServer(listOf(twoCurrencies));
        auto screen = f.screen();
        // The tabs are, by index, the list at 0, the converter at 1 and the history at 2.
        screen->tabs()->setCurrentIndex(1);
        QCOMPARE(screen->fromPicker()->currentData().toString(), f.idOf("SAR"));
        QCOMPARE(screen->toPicker()->currentData().toString(), f.idOf("USD"));
        // Without an amount the result is 0, and a result that is not above 0 is hidden.
        // isVisibleTo() asks whether the box itself is hidden within the screen, whatever the
        // state of the window.
        QVERIFY(!screen->resultBox()->isVisibleTo(screen.get()));
        // SAR is the base, so 36.725 / 3.6725 = 10.
        retypeLine(screen->amountField()->lineEdit(), "36.725");
        QVERIFY(screen->resultBox()->isVisibleTo(screen.get()));
        QCOMPARE(screen->resultLabel()->text(), QString("10.00"));
        // A negative amount gives no result above 0, so the box that was just showing has to go
        // again.
        retypeLine(screen->amountField()->lineEdit(), "-5");
        QVERIFY(!screen->resultBox()->isVisibleTo(screen.get()));
        retypeLine(screen->amountField()->lineEdit(), "10");
        // Now 10 USD are converted: 10 * 3.6725 = 36.725, shown with two decimals as 36.73.
        screen->findChild<LButton*>("converterSwap")->click();
        QCOMPARE(screen->fromPicker()->currentData().toString(), f.idOf("USD"));
        QCOMPARE(screen->resultLabel()->text(), QString("36.73"));

        // The amount kept shows again when the screen opens again.
        screen.reset();
        auto reopened = f.screen();
        // The state keeps the amount as a number and not as the text typed, so "10" comes back as
        // "10.0".
        QCOMPARE(reopened->amountField()->text(), QString("10.0"));
    }

    void aDeleteAsksAndSparesTheBase() {
        Fixture f;
        f.repository().loadFromServer(listOf(twoCurrencies));
        auto screen = f.screen();
        // confirmDelete() does not return until its dialog is answered. The click is therefore
        // arranged beforehand and runs inside the dialog's own event loop.
        QTimer::singleShot(20, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            dialog->findChild<LButton*>("confirmButton")->click();
        });
        screen->confirmDelete(*f.repository().find(f.idOf("USD")));
        QCOMPARE(titles(screen->listPane()), QStringList{"SAR  Riyal"});
        // No click is arranged this time: for the base the call must return without asking, or the
        // test would wait on an open dialog.
        screen->confirmDelete(*f.repository().find(f.idOf("SAR")));
        QCOMPARE(f.repository().items().size(), 1);
    }

    // A full sync fills the list through the context's hand-on, and the
    // lists that show prices take the base symbol, also while open.
    void aFullSyncBringsTheBaseSymbolToOpenLists() {
        ServedShop shop;
        AppFixture& app = shop.app;
        FinanceFeature& finance = app.feature<FinanceFeature>();
        AppDatabase& db = app.ctx().database();
        // The product and the service are stored before the screens open, so each list has exactly
        // one price to watch.
        catalogue_records::product(db, {.name = "Lamp", .sellingPrice = 12.5, .quantity = 4});
        // A service is a row of the products table with its own type; the type is what brings it
        // to the service list.
        auto service = ProductsCompanion::insert(catalogue_records::newId(), "Repair", 30);
        service.productType = QString("service");
        await(db.insert(db.products(), service));

        Router& router = app.router();
        // The screens are built before the sign-in and the sync, so the symbol has to reach models
        // that are already filled. The casts below rely on each route building the screen of that
        // type.
        std::unique_ptr<QWidget> products(router.buildScreen(*matchLocation("/products")));
        std::unique_ptr<QWidget> services(router.buildScreen(*matchLocation("/service-items")));
        std::unique_ptr<QWidget> pos(router.buildScreen(*matchLocation("/pos")));
        auto& productModel = static_cast<ProductListScreen*>(products.get())->model();
        auto& serviceModel = static_cast<ServiceItemListScreen*>(services.get())->model();
        auto& posModel = static_cast<PosScreen*>(pos.get())->gridModel();
        // Gives an empty text while the model has no row, so it can be polled until the first one
        // arrives.
        const auto price = [](const QAbstractItemModel& model, int role) {
            return model.rowCount() > 0 ? model.index(0, 0).data(role).toString() : QString();
        };
        // No currency is known yet, so prices stand without a symbol. This also makes sure that
        // the lists are filled before the sync starts.
        QTRY_COMPARE(price(productModel, ProductListModel::PriceTextRole), QString("12.50"));
        QTRY_COMPARE(price(serviceModel, ServiceItemListModel::PriceRole), QString("30.00"));
        QTRY_COMPARE(price(posModel, ProductListModel::PriceTextRole), QString("12.50"));

        shop.signIn();
        app.ctx().syncEngine();
        app.ctx().startFullSync();
        // The list arrives from the server in the background, hence the longer wait.
        QTRY_COMPARE_WITH_TIMEOUT(finance.currencies().items().size(), 2, kTestWaitMs);
        QCOMPARE(finance.currencies().items().first().code, QString("SAR"));
        // The shared symbol is what the price lists read. Once it has changed, their prices are
        // compared without further waiting: the models must already answer with it.
        QTRY_COMPARE(BaseCurrencySymbol::shared().text(), QString("SR"));
        QCOMPARE(price(productModel, ProductListModel::PriceTextRole), QString("SR12.50"));
        QCOMPARE(price(serviceModel, ServiceItemListModel::PriceRole), QString("SR30.00"));
        QCOMPARE(price(posModel, ProductListModel::PriceTextRole), QString("SR12.50"));

        // A new base symbol reaches the open lists.
        await(db.customUpdate("UPDATE currencies SET currency_symbol = 'ر.س' WHERE is_base = 1", {},
                              {"currencies"}));
        // The change is made in the table, not through the repository, so it has to travel from
        // the row to the shared symbol and on to the models.
        QTRY_COMPARE(price(productModel, ProductListModel::PriceTextRole),
                     QString::fromUtf8("ر.س12.50"));
        QCOMPARE(price(posModel, ProductListModel::PriceTextRole), QString::fromUtf8("ر.س12.50"));
    }

    // Each pull hands the whole list over again: the currencies keep their
    // ids, so the open converter keeps its choices and its result.
    void theConverterOutlastsEachPull() {
        ServedShop shop;
        AppFixture& app = shop.app;
        FinanceFeature& finance = app.feature<FinanceFeature>();
        shop.signIn();
        // Attached before the first sync, so its count is the number of syncs finished since
        // sign-in.
        QSignalSpy synced(&app.ctx().syncEngine(), &SyncEngine::fullSyncFinished);
        app.ctx().startFullSync();
        QTRY_COMPARE_WITH_TIMEOUT(synced.size(), 1, kTestWaitMs);
        // Reads the list anew on each call, so the same function gives the ids before and after a
        // pull.
        const auto ids = [&finance] {
            QStringList list;
            for (const CurrencyItem& c : finance.currencies().items())
                list << c.id;
            return list;
        };
        // Server order: SAR at 0 and USD at 1. The picker checks in the loop depend on it.
        const QStringList pulled = ids();
        QCOMPARE(pulled.size(), 2);

        CurrencyScreen screen(
            {finance.currencies(), finance.currencyState(), finance.currencySearch()});
        screen.show();
        screen.tabs()->setCurrentIndex(1);
        retypeLine(screen.amountField()->lineEdit(), "2");
        // The converter starts from SAR to USD. After the swap 2 USD give 2 * 3.75 = 7.50, a
        // choice that differs from the default and would be lost if the pickers were filled
        // afresh.
        screen.findChild<LButton*>("converterSwap")->click();
        QCOMPARE(screen.resultLabel()->text(), QString("7.50"));

        // The counter is also the total the spy must reach: the first sync was 1, so these are 2
        // and 3.
        for (int pull = 2; pull <= 3; ++pull) {
            // A full sync starts once the last one's cool-down has passed.
            QTRY_VERIFY_WITH_TIMEOUT(app.ctx().syncEngine().isCooldownOk(), kTestWaitMs);
            app.ctx().startFullSync();
            QTRY_COMPARE_WITH_TIMEOUT(synced.size(), pull, kTestWaitMs);
            // Same ids in the same order, although the server sent the whole list again.
            QCOMPARE(ids(), pulled);
            // The pickers are refilled on a pull; entries that piled up would give 4 here.
            QCOMPARE(screen.fromPicker()->count(), 2);
            // "From" is still USD and "to" still SAR, so the swap made before the pull has
            // survived.
            QCOMPARE(screen.fromPicker()->currentData().toString(), pulled.at(1));
            QCOMPARE(screen.toPicker()->currentData().toString(), pulled.at(0));
            QVERIFY(screen.resultBox()->isVisibleTo(&screen));
            QCOMPARE(screen.resultLabel()->text(), QString("7.50"));
        }
    }
};

// As the test class is defined here and not in a header, its moc output is included at the end of
// the source.
LUMORA_TEST_MAIN(TestCurrencyScreen)
#include "tst_currency_screen.moc"
