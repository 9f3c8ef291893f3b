/*
 * Drives the category, brand and unit screens as a user would, with real widgets on top of the
 * app's own repositories. A test seeds rows through a repository, shows a screen, then clicks
 * lines, fills sheets or types a search, and checks the list model, the message bar or the stored
 * row. Lists and saves finish asynchronously, so the first check after a change usually waits and
 * the ones behind it compare directly. Signal spies are set up before the action they measure.
 */
#include "core/sync/sync_queue_dao.h"
#include "features/catalogue/data/brand_repository.h"
#include "features/catalogue/data/category_repository.h"
#include "features/catalogue/data/unit_conversion_repository.h"
#include "features/catalogue/data/unit_repository.h"
#include "features/catalogue/ui/catalogue_feature.h"
#include "features/catalogue/ui/catalogue_texts.h"
#include "features/catalogue/ui/screens/add_edit_category_screen.h"
#include "features/catalogue/ui/screens/brand_list_screen.h"
#include "features/catalogue/ui/screens/category_list_screen.h"
#include "features/catalogue/ui/screens/unit_list_screen.h"
#include "shared/app/search_text.h"
#include "shared/layouts/module_menus.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/master_list_model.h"
#include "shared/widgets/master_list_pane.h"
#include "shared/widgets/master_sheet.h"
#include "shared/widgets/message_bar.h"
#include "support/app_fixture.h"
#include "support/model_watch.h"
#include "support/test_main.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>

namespace {

using Part = MasterRowDelegate::Part;

// Declare it before the screens in a test. Locals are destroyed in reverse order, so the screens
// go first, while the repositories, searches and router they were given still exist.
struct Fixture {
    AppFixture app;
    CatalogueFeature* catalogue = nullptr;

