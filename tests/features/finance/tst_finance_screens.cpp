// The tax, partner and fixed-asset screens as a user meets them, built
// through the features: the in-memory rules of taxes and partners (one
// default, the banner, the filters, the totals and their warning), their
// sheets' refusals, and the fixed-asset sheet over a real database file,
// with its refusals, the figures an edit keeps, the actions by status and a
// failed write that keeps the sheet.

#include "core/db/tables/fixed_assets_table.h"
#include "features/finance/data/fixed_asset_repository.h"
#include "features/finance/data/partner_repository.h"
#include "features/finance/data/tax_repository.h"
#include "features/finance/providers/asset_list_state.h"
#include "features/finance/ui/finance_feature.h"
#include "features/finance/ui/screens/fixed_assets_screen.h"
#include "features/finance/ui/screens/partners_screen.h"
#include "features/finance/ui/screens/tax_screen.h"
#include "shared/app/search_text.h"
#include "shared/theme/shell_colors.h"
#include "shared/theme/theme_applier.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/master_list_model.h"
#include "shared/widgets/master_list_pane.h"
#include "shared/widgets/master_sheet.h"
#include "shared/widgets/message_bar.h"
#include "support/app_fixture.h"
#include "support/model_watch.h"
#include "support/shell_theme.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace {

// Holds the application with its features and a clock the tests control. The clock's source keeps
// a pointer to this object, so a fixture must stay where it was built. The tests declare their
// screens after it, and so the screens are destroyed before the features whose repositories they
// use.
struct Fixture {
    AppFixture app;
    FinanceFeature* finance = nullptr;
    QDateTime now{QDate(2026, 6, 15), QTime(10, 0)};

    // The features have to be added before one can be asked for. The clock reads the member at the
    // time of the call, so a test that changed it would move the time the feature sees.
    Fixture() {
        app.addFeatures();
        finance = &app.feature<FinanceFeature>();
        finance->clock().setSource([this] { return now; });
    }
    // Takes ownership of the new screen before anything else, gives it a fixed size so that layout
    // and scrolling do not depend on the platform's default, and returns it visible with its view
    // models watched. The widget goes away with the returned pointer.
    template <class S> std::unique_ptr<S> shown(S* screen) {
        std::unique_ptr<S> owned(screen);
        owned->resize(560, 760);
        owned->show();
        watchViewModels(owned.get());
        return owned;
    }
    std::unique_ptr<TaxScreen> taxScreen() {
        return shown(
            new TaxScreen({finance->taxes(), finance->taxSearch(), finance->showInactiveTaxes()}));
    }
    std::unique_ptr<PartnersScreen> partnersScreen() {
        return shown(new PartnersScreen({finance->partners(), finance->partnerSearch()}));
    }
    std::unique_ptr<FixedAssetsScreen> assetsScreen() {
        return shown(new FixedAssetsScreen({finance->fixedAssets(), finance->assetState(),
                                            finance->assetSearch(), finance->clock()}));
    }
    // Counts the rows in the table itself and not those on the screen, so a test can tell that
    // nothing was written even if the list has not caught up.
    qint64 storedAssets() { return await(app.ctx().database().select(FixedAsset::table())).size(); }
};

// Lists the rows in the order shown, so a comparison checks the order and the filter at once.
QStringList titles(MasterListPane* pane) {
    QStringList list;
    for (int i = 0; i < pane->model()->rowCount(); ++i)
        list << pane->model()->rowAt(i).title;
    return list;
}

// Replaces the whole text of the named field. The lookup is not checked, so the name must be that
// of a field in the sheet.
void type(MasterSheet* sheet, const QString& field, const QString& text) {
    sheet->findChild<LTextField*>(field)->setText(text);
}

// None means that the field shows no error.
std::optional<QString> errorOf(MasterSheet* sheet, const QString& field) {
    return sheet->findChild<LTextField*>(field)->error();
}

// Triggering an action from code does not close a menu that is open, so it is closed by hand to
// keep it from covering the next step.
void trigger(QMenu* menu, const QString& action) {
    menu->findChild<QAction*>(action)->trigger();
    menu->close();
}

// Must be called before the step that opens the dialog: a modal dialog blocks its caller in an
// event loop of its own, and the timer set here fires inside that loop.
void confirmNextDialog() {
    QTimer::singleShot(20, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        // The edit sheets may be the active modal widget as well and are told apart by an object
        // name ending in "Sheet". While no other dialog is up, the timer is set again, so the
        // helper keeps waiting in steps of 20 ms until one can be confirmed.
        if (!dialog || dialog->objectName().endsWith("Sheet"))
            return confirmNextDialog();
        dialog->findChild<LButton*>("confirmButton")->click();
    });
}

} // namespace

