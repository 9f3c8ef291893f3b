// The journal entry form offscreen, built through the application's
// features: its lines and their fields, the totals footer, the type chips
// with their default accounts and the lock behind the expert warning, and
// the save.

#include "features/accounting/data/voucher_repository.h"
#include "features/accounting/ui/accounting_feature.h"
#include "features/accounting/ui/screens/journal_entry_screen.h"
#include "features/accounting/ui/widgets/account_search_field.h"
#include "features/accounting/ui/widgets/journal_lines.h"
#include "shared/router/router.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/message_bar.h"
#include "support/app_fixture.h"
#include "support/db_test_support.h"
#include "support/model_watch.h"
#include "support/test_main.h"

#include "account_records.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace account_records;

namespace {

// Clicks the confirming or the cancelling button of the next modal dialog.
// Answers the next modal dialog once it is shown; the flag is set once its
// button was clicked, by which time the code that asked has its answer.
std::shared_ptr<bool> answerDialog(bool confirm, std::shared_ptr<bool> answered = {}) {
    if (!answered)
        answered = std::make_shared<bool>(false);
    QTimer::singleShot(20, [confirm, answered] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            answerDialog(confirm, answered);
            return;
        }
        dialog->findChild<QPushButton*>(confirm ? "confirmButton" : "cancelButton")->click();
        *answered = true;
    });
    return answered;
}

struct FormFixture {
    AppFixture app;
    AccountingFeature* accounting = nullptr;
    QString cash;
    QString receivable;
    QString rent;

    FormFixture() {
        app.holdAdministratorProfile();
        app.addFeatures();
        accounting = &app.feature<AccountingFeature>();
        cash = seedAccount(
            db(),
            {.code = "1110", .name = "Main Cash", .balance = 500, .role = QString("main_cash")});
        receivable = seedAccount(
            db(), {.code = "1130", .name = "Receivables", .role = QString("accounts_receivable")});
        rent = seedAccount(db(), {.code = "5100", .type = "expense", .name = "Rent"});
    }
    AppDatabase& db() { return app.ctx().database(); }
    std::unique_ptr<JournalEntryFormScreen> form() {
        app.router().go("/vouchers");
        app.router().pushNamed("journal-entry");
        std::unique_ptr<JournalEntryFormScreen> screen(accounting->makeJournalEntryScreen());
        screen->resize(700, 1000);
        screen->show();
        waitOrFail([&] { return screen->defaultsLoaded(); });
        watchViewModels(screen.get());
        return screen;
    }
    static QStringList removable(JournalEntryFormScreen& form) {
        QStringList shown;
        for (JournalLineEditor* line : form.lineEditors())
            if (line->findChild<QPushButton*>("removeLine")->isVisibleTo(line))
                shown << line->objectName();
        return shown;
    }
    static QLineEdit* field(JournalEntryFormScreen& form, int line, const char* name) {
        return form.lineEditors().at(line)->findChild<QLineEdit*>(name);
    }
};

