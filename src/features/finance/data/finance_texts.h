/*
 * Holds the wording of the finance screens as plain data, one complete set of fields per language,
 * so that code reads a text by field and need not test the language. Sets are reached through the
 * static accessors at the end; sentences that carry a value come from member functions, because
 * word order differs between the languages. Other code ties itself to single fields: the asset
 * status table stores pointers to the status labels, and the asset repository passes two labels
 * along with the figures it checks.
 */
#pragma once

#include "core/l10n/counted_text.h"

#include <QString>

// The English and Arabic texts of the currency, tax, fixed-asset and partner
// screens.
struct FinanceTexts {
    // A QString left unset is empty, so a text missing from one language shows as a blank; a new
    // field needs a value in both sets.
    QString cancel;
    QString deleteTitle;
    QString error;
    QString invalidValue;
    QString arabicName;

    QString currency;
    QString currenciesTab;
    QString converterTab;
    QString historyTab;
    QString addCurrency;
    QString addNewCurrency;
    QString editCurrency;
    QString noCurrenciesFound;
    QString baseCurrency;
    QString updateRate;
    QString currencyCode;
    QString currencyCodeHint;
    QString currencyName;
    QString symbol;
    QString symbolHint;
    QString exchangeRate;
    QString againstBase;
    QString decimalPlaces;
    QString twoToFourCharacters;
    QString mustBePositive;
    QString zeroToFour;
    QString newRate;
    QString invalid;
    QString selectCurrency;
    QString noRateHistory;
    QString currentRate;
    QString currencyConverter;
    QString amount;
    QString fromCurrency;
    QString toCurrency;
    QString result;
    QString swapCurrencies;

    QString fixedAssets;
    QString filter;
    QString all;
    // StatusTable<AssetStatus> points to these three labels by member, so renaming or retyping one
    // must be matched there.
    QString statusActive;
    QString statusFullyDepreciated;
    QString statusDisposed;
    QString addAsset;
    QString addNewAsset;
    QString editAsset;
    QString noFixedAssetsFound;
    QString errorLoadingAssets;
    QString totalAssets;
    QString bookValue;
    QString totalDepreciation;
    QString depreciation;
    QString purchase;
    QString accDepr;
    QString purchaseDate;
    // Besides labelling the form, this text and salvageValue go with the figure into
    // figure_bounds::amount when the repository checks it.
    QString purchasePrice;
    QString accumulatedDepreciation;
    QString salvageValue;
    QString depreciationMethod;
    QString straightLine;
    QString decliningBalance;
    QString depreciationRate;
    QString usefulLife;
    QString remainingLife;
    QString annualDepreciation;
    // A counted text rather than a QString, since Arabic words for years change with the number.
    CountedText yearCount;
    QString edit;
    QString dispose;
    QString disposeAsset;
    QString disposeAssetQuestion;
    QString deleteAssetQuestion;
    QString assetName;
    QString assetNameArabic;
    QString usefulLifeYears;
    QString atLeastOne;
    QString enterValidNumber;
    QString location;
    QString notes;

    QString tax;
    QString addTax;
    QString addNewTax;
    QString editTax;
    QString showInactive;
    QString hideInactive;
    QString defaultTax;
    QString defaultBadge;
    QString noTaxConfigurations;
    QString exclusive;
    QString inclusive;
    QString setDefault;
    QString taxName;
    QString ratePercent;
    QString zeroToHundred;
    QString taxType;
    QString description;
    QString defaultTaxSwitch;
    QString defaultTaxSubtitle;
    QString activate;
    QString deactivate;

    QString partners;
    QString addPartner;
    QString addNewPartner;
    QString editPartner;
    QString noPartnersFound;
    QString totalCapital;
    QString partnersCount;
    QString totalPercent;
    QString sharesWarning;
    QString inactive;
    QString joined;
    QString partnerName;
    QString contributionAmount;
    QString contributionPercent;
    QString shareRange;
    QString joinDate;
    QString phone;
    QString email;
    QString deletePartnerQuestion;

    // "Error: <text>".
    QString errorLine(const QString& detail) const;
    // "Update USD Rate" / "تحديث سعر صرف USD".
    QString updateRateTitle(const QString& code) const;
    // "Delete USD?" / "هل أنت متأكد من حذف عملة USD؟".
    QString deleteCurrencyQuestion(const QString& code) const;

    // These return references, so reading a text copies no set; the repository calls current() at
    // each check instead of keeping the reference.
    static const FinanceTexts& english();
    static const FinanceTexts& arabic();
    static const FinanceTexts& current();
};