class TestFinanceScreens : public QObject {
    Q_OBJECT

private slots:
    void oneDefaultTaxAndItsBanner() {
        Fixture f;
        TaxRepository& taxes = f.finance->taxes();
        auto screen = f.taxScreen();
        // isVisibleTo tells whether the banner would show with its screen, so the answer does not
        // depend on whether the window itself has appeared.
        QVERIFY(!screen->banner()->isVisibleTo(screen.get()));
        QCOMPARE(screen->pane()->model()->rowCount(), 0);

        const QString vat = taxes.add({.name = "VAT", .rate = 15, .isDefault = true});
        const QString levy =
            taxes.add({.name = "Levy", .rate = 7.5, .type = TaxType::inclusive, .isDefault = true});
        // Both taxes were added as default, and the later one takes the mark from the earlier.
        QCOMPARE(defaultTax(taxes.items())->id, levy);
        // The banner writes the rate with two decimals and the list's chip with one, so 7.5
        // appears as 7.50% here and as 7.5% below.
        QCOMPARE(screen->bannerText()->text(), QString("Levy (7.50%)"));
        QCOMPARE(screen->pane()->model()->rowAt(1).chip, QString("7.5% · Default"));

        // Switching the default off leaves the banner out, the badge on, no
        // other tax default; hidden inactive taxes leave the list at once.
        taxes.toggleActive(levy);
        QVERIFY(!screen->banner()->isVisibleTo(screen.get()));
        QCOMPARE(titles(screen->pane()), QStringList{"VAT"});
        // The switch for inactive taxes brings Levy back in its old place after VAT.
        screen->inactiveToggle()->click();
        QCOMPARE(titles(screen->pane()), (QStringList{"VAT", "Levy"}));
        // The mark survives the switching off, although the banner is gone. The mark alone is
        // therefore not enough to say which tax applies.
        QVERIFY(taxes.items().at(1).isDefault);
        QVERIFY(!taxes.items().at(0).isDefault);

        // "Set Default" is offered for an active tax that is not the default,
        // and clears the mark of every other one, inactive ones included.
        QMenu* menu = screen->actionsFor(taxes.items().at(0));
        QVERIFY(menu->findChild<QAction*>("setDefault"));
        trigger(menu, "setDefault");
        // Levy is still inactive at this point, so the exchange of marks reaches beyond the active
        // taxes.
        QVERIFY(taxes.items().at(0).isDefault && !taxes.items().at(1).isDefault);
        QCOMPARE(screen->bannerText()->text(), QString("VAT (15%)"));
        // The menu is asked for anew with the tax as it is now, because the actions depend on the
        // state of the tax that is passed in.
        QVERIFY(!screen->actionsFor(taxes.items().at(0))->findChild<QAction*>("setDefault"));

        // An edit that switches the default off leaves none.
        taxes.update(vat, {.name = "VAT", .rate = 15});
        // The update above names no default flag, which leaves it false and takes the mark from
        // VAT. Levy lost its mark earlier and does not get it back.
        QVERIFY(!defaultTax(taxes.items()));
    }

    void taxFiltersAndEdits() {
        Fixture f;
        TaxRepository& taxes = f.finance->taxes();
        const QString vat = taxes.add({.name = "VAT",
                                       .nameAr = QString::fromUtf8("ضريبة"),
                                       .rate = 15,
                                       .description = QString("Standard")});
        const QString off = taxes.add({.name = "Old vat", .rate = 5});
        taxes.toggleActive(off);
        // The last argument says whether inactive taxes count. "VA" also occurs in "Old vat" when
        // case is ignored, but that tax is switched off and stays out until the next line lets it
        // in.
        QCOMPARE(filterTaxes(taxes.items(), "VA", false).size(), 1);
        QCOMPARE(filterTaxes(taxes.items(), "va", true).size(), 2);
        // Part of the Arabic name is enough for a match.
        QCOMPARE(filterTaxes(taxes.items(), QString::fromUtf8("ضري"), false).size(), 1);
        // Left out, the Arabic name and description stay.
        taxes.update(vat, {.name = "VAT", .rate = 16});
        QCOMPARE(taxes.items().at(0).nameAr, QString::fromUtf8("ضريبة"));
        QCOMPARE(taxes.items().at(0).description, QString("Standard"));
        // A whole rate is written without decimals, and another one is filled up to the number
        // asked for: 15 stays "15" while 7.5 becomes "7.50".
        QCOMPARE(rateText(15, 2), QString("15"));
        QCOMPARE(rateText(7.5, 2), QString("7.50"));
    }

