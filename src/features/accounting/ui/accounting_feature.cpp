/*
 * Builds the accounting area's repositories, filters and statement range once, and hands
 * references to them to the screens it creates. Routes lead either to a make function or straight
 * to a screen's constructor, with the id or contact taken from the route match. Because screens
 * and route handlers refer to objects owned here, the feature must outlive them. Form drafts are
 * held under keys, which decide which forms share their typed values.
 */
#include "features/accounting/ui/accounting_feature.h"

#include "core/api/tenant_client_provider.h"
#include "core/api/tenant_http_client.h"
#include "core/sync/connectivity_monitor.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/account_statement_repository.h"
#include "features/accounting/data/account_type.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/accounting/providers/account_draft.h"
#include "features/accounting/providers/journal_entry.h"
#include "features/accounting/providers/statement_range_state.h"
#include "features/accounting/providers/voucher_list.h"
#include "features/accounting/ui/screens/account_detail_screen.h"
#include "features/accounting/ui/screens/account_list_screen.h"
#include "features/accounting/ui/screens/account_statement_screen.h"
#include "features/accounting/ui/screens/add_edit_account_screen.h"
#include "features/accounting/ui/screens/journal_entry_screen.h"
#include "features/accounting/ui/screens/voucher_detail_screen.h"
#include "features/accounting/ui/screens/voucher_list_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

namespace {

// The client of the current sign-in, taken when a request is sent.
std::function<std::shared_ptr<HttpClient>()> currentClient(AppContext& core) {
    // Captures the provider, not a client, so a repository that calls this after another sign-in
    // gets the client in force then. The provider must outlive the returned function.
    return [&clients = core.tenantClients()]() -> std::shared_ptr<HttpClient> {
        return clients.client();
    };
}

} // namespace

// The connectivity check is passed as a function for the same reason as the client: the answer is
// fetched when asked for, not fixed at construction. The statements repository takes no such
// check.
AccountingFeature::AccountingFeature(AppContext& core, ContactPickerOpener pickContact)
    : m_accounts(std::make_unique<AccountRepository>(core.database()))
    , m_vouchers(std::make_unique<VoucherRepository>(
          core.database(), currentClient(core),
          [&connectivity = core.connectivity()] { return connectivity.isOnline(); }))
    , m_statements(
          std::make_unique<AccountStatementRepository>(core.database(), currentClient(core)))
    , m_range(std::make_unique<StatementRangeState>())
    , m_chartFilter(std::make_unique<AccountChartFilter>())
    , m_voucherFilter(std::make_unique<VoucherListFilter>())
    , m_database(core.database())
    , m_router(core.router())
    , m_pickContact(std::move(pickContact)) {}

// Defined here because the header only forward-declares the owned types, and unique_ptr needs them
// complete to delete them.
AccountingFeature::~AccountingFeature() = default;

VoucherListScreen* AccountingFeature::makeVoucherListScreen() {
    return new VoucherListScreen({*m_vouchers, *m_voucherFilter, m_database, m_router});
}

VoucherDetailScreen* AccountingFeature::makeVoucherDetailScreen(const QString& id) {
    return new VoucherDetailScreen({*m_vouchers, m_router}, id);
}

JournalEntryFormScreen* AccountingFeature::makeJournalEntryScreen() {
    // The key is empty, so all journal entry forms share one draft slot. The function passed along
    // makes a draft dated at the moment it runs.
    return new JournalEntryFormScreen(
        {m_database, *m_vouchers, *m_accounts, m_router}, m_journalDrafts.hold({}, [] {
            return std::make_unique<JournalEntryDraft>(QDateTime::currentDateTime());
        }));
}

