/*
 * Owns what the return screens share and makes those screens on request. One repository and one
 * clock serve both kinds, while the sales and the purchase side each get a filter and a draft that
 * outlive their screens. registerScreens() ties six route names to the make methods, which hand
 * the shared objects on by reference, so this feature has to outlast the screens it makes.
 */
#include "features/returns/ui/returns_feature.h"

#include "core/api/tenant_client_provider.h"
#include "core/sync/connectivity_monitor.h"
#include "core/utils/clock.h"
#include "features/contacts/ui/contacts_feature.h"
#include "features/orders/providers/return_items_notifier.h"
#include "features/orders/ui/orders_feature.h"
#include "features/products/ui/products_feature.h"
#include "features/returns/data/return_repository.h"
#include "features/returns/providers/return_draft.h"
#include "features/returns/ui/screens/create_return_screen.h"
#include "features/returns/ui/screens/return_detail_screen.h"
#include "features/returns/ui/screens/return_list_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

// The clock, the repository and the drafts must stay declared in this order in the class: the
// later ones are built from references to the earlier ones, and destruction in reverse lets the
// drafts go before the repository.
ReturnsFeature::ReturnsFeature(AppContext& core, OrdersFeature& orders, ContactsFeature& contacts,
                               ProductsFeature& products)
    : m_db(core.database())
    , m_router(core.router())
    , m_orders(orders)
    , m_contacts(contacts)
    , m_products(products)
    , m_clock(std::make_unique<Clock>())
    , m_repository(std::make_unique<ReturnRepository>(
          core.database(),
          [&clients = core.tenantClients()]() -> std::shared_ptr<HttpClient> {
              // Asked for at each call instead of once here, so the repository gets the client in
              // use at that moment.
              return clients.client();
          },
          [&connectivity = core.connectivity()] { return connectivity.isOnline(); }, *m_clock,
          [&core](QString saleServerId, std::optional<QDateTime> madeAt) {
              return core.pullSaleTakeBacks(std::move(saleServerId), std::move(madeAt));
          }))
    , m_salesFilter(std::make_unique<ReturnFilter>())
    , m_purchaseFilter(std::make_unique<ReturnFilter>())
    , m_salesDraft(std::make_unique<ReturnDraft>(ReturnKind::sales, *m_repository,
                                                 orders.returnItems(), *m_clock))
    , m_purchaseDraft(std::make_unique<ReturnDraft>(ReturnKind::purchase, *m_repository,
                                                    orders.returnItems(), *m_clock)) {}

// Defined here because the header only declares the types that the unique_ptr members delete.
ReturnsFeature::~ReturnsFeature() = default;

ReturnDraft& ReturnsFeature::draft(ReturnKind kind) const {
    return kind == ReturnKind::sales ? *m_salesDraft : *m_purchaseDraft;
}

// The screen has no parent yet, so the caller takes it over. Making one already opens the draft,
// and deleting it closes the draft again.
CreateReturnScreen* ReturnsFeature::makeCreateScreen(ReturnKind kind) {
    return new CreateReturnScreen({.draft = draft(kind),
                                   .repository = *m_repository,
                                   .products = m_products.repository(),
                                   .contacts = m_contacts.repository(),
                                   .orders = m_orders.repository(),
                                   .router = m_router,
                                   .clock = *m_clock});
}

ReturnDetailScreen* ReturnsFeature::makeDetailScreen(ReturnKind kind, const QString& id) {
    return new ReturnDetailScreen({.repository = *m_repository, .router = m_router}, kind, id);
}

ReturnListScreen* ReturnsFeature::makeListScreen(ReturnKind kind) {
    return new ReturnListScreen(
        {.repository = *m_repository,
         .contacts = m_contacts.repository(),
         .filter = kind == ReturnKind::sales ? *m_salesFilter : *m_purchaseFilter,
         .router = m_router},
        kind);
}

// The factories capture this feature, so the router must not call them after the feature is gone.
// Each call makes a new screen; what was entered or filtered comes back from the draft or the
// filter.
void ReturnsFeature::registerScreens(Router& router) {
    router.registerScreen(QStringLiteral("sales-returns"),
                          [this](const RouteMatch&) { return makeListScreen(ReturnKind::sales); });
    router.registerScreen(QStringLiteral("purchase-returns"), [this](const RouteMatch&) {
        return makeListScreen(ReturnKind::purchase);
    });
    router.registerScreen(QStringLiteral("sales-return-detail"), [this](const RouteMatch& match) {
        return makeDetailScreen(ReturnKind::sales, match.params.value(QStringLiteral("id")));
    });
    router.registerScreen(
        QStringLiteral("purchase-return-detail"), [this](const RouteMatch& match) {
            return makeDetailScreen(ReturnKind::purchase, match.params.value(QStringLiteral("id")));
        });
    router.registerScreen(QStringLiteral("sales-return-create"), [this](const RouteMatch&) {
        return makeCreateScreen(ReturnKind::sales);
    });
    router.registerScreen(QStringLiteral("purchase-return-create"), [this](const RouteMatch&) {
        return makeCreateScreen(ReturnKind::purchase);
    });
}