QString labelText(QWidget& screen, const char* name) {
    auto* label = screen.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

class TestJournalEntryScreen : public QObject {
    Q_OBJECT

private slots:
    // A fresh form: a journal, two lines that cannot be removed, totals of
    // nothing, not balanced, Save off; a third line can be removed again.
    void aFreshFormAndItsLines() {
        FormFixture f;
        auto form = f.form();
        QCOMPARE(form->draft().type(), VoucherType::journal);
        QVERIFY(!form->findChild<QWidget*>("accountsAutoFilledNote")->isVisibleTo(form.get()));
        QCOMPARE(form->lineEditors().size(), 2);
        QVERIFY(FormFixture::removable(*form).isEmpty());
        QCOMPARE(labelText(*form, "totalDebitValue"), QString("0.00"));
        QCOMPARE(labelText(*form, "differenceValue"), QString("0.00"));
        QVERIFY(!form->findChild<LButton*>("saveButton")->isEnabled());
        form->findChild<LButton*>("addLineButton")->click();
        QCOMPARE(FormFixture::removable(*form).size(), 3);
        form->lineEditors().at(1)->findChild<QPushButton*>("removeLine")->click();
        QTRY_COMPARE(form->lineEditors().size(), 2);
        QVERIFY(FormFixture::removable(*form).isEmpty());
    }

    // Typing an amount on one side empties the other; 0 keeps it.
    void amountsTakeOneSide() {
        FormFixture f;
        auto form = f.form();
        QLineEdit* debit = FormFixture::field(*form, 0, "debitField");
        QLineEdit* credit = FormFixture::field(*form, 0, "creditField");
        QTest::keyClicks(credit, "40");
        QTest::keyClicks(debit, "0");
        QCOMPARE(form->draft().lines()[0].credit, 40.0);
        QCOMPARE(credit->text(), QString("40"));
        debit->clear();
        QTest::keyClicks(debit, "150");
        QCOMPARE(debit->text(), QString("150"));
        QVERIFY(credit->text().isEmpty());
        QCOMPARE(form->draft().lines()[0].debit, 150.0);
        QCOMPARE(form->draft().lines()[0].credit, 0.0);
        QCOMPARE(labelText(*form, "totalDebitValue"), QString("150.00"));
    }

    // Tab walks a line's fields and then the next line's; Enter goes on to
    // the next line's account, adding a line after the last; Enter on an
    // account opens its picker.
    void theKeyboardWalksAndAddsLines() {
        FormFixture f;
        auto form = f.form();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        JournalLineEditor* first = form->lineEditors().at(0);
        first->accountField()->setFocus(Qt::TabFocusReason);
        QStringList walked;
        for (int step = 0; step < 4; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(walked,
                 (QStringList{"debitField", "creditField", "lineDescription", "lineAccount"}));
        QCOMPARE(QApplication::focusWidget(), form->lineEditors().at(1)->accountField());

        QTest::keyClick(FormFixture::field(*form, 0, "debitField"), Qt::Key_Return);
        QCOMPARE(form->lineEditors().size(), 2);
        QCOMPARE(QApplication::focusWidget(), form->lineEditors().at(1)->accountField());
        QTest::keyClick(FormFixture::field(*form, 1, "lineDescription"), Qt::Key_Enter);
        QCOMPARE(form->draft().lines().size(), 3);
        QCOMPARE(form->lineEditors().size(), 3);
        QCOMPARE(QApplication::focusWidget(), form->lineEditors().at(2)->accountField());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(form->window()->findChild<LBottomSheet*>());
    }

    // The amount fields take the base currency's digits, and the balance is
    // told within half a unit of its last one: 1.235 against 1.234 is a
    // thousandth apart with three digits.
    void amountsInTheBaseCurrencysDigits_data() {
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("difference");
        QTest::addColumn<bool>("balanced");
        QTest::newRow("two digits") << 2 << "1.23"
                                    << "Balanced" << true;
        QTest::newRow("three digits") << 3 << "1.235"
                                      << "0.001" << false;
    }
    void amountsInTheBaseCurrencysDigits() {
        QFETCH(int, places);
        QFETCH(QString, typed);
        QFETCH(QString, difference);
        QFETCH(bool, balanced);
        FormFixture f;
        setBaseCurrencyDigits(f.db(), places);
        auto form = f.form();
        QTRY_COMPARE(form->draft().moneyPlaces(), places);
        QLineEdit* debit = FormFixture::field(*form, 0, "debitField");
        QLineEdit* credit = FormFixture::field(*form, 1, "creditField");
        // The digits past the currency's are not taken.
        QTest::keyClicks(debit, "1.2359");
        QCOMPARE(debit->text(), typed);
        QTest::keyClicks(credit, "1.234");
        QCOMPARE(labelText(*form, "differenceValue"), difference);
        QCOMPARE(form->findChild<QLabel*>("differenceValue")->property("hue").toString(),
                 QString(balanced ? "green" : "red"));
    }

    // A receipt fills cash and receivables and locks them: a tap asks, a
    // cancel keeps the lock; proceeding unlocks every line until another
    // type is chosen.
    void aTypeFillsItsAccountsBehindTheExpertWarning() {
        FormFixture f;
        auto form = f.form();
        form->findChild<LChipRow*>("journalTypeChips")->findChild<LChip*>("chip-RV")->click();
        QTRY_VERIFY(form->defaultsLoaded());
        QTRY_COMPARE(form->draft().lines()[0].accountId, std::optional(f.cash));
        QCOMPARE(form->draft().lines()[1].accountId, std::optional(f.receivable));
        QVERIFY(form->findChild<QWidget*>("accountsAutoFilledNote")->isVisibleTo(form.get()));
        AccountSearchField* account = form->lineEditors().at(0)->accountField();
        QCOMPARE(account->shownText(), QString("Main Cash"));

        const auto declined = answerDialog(false);
        QTest::mouseClick(account, Qt::LeftButton);
        QTRY_VERIFY(*declined && !QApplication::activeModalWidget());
        QVERIFY(!form->expertConfirmed());
        QVERIFY(!form->window()->findChild<LBottomSheet*>());

        answerDialog(true);
        QTest::mouseClick(account, Qt::LeftButton);
        QTRY_VERIFY(form->expertConfirmed());
        QVERIFY(!form->findChild<QWidget*>("accountsAutoFilledNote")->isVisibleTo(form.get()));
        QTest::mouseClick(account, Qt::LeftButton);
        QTRY_VERIFY(form->window()->findChild<LBottomSheet*>());

        form->chooseType(VoucherType::contra);
        QVERIFY(!form->expertConfirmed());
    }

    // Balanced with one account: refused with the repository's message;
    // with two, saved as a draft whose page replaces the form.
    void savingNeedsTwoValidLines() {
        FormFixture f;
        auto form = f.form();
        JournalEntryDraft& draft = form->draft();
        draft.updateLine(0, {.accountId = f.rent, .accountName = "Rent", .debit = 100});
        draft.updateLine(1, {.credit = 100});
        QCOMPARE(labelText(*form, "differenceValue"), QString("Balanced"));
        auto* save = form->findChild<LButton*>("saveButton");
        QVERIFY(save->isEnabled());
        save->click();
        QTRY_COMPARE(MessageBar::currentText(form.get()),
                     QString("Voucher must have at least 2 valid line items"));
        QVERIFY(await(f.db().select(f.db().vouchers())).isEmpty());

        draft.updateLine(1, {.accountId = f.cash, .accountName = "Main Cash", .credit = 100});
        save->click();
        QTRY_COMPARE(await(f.db().select(f.db().vouchers())).size(), 1);
        const Voucher voucher = await(f.db().select(f.db().vouchers())).first();
        QCOMPARE(voucher.status, QString("draft"));
        QCOMPARE(voucher.type, QString("JV"));
        // The voucher's page takes the form's place, over the list.
        QTRY_COMPARE(f.app.router().stack(),
                     (QList<QString>{"/vouchers", "/vouchers/" + voucher.id}));
        QCOMPARE(MessageBar::currentText(form->window()), QString("Voucher saved successfully"));
    }
};

LUMORA_TEST_MAIN(TestJournalEntryScreen)
#include "tst_journal_entry_screen.moc"
