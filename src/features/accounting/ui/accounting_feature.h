#pragma once

#include "shared/app/feature.h"

#include "features/accounting/ui/screens/quick_voucher_screen.h"
#include "shared/app/form_drafts.h"

#include <memory>
#include <optional>

class AppContext;
class AccountDraft;
class AccountRepository;
class AddEditAccountScreen;
class JournalEntryDraft;
class VoucherRepository;
class AccountStatementRepository;
class StatementRangeState;
class VoucherListFilter;
class VoucherListScreen;
class VoucherDetailScreen;
class JournalEntryFormScreen;
class Router;
class AppDatabase;
template <class Status> class StatusSearchFilter;
enum class AccountType;
using AccountChartFilter = StatusSearchFilter<AccountType>;

// The chart of accounts, vouchers and account statements: the double-entry
// core that sales, purchases and payments post through, with the screens of
// the chart, its accounts and their statements, and the drafts of the
// journal entry, quick voucher and account forms (which outlast a form built
// again beside them).
class AccountingFeature : public Feature {
public:
    // `pickContact` opens the customers' or suppliers' picker, which the
    // contacts area provides.
    AccountingFeature(AppContext& core, ContactPickerOpener pickContact = {});
    ~AccountingFeature() override;

    void registerScreens(Router& router) override;

    AccountRepository& accounts() const { return *m_accounts; }
    VoucherRepository& vouchers() const { return *m_vouchers; }
    AccountStatementRepository& statements() const { return *m_statements; }
    // The period of account statements, kept while the application runs.
    StatementRangeState& statementRange() const { return *m_range; }
    // The chart's search and type chip, kept while the application runs.
    AccountChartFilter& chartFilter() const { return *m_chartFilter; }
    // The voucher list's search and chips, kept while the application runs.
    VoucherListFilter& voucherFilter() const { return *m_voucherFilter; }

    VoucherListScreen* makeVoucherListScreen();
    VoucherDetailScreen* makeVoucherDetailScreen(const QString& id);
    JournalEntryFormScreen* makeJournalEntryScreen();
    QuickVoucherScreen* makeQuickVoucherScreen(QuickVoucherKind kind,
                                               QuickVoucherScreen::Preset preset = {});
    // Without an id, the form of a new account.
    AddEditAccountScreen* makeAccountFormScreen(const std::optional<QString>& id);

private:
    std::unique_ptr<AccountRepository> m_accounts;
    std::unique_ptr<VoucherRepository> m_vouchers;
    std::unique_ptr<AccountStatementRepository> m_statements;
    std::unique_ptr<StatementRangeState> m_range;
    std::unique_ptr<AccountChartFilter> m_chartFilter;
    std::unique_ptr<VoucherListFilter> m_voucherFilter;
    AppDatabase& m_database;
    Router& m_router;
    ContactPickerOpener m_pickContact;
    FormDrafts<JournalEntryDraft> m_journalDrafts;
    // By kind and the contact the form was opened for.
    FormDrafts<QuickVoucherDraft> m_quickDrafts;
    // By the account edited.
    FormDrafts<AccountDraft> m_accountDrafts;
};