    // Both ends of the range are accepted, and a number outside it gets the same message as a text
    // that is no number.
    void taxRateRefusals_data() {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0") << "0" << true;
        QTest::newRow("100") << "100" << true;
        QTest::newRow("100.5") << "100.5" << false;
        QTest::newRow("-1") << "-1" << false;
        QTest::newRow("letters") << "ten" << false;
    }
    void taxRateRefusals() {
        QFETCH(QString, rate);
        QFETCH(bool, accepted);
        Fixture f;
        auto screen = f.taxScreen();
        MasterSheet* sheet = screen->openSheet(std::nullopt);
        type(sheet, "nameField", "VAT");
        type(sheet, "rateField", rate);
        // The type is changed from the one preselected, so the saved tax shows that the choice in
        // the sheet reaches the repository.
        sheet->findChild<QPushButton*>("inclusiveSegment")->click();
        sheet->saveButton()->click();
        // Taxes are held in memory, so the result of the click can be read at once without waiting
        // for a write.
        QCOMPARE(f.finance->taxes().items().size(), accepted ? 1 : 0);
        if (accepted)
            QCOMPARE(f.finance->taxes().items().first().type, TaxType::inclusive);
        else
            QCOMPARE(errorOf(sheet, "rateField"), std::optional<QString>("0-100"));
    }

    void partnerTotalsAndTheWarning() {
        Fixture f;
        PartnerRepository& partners = f.finance->partners();
        auto screen = f.partnersScreen();
        // Without partners there is nothing to sum up and the card stays hidden.
        QVERIFY(!screen->summaryCard()->isVisibleTo(screen.get()));
        const QString first = partners.add({.name = "Sara", .capital = 6000, .percentage = 60});
        const QString second = partners.add({.name = "Omar", .capital = 3000, .percentage = 30});
        // The shares 60 and 30 make 90, which is not the full 100 and therefore brings up the
        // warning checked below.
        QCOMPARE(screen->percentLabel()->text(), QString("90.0%"));
        QCOMPARE(screen->capitalLabel()->text(), QString("9,000"));
        QVERIFY(screen->warning()->isVisibleTo(screen.get()));
        partners.toggleStatus(second);
        // Switching Omar off takes his 3000 and his 30 percent out of the sums, while he still
        // counts among the two partners in total.
        QCOMPARE(summarize(partners.items()), (PartnerSummary{.activePartners = 1,
                                                              .totalCapital = 6000,
                                                              .totalPartners = 2,
                                                              .totalPercentage = 60}));
        partners.toggleStatus(second);
        partners.update(second, {.name = "Omar", .capital = 4000, .percentage = 40});
        // With Omar active again at 40 the shares make 60 + 40 = 100, and the warning goes.
        QCOMPARE(screen->percentLabel()->text(), QString("100.0%"));
        QVERIFY(!screen->warning()->isVisibleTo(screen.get()));

        // Only inactive partners: the card shows, without the warning.
        partners.toggleStatus(first);
        partners.toggleStatus(second);
        QVERIFY(screen->summaryCard()->isVisibleTo(screen.get()));
        // The shares add up to 0 here, which is not 100 either, so the warning depends on there
        // being an active partner as well as on the sum.
        QCOMPARE(screen->percentLabel()->text(), QString("0.0%"));
        QVERIFY(!screen->warning()->isVisibleTo(screen.get()));
    }

