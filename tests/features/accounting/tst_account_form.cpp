/*
 * Drives the account form the way a user would, through its named widgets, and checks what reaches
 * the accounts table and the sync queue. Each test builds a FormFixture, which sets up the
 * application in English with an administrator's profile, and then seeds rows straight into the
 * database and opens the form by its route. Accounts have to be seeded before the form is opened,
 * since it reads the edited account and the parents it offers while opening. Saves finish later
 * than the click, so tests wait for the route, the message or the button before reading the
 * database back.
 */
#include "core/l10n/common_texts.h"
#include "core/router/route_table.h"
#include "core/sync/sync_queue_dao.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/accounting_texts.h"
#include "features/accounting/providers/account_draft.h"
#include "features/accounting/ui/accounting_feature.h"
#include "features/accounting/ui/screens/add_edit_account_screen.h"
#include "shared/router/router.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "support/app_fixture.h"
#include "support/test_main.h"

#include "account_records.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>

using namespace account_records;

namespace {

struct FormFixture {
    AppFixture app;
    AccountingFeature* accounting = nullptr;

    FormFixture()
        : app("en") {
        app.holdAdministratorProfile();
        app.addFeatures();
        accounting = &app.feature<AccountingFeature>();
        // The form closes onto the page it was opened from.
        app.router().go("/accounts");
    }
    AppDatabase& db() { return app.ctx().database(); }
    AccountRepository& accounts() { return accounting->accounts(); }
    QString seed(const Seed& a) { return seedAccount(db(), a); }
    // Opens the form to edit the given account, or to add one when no id is given, and returns it
    // ready for input. The route is pushed as well as built, so that a save has a page to close.
    // The caller owns the screen, which therefore outlives its route and can still be asked for
    // its message after it has closed.
    std::unique_ptr<AddEditAccountScreen> form(const std::optional<QString>& id = {}) {
        const QString location = id ? "/accounts/edit/" + *id : QString("/accounts/add");
        app.router().push(location);
        std::unique_ptr<AddEditAccountScreen> screen(qobject_cast<AddEditAccountScreen*>(
            app.router().buildScreen(*matchLocation(location))));
        QSignalSpy loaded(screen.get(), &AddEditAccountScreen::loaded);
        screen->resize(600, 1000);
        screen->show();
        // The spy is attached before show(), so a load that ends during show() is already counted;
        // waiting for another signal then would last until the time limit.
        if (id && loaded.isEmpty())
            loaded.wait(kTestWaitMs);
        // The parents offered have been read.
        waitOrFail([&] {
            return combo(*screen, "parentChoice")->itemText(0) !=
                   AccountingTexts::english().loading;
        });
        return screen;
    }
    static QComboBox* combo(QWidget& screen, const char* name) {
        return screen.findChild<QComboBox*>(name);
    }
    static LTextField* field(QWidget& screen, const char* name) {
        return screen.findChild<LTextField*>(name);
    }
    // Chooses an entry as the user does.
    static void choose(QWidget& screen, const char* name, const QVariant& value) {
        QComboBox* box = combo(screen, name);
        // A null value stands for "None", which the boxes used here hold at index 0. A value not
        // in the list gives -1, which fails the test and leaves the box as it was.
        const int index = value.isNull() ? 0 : box->findData(value);
        QVERIFY2(index >= 0, qPrintable(value.toString()));
        box->setCurrentIndex(index);
        // Qt emits activated for a user's pick and not for setCurrentIndex, so it is emitted by
        // hand. It goes out even when the index stays the same, as when "None" is picked in a box
        // that already shows it.
        emit box->activated(index);
    }
    static QStringList entries(QWidget& screen, const char* name) {
        QStringList texts;
        QComboBox* box = combo(screen, name);
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // Reads the whole table and not through the repository, so inactive accounts are counted too.
    QList<Account> stored() { return await(db().select(db().accounts(), {.orderBy = "code"})); }
    int queued() { return int(await(SyncQueueDao(db()).getAll()).size()); }
};

} // namespace

class TestAccountForm : public QObject {
    Q_OBJECT

private slots:
    // The subTypes column counts the sub-types alone, without the "None" entry that the box adds.
    void typeSetsNatureAndSubTypes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("nature");
        QTest::addColumn<int>("subTypes");
        QTest::newRow("asset") << "asset"
                               << "debit" << 8;
        QTest::newRow("liability") << "liability"
                                   << "credit" << 5;
        QTest::newRow("equity") << "equity"
                                << "credit" << 3;
        QTest::newRow("revenue") << "revenue"
                                 << "credit" << 2;
        QTest::newRow("expense") << "expense"
                                 << "debit" << 4;
    }
    void typeSetsNatureAndSubTypes() {
        QFETCH(QString, type);
        QFETCH(QString, nature);
        QFETCH(int, subTypes);
        FormFixture f;
        // One possible parent for assets and one for liabilities; the other three types have none,
        // which the last count relies on.
        f.seed({.code = "1", .isParent = true});
        f.seed({.code = "2", .type = "liability", .isParent = true});
        auto screen = f.form();
        // Add mode starts empty, on an asset with no parent, role or sub-type.
        QCOMPARE(f.field(*screen, "codeField")->text(), QString());
        QCOMPARE(f.field(*screen, "openingField")->text(), "0");
        QCOMPARE(f.combo(*screen, "typeChoice")->currentData().toString(), "asset");
        QCOMPARE(f.combo(*screen, "natureChoice")->currentData().toString(), "debit");
        for (const char* none : {"parentChoice", "roleChoice", "subTypeChoice"})
            QVERIFY(f.combo(*screen, none)->currentData().isNull());
        for (auto* box : screen->findChildren<QCheckBox*>())
            QVERIFY(!box->isChecked());

        // Parent, sub-type and role are set first, because a reset can be seen only where
        // something was chosen. The "asset" row then picks the type already shown, and its parent
        // and sub-type have to be cleared just the same.
        f.choose(*screen, "parentChoice", f.combo(*screen, "parentChoice")->itemData(1));
        f.choose(*screen, "subTypeChoice", "asset_cash");
        f.choose(*screen, "roleChoice", "main_cash");
        f.choose(*screen, "typeChoice", type);
        QCOMPARE(f.combo(*screen, "natureChoice")->currentData().toString(), nature);
        // "None" adds one: 8 + 1 = 9 entries for an asset, 2 + 1 = 3 for revenue.
        QCOMPARE(f.combo(*screen, "subTypeChoice")->count(), subTypes + 1);
        QVERIFY(f.combo(*screen, "parentChoice")->currentData().isNull());
        QVERIFY(f.combo(*screen, "subTypeChoice")->currentData().isNull());
        // The role stays; the parents offered are the chosen type's.
        QCOMPARE(f.combo(*screen, "roleChoice")->currentData().toString(), "main_cash");
        const int parents = type == "asset" || type == "liability" ? 1 : 0;
        QCOMPARE(f.combo(*screen, "parentChoice")->count(), parents + 1);
    }