    Fixture() {
        // The features have to be added before one can be looked up. The pointer taken next does
        // not own the feature.
        app.addFeatures();
        catalogue = &app.feature<CatalogueFeature>();
    }
    // Takes ownership at once and gives the screen a fixed size before showing it, because click()
    // works from the positions of laid out lines.
    template <class S> std::unique_ptr<S> shown(S* screen) {
        std::unique_ptr<S> owned(screen);
        owned->resize(520, 640);
        owned->show();
        watchViewModels(owned.get());
        return owned;
    }
    std::unique_ptr<CategoryListScreen> categoryList() {
        return shown(new CategoryListScreen(
            {catalogue->categories(), catalogue->categorySearch(), app.router()}));
    }
    // With an id the form loads that category; with nullopt it starts a new one.
    std::unique_ptr<AddEditCategoryScreen> categoryForm(std::optional<QString> id) {
        return shown(new AddEditCategoryScreen({catalogue->categories(), app.router()}, id));
    }
    std::unique_ptr<BrandListScreen> brandList() {
        return shown(new BrandListScreen({catalogue->brands(), catalogue->brandSearch()}));
    }
    std::unique_ptr<UnitListScreen> unitList() {
        return shown(new UnitListScreen(
            {catalogue->units(), catalogue->conversions(), catalogue->unitSearch()}));
    }
};

// Lists the lines the model holds at this moment, in order. Children of a collapsed row are not
// among them.
QStringList titles(MasterListPane* pane) {
    QStringList list;
    for (int i = 0; i < pane->model()->rowCount(); ++i)
        list << pane->model()->rowAt(i).title;
    return list;
}

// Clicks a part of a line as a user would.
void click(MasterListPane* pane, int row, Part part) {
    // The delegate paints the parts of a line, so there are no child widgets to look up: the
    // target is worked out from the line's rectangle, the layout direction and the row's data.
    QListView* view = pane->view();
    const QRect line = view->visualRect(pane->model()->index(row));
    const QRect target =
        MasterRowDelegate::partRect(line, view->layoutDirection(), pane->model()->rowAt(row),
                                    part == Part::row ? Part::row : part);
    QPoint at = target.center();
    // A click meant for the row itself goes 40 pixels left of the middle of the line, level with
    // its centre.
    if (part == Part::row)
        at = QPoint(line.center().x() - 40, line.center().y());
    // Item views receive mouse events on their viewport, and visualRect gives viewport
    // coordinates, so the point needs no mapping.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Call this before the click that opens the dialog, so that the answer is already scheduled even
// if the click does not return until the dialog closes. It looks again every 20 ms until a modal
// dialog is up.
void answerNextDialog(bool confirm) {
    QTimer::singleShot(20, [confirm] {
        QWidget* dialog = QApplication::activeModalWidget();
        // Sheets can be the active modal widget too; they are recognised by their object name and
        // passed over, so that a question asked on top of one still gets its answer.
        if (!dialog || dialog->objectName().endsWith("Sheet"))
            return answerNextDialog(confirm);
        dialog->findChild<LButton*>(confirm ? "confirmButton" : "cancelButton")->click();
    });
}

// Replaces the whole text of the field; it does not append or send key presses.
void type(MasterSheet* sheet, const QString& field, const QString& text) {
    sheet->findChild<LTextField*>(field)->setText(text);
}

} // namespace

// Tests share no state: the ones that need the app build their own Fixture.
class TestCatalogueScreens : public QObject {
    Q_OBJECT

private slots:
    void treeOpensRowsAndSearchesFlat() {
        Fixture f;
        CategoryRepository& repo = f.catalogue->categories();
        const QString drinks = await(repo.create({.name = "Drinks"}));
        await(repo.create({.name = "Tea", .parentId = drinks}));
        const QString juice = await(repo.create({.name = "Juice", .parentId = drinks}));
        // A deleted child stays in the tree: Juice is counted by the pill and listed when Drinks
        // is opened.
        await(repo.remove(juice));
        // Sort order ranks above the name here: with 5, Bakery comes after Drinks, though by name
        // it would come first.
        const QString bakery = await(repo.create({.name = "Bakery", .sortOrder = 5}));
        auto screen = f.categoryList();
        MasterListPane* pane = screen->pane();
        QTRY_COMPARE(titles(pane), (QStringList{"Drinks", "Bakery"}));
        // Rows start collapsed; the pill counts every child, deleted ones too.
        QCOMPARE(pane->model()->rowAt(0).badge, 2);
        QVERIFY(pane->model()->rowAt(0).expandable && !pane->model()->rowAt(0).expanded);
        QVERIFY(!pane->model()->rowAt(1).expandable);

        // Opening a row inserts its children below it.
        QSignalSpy reset(pane->model(), &QAbstractItemModel::modelReset);
        // Both spies start after the first load, so they count just what opening the row and the
        // later insert cause.
        QSignalSpy inserted(pane->model(), &QAbstractItemModel::rowsInserted);
        click(pane, 0, Part::row);
        QCOMPARE(titles(pane), (QStringList{"Drinks", "Juice", "Tea", "Bakery"}));
        // Juice and Tea arrive in one insertion, not one signal per child.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(pane->model()->rowAt(1).depth, 1);
        // A pulled child shows in the open row without any action.
        auto pulled = CategoriesCompanion::insert("pulled", "Coffee");
        pulled.parentId = drinks;
        // Goes straight to the table, past the repository, so the screen can learn of it only
        // through its live list.
        await(f.app.ctx().database().insert(Category::table(), pulled));
        QTRY_COMPARE(titles(pane), (QStringList{"Drinks", "Coffee", "Juice", "Tea", "Bakery"}));
        // Neither opening the row nor the pulled child may reset the model, since a reset would
        // drop the selection and the persistent indexes.
        QCOMPARE(reset.size(), 0);

        // A row without children opens its form.
        click(pane, 4, Part::row);
        QCOMPARE(f.app.router().currentLocation(), "/categories/edit/" + bakery);

        // The search ignores case and flattens the tree: Tea is found below Drinks, yet is shown
        // alone at depth 0.
        f.catalogue->categorySearch().setText("TE");
        QTRY_COMPARE(titles(pane), QStringList{"Tea"});
        QCOMPARE(pane->model()->rowAt(0).depth, 0);
        f.catalogue->categorySearch().setText("");
        // Clearing the search brings back Drinks, its three children and Bakery, so the opened row
        // has stayed open.
        QTRY_COMPARE(titles(pane).size(), 5);
    }

    // A category with an active child cannot be deleted; the user gets a message and the category
    // stays active.
    void deletingAParentWithChildrenIsRefused() {
        Fixture f;
        CategoryRepository& repo = f.catalogue->categories();
        const QString drinks = await(repo.create({.name = "Drinks"}));
        await(repo.create({.name = "Tea", .parentId = drinks}));
        auto screen = f.categoryList();
        QTRY_COMPARE(titles(screen->pane()), QStringList{"Drinks"});
        // Answers yes, so that a category left in place is due to its child and not to a cancelled
        // question.
        answerNextDialog(true);
        click(screen->pane(), 0, Part::remove);
        QTRY_COMPARE(MessageBar::currentText(screen.get()),
                     CatalogueTexts::english().hasSubcategories);
        QVERIFY(await(repo.getById(drinks))->active);
    }

