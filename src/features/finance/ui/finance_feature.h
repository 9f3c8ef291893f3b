#pragma once

#include "features/finance/providers/asset_list_state.h"
#include "shared/app/feature.h"

#include <memory>

class AppContext;
class Clock;
class FixedAssetRepository;
class PartnerRepository;
class TaxRepository;
class CurrencyRepository;
class CurrencyScreenState;
class SearchText;

// The business's currencies (and the base symbol amounts are shown with),
// tax rates, fixed assets and partners: their repositories, the state their
// screens keep, and the screens of their routes.
class FinanceFeature : public Feature {
public:
    explicit FinanceFeature(AppContext& core);
    ~FinanceFeature() override;

    void registerScreens(Router& router) override;

    CurrencyRepository& currencies() const { return *m_currencies; }
    CurrencyScreenState& currencyState() const { return *m_currencyState; }
    SearchText& currencySearch() const { return *m_currencySearch; }
    // The moment the fixed assets' depreciation and remaining life are worked out at.
    Clock& clock() const { return *m_clock; }
    FixedAssetRepository& fixedAssets() const { return *m_fixedAssets; }
    AssetListState& assetState() const { return *m_assetState; }
    SearchText& assetSearch() const { return *m_assetSearch; }
    TaxRepository& taxes() const { return *m_taxes; }
    SearchText& taxSearch() const { return *m_taxSearch; }
    bool& showInactiveTaxes() { return m_showInactiveTaxes; }
    PartnerRepository& partners() const { return *m_partners; }
    SearchText& partnerSearch() const { return *m_partnerSearch; }

private:
    std::unique_ptr<CurrencyRepository> m_currencies;
    std::unique_ptr<CurrencyScreenState> m_currencyState;
    std::unique_ptr<SearchText> m_currencySearch;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<FixedAssetRepository> m_fixedAssets;
    std::unique_ptr<AssetListState> m_assetState;
    std::unique_ptr<SearchText> m_assetSearch;
    std::unique_ptr<TaxRepository> m_taxes;
    std::unique_ptr<SearchText> m_taxSearch;
    bool m_showInactiveTaxes = false;
    std::unique_ptr<PartnerRepository> m_partners;
    std::unique_ptr<SearchText> m_partnerSearch;
};
