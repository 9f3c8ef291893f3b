/*
 * Drives the contact list, the add and edit form and the card delegate over a temporary database,
 * and checks what they show and what ends up in the contacts table. Most tests build a Fixture,
 * seed it through the repository or by direct inserts, open a screen from it and reach the child
 * widgets by object name. Loading runs through the event loop, so loaded results are polled with
 * the QTRY macros, while a plain comparison right after a call expects the value to be there
 * already. Locale and layout direction belong to the whole process, so the tests that switch them
 * restore them through scope guards.
 */
#include "core/l10n/common_texts.h"
#include "core/sync/sync_queue_dao.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/providers/contact_list_filter.h"
#include "features/contacts/ui/contact_texts.h"
#include "features/contacts/ui/screens/add_edit_contact_screen.h"
#include "features/contacts/ui/screens/contact_list_screen.h"
#include "features/contacts/ui/widgets/contact_card_delegate.h"
#include "features/contacts/ui/widgets/contact_list_model.h"
#include "features/orders/data/order_repository.h"
#include "shared/router/router.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "support/db_test_support.h"
#include "support/model_watch.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Members are built top to bottom and destroyed in reverse, so each one can rely on those above
// it: the database needs the file's path, the repository needs the database and the queue. Declare
// the fixture before any screen taken from it, since the screens work on its repository, filter
// and router.
struct Fixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    SyncQueueDao queue{db};
    ContactRepository repository{db, queue};
    ContactListFilter filter;
    Router router;

    // The tests compare against the English texts, so the locale must not come from the machine
    // they run on.
    Fixture() { QLocale::setDefault(QLocale(QLocale::English)); }
    // The fixed size and the show give the view real geometry, which the tests that click on a
    // card or grab its pixels depend on. The caller owns the screen, and closing it leaves the
    // filter in the fixture as it was.
    std::unique_ptr<ContactListScreen> list() {
        auto screen = std::make_unique<ContactListScreen>(
            ContactListScreen::Services{repository, filter, router});
        screen->resize(500, 600);
        screen->show();
        watchViewModels(screen.get());
        return screen;
    }
    // Without an id the form creates a contact; with one it loads that contact first, so the
    // fields are not filled yet when this returns.
    std::unique_ptr<AddEditContactScreen> form(std::optional<QString> id = {}) {
        auto screen = std::make_unique<AddEditContactScreen>(
            AddEditContactScreen::Services{repository, router}, id);
        screen->show();
        return screen;
    }
    // Reads the names from the model in row order. Only rows already loaded are counted, so a list
    // longer than one page gives just its fetched part.
    QStringList shown(ContactListScreen& screen) {
        QStringList names;
        auto* model = screen.model();
        for (int i = 0; i < model->rowCount(); ++i)
            names << model->contactAt(i).name;
        return names;
    }
    // Reads the table directly instead of going through the repository or a screen, so it tells
    // what was stored. The order by name keeps positions such as front() predictable.
    QList<Contact> all() { return await(db.select(db.contacts(), {.orderBy = "name ASC"})); }
};