    // Editing Tea must not offer Tea itself or its child Green as parent, because either choice
    // would close a loop in the tree.
    void formLoadsAndOffersNoParentInsideTheBranch() {
        Fixture f;
        CategoryRepository& repo = f.catalogue->categories();
        const QString drinks = await(repo.create({.name = "Drinks"}));
        const QString tea = await(repo.create({.name = "Tea", .parentId = drinks, .sortOrder = 3}));
        await(repo.create({.name = "Green", .parentId = tea}));
        await(repo.create({.name = "Bakery"}));
        f.app.router().go("/categories");
        auto form = f.categoryForm(tea);
        QTRY_COMPARE(form->findChild<LTextField*>("nameField")->text(), QString("Tea"));
        QCOMPARE(form->findChild<LTextField*>("sortOrderField")->text(), QString("3"));
        // Tea has no Arabic name, and a missing one shows as empty text.
        QCOMPARE(form->findChild<LTextField*>("nameArField")->text(), QString());
        QComboBox* parents = form->parentChoice();
        // Of the four categories two are left, Bakery and Drinks; the root entry in front makes
        // three.
        QTRY_COMPARE(parents->count(), 3);
        QCOMPARE(parents->itemText(0), CatalogueTexts::english().rootCategory);
        QCOMPARE(parents->itemText(1), QString("Bakery"));
        QCOMPARE(parents->currentText(), QString("Drinks"));

        // A sort order that is no whole number saves nothing.
        form->findChild<LTextField*>("sortOrderField")->setText("2.5");
        // The failed save leaves the form open with its error, so the same form can be corrected
        // and saved again below.
        form->save();
        QCOMPARE(form->findChild<LTextField*>("sortOrderField")->error(),
                 std::optional<QString>("Enter a valid number"));
        form->findChild<LTextField*>("sortOrderField")->setText("7");
        form->findChild<LTextField*>("nameField")->setText("Black tea");
        form->save();
        // Reads the row afresh on each try until the save has landed. The sort order belongs to
        // the same save, so it is compared without waiting.
        QTRY_COMPARE(await(repo.getById(tea))->name, QString("Black tea"));
        QCOMPARE(await(repo.getById(tea))->sortOrder, 7);
    }

    void newCategoryFormStartsEmpty() {
        Fixture f;
        auto form = f.categoryForm(std::nullopt);
        QCOMPARE(form->findChild<LTextField*>("sortOrderField")->text(), QString("0"));
        form->save();
        QCOMPARE(form->findChild<LTextField*>("nameField")->error(),
                 std::optional<QString>("This field is required"));
        // This select has no filter, so it would also find an inactive row: the refused save wrote
        // nothing at all.
        QVERIFY(await(f.app.ctx().database().select(Category::table())).isEmpty());
    }

    void brandListAndSheet() {
        Fixture f;
        BrandRepository& repo = f.catalogue->brands();
        await(repo.create("Zed", QString::fromUtf8("زد")));
        auto screen = f.brandList();
        MasterListPane* pane = screen->pane();
        QTRY_COMPARE(titles(pane), QStringList{"Zed"});
        // The Arabic name is the second line of a brand's row.
        QCOMPARE(pane->model()->rowAt(0).subtitle, QString::fromUtf8("زد"));

        MasterSheet* sheet = screen->openSheet(std::nullopt);
        // Blanks alone count as no name. The sheet stays open after the error and is used again
        // for the valid name.
        type(sheet, "nameField", "   ");
        sheet->saveButton()->click();
        QCOMPARE(sheet->findChild<LTextField*>("nameField")->error(),
                 std::optional<QString>("This field is required"));
        // The blanks around the name are trimmed before saving, as the title "Acme" in the list
        // shows.
        type(sheet, "nameField", " Acme ");
        QSignalSpy closed(sheet, &QDialog::accepted);
        sheet->saveButton()->click();
        // wait() reports a signal that arrives after it was called, so this relies on the sheet
        // being accepted after the click has returned, once the save is done.
        QVERIFY(closed.wait(kTestWaitMs));
        QTRY_COMPARE(titles(pane), (QStringList{"Acme", "Zed"}));

        // A click on the row opens its sheet filled.
        click(pane, 1, Part::row);
        // The sheet just saved may linger hidden until it is deleted: the shown one.
        QTRY_VERIFY(findVisible<MasterSheet>(screen.get(), "brandSheet"));
        auto* edit = findVisible<MasterSheet>(screen.get(), "brandSheet");
        QCOMPARE(edit->findChild<LTextField*>("nameArField")->text(), QString::fromUtf8("زد"));
        // Closes the sheet without saving, so it does not lie over the list for the click that
        // follows.
        edit->reject();

        answerNextDialog(true);
        click(pane, 0, Part::remove);
        QTRY_COMPARE(titles(pane), QStringList{"Zed"});
        QCOMPARE(MessageBar::currentText(screen.get()), QString("Brand deleted"));
    }

