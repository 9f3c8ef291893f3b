#include "features/accounting/ui/accounting_feature.h"

#include "core/api/tenant_client_provider.h"
#include "core/api/tenant_http_client.h"
#include "core/sync/connectivity_monitor.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/account_statement_repository.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/accounting/providers/statement_range_state.h"
#include "shared/app/app_context.h"

namespace {

// The client of the current sign-in, taken when a request is sent.
std::function<std::shared_ptr<HttpClient>()> currentClient(AppContext& core) {
    return [&clients = core.tenantClients()]() -> std::shared_ptr<HttpClient> {
        return clients.client();
    };
}

} // namespace

AccountingFeature::AccountingFeature(AppContext& core)
    : m_accounts(std::make_unique<AccountRepository>(core.database()))
    , m_vouchers(std::make_unique<VoucherRepository>(
          core.database(), currentClient(core),
          [&connectivity = core.connectivity()] { return connectivity.isOnline(); }))
    , m_statements(
          std::make_unique<AccountStatementRepository>(core.database(), currentClient(core)))
    , m_range(std::make_unique<StatementRangeState>()) {}

AccountingFeature::~AccountingFeature() = default;

void AccountingFeature::registerScreens(Router&) {}