QuickVoucherScreen* AccountingFeature::makeQuickVoucherScreen(QuickVoucherKind kind,
                                                              QuickVoucherScreen::Preset preset) {
    // One draft per kind and contact: a contact's form keeps its own.
    const QString key = quickVoucherType(kind) + u'/' + preset.contactId.value_or(QString());
    // A receipt opened without a contact has the key "RV/", one for contact c1 has "RV/c1", and a
    // payment for the same contact "PV/c1". The key has to be built before preset is moved into
    // the screen below.
    HeldDraft<QuickVoucherDraft> draft = m_quickDrafts.hold(key, [kind] {
        return std::make_unique<QuickVoucherDraft>(kind, QDateTime::currentDateTime());
    });
    return new QuickVoucherScreen({m_database, *m_vouchers, *m_accounts, m_router, m_pickContact},
                                  std::move(draft), std::move(preset));
}

// The draft's key is the account's id, or the empty string for a new account, so edits of two
// accounts never mix with each other or with an account being added.
AddEditAccountScreen* AccountingFeature::makeAccountFormScreen(const std::optional<QString>& id) {
    return new AddEditAccountScreen({*m_accounts, m_router}, id,
                                    m_accountDrafts.hold(id.value_or(QString()), [] {
                                        return std::make_unique<AccountDraft>();
                                    }));
}

void AccountingFeature::registerScreens(Router& router) {
    // These names are references, so the handlers that capture them by reference reach the
    // feature's own objects and stay valid after this function returns.
    AppDatabase& database = m_database;
    AccountRepository& accounts = *m_accounts;
    AccountChartFilter& filter = *m_chartFilter;
    router.registerScreen(QStringLiteral("accounts"),
                          [&database, &accounts, &filter, &router](const RouteMatch&) {
                              return new AccountListScreen({database, accounts, filter, router});
                          });
    router.registerScreen(QStringLiteral("account-add"), [this](const RouteMatch&) {
        return makeAccountFormScreen(std::nullopt);
    });
    router.registerScreen(QStringLiteral("account-edit"), [this](const RouteMatch& match) {
        return makeAccountFormScreen(match.params.value(QStringLiteral("id")));
    });
    router.registerScreen(QStringLiteral("account-detail"),
                          [&accounts, &router](const RouteMatch& match) {
                              return new AccountDetailScreen(
                                  {accounts, router}, match.params.value(QStringLiteral("id")));
                          });
    AccountStatementRepository& statements = *m_statements;
    StatementRangeState& range = *m_range;
    // Here the route's extra value is read as a plain string, unlike the quick voucher routes
    // below, which expect a map.
    router.registerScreen(QStringLiteral("account-statement"), [&statements,
                                                                &range](const RouteMatch& match) {
        return new AccountStatementScreen(
            {statements, range}, match.params.value(QStringLiteral("id")), match.extra.toString());
    });
    router.registerScreen(QStringLiteral("vouchers"),
                          [this](const RouteMatch&) { return makeVoucherListScreen(); });
    router.registerScreen(QStringLiteral("voucher-detail"), [this](const RouteMatch& match) {
        return makeVoucherDetailScreen(match.params.value(QStringLiteral("id")));
    });
    // A contact's page opens these with its contact in the extra map.
    const auto preset = [](const RouteMatch& match) {
        // An extra value that is absent or not a map gives an empty map, so the preset stays
        // without a contact and the form uses the general draft of its kind. The name is read only
        // along with an id.
        const QVariantMap extra = match.extra.toMap();
        QuickVoucherScreen::Preset contact;
        if (extra.contains(QStringLiteral("contactId"))) {
            contact.contactId = extra.value(QStringLiteral("contactId")).toString();
            contact.contactName = extra.value(QStringLiteral("contactName")).toString();
        }
        return contact;
    };
    router.registerScreen(QStringLiteral("journal-entry"),
                          [this](const RouteMatch&) { return makeJournalEntryScreen(); });
    // The preset helper is captured by copy, since it is a local that ends with this function
    // while the handler runs later.
    router.registerScreen(QStringLiteral("quick-receipt"), [this, preset](const RouteMatch& match) {
        return makeQuickVoucherScreen(QuickVoucherKind::receipt, preset(match));
    });
    router.registerScreen(QStringLiteral("quick-payment"), [this, preset](const RouteMatch& match) {
        return makeQuickVoucherScreen(QuickVoucherKind::payment, preset(match));
    });
}