    // Walks through both tabs in one go. Later steps depend on earlier ones: the units made first
    // are the choices in the conversion sheet, and the search text set halfway stays set to the
    // end.
    void unitTabsAndSheets() {
        Fixture f;
        UnitRepository& units = f.catalogue->units();
        const QString piece = await(units.create({.name = "Piece", .shortName = QString("pc")}));
        auto screen = f.unitList();
        QTRY_COMPARE(titles(screen->unitsPane()), QStringList{"Piece"});
        QCOMPARE(screen->unitsPane()->model()->rowAt(0).chip, QString("pc"));

        // Fewer than two units: no conversion sheet.
        screen->tabs()->setCurrentIndex(1);
        // What add() opens depends on the current tab: index 1 holds the conversions, index 0 the
        // units.
        screen->add();
        QCOMPARE(MessageBar::currentText(screen.get()), QString("No units found"));
        QVERIFY(!screen->findChild<MasterSheet*>("conversionSheet"));

        screen->tabs()->setCurrentIndex(0);
        screen->add();
        auto* unitSheet = screen->findChild<MasterSheet*>("unitSheet");
        QVERIFY(unitSheet);
        type(unitSheet, "nameField", "Box");
        QSignalSpy unitSaved(unitSheet, &QDialog::accepted);
        unitSheet->saveButton()->click();
        QVERIFY(unitSaved.wait(kTestWaitMs));
        QTRY_COMPARE(titles(screen->unitsPane()), (QStringList{"Box", "Piece"}));

        // A search on the units tab leaves the conversion choices whole.
        f.catalogue->unitSearch().setText("Pie");
        QTRY_COMPARE(titles(screen->unitsPane()), QStringList{"Piece"});
        MasterSheet* sheet = screen->openConversionSheet();
        QVERIFY(sheet);
        auto* from = sheet->findChild<QComboBox*>("fromUnit");
        auto* to = sheet->findChild<QComboBox*>("toUnit");
        // Box and Piece are both offered although the units tab is filtered down to Piece.
        QCOMPARE(from->count(), 2);
        // Two mistakes at once, the same unit on both sides and a factor of 0. Both must be
        // reported by one press of the button.
        from->setCurrentIndex(from->findText("Piece"));
        to->setCurrentIndex(to->findText("Piece"));
        type(sheet, "factorField", "0");
        sheet->saveButton()->click();
        // isVisibleTo asks whether the label would show if the sheet does, so the answer does not
        // depend on the state of the windows above it.
        QVERIFY(sheet->findChild<QLabel*>("toUnitError")->isVisibleTo(sheet));
        QVERIFY(sheet->findChild<LTextField*>("factorField")->error());
        to->setCurrentIndex(to->findText("Box"));
        type(sheet, "factorField", "12");
        QSignalSpy conversionSaved(sheet, &QDialog::accepted);
        sheet->saveButton()->click();
        QVERIFY(conversionSaved.wait(kTestWaitMs));
        QCOMPARE(MessageBar::currentText(screen.get()), QString("Unit conversion saved"));
        QTRY_COMPARE(titles(screen->conversionsPane()), QStringList{"Piece  ->  Box"});
        // The factor typed as "12" is shown with a decimal point.
        QCOMPARE(screen->conversionsPane()->model()->rowAt(0).subtitle,
                 QString("Conversion Factor: 12.0"));

        // A deleted unit still names its conversions.
        await(units.remove(piece));
        // The search for "Pie" still applies, so with Piece deleted the tab is empty although Box
        // is still active.
        QTRY_VERIFY(titles(screen->unitsPane()).isEmpty());
        QCOMPARE(titles(screen->conversionsPane()), QStringList{"Piece  ->  Box"});

        answerNextDialog(true);
        click(screen->conversionsPane(), 0, Part::remove);
        QTRY_VERIFY(titles(screen->conversionsPane()).isEmpty());
        QCOMPARE(MessageBar::currentText(screen.get()), QString("Unit conversion deleted"));
    }

    // The same steps run for the three lists; the text in the column picks the repository and the
    // screen.
    void listsFollowAWriteRowByRow_data() {
        QTest::addColumn<QString>("list");
        QTest::newRow("categories") << "categories";
        QTest::newRow("brands") << "brands";
        QTest::newRow("units") << "units";
    }

