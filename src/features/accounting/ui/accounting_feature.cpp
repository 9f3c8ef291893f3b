#include "features/accounting/ui/accounting_feature.h"

#include "features/accounting/data/account_repository.h"
#include "shared/app/app_context.h"

AccountingFeature::AccountingFeature(AppContext& core)
    : m_accounts(std::make_unique<AccountRepository>(core.database())) {}

AccountingFeature::~AccountingFeature() = default;

void AccountingFeature::registerScreens(Router&) {}