    void partnerSearchAndEdits() {
        Fixture f;
        PartnerRepository& partners = f.finance->partners();
        const QString id = partners.add({.name = "Sara Ali",
                                         .nameAr = QString::fromUtf8("سارة"),
                                         .capital = 1234.56,
                                         .percentage = 12.34,
                                         .phone = QString("0501"),
                                         .email = QString("Sara@Shop.sa")});
        partners.add({.name = "Omar", .capital = 1, .percentage = 1});
        // The three searches find the same partner by name, by email and by part of the phone
        // number, the first two regardless of case.
        QCOMPARE(filterPartners(partners.items(), "SARA").size(), 1);
        QCOMPARE(filterPartners(partners.items(), "shop.SA").size(), 1);
        QCOMPARE(filterPartners(partners.items(), "050").size(), 1);
        QCOMPARE(filterPartners(partners.items(), "nobody").size(), 0);

        // The sheet shows 1235 and 12.3; left as shown, the stored figures
        // stay; cleared optional texts keep the stored ones.
        auto screen = f.partnersScreen();
        screen->pane()->searchBar()->setText("nobody");
        // The list follows the typed search with a delay, so the count is polled and not read
        // once.
        QTRY_COMPARE(screen->pane()->model()->rowCount(), 0);
        // The card sums up the partners in the repository and not the rows left by the search, so
        // an empty result does not hide it.
        QVERIFY(screen->summaryCard()->isVisibleTo(screen.get()));
        // The partner is taken from the repository because the search has just emptied the list.
        MasterSheet* sheet = screen->openSheet(partners.items().first());
        QCOMPARE(sheet->findChild<LTextField*>("capitalField")->text(), QString("1235"));
        QCOMPARE(sheet->findChild<LTextField*>("shareField")->text(), QString("12.3"));
        type(sheet, "phoneField", "");
        type(sheet, "nameField", "Sara A.");
        sheet->saveButton()->click();
        const Partner edited = partners.items().first();
        QCOMPARE(edited.id, id);
        QCOMPARE(edited.name, QString("Sara A."));
        // The sheet held "1235" and "12.3" when it was saved. Writing those would have turned
        // 1234.56 into 1235 and 12.34 into 12.3 through a change of the name alone.
        QCOMPARE(edited.capital, 1234.56);
        QCOMPARE(edited.percentage, 12.34);
        // The phone was emptied in the sheet, and the stored one is still there, so a blank text
        // does not erase an optional value.
        QCOMPARE(edited.phone, QString("0501"));

        // The answer is prepared first because confirmDelete returns after the dialog has been
        // dealt with, and the next line already expects the partner to be gone.
        confirmNextDialog();
        screen->confirmDelete(edited);
        QCOMPARE(partners.items().size(), 1);
    }