    // A row written elsewhere comes in as one inserted row, and a renamed row
    // moves to its new place as one moved row: the selection and the rows'
    // persistent indexes follow, and the model is never reset.
    void listsFollowAWriteRowByRow() {
        QFETCH(QString, list);
        Fixture f;
        // Returns the new id, which the rename needs later. The branches must return the same
        // type, since the lambda's return type is deduced from them.
        const auto create = [&](const QString& name) {
            if (list == "categories")
                return await(f.catalogue->categories().create({.name = name}));
            if (list == "brands")
                return await(f.catalogue->brands().create(name));
            return await(f.catalogue->units().create({.name = name}));
        };
        const auto rename = [&](const QString& id, const QString& name) {
            if (list == "categories")
                await(f.catalogue->categories().update(id, {.name = name}));
            else if (list == "brands")
                await(f.catalogue->brands().update(id, name, std::nullopt));
            else
                await(f.catalogue->units().update(id, {.name = name}));
        };
        create("Apple");
        const QString zestId = create("Zest");
        // Holds whichever screen is built, so that it outlives the branch that made it. The pane
        // belongs to that screen and stays valid only as long as this pointer does.
        std::unique_ptr<QWidget> screen;
        MasterListPane* pane = nullptr;
        if (list == "categories") {
            auto owned = f.categoryList();
            pane = owned->pane();
            screen = std::move(owned);
        } else if (list == "brands") {
            auto owned = f.brandList();
            pane = owned->pane();
            screen = std::move(owned);
        } else {
            auto owned = f.unitList();
            pane = owned->unitsPane();
            screen = std::move(owned);
        }
        // Both rows must be there before the indexes below are taken.
        QTRY_COMPARE(titles(pane), (QStringList{"Apple", "Zest"}));
        MasterListModel* model = pane->model();
        // Selects Zest, the row that will be pushed down by the insertion and then moved by the
        // rename.
        pane->view()->setCurrentIndex(model->index(1));
        const QPersistentModelIndex apple = model->index(0);
        const QPersistentModelIndex zest = model->index(1);
        // The counts add up over the whole test, so the single insertion of Mango is still counted
        // as 1 after the rename.
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);

        create("Mango");
        QTRY_COMPARE(titles(pane), (QStringList{"Apple", "Mango", "Zest"}));
        QCOMPARE(inserted.size(), 1);
        // Arguments 1 and 2 of rowsInserted are the first and last new row: 1 to 1 is a single row
        // between Apple and Zest.
        QCOMPARE(inserted.at(0).at(1).toInt(), 1);
        QCOMPARE(inserted.at(0).at(2).toInt(), 1);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(apple.row(), 0);
        // Mango pushes Zest from row 1 to row 2, and the current index has to go with it.
        QCOMPARE(zest.row(), 2);
        QCOMPARE(pane->view()->currentIndex().row(), 2);
        QVERIFY(pane->view()->selectionModel()->isSelected(model->index(2)));

        // Zest becomes Banana and goes from row 2 to row 1, ahead of Mango. A removal followed by
        // an insertion would give the same titles but lose the selection, hence the checks on the
        // signals.
        rename(zestId, "Banana");
        QTRY_COMPARE(titles(pane), (QStringList{"Apple", "Banana", "Mango"}));
        QCOMPARE(moved.size(), 1);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(apple.row(), 0);
        QCOMPARE(zest.row(), 1);
        QCOMPARE(pane->view()->currentIndex().row(), 1);
        // Exactly one row is selected, so the move has not left a second selection at the old
        // place.
        QCOMPARE(pane->view()->selectionModel()->selectedRows(),
                 (QModelIndexList{model->index(1)}));
    }

    // The menu entries depend on the modules in the signed-in profile. The profile names them in
    // the singular, while the routes are plural.
    void moreShowsTheCatalogueToItsModules() {
        Fixture f;
        f.app.signIn(R"({"id":3,"role_id":4,"role":{"modules":["category","brand","unit"]}})");
        QStringList routes;
        // Filters the entries by the profile and the router, so the features must already be
        // added, which the fixture has done.
        for (const ModuleMenuEntry& entry :
             visibleEntries(moreModules(), f.app.ctx().profile().state(), f.app.router()))
            routes << entry.route;
        QVERIFY(routes.contains("/categories"));
        QVERIFY(routes.contains("/brands"));
        QVERIFY(routes.contains("/units"));
    }
};

// As the test class sits in a .cpp file, the moc output is included below it.
LUMORA_TEST_MAIN(TestCatalogueScreens)
#include "tst_catalogue_screens.moc"
