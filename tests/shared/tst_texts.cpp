// Every text struct in both languages: a member left out of either
// language's initializer fails the build (-Werror=missing-field-initializers);
// this test catches the ones given as empty strings.

#include "core/l10n/common_texts.h"
#include "core/l10n/shell_screen_texts.h"
#include "core/l10n/sync_log_texts.h"
#include "features/accounting/data/accounting_texts.h"
#include "features/auth/ui/auth_texts.h"
#include "features/catalogue/ui/catalogue_texts.h"
#include "features/dashboard/ui/dashboard_texts.h"
#include "features/finance/data/finance_texts.h"
#include "features/hr/data/hr_texts.h"
#include "features/more/ui/more_texts.h"
#include "features/onboarding/ui/onboarding_texts.h"
#include "features/orders/data/order_texts.h"
#include "features/orders/data/sale_take_back.h"
#include "features/pos/ui/pos_texts.h"
#include "features/printing/data/receipt_data.h"
#include "features/printing/ui/printing_texts.h"
#include "features/products/ui/product_csv_texts.h"
#include "features/products/ui/product_detail_texts.h"
#include "features/products/ui/product_form_texts.h"
#include "features/products/ui/product_grid_texts.h"
#include "features/products/ui/product_texts.h"
#include "features/products/ui/service_item_texts.h"
#include "features/purchasing/data/purchasing_texts.h"
#include "features/reports/ui/report_texts.h"
#include "features/returns/data/return_texts.h"
#include "features/scanner/ui/scanner_texts.h"
#include "features/settings/ui/settings_texts.h"
#include "features/splash/ui/splash_texts.h"
#include "features/stock/ui/stock_texts.h"
#include "features/stock_take/data/stock_take_texts.h"
#include "features/users/ui/users_texts.h"
#include "support/test_main.h"

#include <QTest>

#include <type_traits>

namespace {

// The text structs hold only QString members, so they are read as an array
// of them.
template <class Texts> QList<int> emptyMembers(const Texts& texts) {
    // Standard layout puts the first member at the struct's own address, which the cast below
    // relies on. The size check is only a partial guard: a member of another type as large as a
    // QString would pass it and be misread as text.
    static_assert(std::is_standard_layout_v<Texts> && sizeof(Texts) % sizeof(QString) == 0);
    const auto* members = reinterpret_cast<const QString*>(&texts);
    QList<int> empty;
    // Positions follow the order of declaration and count from 0, so a result of {0, 2} means that
    // the first and third members are empty.
    for (std::size_t index = 0; index < sizeof(Texts) / sizeof(QString); ++index) {
        // A null QString counts as empty too, so a default-constructed member is found as well as
        // one given as "". A text of blanks alone passes.
        if (members[index].isEmpty())
            empty.append(int(index));
    }
    return empty;
}

// Adds two rows for a struct, such as "shell english" and "shell arabic", so that a failure names
// both the struct and the language. Each struct needs static english() and arabic() functions, or
// the call does not compile.
template <class Texts> void addRows(const char* name) {
    // The members are examined here, while the table is built; the row carries only the positions
    // found empty.
    QTest::newRow((QByteArray(name) + " english").constData()) << emptyMembers(Texts::english());
    QTest::newRow((QByteArray(name) + " arabic").constData()) << emptyMembers(Texts::arabic());
}

} // namespace

// Q_OBJECT in a source file needs the generated .moc included at the end of that file, or the
// class's meta-object is missing at link time.
class TestTexts : public QObject {
    Q_OBJECT
private slots:
    // Nothing finds the structs by itself: a new one is checked only once its header is included
    // and it has a line here.
    void noTextIsEmpty_data() {
        // The column's name and type must match the QFETCH in the test and the value each row
        // streams in.
        QTest::addColumn<QList<int>>("empty");
        addRows<ShellScreenTexts>("shell");
        addRows<SyncLogTexts>("sync log");
        addRows<AuthTexts>("auth");
        addRows<OnboardingTexts>("onboarding");
        addRows<SplashTexts>("splash");
        addRows<DashboardTexts>("dashboard");
        addRows<MoreTexts>("more");
        addRows<CommonTexts>("common");
        addRows<CatalogueTexts>("catalogue");
        addRows<ProductDetailTexts>("product detail");
        addRows<AccountingTexts>("accounting");
        addRows<FinanceTexts>("finance");
        addRows<HrTexts>("hr");
        addRows<PosTexts>("point of sale");
        addRows<ProductTexts>("products");
        addRows<ProductFormTexts>("product form");
        addRows<PrintTexts>("printing");
        addRows<ReceiptLabels>("receipt labels");
        addRows<OrderTexts>("orders");
        addRows<ReturnTexts>("returns");
        addRows<TakeBackTexts>("goods taken back");
        addRows<StockTexts>("stock");
        addRows<StockTakeTexts>("stock take");
        addRows<ProductGridTexts>("product grids");
        addRows<ProductCsvTexts>("product import and export");
        addRows<ServiceItemTexts>("service items");
        addRows<ScannerTexts>("scanner");
        addRows<SettingsTexts>("settings");
        addRows<UsersTexts>("users");
        addRows<PurchasingTexts>("purchasing");
        addRows<ReportTexts>("reports");
    }
    // Runs once per row. A struct with two gaps gives a list of size 2 against the expected size
    // 0, so the row fails while the others still run.
    void noTextIsEmpty() {
        QFETCH(QList<int>, empty);
        QCOMPARE(empty, QList<int>{});
    }
};

LUMORA_TEST_MAIN(TestTexts)
#include "tst_texts.moc"
