/*
 * Builds the finance repositories and the state kept between visits, and registers a screen
 * factory for four routes. The constructor puts the base currency's symbol and decimal places into
 * the shared BaseCurrencySymbol and keeps them in step through signals; the destructor puts
 * neutral values back. The factories capture references to objects owned here, so the feature has
 * to outlive the registered routes and the screens made from them.
 */
#include "features/finance/ui/finance_feature.h"

#include "core/utils/base_currency_symbol.h"
#include "core/utils/clock.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"
#include "features/finance/data/currency_repository.h"
#include "features/finance/data/fixed_asset_repository.h"
#include "features/finance/data/partner_repository.h"
#include "features/finance/data/tax_repository.h"
#include "features/finance/providers/asset_list_state.h"
#include "features/finance/providers/currency_state.h"
#include "features/finance/ui/screens/currency_screen.h"
#include "features/finance/ui/screens/fixed_assets_screen.h"
#include "features/finance/ui/screens/partners_screen.h"
#include "features/finance/ui/screens/tax_screen.h"
#include "shared/app/app_context.h"
#include "shared/app/search_text.h"
#include "shared/router/router.h"

// Members are built in the order the class declares them, so m_clock has to stay declared before
// m_fixedAssets, which takes a reference to it.
FinanceFeature::FinanceFeature(AppContext& core)
    : m_currencies(std::make_unique<CurrencyRepository>(&core.database(), core.preferences()))
    , m_currencyState(std::make_unique<CurrencyScreenState>())
    , m_currencySearch(std::make_unique<SearchText>())
    , m_clock(std::make_unique<Clock>())
    , m_fixedAssets(std::make_unique<FixedAssetRepository>(core.database(), *m_clock))
    , m_assetState(std::make_unique<AssetListState>())
    , m_assetSearch(std::make_unique<SearchText>())
    , m_taxes(std::make_unique<TaxRepository>())
    , m_taxSearch(std::make_unique<SearchText>())
    , m_partners(std::make_unique<PartnerRepository>())
    , m_partnerSearch(std::make_unique<SearchText>()) {
    CurrencyRepository& currencies = *m_currencies;
    // The signals connected below report later changes, so the present values are copied first.
    BaseCurrencySymbol::shared().set(currencies.baseSymbol());
    BaseCurrencySymbol::shared().setPlaces(currencies.basePlaces());
    QObject::connect(&currencies, &CurrencyRepository::baseSymbolChanged,
                     &BaseCurrencySymbol::shared(), &BaseCurrencySymbol::set);
    QObject::connect(&currencies, &CurrencyRepository::basePlacesChanged,
                     &BaseCurrencySymbol::shared(), &BaseCurrencySymbol::setPlaces);
    // The repository is the context object, so the connection ends with it and the captured
    // reference is not used after that.
    QObject::connect(&core, &AppContext::currenciesPulled, &currencies,
                     [&currencies](const JsonArray& list) {
                         // Qt does not support exceptions leaving a slot, so a list that cannot be
                         // loaded ends as a logged warning here.
                         try {
                             currencies.loadFromServer(list);
                         } catch (const std::exception& error) {
                             qCWarning(lcSync).noquote() << "Currencies: pulled list not taken: " +
                                                                QString::fromUtf8(error.what());
                         }
                     });
}

// The shared symbol outlives this feature, so it goes back to an empty symbol and the default
// places instead of keeping a closed business's currency.
FinanceFeature::~FinanceFeature() {
    BaseCurrencySymbol::shared().set(QString());
    BaseCurrencySymbol::shared().setPlaces(money::decimals);
}

void FinanceFeature::registerScreens(Router& router) {
    CurrencyRepository& currencies = *m_currencies;
    CurrencyScreenState& currencyState = *m_currencyState;
    SearchText& currencySearch = *m_currencySearch;
    router.registerScreen(QStringLiteral("currency"), [&currencies, &currencyState,
                                                       &currencySearch](const RouteMatch&) {
        // The screen is made without a parent, so whoever calls the factory has to take ownership.
        return new CurrencyScreen({currencies, currencyState, currencySearch});
    });
    FixedAssetRepository& assets = *m_fixedAssets;
    AssetListState& assetState = *m_assetState;
    SearchText& assetSearch = *m_assetSearch;
    const Clock& clock = *m_clock;
    router.registerScreen(QStringLiteral("fixed-assets"), [&assets, &assetState, &assetSearch,
                                                           &clock](const RouteMatch&) {
        return new FixedAssetsScreen({assets, assetState, assetSearch, clock});
    });
    TaxRepository& taxes = *m_taxes;
    SearchText& taxSearch = *m_taxSearch;
    // Bound by reference, so a tax screen opened later starts from the flag's value at that time,
    // not from the one at registration.
    bool& showInactive = m_showInactiveTaxes;
    router.registerScreen(QStringLiteral("tax"),
                          [&taxes, &taxSearch, &showInactive](const RouteMatch&) {
                              return new TaxScreen({taxes, taxSearch, showInactive});
                          });
    PartnerRepository& partners = *m_partners;
    SearchText& partnerSearch = *m_partnerSearch;
    router.registerScreen(QStringLiteral("partners"),
                          [&partners, &partnerSearch](const RouteMatch&) {
                              return new PartnersScreen({partners, partnerSearch});
                          });
}
