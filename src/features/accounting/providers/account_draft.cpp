/*
 * Holds the choices of an account form and joins them with the typed texts into the input a save
 * needs. load() fills the draft from a stored account, the setters change a choice and announce
 * it, and setType() also resets what depends on the type. check() gives either the problems found
 * or a complete input. The account_form functions hold the rules that need no draft.
 */
#include "features/accounting/providers/account_draft.h"

#include "core/utils/form_text.h"
#include "core/utils/money.h"
#include "core/utils/number_parser.h"
#include "core/utils/parent_choices.h"

#include <QHash>

#include <cmath>

namespace account_form {

QString natureOf(const QString& type) {
    static const QStringList credit{QStringLiteral("liability"), QStringLiteral("equity"),
                                    QStringLiteral("revenue")};
    return credit.contains(type) ? QStringLiteral("credit") : QStringLiteral("debit");
}

QStringList subTypesOf(const QString& type) {
    static const QHash<QString, QStringList> byType{
        {QStringLiteral("asset"),
         {"asset_cash", "asset_bank", "asset_receivable", "asset_inventory", "asset_fixed",
          "asset_prepaid", "asset_current_other", "asset_non_current_other"}},
        {QStringLiteral("liability"),
         {"liability_payable", "liability_credit_card", "liability_tax_payable",
          "liability_current_other", "liability_non_current"}},
        {QStringLiteral("equity"), {"equity_capital", "equity_retained", "equity_other"}},
        {QStringLiteral("revenue"), {"revenue_operating", "revenue_other"}},
        {QStringLiteral("expense"),
         {"expense_direct_cost", "expense_operating", "expense_depreciation", "expense_other"}},
    };
    return byType.value(type);
}

const QStringList& offeredRoles() {
    static const QStringList roles{
        AccountRepository::mainCash,  AccountRepository::pettyCash,
        AccountRepository::bank,      AccountRepository::accountsReceivable,
        AccountRepository::inventory, AccountRepository::accountsPayable,
        AccountRepository::capital,   AccountRepository::salesRevenue};
    return roles;
}

QList<Account> parentsFor(const QList<Account>& all, const QString& type,
                          const std::optional<QString>& editedId) {
    QList<Account> parents;
    // parentChoices() leaves out the edited account and its descendants, which would close a loop
    // in the tree; the type and isParent are tested here.
    for (const Account& account : parentChoices(all, editedId))
        if (account.type == type && account.isParent)
            parents.append(account);
    return parents;
}

std::optional<double> openingBalanceOf(const QString& text) {
    // A blank gives a set optional holding 0, which check() tells apart from the empty optional of
    // a refused text.
    if (text.trimmed().isEmpty())
        return 0.0;
    const std::optional<double> typed = parseUserNumber(text);
    // The limit is on the magnitude, so it bounds a negative balance too, and the largest amount
    // itself still passes.
    if (!typed || std::abs(*typed) > money::largestAmount)
        return std::nullopt;
    return typed;
}

} // namespace account_form

QString AccountDraft::openingText() const {
    return m_account ? decimalText(m_account->openingBalance) : QStringLiteral("0");
}

void AccountDraft::load(const Account& account) {
    // Set before the texts, because openingText() reads the balance from it.
    m_account = account;
    m_typed = {.code = account.code,
               .name = account.name,
               .nameAr = account.nameAr.value_or(QString()),
               .opening = openingText()};
    // Code, names and opening balance are not copied into the choices; check() fills them from the
    // texts.
    m_choices.type = account.type;
    m_choices.nature = account.nature;
    m_choices.parentId = account.parentId;
    m_choices.isParent = account.isParent;
    m_choices.defaultFor = account.defaultFor;
    m_choices.subType = account.subType;
    m_choices.reconcile = account.reconcile;
    m_choices.deprecated = account.deprecated;
    emit changed();
}

// Parents and sub-types are offered by type, so the old ones may no longer fit. Going from an
// asset with sub-type asset_cash to liability gives nature credit, no parent and no sub-type. The
// same reset happens when the current type is set again, and it overwrites a nature chosen by
// hand, so setNature() has to come after.
void AccountDraft::setType(const QString& type) {
    m_choices.type = type;
    m_choices.nature = account_form::natureOf(type);
    m_choices.parentId.reset();
    m_choices.subType.reset();
    emit changed();
}

void AccountDraft::setNature(const QString& nature) {
    m_choices.nature = nature;
    emit changed();
}

void AccountDraft::setParentId(std::optional<QString> id) {
    m_choices.parentId = std::move(id);
    emit changed();
}

void AccountDraft::setIsParent(bool isParent) {
    m_choices.isParent = isParent;
    emit changed();
}

void AccountDraft::setDefaultFor(std::optional<QString> role) {
    m_choices.defaultFor = std::move(role);
    emit changed();
}

void AccountDraft::setSubType(std::optional<QString> subType) {
    m_choices.subType = std::move(subType);
    emit changed();
}

void AccountDraft::setReconcile(bool reconcile) {
    m_choices.reconcile = reconcile;
    emit changed();
}

void AccountDraft::setDeprecated(bool deprecated) {
    m_choices.deprecated = deprecated;
    emit changed();
}

AccountDraft::Check AccountDraft::check(const QString& code, const QString& name,
                                        const QString& nameAr, const QString& opening) const {
    Check result;
    if (code.trimmed().isEmpty())
        result.code = Problem::codeRequired;
    if (name.trimmed().isEmpty())
        result.name = Problem::nameRequired;
    const std::optional<double> openingBalance = account_form::openingBalanceOf(opening);
    if (!openingBalance)
        result.opening = Problem::invalidOpening;
    // All three fields are checked before leaving, so the form can show every problem at once: a
    // blank code with the opening "abc" gives codeRequired and invalidOpening together, and no
    // input.
    if (result.code != Problem::none || result.name != Problem::none ||
        result.opening != Problem::none)
        return result;
    // A copy, so the trimmed texts do not flow back into the choices.
    AccountInput input = m_choices;
    input.code = code.trimmed();
    input.name = name.trimmed();
    input.nameAr = blankAsNone(nameAr);
    input.openingBalance = *openingBalance;
    result.input = input;
    return result;
}