    // What keeps a save from storing anything, each shown where it belongs.
    void refusedSavesStoreNothing_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("codeError");
        QTest::addColumn<QString>("openingError");
        QTest::addColumn<QString>("message");
        const AccountingTexts& texts = AccountingTexts::english();
        const QString invalid = CommonTexts::english().enterValidNumber;
        QTest::newRow("blank code") << "   "
                                    << "0" << texts.codeRequired << ""
                                    << "";
        QTest::newRow("letters") << "1120"
                                 << "abc"
                                 << "" << invalid << "";
        // The field takes no thousands separator: "1,000" is refused, not read as 1000 or as 1.
        QTest::newRow("grouped") << "1120"
                                 << "1,000"
                                 << "" << invalid << "";
        // 2e12 is a well-formed number, so it is refused for its size, with the same error as text
        // that is no number.
        QTest::newRow("too large") << "1120"
                                   << "2e12"
                                   << "" << invalid << "";
        // A taken code is told in the message bar and leaves both field errors empty, unlike the
        // rows above.
        QTest::newRow("code of an active account") << "1110"
                                                   << "5"
                                                   << ""
                                                   << "" << texts.duplicateCode;
    }
    void refusedSavesStoreNothing() {
        QFETCH(QString, code);
        QFETCH(QString, opening);
        QFETCH(QString, codeError);
        QFETCH(QString, openingError);
        QFETCH(QString, message);
        FormFixture f;
        // Makes 1110 a taken code, and is the one row that must still be there at the end.
        f.seed({.code = "1110"});
        auto screen = f.form();
        f.field(*screen, "codeField")->setText(code);
        f.field(*screen, "nameField")->setText("Petty cash");
        f.field(*screen, "openingField")->setText(opening);
        screen->findChild<LButton*>("bottomSaveButton")->click();
        // The message may come after click() has returned, so it is polled for. The field errors
        // are compared without a wait and have to be set by then.
        if (!message.isEmpty())
            QTRY_COMPARE(MessageBar::currentText(screen.get()), message);
        QCOMPARE(f.field(*screen, "codeField")->error().value_or(""), codeError);
        QCOMPARE(f.field(*screen, "openingField")->error().value_or(""), openingError);
        // A refused save has to give the button back, so that the entry can be corrected and saved
        // again.
        QTRY_VERIFY(screen->findChild<LButton*>("topSaveButton")->isEnabled());
        QCOMPARE(f.stored().size(), 1);
        QCOMPARE(f.queued(), 0);
    }

    // A deleted account's code is free again; the save stores, queues, tells
    // and closes the form.
    void createStoresAndQueues() {
        FormFixture f;
        const QString parent = f.seed({.code = "11", .isParent = true});
        // Inactive, so it neither makes 1120 a duplicate nor disturbs getByCode below, which sees
        // active accounts alone.
        f.seed({.code = "1120", .active = false});
        auto screen = f.form();
        f.field(*screen, "codeField")->setText(" 1120 ");
        f.field(*screen, "nameField")->setText("Petty cash");
        // A second name of blanks is stored as no name, not as blanks or an empty text.
        f.field(*screen, "nameArField")->setText("   ");
        f.field(*screen, "openingField")->setText("-150.5");
        f.choose(*screen, "parentChoice", parent);
        f.choose(*screen, "roleChoice", "petty_cash");
        f.choose(*screen, "subTypeChoice", "asset_cash");
        screen->findChild<QCheckBox*>("reconcileSwitch")->setChecked(true);
        screen->findChild<LButton*>("topSaveButton")->click();
        // The route going back is the sign that the save is done; a read before that could miss
        // the new row.
        QTRY_COMPARE(f.app.router().currentPath(), "/accounts");
        QCOMPARE(MessageBar::currentText(screen.get()), AccountingTexts::english().accountCreated);
        const auto created = await(f.accounts().getByCode("1120"));
        QVERIFY(created);
        QCOMPARE(created->name, "Petty cash");
        QCOMPARE(created->nameAr, std::optional<QString>());
        QCOMPARE(created->parentId, std::optional(parent));
        QCOMPARE(created->defaultFor, std::optional<QString>("petty_cash"));
        QCOMPARE(created->subType, std::optional<QString>("asset_cash"));
        QVERIFY(created->reconcile && !created->deprecated && !created->synced);
        QCOMPARE(created->openingBalance, -150.5);
        QCOMPARE(f.queued(), 1);
    }

    // An edit shows "None" for a parent or role it does not offer and keeps
    // them unless another entry is picked; a "None" picked clears. The
    // account itself and its descendants are never offered as its parent.
    void editKeepsWhatItDoesNotOfferAndClearsWhatIsPicked() {
        FormFixture f;
        const QString other = f.seed({.code = "2", .type = "liability", .isParent = true});
        const QString root = f.seed({.code = "1", .isParent = true});
        // Its parent is a liability and its role is not in the form's list, so from the start the
        // record holds values that the boxes cannot show.
        const QString edited = f.seed({.code = "11",
                                       .parentId = other,
                                       .isParent = true,
                                       .balance = 100.0,
                                       .role = QString("vat_input")});
        // Both descendants are asset parents just like "1", so it is their place below the edited
        // account, one and two levels down, that keeps them out of the list.
        const QString child = f.seed({.code = "111", .parentId = edited, .isParent = true});
        f.seed({.code = "1111", .parentId = child, .isParent = true});
        auto screen = f.form(edited);
        QCOMPARE(f.field(*screen, "openingField")->text(), "100.0");
        QCOMPARE(f.entries(*screen, "parentChoice"),
                 (QStringList{AccountingTexts::english().noneRoot, "1 - Account 1"}));
        QVERIFY(f.combo(*screen, "parentChoice")->currentData().isNull());
        QVERIFY(f.combo(*screen, "roleChoice")->currentData().isNull());
        // Changes the name and touches neither box, so the save has to tell an untouched "None"
        // from a picked one.
        f.field(*screen, "nameField")->setText("Cash boxes");
        screen->findChild<LButton*>("topSaveButton")->click();
        QTRY_COMPARE(f.app.router().currentPath(), "/accounts");
        QCOMPARE(MessageBar::currentText(screen.get()), AccountingTexts::english().accountUpdated);
        Account kept = *await(f.accounts().getById(edited));
        QCOMPARE(kept.name, "Cash boxes");
        QCOMPARE(kept.parentId, std::optional(other));
        QCOMPARE(kept.defaultFor, std::optional<QString>("vat_input"));
        QCOMPARE(kept.currentBalance, 100.0);

        screen = f.form(edited);
        f.choose(*screen, "parentChoice", root);
        f.choose(*screen, "parentChoice", QVariant());
        // The role box already shows "None" and its index does not change here; the activated
        // signal sent by choose() is what marks the role as picked.
        f.choose(*screen, "roleChoice", QVariant());
        screen->findChild<LButton*>("bottomSaveButton")->click();
        QTRY_COMPARE(f.app.router().currentPath(), "/accounts");
        kept = *await(f.accounts().getById(edited));
        QCOMPARE(kept.parentId, std::optional<QString>());
        QCOMPARE(kept.defaultFor, std::optional<QString>());
        QCOMPARE(f.queued(), 2);
    }

    void systemAccountIsReadOnly() {
        FormFixture f;
        const QString system = f.seed({.code = "1110", .isSystem = true});
        auto screen = f.form(system);
        QVERIFY(screen->findChild<QWidget*>("systemBanner")->isVisible());
        for (const char* name : {"topSaveButton", "bottomSaveButton"})
            QVERIFY(!screen->findChild<LButton*>(name)->isEnabled());
        for (auto* box : screen->findChildren<QComboBox*>())
            QVERIFY(!box->isEnabled());
        for (auto* box : screen->findChildren<QCheckBox*>())
            QVERIFY(!box->isEnabled());
        QVERIFY(!f.field(*screen, "codeField")->isEnabled());
        // The buttons are disabled, so save() is called directly: the refusal has to lie in the
        // save itself as well.
        screen->save();
        QCOMPARE(f.queued(), 0);
    }

    // Save waits for the edited account; an id of no account shows "No
    // accounts found" and never creates one.
    void editOfNoAccountCreatesNothing() {
        // Does without form(), which waits for the load and would pass over the state before it
        // that is checked here.
        FormFixture f;
        const QString location = "/accounts/edit/missing";
        std::unique_ptr<AddEditAccountScreen> screen(qobject_cast<AddEditAccountScreen*>(
            f.app.router().buildScreen(*matchLocation(location))));
        QSignalSpy loaded(screen.get(), &AddEditAccountScreen::loaded);
        screen->show();
        QVERIFY(!screen->findChild<LButton*>("topSaveButton")->isEnabled());
        QVERIFY(loaded.wait(kTestWaitMs));
        QVERIFY(screen->findChild<QWidget*>("accountMissing")->isVisible());
        // Code and name are filled in, so that a required field left empty cannot be what stops
        // the save.
        f.field(*screen, "codeField")->setText("9");
        f.field(*screen, "nameField")->setText("Ghost");
        screen->save();
        QVERIFY(!screen->findChild<LButton*>("topSaveButton")->isEnabled());
        QVERIFY(f.stored().isEmpty());
        QCOMPARE(f.queued(), 0);
    }
};

LUMORA_TEST_MAIN(TestAccountForm)
#include "tst_account_form.moc"
