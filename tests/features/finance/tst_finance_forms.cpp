// The finance sheets' form states without widgets: which fields each refuses
// and why, and the record a passing save writes (figures left as shown keep
// the stored ones, blanks become none, texts are trimmed).

#include "features/finance/providers/asset_form.h"
#include "features/finance/providers/currency_form.h"
#include "features/finance/providers/partner_form.h"
#include "features/finance/providers/tax_form.h"
#include "support/test_main.h"

#include <functional>

using form_checks::FieldError;

namespace {

// A fixed moment replaces the system clock, so the dates the forms fill in by default can be
// compared exactly, as assetRecords and partnerRecords do with the purchase and join dates.
const QDateTime now(QDate(2026, 6, 15), QTime(10, 0));

// Turns a refusal into the word the expected column of the data tables uses. No error gives an
// empty text, so the words here and in the tables have to change together.
QString nameOf(const std::optional<FieldError>& error) {
    if (!error)
        return {};
    // The switch has no default branch, which lets a compiler warn when FieldError gains a value
    // that is not handled here. The return after it covers a value outside the enumeration.
    switch (*error) {
    case FieldError::required:
        return QStringLiteral("required");
    case FieldError::invalid:
        return QStringLiteral("invalid");
    case FieldError::abovePrice:
        return QStringLiteral("abovePrice");
    }
    return {};
}

// The refused fields as "field=why" in the form's order, space separated.
QString refusals(const QList<std::pair<const char*, std::optional<FieldError>>>& fields) {
    // Fields without an error are skipped, so a form that passes gives an empty text, and the
    // tests use that emptiness to decide whether a record is expected. The order is that of the
    // list the caller passes: name and price both missing give "name=required price=required".
    QStringList named;
    for (const auto& [field, error] : fields)
        if (error)
            named.append(QLatin1String(field) + QLatin1Char('=') + nameOf(error));
    return named.join(QLatin1Char(' '));
}

// A stored van bought for 96,000.40 over 66 months (shown as 5 years) with a
// salvage value of 12,000.40 (shown as 12000).
FixedAssetModel storedVan() {
    // The figures are chosen so that reading the shown texts back would change them: 66 months are
    // 5.5 years and would come back from "5" as 60, and 12,000.40 would come back as 12,000.
    return {.id = QStringLiteral("asset-1"),
            .name = QStringLiteral("Van"),
            .purchaseDate = now.addYears(-2),
            .purchasePrice = 96000.4,
            .salvageValue = 12000.4,
            .usefulLifeMonths = 66,
            .location = QStringLiteral("Riyadh")};
}

// The rate has four decimals while the form shows 3.67, so a rate that was read back from its text
// would be noticed. The base flag selects the case in which the rate field is left out of the
// check.
CurrencyItem storedDollar(bool base = false) {
    return {.id = QStringLiteral("cur-1"),
            .code = QStringLiteral("USD"),
            .name = QStringLiteral("US Dollar"),
            .symbol = QStringLiteral("$"),
            .exchangeRate = 3.6725,
            .isBase = base,
            .decimalPlaces = 2};
}

// Capital and percentage both carry more decimals than their fields show, so a save that took the
// shown texts as typed would write different figures and fail partnerRecords.
Partner storedPartner() {
    return {.id = QStringLiteral("p-1"),
            .name = QStringLiteral("Khalid"),
            .capital = 1234.56,
            .percentage = 33.35,
            .joinDate = now.addYears(-3)};
}

// Three decimals against the two shown make the difference between the stored rate and its text
// visible in taxRecords.
TaxConfig storedTax() {
    return {.id = QStringLiteral("tax-1"), .name = QStringLiteral("VAT"), .rate = 7.125};
}

using AssetEdit = std::function<void(asset_form::Fields&)>;
using CurrencyEdit = std::function<void(currency_form::Fields&)>;
using PartnerEdit = std::function<void(partner_form::Fields&)>;
using TaxEdit = std::function<void(tax_form::Fields&)>;

} // namespace

// The edits travel through the test tables as QVariant values, which needs their types known to
// the meta-type system. The macro specialises a Qt template and therefore has to stand outside the
// unnamed namespace that holds the aliases.
Q_DECLARE_METATYPE(AssetEdit)
Q_DECLARE_METATYPE(CurrencyEdit)
Q_DECLARE_METATYPE(PartnerEdit)
Q_DECLARE_METATYPE(TaxEdit)

