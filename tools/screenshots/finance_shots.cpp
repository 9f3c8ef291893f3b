// The currencies, fixed assets, taxes and partners.

#include "shots.h"

#include "core/utils/ordered_json.h"
#include "features/finance/data/currency_repository.h"
#include "features/finance/data/fixed_asset_repository.h"
#include "features/finance/data/partner_repository.h"
#include "features/finance/data/tax_repository.h"
#include "features/finance/providers/currency_state.h"
#include "features/finance/ui/finance_feature.h"
#include "features/finance/ui/screens/currency_screen.h"
#include "features/finance/ui/screens/fixed_assets_screen.h"
#include "features/finance/ui/screens/partners_screen.h"
#include "features/finance/ui/screens/tax_screen.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/master_sheet.h"

namespace {

// Currencies as a pull leaves them (stored, and handed to the list), a few
// fixed assets bought over the last years, two taxes and three partners.
void seedFinance(FinanceFeature& finance) {
    // Only the riyal carries is_base, with a rate of 1. The dollar is later picked by position,
    // at(1), not by its code, so adding or reordering entries here can move the rate changes and
    // the edit sheet to another currency.
    const JsonArray currencies = parseJson(QByteArray(R"([
        {"id":1,"currency_code":"SAR","currency_symbol":"SAR","exchange_rate":1,"is_base":1,
         "name":{"en":"Saudi Riyal","ar":"ريال سعودي"}},
        {"id":2,"currency_code":"USD","currency_symbol":"$","exchange_rate":3.75,
         "name":{"en":"US Dollar","ar":"دولار أمريكي"}},
        {"id":3,"currency_code":"EUR","currency_symbol":"€","exchange_rate":4.08,
         "name":{"en":"Euro","ar":"يورو"}},
        {"id":4,"currency_code":"AED","currency_symbol":"AED","exchange_rate":1.02,
         "name":{"en":"UAE Dirham","ar":"درهم إماراتي"}}])"))
                                     .toArray();
    finance.currencies().loadFromServer(currencies);
    // The id is read back from the loaded list, as the string updateRate takes, and not from the
    // number in the JSON.
    const QString usd = finance.currencies().items().at(1).id;
    // Two changes in a row, 3.75 to 3.76 to 3.7512, give the history tab something to list and
    // leave the dollar at 3.7512.
    finance.currencies().updateRate(usd, 3.76);
    finance.currencies().updateRate(usd, 3.7512);
    // Purchase and join dates are counted back from one reading of the clock, so ages stay the
    // same from run to run while the printed dates move.
    const QDateTime now = QDateTime::currentDateTime();
    struct Asset {
        const char* name;
        const char* nameAr;
        int daysAgo;
        double price;
        double salvage;
        // Read with daysAgo, this places an asset in its life: the van is 900 days, about 30 of
        // its 60 months, in, while the terminals at 1500 days, about 49 months, are past their 36.
        qint64 months;
        const char* location;
    };
    // Each create is awaited before the next starts, so all the assets are stored before the first
    // picture.
    for (const Asset& a :
         {Asset{"Delivery van", "شاحنة توصيل", 900, 96000, 12000, 60, "Riyadh"},
          Asset{"Cold room", "غرفة تبريد", 420, 54000, 4000, 96, "Warehouse"},
          Asset{"Point-of-sale terminals", "أجهزة نقاط البيع", 1500, 18000, 0, 36, "Branch 2"},
          Asset{"Office furniture", "أثاث مكتبي", 120, 22500, 1500, 84, "Head office"}})
        await(finance.fixedAssets().create({.name = QString::fromUtf8(a.name),
                                            .nameAr = QString::fromUtf8(a.nameAr),
                                            .purchaseDate = now.addDays(-a.daysAgo),
                                            .purchasePrice = a.price,
                                            .salvageValue = a.salvage,
                                            .usefulLifeMonths = a.months,
                                            .location = QString::fromUtf8(a.location)}));
    // The type is not named here, so it keeps the field's default; the levy below sets inclusive
    // itself.
    finance.taxes().add({.name = "VAT",
                         .nameAr = QString::fromUtf8("ضريبة القيمة المضافة"),
                         .rate = 15,
                         .isDefault = true,
                         .description = QString("Standard rate")});
    finance.taxes().add({.name = "Tourism levy",
                         .nameAr = QString::fromUtf8("رسوم السياحة"),
                         .rate = 7.5,
                         .type = TaxType::inclusive});
    finance.partners().add({.name = "Khalid Al-Harbi",
                            .nameAr = QString::fromUtf8("خالد الحربي"),
                            .capital = 300000,
                            .percentage = 60,
                            .joinDate = now.addYears(-4),
                            .phone = QString("0501234567")});
    finance.partners().add({.name = "Noura Al-Qahtani",
                            .nameAr = QString::fromUtf8("نورة القحطاني"),
                            .capital = 150000,
                            .percentage = 30,
                            .joinDate = now.addYears(-2)});
}

// A list's two sheets, each its own window: a new record's saved empty (its
// refusals showing) and a stored record's as it opens.
template <typename Screen, typename Record>
void shootSheets(Screen* screen, const Record& stored, const QString& name, const Stage& stage) {
    // findChild gives null when the route did not bring up this screen; both sheets are then
    // skipped.
    if (!screen)
        return;
    // Takes an open sheet through its two pictures and closes it. An empty state simply drops out
    // of the name: "tax-sheet-refused-en-light.png" for the new record, "tax-sheet-en-light.png"
    // for the stored one.
    const auto saveAs = [&stage, &name](MasterSheet* sheet, const QString& state) {
        settle(300);
        // The name holds the look but no window size, so a second call for the same list and look
        // would write over these files.
        save(
            *sheet,
            QStringLiteral("%1/%2-sheet%3-%4.png").arg(stage.folder, name, state, stage.look.name));
        // As it stands over the window it was opened from.
        saveOver(stage.root, *sheet,
                 QStringLiteral("%1/%2-sheet%3-over-%4.png")
                     .arg(stage.folder, name, state, stage.look.name));
        // Rejecting comes after both pictures and stores nothing, so the lists keep their seeded
        // records for the pictures that follow. The short wait lets the sheet close before another
        // opens.
        sheet->reject();
        settle(50);
    };
    // openSheet returns while the sheet is still open, so the code can press its buttons directly,
    // with no timer.
    MasterSheet* fresh = screen->openSheet(std::nullopt);
    settle(100);
    // Saving with the fields empty makes the form show its refusals. The sheet has to stay open
    // after this click, because saveAs draws the same sheet next.
    fresh->saveButton()->click();
    saveAs(fresh, QStringLiteral("-refused"));
    saveAs(screen->openSheet(stored), QString());
}

} // namespace