// Arms a click on the confirm or cancel button of the next modal dialog. Call it before the step
// that opens the dialog, because a modal dialog can hold that step until it is answered, and a
// line after it would then come too late.
void answerNextDialog(bool confirm) {
    QTimer::singleShot(20, [confirm] {
        QWidget* dialog = QApplication::activeModalWidget();
        // The dialog may not be up at the first tick, so the timer arms itself again, every 20 ms,
        // until a modal widget is active.
        if (!dialog)
            return answerNextDialog(confirm);
        dialog->findChild<LButton*>(confirm ? "confirmButton" : "cancelButton")->click();
    });
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table, and the
// slot of the same name without the ending runs once per row of it, fetching the columns by name.
class TestContactScreens : public QObject {
    Q_OBJECT

private slots:
    // A contact pulled with an English and an Arabic name keeps both and is
    // shown by the name of the reading language, in the list (read as rows)
    // and where a statement joins the name (an order's customer); a contact
    // with one name shows it in both.
    void showsThePulledNameOfTheReadingLanguage_data() {
        // The names can stand in any order, since the test sorts both sides. Sam has a single name
        // and therefore appears in both rows.
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("customer");
        QTest::newRow("English") << QLocale::English
                                 << QStringList{"Gulf Trading Co.", "Sam", "Walk-in Customer"}
                                 << "Walk-in Customer";
        QTest::newRow("Arabic") << QLocale::Arabic
                                << QStringList{"شركة الخليج التجارية", "Sam", "عميل نقدي"}
                                << "عميل نقدي";
    }
    void showsThePulledNameOfTheReadingLanguage() {
        QFETCH(QLocale::Language, language);
        QFETCH(QStringList, names);
        QFETCH(QString, customer);
        SyncTestFixture f;
        // The three contacts cover three shapes of a name in the answer: an object with en and ar,
        // a plain name beside name_ar, and a plain name alone.
        f.serve("/contacts", listAnswer("contacts", parseJson(R"([
                    {"id": 1, "name": {"en": "Walk-in Customer", "ar": "عميل نقدي"},
                     "type": "customer"},
                    {"id": 2, "name": "Gulf Trading Co.", "name_ar": "شركة الخليج التجارية",
                     "type": "supplier"},
                    {"id": 3, "name": "Sam", "type": "customer"}])")
                                                        .toArray()));
        awaitTask(f.service->syncContacts());
        // Ordered by the name column the rows are Gulf Trading Co., Sam and Walk-in Customer,
        // which is why index 2 is the walk-in customer and index 1 is Sam.
        const auto stored = await(f.db.select(f.db.contacts(), {.orderBy = "name ASC"}));
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored[2].name, QString("Walk-in Customer"));
        QCOMPARE(stored[2].nameAr.value_or(""), QString("عميل نقدي"));
        // A missing Arabic name is stored as null, not as a copy of the other name, so showing Sam
        // in Arabic depends on a fallback at reading time.
        QCOMPARE(stored[1].nameAr, std::nullopt);

        // Switched only after the sync and before the screen is built, so the same stored rows are
        // read once in each language.
        QLocale::setDefault(QLocale(language));
        // A failed QCOMPARE returns from the function at once; the guard still puts English back
        // for the tests that follow.
        const auto english = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English)); });
        // Built by hand because the contacts are in the sync fixture's database. The local Fixture
        // would open a database of its own and set the locale back to English.
        SyncQueueDao queue{f.db};
        ContactRepository repository{f.db, queue};
        ContactListFilter filter;
        Router router;
        ContactListScreen screen(ContactListScreen::Services{repository, filter, router});
        screen.resize(500, 600);
        screen.show();
        auto* model = screen.model();
        QTRY_COMPARE(model->rowCount(), 3);
        QStringList shown;
        for (int i = 0; i < model->rowCount(); ++i)
            shown << model->data(model->index(i, 0), Qt::DisplayRole).toString();
        // Only which names are shown matters here, not their order in the list.
        shown.sort();
        QStringList expected = names;
        expected.sort();
        QCOMPARE(shown, expected);
        // The id is the one the server gave the walk-in customer. This path picks the name inside
        // a statement and not in the model, so it needs a check of its own.
        const auto ordered = awaitTask(f.db.run(
            [](Session& s) { return OrderRepository::customerOf(s, QStringLiteral("1")); }));
        QVERIFY(ordered);
        QCOMPARE(ordered->name, customer);
    }

    void chipsFilterAndToggleBackToAll_data() {
        // The taps are clicked in order, and checked names the one chip expected to be on
        // afterwards.
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("none") << QStringList{} << "chip-all" << QStringList{"Ann", "Bob", "Cy"};
        QTest::newRow("customers")
            << QStringList{"chip-customer"} << "chip-customer" << QStringList{"Ann"};
        // A second tap on the chip that is on turns its filter off, which brings back the chip for
        // all and the full list.
        QTest::newRow("customers twice") << QStringList{"chip-customer", "chip-customer"}
                                         << "chip-all" << QStringList{"Ann", "Bob", "Cy"};
        // Tapping another chip replaces the choice instead of adding to it: after supplier and
        // then employee only Cy is left, without Bob.
        QTest::newRow("employees") << QStringList{"chip-supplier", "chip-employee"}
                                   << "chip-employee" << QStringList{"Cy"};
    }
    void chipsFilterAndToggleBackToAll() {
        QFETCH(QStringList, taps);
        QFETCH(QString, checked);
        QFETCH(QStringList, names);
        Fixture f;
        // One contact of each kind, so every kind chip has exactly one match and a wrong filter
        // shows at once.
        await(f.repository.create({.name = "Ann", .isCustomer = true}));
        await(f.repository.create({.name = "Bob", .isSupplier = true}));
        await(f.repository.create({.name = "Cy", .isEmployee = true}));
        auto screen = f.list();
        // Waiting for the full list first ties the later result to the taps and not to the first
        // load.
        QTRY_COMPARE(f.shown(*screen), (QStringList{"Ann", "Bob", "Cy"}));
        for (const QString& chip : taps)
            screen->findChild<QPushButton*>(chip)->click();
        QTRY_COMPARE(f.shown(*screen), names);
        // Goes through all the chips, so a chip that stayed on beside the expected one fails as
        // well.
        for (auto* chip : screen->findChildren<QPushButton*>(QRegularExpression("^chip-")))
            QCOMPARE(chip->isChecked(), chip->objectName() == checked);
    }

    void reopenedListShowsItsSearchAndChip() {
        Fixture f;
        await(f.repository.create({.name = "Ann", .isCustomer = true}));
        // Anton also matches the search for An but is a supplier. Finding only Ann at the end
        // therefore proves that the chip and the search are both applied.
        await(f.repository.create({.name = "Anton", .isSupplier = true}));
        {
            auto screen = f.list();
            screen->findChild<QPushButton*>("chip-customer")->click();
            auto* search = screen->findChild<LSearchBar*>("contactSearch");
            search->setText("An");
            // The text may reach the filter some time after setText, so the first screen has to
            // stay open until it has arrived.
            QTRY_COMPARE(f.filter.search(), QString("An"));
        }
        auto screen = f.list();
        // Compared without waiting: the new screen takes its search text and chip from the shared
        // filter while it is being built, and only the rows load later.
        QCOMPARE(screen->findChild<LSearchBar*>("contactSearch")->text(), QString("An"));
        QVERIFY(screen->findChild<QPushButton*>("chip-customer")->isChecked());
        QTRY_COMPARE(f.shown(*screen), QStringList{"Ann"});
    }

    void emptyListOffersNoAddWithoutItsScreen() {
        Fixture f;
        auto screen = f.list();
        // Once the empty state is visible the list has loaded, so the hidden button below is a
        // decision of the screen and not a button that has yet to appear. The router of this
        // fixture has no screen registered.
        QTRY_VERIFY(screen->findChild<QWidget*>("contactsEmpty")->isVisible());
        QVERIFY(!screen->findChild<LButton*>("addContactButton")->isVisible());
    }

    void tappingACardOpensTheDetailOnceItHasAScreen() {
        Fixture f;
        const QString id = await(f.repository.create({.name = "Ann"}));
        auto screen = f.list();
        QTRY_COMPARE(f.shown(*screen).size(), 1);
        QListView* view = screen->listView();
        // visualRect answers in viewport coordinates, so the clicks below go to the viewport and
        // not to the view itself.
        const QPoint card = view->visualRect(screen->model()->index(0, 0)).center();
        QSignalSpy pushed(&f.router, &Router::pushed);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, card);
        // With no screen registered for the detail route the tap pushes nothing. Registering one
        // on the same router is enough for the next tap to work, without reopening the list.
        QCOMPARE(pushed.size(), 0);
        f.router.registerScreen("contact-detail", [](const RouteMatch&) { return new QWidget; });
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, card);
        // value(0) gives an empty entry when nothing was pushed, so a failure is reported as a
        // wrong path instead of reading out of range.
        QCOMPARE(pushed.value(0).value(0).toString(), "/contacts/detail/" + id);
    }

    void deleteAfterConfirmation() {
        Fixture f;
        await(f.repository.create({.name = "Ann"}));
        await(f.repository.create({.name = "Bob"}));
        auto screen = f.list();
        QTRY_COMPARE(f.shown(*screen).size(), 2);
        // The cancelled round comes first and has to leave both contacts in the table.
        answerNextDialog(false);
        screen->confirmDelete(0);
        QCOMPARE(f.all().size(), 2);
        // A right click on the line offers the deletion in its menu.
        QListView* view = screen->listView();
        const QPoint at = view->visualRect(view->model()->index(0, 0)).center();
        // The event carries the position twice, local to the viewport and on the screen. sendEvent
        // delivers it before returning, so the menu can be looked up on the next line.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &click);
        // The pointer turns null if the menu is deleted in the meantime, which the check at the
        // end of the test relies on.
        QPointer<QMenu> menu = screen->findChild<QMenu*>("contactActions");
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().at(0)->text(), ContactTexts::english().deleteTitle);
        answerNextDialog(true);
        menu->findChild<QAction*>("delete")->trigger();
        // The list is sorted by name, so the line at row 0 was Ann and Bob is the one left.
        QTRY_COMPARE(f.shown(*screen), QStringList{"Bob"});
        QTRY_COMPARE(MessageBar::currentText(screen.get()), ContactTexts::english().contactDeleted);
        if (menu)
            menu->close();
    }

    void listReadsLivePagesAndDropsADeletedRow() {
        Fixture f;
        // Two full pages and ten more rows: the first load and two fetches are needed, and the
        // last fetch is a partial page that ends the list.
        const int total = int(2 * ContactRepository::pageSize + 10);
        // Inserted in one transaction instead of by one repository call per contact. The number is
        // padded to four digits so that sorting by text follows the count: C 0002 comes before C
        // 0010.
        await(f.db.transaction([&](Session& s) {
            for (int i = 0; i < total; ++i)
                s.insert(f.db.contacts(), ContactsCompanion::insert(
                                              QStringLiteral("id-%1").arg(i),
                                              QStringLiteral("C %1").arg(i, 4, 10, QChar('0'))));
        }));
        auto screen = f.list();
        ContactListModel* model = screen->model();
        QTRY_COMPARE(model->rowCount(), int(ContactRepository::pageSize));
        QCOMPARE(model->contactAt(0).name, QString("C 0000"));
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        for (const int rows : {int(2 * ContactRepository::pageSize), total}) {
            // Polled, because the model may not be ready for another fetch the moment the previous
            // rows arrive.
            QTRY_VERIFY(model->canFetchMore({}));
            model->fetchMore({});
            QTRY_COMPARE(model->rowCount(), rows);
        }
        // Each fetch adds its rows in a single insertion, so two fetches give two signals.
        QCOMPARE(inserted.size(), 2);
        QVERIFY(!model->canFetchMore({}));

        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        await(f.repository.remove(model->contactAt(1).id));
        // The arguments of rowsRemoved are the parent, the first row and the last row, so the two
        // checks below say that exactly row 1 went.
        QTRY_COMPARE(removed.size(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 1);
        QCOMPARE(removed.at(0).at(2).toInt(), 1);
        // A reset would make the view lose its scroll position and selection. The pages already
        // fetched also stay loaded, so the count drops by one and not back to one page.
        QCOMPARE(reset.size(), 0);
        QCOMPARE(model->rowCount(), total - 1);
        QCOMPARE(model->contactAt(1).name, QString("C 0002"));
    }

    void deleteWhileBeingSyncedIsRefused() {
        Fixture f;
        await(f.repository.create({.name = "Ann"}));
        // Only the status is set in this companion, and the condition matches every queue row, so
        // whatever create queued for Ann now counts as being sent.
        SyncQueueCompanion row;
        row.status = SyncQueueDao::statusInProgress;
        await(f.db.update(f.db.syncQueue(), row, "1 = 1", {}));
        auto screen = f.list();
        QTRY_COMPARE(f.shown(*screen).size(), 1);
        // The dialog is confirmed here, so it is the state of the queue and not the user that
        // stops the deletion.
        answerNextDialog(true);
        screen->confirmDelete(0);
        QTRY_COMPARE(MessageBar::currentText(screen.get()), ContactTexts::english().beingSynced);
        QCOMPARE(f.all().size(), 1);
    }

    void formSavesWhatItParses_data() {
        // The saved column is compared only in rows without an expected error; in the refused rows
        // its 0.0 is a filler.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("balanceError");
        QTest::addColumn<double>("saved");
        QTest::newRow("negative") << "Ann"
                                  << "-250.75"
                                  << ""
                                  << "" << -250.75;
        // Blanks are trimmed from both fields: the name is stored as Ann and the balance as 12.
        QTest::newRow("blanks around") << " Ann "
                                       << " 12 "
                                       << ""
                                       << "" << 12.0;
        QTest::newRow("empty is zero") << "Ann"
                                       << ""
                                       << ""
                                       << "" << 0.0;
        QTest::newRow("letters refused") << "Ann"
                                         << "12abc"
                                         << "" << CommonTexts::current().enterValidNumber << 0.0;
        QTest::newRow("blank name") << "   "
                                    << "5" << CommonTexts::english().fieldRequired << "" << 0.0;
    }
    void formSavesWhatItParses() {
        QFETCH(QString, name);
        QFETCH(QString, balance);
        QFETCH(QString, nameError);
        QFETCH(QString, balanceError);
        QFETCH(double, saved);
        Fixture f;
        auto form = f.form();
        form->findChild<LTextField*>("nameField")->setText(name);
        form->findChild<LTextField*>("balanceField")->setText(balance);
        form->findChild<QCheckBox*>("supplierBox")->setChecked(true);
        form->save();
        // The errors are read straight after save, without waiting, so the fields have to be
        // checked before anything is written.
        QCOMPARE(form->findChild<LTextField*>("nameField")->error().value_or(""), nameError);
        QCOMPARE(form->findChild<LTextField*>("balanceField")->error().value_or(""), balanceError);
        // One bad field is enough to keep the whole contact out of the table, and there is then no
        // row left to compare.
        if (!nameError.isEmpty() || !balanceError.isEmpty()) {
            QVERIFY(f.all().isEmpty());
            return;
        }
        QTRY_COMPARE(f.all().size(), 1);
        const Contact c = f.all().front();
        QCOMPARE(c.name, QString("Ann"));
        QCOMPARE(c.balance, saved);
        QVERIFY(!c.isCustomer && c.isSupplier && !c.isEmployee);
        // The phone field was not touched, and an empty field is stored as null and not as an
        // empty text.
        QVERIFY(!c.phone);
    }

    void editLoadsTheContactBeforeSaveIsOffered() {
        Fixture f;
        const QString id = await(f.repository.create(
            {.name = "Ann", .phone = QString("0551"), .isCustomer = true, .balance = 0}));
        auto form = f.form(id);
        auto* save = form->findChild<LButton*>("bottomSaveButton");
        // Must come before anything that runs the event loop. Until the contact has loaded, a save
        // would write the empty fields over it.
        QVERIFY(!save->isEnabled());
        QTRY_VERIFY(save->isEnabled());
        QCOMPARE(form->findChild<LTextField*>("phoneField")->text(), QString("0551"));
        QCOMPARE(form->findChild<LTextField*>("balanceField")->text(), QString("0.0"));
        QVERIFY(form->findChild<QCheckBox*>("customerBox")->isChecked());
        form->findChild<LTextField*>("nameField")->setText("Anne");
        form->findChild<LTextField*>("phoneField")->setText("");
        form->save();
        QTRY_COMPARE(f.all().front().name, QString("Anne"));
        // Still one row, so the save changed Ann instead of adding a second contact.
        QCOMPARE(f.all().size(), 1);
        // A cleared phone is not written by an update.
        QCOMPARE(f.all().front().phone, QString("0551"));
    }

    void editOfAnUnknownIdCreates() {
        Fixture f;
        auto form = f.form(QString("missing"));
        // The lookup finds no row, yet the button is enabled once it has ended, and saving then
        // adds a new contact.
        QTRY_VERIFY(form->findChild<LButton*>("bottomSaveButton")->isEnabled());
        form->findChild<LTextField*>("nameField")->setText("New");
        form->save();
        QTRY_COMPARE(f.all().size(), 1);
    }

    void cardInitials_data() {
        // The initial is the first letter in upper case. An empty name gives a question mark, and
        // Arabic has no case, so its letter stays as it is.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("latin") << "ali"
                               << "A";
        QTest::newRow("empty") << ""
                               << "?";
        QTest::newRow("arabic") << QString::fromUtf8("علي") << QString::fromUtf8("ع");
    }
    void cardInitials() {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(ContactCardDelegate::initialOf(name), initial);
    }

    void negativeBalanceReadsMinusFirstInBothDirections_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void negativeBalanceReadsMinusFirstInBothDirections() {
        QFETCH(Qt::LayoutDirection, direction);
        QApplication::setLayoutDirection(direction);
        // Restored even when a check fails, or the later tests would lay out from right to left.
        const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        Fixture f;
        auto row = ContactsCompanion::insert("owed", "Nour Supplies");
        row.balance = -480.5;
        await(f.db.transaction([&](Session& s) { s.insert(f.db.contacts(), row); }));
        auto screen = f.list();
        QTRY_COMPARE(screen->model()->rowCount(), 1);
        QListView* view = screen->listView();
        // The balance is painted by the delegate and is no widget that could be asked for its
        // text, so the order of its characters is read from the pixels.
        const QImage image = view->viewport()->grab().toImage();
        const QRect card = view->visualRect(screen->model()->index(0, 0));
        // The balance is the only text in the error colour: for each ink column
        // of it, how many rows it covers. A minus covers a few, a digit many.
        const QColor error = ShellColors::current().error;
        // The differences of the three channels are added up, so edge pixels blended a little with
        // the background still count: 20, 30 and 30 make 80 and pass, while 30, 30 and 30 make 90
        // and do not.
        const auto isBalanceInk = [&](int x, int y) {
            const QColor c = image.pixelColor(x, y);
            return qAbs(c.red() - error.red()) + qAbs(c.green() - error.green()) +
                       qAbs(c.blue() - error.blue()) <
                   90;
        };
        // Filled from left to right on the screen whatever the layout direction, so the first
        // entry is the leftmost column of the balance.
        QList<int> heights;
        for (int x = card.left(); x <= card.right(); ++x) {
            int rows = 0;
            for (int y = card.top(); y <= card.bottom(); ++y)
                rows += isBalanceInk(x, y) ? 1 : 0;
            if (rows > 0)
                heights << rows;
        }
        // Makes sure a balance was really painted, which first() and last() also need. With a
        // minus column of 2 rows and a last digit column of 10, 4 is less than 10 and passes; with
        // the minus at the right end 20 would have to be less than 2.
        QVERIFY(heights.size() > 10);
        QVERIFY2(heights.first() * 2 < heights.last(), "the minus is not at the left end");
    }

    void cardBadgesInOrder() {
        // No Fixture is built here, so the badge texts need the locale set by hand.
        QLocale::setDefault(QLocale(QLocale::English));
        Contact both;
        both.isCustomer = true;
        both.isSupplier = true;
        const auto badges = ContactCardDelegate::badgesOf(both);
        QCOMPARE(badges.size(), 2);
        QCOMPARE(badges[0].first, QString("Customer"));
        QCOMPARE(badges[1].first, QString("Supplier"));
        QCOMPARE(badges[0].second, Hue::blue);
        QCOMPARE(badges[1].second, Hue::amber);
        // A contact without any of its kinds has no badge at all, not a default one.
        QVERIFY(ContactCardDelegate::badgesOf(Contact{}).isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included after it.
LUMORA_TEST_MAIN(TestContactScreens)
#include "tst_contact_screens.moc"
