/*
 * Turns the stored keys of accounts into words of the reading language. Each public function owns
 * a table from key to a field of AccountingTexts, and labelOf does the lookup for them all. The
 * tables name fields instead of holding texts, so a label follows whichever language is current at
 * the time of the call.
 */
#include "features/accounting/ui/account_labels.h"

#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/accounting_texts.h"

#include <QHash>

namespace {

using Member = QString AccountingTexts::*;

// With the key "asset_cash" the table yields &T::assetCash, which is then read from the current
// texts. A key such as "asset_gold" has no entry and comes back unchanged, as does an empty one.
// Matching is exact, so "Asset" is not found either.
QString labelOf(const QHash<QString, Member>& table, const QString& key) {
    const auto found = table.constFind(key);
    return found == table.cend() ? key : AccountingTexts::current().*(found.value());
}

} // namespace

QString typeLabel(const QString& type) {
    // Built on the first call and kept for later ones; this is sound across a language change
    // because no text is stored in it.
    static const QHash<QString, Member> table{
        {QStringLiteral("asset"), &AccountingTexts::asset},
        {QStringLiteral("liability"), &AccountingTexts::liability},
        {QStringLiteral("equity"), &AccountingTexts::equity},
        {QStringLiteral("revenue"), &AccountingTexts::revenue},
        {QStringLiteral("expense"), &AccountingTexts::expenses},
    };
    return labelOf(table, type);
}

QString natureLabel(const QString& nature) {
    static const QHash<QString, Member> table{
        {QStringLiteral("debit"), &AccountingTexts::debit},
        {QStringLiteral("credit"), &AccountingTexts::credit},
    };
    return labelOf(table, nature);
}

QString roleLabel(const QString& role) {
    // The keys are the repository's own constants, so a role whose constant changes still finds
    // its label. A role added there shows as its raw key until it gets an entry here.
    static const QHash<QString, Member> table{
        {AccountRepository::mainCash, &AccountingTexts::mainCash},
        {AccountRepository::pettyCash, &AccountingTexts::pettyCash},
        {AccountRepository::bank, &AccountingTexts::bankAccount},
        {AccountRepository::accountsReceivable, &AccountingTexts::accountsReceivable},
        {AccountRepository::inventory, &AccountingTexts::inventory},
        {AccountRepository::accountsPayable, &AccountingTexts::accountsPayable},
        {AccountRepository::capital, &AccountingTexts::capital},
        {AccountRepository::salesRevenue, &AccountingTexts::salesRevenue},
    };
    return labelOf(table, role);
}

QString subTypeLabel(const QString& subType) {
    using T = AccountingTexts;
    // Each key starts with its account type, but the lookup uses the whole string: "asset" alone
    // finds nothing here.
    static const QHash<QString, Member> table{
        {QStringLiteral("asset_cash"), &T::assetCash},
        {QStringLiteral("asset_bank"), &T::assetBank},
        {QStringLiteral("asset_receivable"), &T::assetReceivable},
        {QStringLiteral("asset_inventory"), &T::assetInventory},
        {QStringLiteral("asset_fixed"), &T::assetFixed},
        {QStringLiteral("asset_prepaid"), &T::assetPrepaid},
        {QStringLiteral("asset_current_other"), &T::assetCurrentOther},
        {QStringLiteral("asset_non_current_other"), &T::assetNonCurrentOther},
        {QStringLiteral("liability_payable"), &T::liabilityPayable},
        {QStringLiteral("liability_credit_card"), &T::liabilityCreditCard},
        {QStringLiteral("liability_tax_payable"), &T::liabilityTaxPayable},
        {QStringLiteral("liability_current_other"), &T::liabilityCurrentOther},
        {QStringLiteral("liability_non_current"), &T::liabilityNonCurrent},
        {QStringLiteral("equity_capital"), &T::equityCapital},
        {QStringLiteral("equity_retained"), &T::equityRetained},
        {QStringLiteral("equity_other"), &T::equityOther},
        {QStringLiteral("revenue_operating"), &T::revenueOperating},
        {QStringLiteral("revenue_other"), &T::revenueOther},
        {QStringLiteral("expense_direct_cost"), &T::expenseDirectCost},
        {QStringLiteral("expense_operating"), &T::expenseOperating},
        {QStringLiteral("expense_depreciation"), &T::expenseDepreciation},
        {QStringLiteral("expense_other"), &T::expenseOther},
    };
    return labelOf(table, subType);
}