class TestFinanceForms : public QObject {
    Q_OBJECT

private slots:
    // A row opens a new or a stored asset, applies one edit to the fields as shown, and names the
    // refusals expected in the order name, price, life, salvage. An empty last column means the
    // save passes.
    void assetRefusals_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<AssetEdit>("edit");
        QTest::addColumn<QString>("refused");
        // Fills the two fields a new asset has no default for and then runs the row's own edit, so
        // the row can overwrite either of them and differs from a passing form in one field. The
        // edit is captured by value because the table still holds it after this function has
        // returned.
        const auto named = [](const AssetEdit& more) {
            return AssetEdit([more](asset_form::Fields& f) {
                f.name = QStringLiteral("Van");
                f.price = QStringLiteral("1000");
                more(f);
            });
        };
        // Life and salvage are missing from the refusals because a new form opens with "5" and "0"
        // in them, as assetRecords checks.
        QTest::newRow("new, left empty")
            << false << AssetEdit([](auto&) {}) << "name=required price=required";
        QTest::newRow("blank name")
            << false << named([](auto& f) { f.name = "  "; }) << "name=required";
        // The text is 1500 in Arabic digits and has to pass just as the Latin digits do.
        QTest::newRow("Arabic digits") << false << named([](auto& f) { f.price = "١٥٠٠"; }) << "";
        QTest::newRow("price 0") << false << named([](auto& f) { f.price = "0"; })
                                 << "price=invalid";
        QTest::newRow("price beyond the bound")
            << false << named([](auto& f) { f.price = "1e13"; }) << "price=invalid";
        QTest::newRow("price in words")
            << false << named([](auto& f) { f.price = "ten"; }) << "price=invalid";
        // A blank life is reported as required, while a 0 or a part of a year is reported as
        // invalid, so the user can be told which of the two it is.
        QTest::newRow("life blank")
            << false << named([](auto& f) { f.lifeYears = ""; }) << "life=required";
        QTest::newRow("life 0") << false << named([](auto& f) { f.lifeYears = "0"; })
                                << "life=invalid";
        // This row and the next fix the upper end of the life: 1200 years still pass and 1201 do
        // not.
        QTest::newRow("life 1200") << false << named([](auto& f) { f.lifeYears = "1200"; }) << "";
        QTest::newRow("life 1201")
            << false << named([](auto& f) { f.lifeYears = "1201"; }) << "life=invalid";
        QTest::newRow("life in part years")
            << false << named([](auto& f) { f.lifeYears = "2.5"; }) << "life=invalid";
        // Unlike the life, the salvage value may be left blank. assetRecords shows that it is then
        // written as 0.
        QTest::newRow("salvage blank") << false << named([](auto& f) { f.salvage = ""; }) << "";
        QTest::newRow("salvage below 0")
            << false << named([](auto& f) { f.salvage = "-1"; }) << "salvage=invalid";
        // With a price of 1000 a salvage of 1000 passes and 1000.5 is refused, so the limit
        // includes the price itself. Going over it has its own reason, apart from a salvage that
        // is no valid amount.
        QTest::newRow("salvage the price")
            << false << named([](auto& f) { f.salvage = "1000"; }) << "";
        QTest::newRow("salvage above the price")
            << false << named([](auto& f) { f.salvage = "1000.5"; }) << "salvage=abovePrice";
        // The price of a stored asset cannot be edited, so even an emptied price text must not
        // stop the save.
        QTest::newRow("stored, price not checked")
            << true << AssetEdit([](auto& f) { f.price = ""; }) << "";
        // "5" is the text the van's 66 months are shown as, so typing it again counts as leaving
        // the field alone.
        QTest::newRow("stored, life in part years kept")
            << true << AssetEdit([](auto& f) { f.lifeYears = "5"; }) << "";
        // "0" differs from the shown "5" and is therefore checked like the life of a new asset.
        QTest::newRow("stored, life typed 0")
            << true << AssetEdit([](auto& f) { f.lifeYears = "0"; }) << "life=invalid";
        // The limit for a stored asset is its stored price: 96001 is above 96,000.40.
        QTest::newRow("stored, salvage above the stored price")
            << true << AssetEdit([](auto& f) { f.salvage = "96001"; }) << "salvage=abovePrice";
    }

    void assetRefusals() {
        QFETCH(bool, stored);
        QFETCH(AssetEdit, edit);
        QFETCH(QString, refused);
        const std::optional<FixedAssetModel> asset =
            stored ? std::optional(storedVan()) : std::nullopt;
        // The fields are kept twice, as opened and as typed, because the check compares the two to
        // tell a figure left alone from one the user changed. The edit must therefore work on the
        // copy.
        const asset_form::Fields opened = asset_form::shown(asset, now);
        asset_form::Fields typed = opened;
        edit(typed);
        const asset_form::Check check = asset_form::check(asset, opened, typed);
        QCOMPARE(refusals({{"name", check.name},
                           {"price", check.price},
                           {"life", check.life},
                           {"salvage", check.salvage}}),
                 refused);
        // A record is present exactly when no field is refused, so a caller can take its presence
        // as leave to save.
        QCOMPARE(check.record.has_value(), refused.isEmpty());
    }

    void assetRecords() {
        // A new asset: texts trimmed, blanks none, the life in months.
        asset_form::Fields typed = asset_form::shown(std::nullopt, now);
        // These defaults are what a new form opens with, and the rows of assetRefusals that leave
        // life and salvage alone depend on both being acceptable.
        QCOMPARE(typed.lifeYears, QStringLiteral("5"));
        QCOMPARE(typed.salvage, QStringLiteral("0"));
        typed.name = QStringLiteral("  Cold room ");
        typed.nameAr = QStringLiteral("   ");
        typed.price = QStringLiteral("54000");
        typed.lifeYears = QStringLiteral("8");
        typed.salvage = QStringLiteral("");
        typed.method = DepreciationMethod::decliningBalance;
        typed.location = QStringLiteral(" Warehouse ");
        const auto created =
            asset_form::check(std::nullopt, asset_form::shown(std::nullopt, now), typed).record;
        // The record is a variant whose type tells a creation from an edit. It is tested for
        // presence first, since looking into an empty optional is undefined.
        QVERIFY(created && std::holds_alternative<NewFixedAsset>(*created));
        const auto& asset = std::get<NewFixedAsset>(*created);
        QCOMPARE(asset.name, QStringLiteral("Cold room"));
        QCOMPARE(asset.nameAr, std::optional<QString>());
        QCOMPARE(asset.purchaseDate, now);
        QCOMPARE(asset.purchasePrice, 54000.0);
        QCOMPARE(asset.salvageValue, 0.0);
        // The form takes years and the record holds months: 8 years times 12 give 96.
        QCOMPARE(asset.usefulLifeMonths, qint64(96));
        QCOMPARE(asset.depreciationMethod, DepreciationMethod::decliningBalance);
        QCOMPARE(asset.location, std::optional<QString>("Warehouse"));
        QCOMPARE(asset.notes, std::optional<QString>());

        // A stored asset's figures left as shown keep what is stored, not
        // the rounded texts; typed ones replace them.
        const FixedAssetModel van = storedVan();
        const asset_form::Fields opened = asset_form::shown(van, now);
        QCOMPARE(opened.lifeYears, QStringLiteral("5"));
        QCOMPARE(opened.salvage, QStringLiteral("12000"));
        // Passing the same fields as opened and as typed stands for a save without changes.
        const auto kept = asset_form::check(van, opened, opened).record;
        QVERIFY(kept && std::holds_alternative<FixedAssetEdit>(*kept));
        QCOMPARE(std::get<FixedAssetEdit>(*kept).id, van.id);
        // Converting the shown "5" would give 60 months, so 66 proves that the stored life was
        // taken and not the text.
        QCOMPARE(std::get<FixedAssetEdit>(*kept).usefulLifeMonths, qint64(66));
        QCOMPARE(std::get<FixedAssetEdit>(*kept).salvageValue, 12000.4);
        QCOMPARE(std::get<FixedAssetEdit>(*kept).location, std::optional<QString>("Riyadh"));
        asset_form::Fields changed = opened;
        changed.lifeYears = QStringLiteral("6");
        changed.salvage = QStringLiteral("9000");
        const auto retyped = asset_form::check(van, opened, changed).record;
        // The typed "6" differs from the shown "5", so it is converted, 6 times 12, and the odd
        // six months of the stored life are gone.
        QCOMPARE(std::get<FixedAssetEdit>(*retyped).usefulLifeMonths, qint64(72));
        QCOMPARE(std::get<FixedAssetEdit>(*retyped).salvageValue, 9000.0);
    }

    void currencyRefusals_data() {
        QTest::addColumn<int>("stored"); // 0 new, 1 stored, 2 the base
        QTest::addColumn<CurrencyEdit>("edit");
        QTest::addColumn<QString>("refused");
        // Gives a new currency passing texts before the row's own edit runs. The decimal places
        // are not set because the form opens with an acceptable number in them.
        const auto filled = [](const CurrencyEdit& more) {
            return CurrencyEdit([more](currency_form::Fields& f) {
                f.code = "EUR";
                f.name = "Euro";
                f.symbol = "€";
                f.rate = "4.08";
                more(f);
            });
        };
        QTest::newRow("new, left empty") << 0 << CurrencyEdit([](auto&) {})
                                         << "code=required name=required symbol=required "
                                            "rate=required";
        QTest::newRow("code of one")
            << 0 << filled([](auto& f) { f.code = "E"; }) << "code=invalid";
        QTest::newRow("code of five")
            << 0 << filled([](auto& f) { f.code = "EUROS"; }) << "code=invalid";
        // The text has six characters with its spaces and four without, so the length is judged
        // after trimming. Four characters pass where the five of "EUROS" do not.
        QTest::newRow("code trimmed to four")
            << 0 << filled([](auto& f) { f.code = " EURO "; }) << "";
        QTest::newRow("rate 0") << 0 << filled([](auto& f) { f.rate = "0"; }) << "rate=invalid";
        QTest::newRow("rate beyond the bound")
            << 0 << filled([](auto& f) { f.rate = "2e12"; }) << "rate=invalid";
        QTest::newRow("places blank")
            << 0 << filled([](auto& f) { f.places = ""; }) << "places=required";
        // Together with the Arabic 4 in the next row this fixes the upper end: four decimal places
        // are accepted and five are not.
        QTest::newRow("places 5") << 0 << filled([](auto& f) { f.places = "5"; })
                                  << "places=invalid";
        QTest::newRow("places in Arabic digits")
            << 0 << filled([](auto& f) { f.places = "٤"; }) << "";
        // The code of a stored currency is fixed, so an emptied code text is ignored, and
        // currencyRates finds the stored code in the record.
        QTest::newRow("stored, code not checked")
            << 1 << CurrencyEdit([](auto& f) { f.code = ""; }) << "";
        QTest::newRow("stored, rate checked")
            << 1 << CurrencyEdit([](auto& f) { f.rate = "-2"; }) << "rate=invalid";
        // The base currency's rate is not editable, so a blank one passes here, where a new
        // currency would be refused as required.
        QTest::newRow("base, rate not checked")
            << 2 << CurrencyEdit([](auto& f) { f.rate = ""; }) << "";
    }

    void currencyRefusals() {
        QFETCH(int, stored);
        QFETCH(CurrencyEdit, edit);
        QFETCH(QString, refused);
        const std::optional<CurrencyItem> currency =
            stored == 0 ? std::nullopt : std::optional(storedDollar(stored == 2));
        const currency_form::Fields opened = currency_form::shown(currency);
        currency_form::Fields typed = opened;
        edit(typed);
        const currency_form::Check check = currency_form::check(currency, opened, typed);
        QCOMPARE(refusals({{"code", check.code},
                           {"name", check.name},
                           {"symbol", check.symbol},
                           {"rate", check.rate},
                           {"places", check.places}}),
                 refused);
        QCOMPARE(check.record.has_value(), refused.isEmpty());
    }

    // The last column is the rate the record carries, and none means that the save leaves the
    // stored rate untouched.
    void currencyRates_data() {
        QTest::addColumn<int>("stored"); // 0 new, 1 stored, 2 the base
        QTest::addColumn<QString>("rate");
        QTest::addColumn<std::optional<double>>("written");
        QTest::newRow("new") << 0 << "4.08" << std::optional(4.08);
        // The shown text is 3.67, so typing it counts as no change, and the two decimals it lacks
        // are not lost.
        QTest::newRow("left as shown keeps 3.6725") << 1 << "3.67" << std::optional<double>();
        // Here the text differs from the shown one but its value equals the stored rate, which
        // also counts as no change. A rate is thus written for a stored currency when both the
        // text and the value are new.
        QTest::newRow("typed as stored") << 1 << "3.6725" << std::optional<double>();
        QTest::newRow("typed anew") << 1 << "3.75" << std::optional(3.75);
        QTest::newRow("the base keeps its rate") << 2 << "5" << std::optional<double>();
    }

    void currencyRates() {
        QFETCH(int, stored);
        QFETCH(QString, rate);
        QFETCH(std::optional<double>, written);
        const std::optional<CurrencyItem> currency =
            stored == 0 ? std::nullopt : std::optional(storedDollar(stored == 2));
        const currency_form::Fields opened = currency_form::shown(currency);
        currency_form::Fields typed = opened;
        if (!currency)
            typed = {
                .code = " eur ", .name = " Euro ", .nameAr = " ", .symbol = "€", .places = "3"};
        // The rate is set after the assignment above, which replaces the whole set of fields for a
        // new currency and would wipe a rate entered earlier.
        typed.rate = rate;
        const auto record = currency_form::check(currency, opened, typed).record;
        QVERIFY(record);
        QCOMPARE(record->rate, written);
        // The typed " eur " loses its spaces but keeps its small letters, so the form does not
        // change the case of a code.
        QCOMPARE(record->code, currency ? QStringLiteral("USD") : QStringLiteral("eur"));
        QCOMPARE(record->name, currency ? QStringLiteral("US Dollar") : QStringLiteral("Euro"));
        QCOMPARE(record->nameAr, std::optional<QString>());
        QCOMPARE(record->places, currency ? 2 : 3);
    }

    void partnerRefusals_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<PartnerEdit>("edit");
        QTest::addColumn<QString>("refused");
        // Supplies a passing name, capital and share, after which the row's edit replaces the one
        // under test.
        const auto filled = [](const PartnerEdit& more) {
            return PartnerEdit([more](partner_form::Fields& f) {
                f.name = "Noura";
                f.capital = "150000";
                f.share = "30";
                more(f);
            });
        };
        QTest::newRow("new, left empty") << false << PartnerEdit([](auto&) {})
                                         << "name=required capital=required share=required";
        QTest::newRow("capital 0")
            << false << filled([](auto& f) { f.capital = "0"; }) << "capital=invalid";
        QTest::newRow("capital beyond the bound")
            << false << filled([](auto& f) { f.capital = "1e13"; }) << "capital=invalid";
        // A share of exactly 100 passes and 100.5 does not, so a single partner may hold
        // everything.
        QTest::newRow("share 100") << false << filled([](auto& f) { f.share = "100"; }) << "";
        QTest::newRow("share above 100")
            << false << filled([](auto& f) { f.share = "100.5"; }) << "share=invalid";
        QTest::newRow("share 0") << false << filled([](auto& f) { f.share = "0"; })
                                 << "share=invalid";
        QTest::newRow("stored, name cleared")
            << true << PartnerEdit([](auto& f) { f.name = ""; }) << "name=required";
        // A typed capital is checked for a stored partner too. Keeping the stored figure applies
        // to a text left as shown.
        QTest::newRow("stored, capital typed 0")
            << true << PartnerEdit([](auto& f) { f.capital = "0"; }) << "capital=invalid";
    }

    void partnerRefusals() {
        QFETCH(bool, stored);
        QFETCH(PartnerEdit, edit);
        QFETCH(QString, refused);
        const std::optional<Partner> partner =
            stored ? std::optional(storedPartner()) : std::nullopt;
        const partner_form::Fields opened = partner_form::shown(partner, now);
        partner_form::Fields typed = opened;
        edit(typed);
        const partner_form::Check check = partner_form::check(partner, opened, typed);
        QCOMPARE(
            refusals({{"name", check.name}, {"capital", check.capital}, {"share", check.share}}),
            refused);
        QCOMPARE(check.record.has_value(), refused.isEmpty());
    }

    void partnerRecords() {
        // A stored partner left as shown keeps the stored figures (1234.56
        // shows as 1235) and writes no join date until one is picked.
        const Partner stored = storedPartner();
        const partner_form::Fields opened = partner_form::shown(stored, now);
        QCOMPARE(opened.capital, QStringLiteral("1235"));
        QCOMPARE(opened.share, QStringLiteral("33.4"));
        const auto kept = partner_form::check(stored, opened, opened).record;
        QVERIFY(kept);
        // Taking the shown 1235 as typed would have raised the capital by 0.44.
        QCOMPARE(kept->capital, 1234.56);
        QCOMPARE(kept->percentage, 33.35);
        QCOMPARE(kept->joinDate, std::optional<QDateTime>());
        partner_form::Fields picked = opened;
        picked.joinDate = QDateTime(QDate(2024, 2, 1), QTime(0, 0));
        // The flag says that the user chose the date. For a stored partner it is set along with
        // the date so that the record carries a join date, while the unchanged save above carries
        // none.
        picked.datePicked = true;
        picked.share = QStringLiteral("40");
        picked.phone = QStringLiteral(" 0501234567 ");
        const auto changed = partner_form::check(stored, opened, picked).record;
        QCOMPARE(changed->joinDate, std::optional(picked.joinDate));
        QCOMPARE(changed->percentage, 40.0);
        QCOMPARE(changed->phone, std::optional<QString>("0501234567"));
        QCOMPARE(changed->email, std::optional<QString>());

        // A new partner joins on the date shown, picked or not.
        partner_form::Fields fresh = partner_form::shown(std::nullopt, now);
        fresh.name = QStringLiteral("Noura");
        fresh.capital = QStringLiteral("150000");
        fresh.share = QStringLiteral("30");
        const auto added =
            partner_form::check(std::nullopt, partner_form::shown(std::nullopt, now), fresh).record;
        // The flag is still unset here, yet the date is written, because a new partner has no
        // stored date to fall back on.
        QCOMPARE(added->joinDate, std::optional(now));
        QCOMPARE(added->capital, 150000.0);
    }

    void taxRefusals_data() {
        QTest::addColumn<TaxEdit>("edit");
        QTest::addColumn<QString>("refused");
        // Capturing the bare pointer is enough because the rows pass string literals, which live
        // as long as the program.
        const auto named = [](const char* rate) {
            return TaxEdit([rate](tax_form::Fields& f) {
                f.name = "VAT";
                f.rate = QString::fromUtf8(rate);
            });
        };
        QTest::newRow("left empty") << TaxEdit([](auto&) {}) << "name=required rate=required";
        // A tax of 0 is allowed, unlike the exchange rate of a currency or the share of a partner,
        // and both 0 and 100 belong to the accepted range.
        QTest::newRow("rate 0") << named("0") << "";
        QTest::newRow("rate 100") << named("100") << "";
        QTest::newRow("rate above 100") << named("100.01") << "rate=invalid";
        QTest::newRow("rate below 0") << named("-1") << "rate=invalid";
        QTest::newRow("rate in words") << named("fifteen") << "rate=invalid";
    }

    void taxRefusals() {
        QFETCH(TaxEdit, edit);
        QFETCH(QString, refused);
        const tax_form::Fields opened = tax_form::shown(std::nullopt);
        tax_form::Fields typed = opened;
        edit(typed);
        const tax_form::Check check = tax_form::check(std::nullopt, opened, typed);
        // The check is made against a form opened without a stored tax, so both fields start empty
        // and no stored rate can stand in for a refused text.
        QCOMPARE(refusals({{"name", check.name}, {"rate", check.rate}}), refused);
        QCOMPARE(check.record.has_value(), refused.isEmpty());
    }

    void taxRecords() {
        // The stored rate stays while its text is left as shown (7.125 shows
        // as 7.13); a rate typed replaces it.
        const TaxConfig stored = storedTax();
        const tax_form::Fields opened = tax_form::shown(stored);
        QCOMPARE(opened.rate, QStringLiteral("7.13"));
        // Read back from its text the rate would become 7.13, and such a drift would be saved
        // whenever someone merely renamed the tax.
        QCOMPARE(tax_form::check(stored, opened, opened).record->rate, 7.125);
        tax_form::Fields typed = opened;
        typed.rate = QStringLiteral("15");
        typed.type = TaxType::inclusive;
        typed.isDefault = true;
        typed.description = QStringLiteral(" Standard rate ");
        const auto record = tax_form::check(stored, opened, typed).record;
        QCOMPARE(record->rate, 15.0);
        QCOMPARE(record->type, TaxType::inclusive);
        QVERIFY(record->isDefault);
        QCOMPARE(record->description, std::optional<QString>("Standard rate"));
        // A new tax's text equal to nothing shown is read as typed.
        tax_form::Fields fresh = tax_form::shown(std::nullopt);
        fresh.name = QStringLiteral("Levy");
        fresh.rate = QStringLiteral("7.5");
        QCOMPARE(tax_form::check(std::nullopt, tax_form::shown(std::nullopt), fresh).record->rate,
                 7.5);
    }
};

// The test class is declared in a source file, so the moc file included below has to follow it. It
// supplies the meta-object through which the test slots and their data functions are found by
// name.
LUMORA_TEST_GUILESS_MAIN(TestFinanceForms)
#include "tst_finance_forms.moc"