void financeShots(const Stage& stage) {
    // The names bind to the members of Stage by position, so they must follow the order in which
    // main fills it.
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    // The currencies (with a converted amount and a rate history), the
    // fixed assets (and one asset's figures), the taxes and the partners,
    // with the add and edit sheets of each list.
    FinanceFeature& finance = featureOf<FinanceFeature>(features);
    // Seeded once, ahead of the loop: inside it, the assets, taxes and partners would be added
    // again for each size.
    seedFinance(finance);
    // The loop must take a reference, since the test for the sheets compares the address of size
    // with that of the list's first entry. A copy would never match and no sheet would be drawn.
    for (const Size& size : sizes) {
        root.resize(size.size);
        const auto shoot = shooter(root, folder, look, size);
        // The sheets open as windows of their own, whatever the window's size.
        const bool sheets = &size == &sizes.first();
        context.router().go("/currency");
        shoot("currency");
        if (sheets)
            shootSheets(root.findChild<CurrencyScreen*>(), finance.currencies().items().at(1),
                        QStringLiteral("currency"), stage);
        if (auto* currencies = root.findChild<CurrencyScreen*>()) {
            currencies->tabs()->setCurrentIndex(1);
            currencies->amountField()->setText("250");
            // The amount goes to the state as a number as well as to the field as text, so the
            // picture does not depend on the field passing on text set by code.
            finance.currencyState().setAmount(250);
            shoot("currency-converter");
            currencies->tabs()->setCurrentIndex(2);
            shoot("currency-history");
        }
        context.router().go("/fixed-assets");
        shoot("fixed-assets");
        // The list is checked for being empty because first() below may not be called on an empty
        // list.
        if (auto* assets = root.findChild<FixedAssetsScreen*>();
            assets && !assets->assets().isEmpty()) {
            LBottomSheet* detail = assets->openDetail(assets->assets().first());
            shoot("fixed-asset-detail");
            // The detail is closed before the form sheets open; otherwise it would still cover the
            // list in the pictures taken over the window.
            detail->dismiss();
            settle(50);
            if (sheets)
                shootSheets(assets, assets->assets().first(), QStringLiteral("fixed-asset"), stage);
        }
        context.router().go("/tax");
        shoot("tax");
        // first() is evaluated before shootSheets can test the screen for null, so it relies on
        // the taxes added in seedFinance. The partners below rely on theirs in the same way.
        if (sheets)
            shootSheets(root.findChild<TaxScreen*>(), finance.taxes().items().first(),
                        QStringLiteral("tax"), stage);
        context.router().go("/partners");
        shoot("partners");
        if (sheets)
            shootSheets(root.findChild<PartnersScreen*>(), finance.partners().items().first(),
                        QStringLiteral("partner"), stage);
    }
}