    // A row names the field to spoil, the text to put in it and the message expected under that
    // same field.
    void partnerRefusals_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("share 0") << "shareField"
                                 << "0"
                                 << "0.1 - 100";
        QTest::newRow("share 100.5") << "shareField"
                                     << "100.5"
                                     << "0.1 - 100";
        QTest::newRow("share in letters") << "shareField"
                                          << "half"
                                          << "0.1 - 100";
        QTest::newRow("amount 0") << "capitalField"
                                  << "0"
                                  << "Invalid value";
        QTest::newRow("amount in letters") << "capitalField"
                                           << "lots"
                                           << "Invalid value";
        // The name is a single space, so a text that is blank after trimming counts as missing.
        QTest::newRow("no name") << "nameField"
                                 << " "
                                 << "This field is required";
    }
    void partnerRefusals() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Fixture f;
        auto screen = f.partnersScreen();
        MasterSheet* sheet = screen->openSheet(std::nullopt);
        type(sheet, "nameField", "Sara");
        type(sheet, "capitalField", "500");
        type(sheet, "shareField", "0.05");
        // The row's text is typed last so that it replaces the ordinary value entered above for
        // the same field.
        type(sheet, field, text);
        sheet->saveButton()->click();
        // The message is looked for on the field the row has spoiled, so an error shown under
        // another field does not satisfy the test.
        QCOMPARE(errorOf(sheet, field), std::optional(message));
        QVERIFY(f.finance->partners().items().isEmpty());
    }

    // The rows cover the price, the life and the salvage value. The life and the salvage have
    // values from the start, so a row on the price leaves them as the sheet opened them.
    void assetSheetRefusalsStoreNothing_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("price 0") << "priceField"
                                 << "0"
                                 << "Invalid value";
        QTest::newRow("price -5") << "priceField"
                                  << "-5"
                                  << "Invalid value";
        QTest::newRow("price in letters") << "priceField"
                                          << "abc"
                                          << "Invalid value";
        QTest::newRow("life 0") << "lifeField"
                                << "0"
                                << ">= 1";
        QTest::newRow("life 1.5") << "lifeField"
                                  << "1.5"
                                  << ">= 1";
        QTest::newRow("life in letters") << "lifeField"
                                         << "five"
                                         << ">= 1";
        // An empty life asks for a value, while a wrong one names the lowest allowed, so the two
        // messages must not be merged.
        QTest::newRow("life empty") << "lifeField"
                                    << ""
                                    << "This field is required";
        QTest::newRow("salvage in letters") << "salvageField"
                                            << "x"
                                            << "Enter a valid number";
        // The price typed by the test is 12000, so 12001 is one above the highest salvage allowed.
        QTest::newRow("salvage above the price") << "salvageField"
                                                 << "12001"
                                                 << "Invalid value";
    }
    void assetSheetRefusalsStoreNothing() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Fixture f;
        auto screen = f.assetsScreen();
        MasterSheet* sheet = screen->openSheet(std::nullopt);
        type(sheet, "nameField", "Van");
        type(sheet, "priceField", "12000");
        // Typed after the two ordinary values, since the price rows have to overwrite the 12000.
        type(sheet, field, text);
        sheet->saveButton()->click();
        QCOMPARE(errorOf(sheet, field), std::optional(message));
        QVERIFY(sheet->isVisible());
        // This empty piece of database work is awaited so that a write started by mistake gets the
        // chance to finish before the rows are counted.
        await(f.app.ctx().database().run([](Session&) {}));
        QCOMPARE(f.storedAssets(), 0);
    }

    void anAssetIsAddedEditedAndActedOnByStatus() {
        Fixture f;
        auto screen = f.assetsScreen();
        QVERIFY(!screen->summaryStrip()->isVisibleTo(screen.get()));
        MasterSheet* sheet = screen->openSheet(std::nullopt);
        // The guarded pointer becomes null when the sheet is deleted, which lets the test wait for
        // the sheet to go without touching a dead object.
        QPointer<MasterSheet> open = sheet;
        type(sheet, "nameField", "Van");
        type(sheet, "priceField", "12000");
        type(sheet, "salvageField", "");
        sheet->saveButton()->click();
        // Saving an asset goes through the database, so the sheet closes some time after the
        // click, and the list and the summary follow on their own.
        QTRY_VERIFY(!open);
        QTRY_COMPARE(titles(screen->pane()), QStringList{"Van"});
        QTRY_VERIFY(screen->summaryStrip()->isVisibleTo(screen.get()));
        FixedAssetModel van = screen->assets().first();
        QCOMPARE(van.salvageValue, 0.0);
        // The life field was not touched, so the 60 months come from the 5 years a new sheet
        // starts with.
        QCOMPARE(van.usefulLifeMonths, qint64(60));

        // Stored with 30 months and a salvage of 2,000.7: the sheet shows 2
        // years and 2001, and an edit that leaves them keeps 30 and 2,000.7.
        await(f.app.ctx().database().customUpdate(
            "UPDATE fixed_assets SET useful_life_months = 30, salvage_value = 2000.7, "
            "purchase_price = 0.4, location = 'Yard'",
            {}, {"fixed_assets"}));
        // Naming the table in the update is what tells the watching list to read it again. The
        // price is now 0.4, far below the salvage of 2,000.7, so the save that follows also shows
        // that a salvage left alone is not held against the price.
        QTRY_COMPARE(screen->assets().first().usefulLifeMonths, qint64(30));
        van = screen->assets().first();
        sheet = screen->openSheet(van);
        // The field cuts 30 months down to 2 whole years, so taking its text as typed would save
        // 24.
        QCOMPARE(sheet->findChild<LTextField*>("lifeField")->text(), QString("2"));
        QCOMPARE(sheet->findChild<LTextField*>("salvageField")->text(), QString("2001"));
        // The price cannot be changed once the asset exists.
        QVERIFY(!sheet->findChild<LTextField*>("priceField")->isEnabled());
        type(sheet, "locationField", "");
        type(sheet, "nameField", "Big van");
        // The same guarded pointer is aimed at the second sheet before the save, as it became null
        // with the first.
        open = sheet;
        sheet->saveButton()->click();
        QTRY_VERIFY(!open);
        QTRY_COMPARE(screen->assets().first().name, QString("Big van"));
        const FixedAssetModel edited = screen->assets().first();
        QCOMPARE(edited.usefulLifeMonths, qint64(30));
        QCOMPARE(edited.salvageValue, 2000.7);
        // The location was emptied in the sheet and the stored "Yard" remains, as with the
        // optional texts of a partner.
        QCOMPARE(edited.location, std::optional<QString>("Yard"));

        // An active asset offers edit and dispose; a disposed one only delete.
        LBottomSheet* detail = screen->openDetail(edited);
        // 30 months make 3 years of useful life, counted in words.
        QVERIFY(visibleTexts(detail).contains("3 years"));
        // The buttons depend on the status: edit is present and delete is absent until the asset
        // has been disposed of.
        QVERIFY(detail->findChild<LButton*>("assetEditButton"));
        QVERIFY(!detail->findChild<LButton*>("assetDeleteButton"));
        // Disposing asks for confirmation, so the answer has to be waiting before the button is
        // clicked.
        confirmNextDialog();
        detail->findChild<LButton*>("assetDisposeButton")->click();
        QTRY_COMPARE(screen->assets().first().status, AssetStatus::disposed);
        // The detail is opened again from the reloaded asset, because the earlier one was built
        // for the active status.
        detail = screen->openDetail(screen->assets().first());
        QVERIFY(!detail->findChild<LButton*>("assetEditButton"));
        QVERIFY(!detail->findChild<LButton*>("assetDisposeButton"));
        confirmNextDialog();
        detail->findChild<LButton*>("assetDeleteButton")->click();
        QTRY_COMPARE(screen->pane()->model()->rowCount(), 0);
        QTRY_VERIFY(!screen->summaryStrip()->isVisibleTo(screen.get()));
    }

    // In the application's look the purchase date stands as tall as the
    // price below it, in Add New Asset and in Edit Asset, where the date
    // cannot be changed.
    void theAssetSheetsDateStandsAsTallAsItsFields() {
        // Kept in a variable for the length of the test and declared before the fixture, so it is
        // destroyed after the fixture and the screen.
        const auto plain = shellThemeForTest(ShellColors::light());
        Fixture f;
        await(f.finance->fixedAssets().create({.name = "Van",
                                               .purchaseDate = f.now,
                                               .purchasePrice = 12000,
                                               .salvageValue = 0,
                                               .usefulLifeMonths = 12}));
        auto screen = f.assetsScreen();
        QTRY_COMPARE(screen->assets().size(), 1);
        // The first pass opens the sheet for a new asset and the second for the stored one, so the
        // date is measured both enabled and disabled.
        for (const bool stored : {false, true}) {
            MasterSheet* sheet = stored ? screen->openSheet(screen->assets().first())
                                        : screen->openSheet(std::nullopt);
            // The heights mean something once the window is on the screen and laid out, so the
            // test waits for that before measuring.
            QVERIFY(QTest::qWaitForWindowExposed(sheet));
            auto* date = sheet->findChild<QPushButton*>("purchaseDateButton");
            QCOMPARE(date->isEnabled(), !stored);
            // The button is compared with the line edit inside the price field and not with the
            // whole field widget.
            QCOMPARE(date->height(),
                     sheet->findChild<LTextField*>("priceField")->lineEdit()->height());
            // The sheet is closed before the next pass opens another on the same screen.
            sheet->reject();
        }
    }

    // A stored life the years field cannot write (under a year, beyond 1,200
    // years) shows as its whole years; an edit that leaves the field keeps
    // the months, and one that types a life is checked as a new one is.
    void anAssetOfAnyStoredLifeCanBeEdited_data() {
        // An empty typed text means that the field is left alone. The shown years are the whole
        // part of the months divided by 12: 6 give 0 and 15600 give 1300.
        QTest::addColumn<qint64>("storedMonths");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("savedMonths");
        QTest::newRow("6 months, untouched") << qint64(6) << "0" << QString() << qint64(6);
        QTest::newRow("1,300 years, untouched")
            << qint64(15600) << "1300" << QString() << qint64(15600);
        // The typed 3 replaces the stored life altogether, 3 times 12 being 36, and nothing of the
        // 6 months is added.
        QTest::newRow("6 months, 3 years typed") << qint64(6) << "0"
                                                 << "3" << qint64(36);
        // A typed 0 is refused, so the expected months are the stored ones.
        QTest::newRow("1,300 years, 0 typed") << qint64(15600) << "1300"
                                              << "0" << qint64(15600);
    }
    void anAssetOfAnyStoredLifeCanBeEdited() {
        QFETCH(qint64, storedMonths);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(qint64, savedMonths);
        Fixture f;
        const QString id = await(f.finance->fixedAssets().create({.name = "Van",
                                                                  .purchaseDate = f.now,
                                                                  .purchasePrice = 12000,
                                                                  .salvageValue = 0,
                                                                  .usefulLifeMonths = 12}));
        // The months are written straight into the table because the sheet itself would refuse
        // such a life.
        await(f.app.ctx().database().customUpdate("UPDATE fixed_assets SET useful_life_months = ?1",
                                                  {storedMonths}, {"fixed_assets"}));
        auto screen = f.assetsScreen();
        QTRY_COMPARE(screen->assets().size(), 1);
        // The sheet must be opened from the reloaded asset, or it would show the 12 months of the
        // creation.
        QTRY_COMPARE(screen->assets().first().usefulLifeMonths, storedMonths);
        MasterSheet* sheet = screen->openSheet(screen->assets().first());
        QCOMPARE(sheet->findChild<LTextField*>("lifeField")->text(), shown);
        if (!typed.isEmpty())
            type(sheet, "lifeField", typed);
        // The name is changed as well, so a save that goes through can be seen in the list even
        // when the life stays the same.
        type(sheet, "nameField", "Big van");
        QPointer<MasterSheet> open = sheet;
        sheet->saveButton()->click();
        // The one refused text keeps the sheet open with its message. In the other rows the sheet
        // closes and the new name arrives.
        if (typed == "0") {
            QCOMPARE(errorOf(sheet, "lifeField"), std::optional<QString>(">= 1"));
            QVERIFY(open);
        } else {
            QTRY_VERIFY(!open);
            QTRY_COMPARE(screen->assets().first().name, QString("Big van"));
        }
        // Read from the table, so the figure checked is the one that was saved and not a value
        // held by the screen.
        const QList<FixedAsset> stored = await(f.app.ctx().database().select(FixedAsset::table()));
        QCOMPARE(stored.first().usefulLifeMonths, savedMonths);
        QCOMPARE(stored.first().id, id);
    }

    void aFullyDepreciatedAssetHasNoActionsAndTheFilterFollows() {
        Fixture f;
        FixedAssetRepository& assets = f.finance->fixedAssets();
        // Bought 3000 days before the fixture's date with a life of 12 months, this asset has long
        // used up its value without anyone changing its status.
        await(assets.create({.name = "Old",
                             .purchaseDate = f.now.addDays(-3000),
                             .purchasePrice = 100,
                             .usefulLifeMonths = 12}));
        const QString desk = await(assets.create(
            {.name = "Desk", .purchaseDate = f.now, .purchasePrice = 100, .usefulLifeMonths = 12}));
        await(assets.disposeAsset(desk));
        auto screen = f.assetsScreen();
        QTRY_COMPARE(titles(screen->pane()), (QStringList{"Desk", "Old"}));
        // The second row is "Old". Its detail has no button at all, neither the edit and dispose
        // of an active asset nor the delete of a disposed one.
        LBottomSheet* detail = screen->openDetail(screen->assets().at(1));
        QVERIFY(detail->findChildren<LButton*>().isEmpty());
        detail->dismiss();

        // The filter is set on the feature's state and not through the screen, and the list
        // follows it.
        f.finance->assetState().setStatus(AssetStatus::disposed);
        QTRY_COMPARE(titles(screen->pane()), QStringList{"Desk"});
        // None as status lifts the filter, and the disposed and the used-up asset are listed
        // together again.
        f.finance->assetState().setStatus(std::nullopt);
        QTRY_COMPARE(titles(screen->pane()), (QStringList{"Desk", "Old"}));
        screen->pane()->searchBar()->setText("nothing");
        QTRY_COMPARE(screen->pane()->model()->rowCount(), 0);
        // The search kept shows in the field of a screen opened again.
        screen.reset();
        // The first screen has been destroyed, so the text can only have come from the search
        // state that the feature holds.
        auto reopened = f.assetsScreen();
        QCOMPARE(reopened->pane()->searchBar()->text(), QString("nothing"));
    }

    // The list reads a page at a time: scrolled to its end, it reads the next.
    void theAssetListPages() {
        Fixture f;
        // Seven rows more than a page make a second page that is not full, so the end of the list
        // is reached as well as the step to the next page.
        const int count = FixedAssetRepository::pageSize + 7;
        // The rows go straight into the table in one transaction, which spares the test a separate
        // write for each asset. The lambda may refer to the local count because the call is
        // awaited here.
        await(f.app.ctx().database().transaction([&](Session& s) {
            for (int i = 0; i < count; ++i) {
                // The number is padded to three digits, as in "Asset 007", so sorting the names as
                // text gives the same order as sorting the numbers.
                auto row = FixedAssetsCompanion::insert(
                    QString("a%1").arg(i), QString("Asset %1").arg(i, 3, 10, QChar('0')), f.now,
                    100, 100);
                row.status = QString("active");
                s.insert(FixedAsset::table(), row);
            }
        }));
        auto screen = f.assetsScreen();
        // Stopping at exactly one page shows that the rest is not read ahead of the scrolling.
        QTRY_COMPARE(screen->assets().size(), FixedAssetRepository::pageSize);
        QTRY_VERIFY(screen->summaryStrip()->isVisibleTo(screen.get()));
        QScrollBar* bar = screen->pane()->view()->verticalScrollBar();
        // Until the rows are laid out the bar has no range, and setting it to its maximum would
        // then move nothing and ask for no page.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(screen->assets().size(), count);
        // The last name belongs to the highest number, so the second page was added behind the
        // first and in order.
        QCOMPARE(screen->assets().last().name,
                 QString("Asset %1").arg(count - 1, 3, 10, QChar('0')));
    }

    void aFailedAssetWriteKeepsTheSheet() {
        Fixture f;
        // The trigger makes the insert into the sync queue fail, not the one into the assets
        // table. The test thus covers a save whose second half is refused.
        await(f.app.ctx().database().run([](Session& s) {
            s.customStatement("CREATE TRIGGER refuse_queue BEFORE INSERT ON sync_queue "
                              "BEGIN SELECT RAISE(ABORT, 'queue refused'); END");
        }));
        auto screen = f.assetsScreen();
        MasterSheet* sheet = screen->openSheet(std::nullopt);
        type(sheet, "nameField", "Van");
        type(sheet, "priceField", "12000");
        sheet->saveButton()->click();
        // The error arrives after the click, once the database has answered, and is shown on the
        // screen behind the sheet.
        QTRY_VERIFY(MessageBar::currentText(screen.get()).startsWith("Error: "));
        QVERIFY(sheet->isVisible());
        // No asset is left behind without its queue entry, so the two inserts stand or fall
        // together.
        QCOMPARE(f.storedAssets(), 0);
    }

    // A dispose or delete the table refuses is shown on the list, its detail
    // staying open and the asset as it was.
    void aFailedAssetActionKeepsTheDetail_data() {
        // Disposing changes the row and deleting removes it, so the two cases need triggers on
        // different statements.
        QTest::addColumn<bool>("disposed");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("button");
        QTest::newRow("dispose") << false << "UPDATE"
                                 << "assetDisposeButton";
        QTest::newRow("delete") << true << "DELETE"
                                << "assetDeleteButton";
    }
    void aFailedAssetActionKeepsTheDetail() {
        QFETCH(bool, disposed);
        QFETCH(QString, statement);
        QFETCH(QString, button);
        Fixture f;
        FixedAssetRepository& assets = f.finance->fixedAssets();
        const QString van = await(assets.create(
            {.name = "Van", .purchaseDate = f.now, .purchasePrice = 100, .usefulLifeMonths = 12}));
        // The delete button is offered for a disposed asset, so the asset is brought to that
        // status while the table still accepts changes.
        if (disposed)
            await(assets.disposeAsset(van));
        // The trigger is created after the asset has been prepared, so it can refuse nothing but
        // what the button sets off. The statement is captured by value, as the work may run apart
        // from this function.
        await(f.app.ctx().database().run([statement](Session& s) {
            s.customStatement(QStringLiteral("CREATE TRIGGER refuse_assets BEFORE %1 ON "
                                             "fixed_assets BEGIN SELECT RAISE(ABORT, 'assets "
                                             "refused'); END")
                                  .arg(statement));
        }));
        auto screen = f.assetsScreen();
        QTRY_COMPARE(screen->assets().size(), 1);
        // Guarded, so that a detail closed and deleted by mistake reads as null in the check below
        // instead of leaving a dangling pointer.
        QPointer<LBottomSheet> detail = screen->openDetail(screen->assets().first());
        confirmNextDialog();
        detail->findChild<LButton*>(button)->click();
        QTRY_VERIFY(MessageBar::currentText(screen.get()).startsWith("Error: "));
        // The text given in the trigger reaches the message, which shows that the failure was the
        // one set up here and not some other error.
        QVERIFY(MessageBar::currentText(screen.get()).contains("assets refused"));
        // Being alive is not enough, since a sheet on its way out still exists for a while, so the
        // closing state is checked too.
        QVERIFY(detail && !detail->isClosing());
        QCOMPARE(f.storedAssets(), 1);
        // The status shown is the one the asset had before the click, so the screen does not run
        // ahead of a write that failed.
        QCOMPARE(screen->assets().first().status,
                 disposed ? AssetStatus::disposed : AssetStatus::active);
    }
};

LUMORA_TEST_MAIN(TestFinanceScreens)
#include "tst_finance_screens.moc"
