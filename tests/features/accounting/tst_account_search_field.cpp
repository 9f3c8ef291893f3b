#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/accounting_texts.h"
#include "features/accounting/ui/accounting_feature.h"
#include "features/accounting/ui/widgets/account_search_field.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_search_bar.h"
#include "support/app_fixture.h"
#include "support/test_main.h"

#include "account_records.h"

#include <QLabel>
#include <QListView>
#include <QSignalSpy>

using namespace account_records;

namespace {

struct FieldFixture {
    AppFixture app;
    AccountingFeature* accounting = nullptr;
    QWidget host;

    explicit FieldFixture(const QString& language = "en")
        : app(language) {
        app.addFeatures();
        accounting = &app.feature<AccountingFeature>();
        host.resize(600, 800);
        host.show();
        seed({.code = "1", .isParent = true, .name = "Cash and banks"});
        seed({.code = "1110", .name = "Cash box", .nameAr = QString("الصندوق")});
        seed({.code = "11", .name = "Bank"});
        seed({.code = "9111", .type = "expense", .active = false, .name = "Old cash"});
        seed({.code = "512345", .type = "expense", .name = "Rent"});
    }
    void seed(const Seed& a) { seedAccount(app.ctx().database(), a); }
    static QStringList codes(AccountPicker& picker) {
        QStringList shown;
        for (int i = 0; i < picker.model()->rowCount(); ++i)
            shown << picker.model()->accountAt(i).code;
        return shown;
    }
};

} // namespace

class TestAccountSearchField : public QObject {
    Q_OBJECT

private slots:
    // Active leaf accounts only, matched anywhere in the name (Latin letters
    // in any case), the Arabic name or the code.
    void pickerListsActiveLeaves_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("everything") << "" << QStringList{"11", "1110", "512345"};
        QTest::newRow("lower case") << "cash" << QStringList{"1110"};
        QTest::newRow("part of a code") << "23" << QStringList{"512345"};
        QTest::newRow("arabic name") << "الصندوق" << QStringList{"1110"};
        QTest::newRow("only a parent matches") << "banks" << QStringList{};
    }
    void pickerListsActiveLeaves() {
        QFETCH(QString, search);
        QFETCH(QStringList, codes);
        FieldFixture f;
        AccountPicker picker(f.accounting->accounts());
        picker.show();
        QTRY_VERIFY(picker.model()->answered());
        picker.searchBar()->setText(search);
        QTRY_COMPARE(f.codes(picker), codes);
        QCOMPARE(picker.findChild<QLabel*>("noAccounts")->isVisible(), codes.isEmpty());
        QCOMPARE(picker.list()->isVisible(), !codes.isEmpty());
    }

    // Under each name, its code and its type in the reading language.
    void pickerTellsTheTypeInTheReadingLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("details");
        QTest::newRow("english") << "en"
                                 << QStringList{"11 - " + AccountingTexts::english().asset,
                                                "1110 - " + AccountingTexts::english().asset,
                                                "512345 - " + AccountingTexts::english().expenses};
        QTest::newRow("arabic") << "ar"
                                << QStringList{"11 - " + AccountingTexts::arabic().asset,
                                               "1110 - " + AccountingTexts::arabic().asset,
                                               "512345 - " + AccountingTexts::arabic().expenses};
    }
    void pickerTellsTheTypeInTheReadingLanguage() {
        QFETCH(QString, language);
        QFETCH(QStringList, details);
        FieldFixture f(language);
        AccountPicker picker(f.accounting->accounts());
        picker.show();
        QTRY_VERIFY(picker.model()->answered());
        QTRY_COMPARE(picker.model()->rowCount(), int(details.size()));
        QStringList shown;
        for (int i = 0; i < picker.model()->rowCount(); ++i)
            shown << picker.model()->index(i).data(LeafAccountModel::DetailRole).toString();
        QCOMPARE(shown, details);
    }

    // The field shows what its caller gives it; a pick hands back the name as
    // listed (the Arabic one when reading Arabic) after the sheet closed, and
    // a dismissed sheet hands back nothing.
    void fieldHandsBackThePick_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("english") << "en"
                                 << "Cash box";
        QTest::newRow("arabic") << "ar"
                                << "الصندوق";
    }
    void fieldHandsBackThePick() {
        QFETCH(QString, language);
        QFETCH(QString, name);
        FieldFixture f(language);
        const AccountingTexts& texts =
            language == "en" ? AccountingTexts::english() : AccountingTexts::arabic();
        AccountSearchField field(f.accounting->accounts(), &f.host);
        field.show();
        QCOMPARE(field.shownText(), texts.selectAccount);
        field.setSelection(QString("x"), std::nullopt);
        QCOMPARE(field.shownText(), QString());
        field.setSelection(std::nullopt, QString("Stale"));
        QCOMPARE(field.shownText(), texts.selectAccount);

        QSignalSpy selected(&field, &AccountSearchField::selected);
        QPointer<LBottomSheet> sheet = field.openPicker();
        sheet->dismiss();
        QTRY_VERIFY(!sheet);
        QCOMPARE(selected.size(), 0);

        sheet = field.openPicker();
        auto* picker = sheet->findChild<AccountPicker*>();
        picker->searchBar()->setText("1110");
        QTRY_COMPARE(f.codes(*picker), QStringList{"1110"});
        emit picker->list()->clicked(picker->model()->index(0));
        QTRY_VERIFY(!sheet);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected[0][1].toString(), name);
        QCOMPARE(selected[0][2].toString(), "1110");
        // The field keeps nothing of its own: it shows what its caller hands back.
        QCOMPARE(field.shownText(), texts.selectAccount);
        field.setSelection(selected[0][0].toString(), selected[0][1].toString());
        QCOMPARE(field.shownText(), name);
    }
};

LUMORA_TEST_MAIN(TestAccountSearchField)
#include "tst_account_search_field.moc"
